/*
 * Draws a block of send levels as horizontal bars and lets the user drag a level or double-click
 * to switch a send on or off. The layout and image setters end in relayout(), which places the
 * rows and background bands from the header, the layer heights and the mask of shown layers.
 * showValue() turns the address template into parameter keys whenever the model or the bound
 * address has changed. Painting reads the values from the model each time, and user changes are
 * written there with an undo record.
 */
#include "ccompositeaux_orbix.h"

#include "keywatchers.h"

#include <consolecatalogue.h>
#include <imemapi.h>
#include <parameteraddress.h>
#include <undorecord.h>

#include <QDataStream>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

Q_LOGGING_CATEGORY(lcComposite, "orbix.widgets.composite")

namespace {

constexpr int kMaxSends = 64;
constexpr int kMaxPixels = 4096;

// "8;12;" gives 8 and 12, and an empty text gives an empty list. One part that is no number, lies
// outside 0 to 4096 or would be the 65th refuses the whole text, and *numbers keeps its former
// content.
bool readList(const QString &text, QList<int> *numbers)
{
    QList<int> read;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > kMaxPixels || read.size() >= kMaxSends)
            return false;
        read.append(n);
    }
    *numbers = read;
    return true;
}

} // namespace

CCompositeAux_orbix::CCompositeAux_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
    , m_fixed(std::size_t(kMaxSends), false)
    , m_watchers(std::make_unique<CKeyWatchers>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    relayout();
}

CCompositeAux_orbix::~CCompositeAux_orbix()
{
    m_watchers->clear();
    unbind();
}

// In a template "%1" stands for the send number, counted from 1, and the widget itself is bound to
// the first send. Setting m_sendsModel to null makes the next showValue() with a model resolve the
// keys afresh.
void CCompositeAux_orbix::setNamedAddress(const QString &address)
{
    m_template = address;
    m_watchers->clear();
    m_sends.clear();
    m_sendsModel = nullptr;
    TBoundWidget_orbix::setNamedAddress(address.contains(u"%1") ? address.arg(1) : address);
    update();
}

void CCompositeAux_orbix::setSendCount(int count)
{
    m_sendCount = std::clamp(count, 0, kMaxSends);
    // Makes the next showValue() with a model resolve the sends again. Until then m_sends and
    // m_rows may differ in length, so a row number need not be a valid index into m_sends.
    m_sendsModel = nullptr;
    relayout();
}

void CCompositeAux_orbix::setMargin(int pixels)
{
    m_margin = std::clamp(pixels, 0, kMaxPixels);
    relayout();
}

void CCompositeAux_orbix::setHeaderHeight(int pixels)
{
    m_headerHeight = std::clamp(pixels, 0, kMaxPixels);
    relayout();
}

void CCompositeAux_orbix::setHeaderList(const QString &gaps)
{
    if (!readList(gaps, &m_headerGaps))
        qCWarning(lcComposite).noquote() << "header list refused:" << gaps;
    relayout();
}

void CCompositeAux_orbix::setLayerList(const QString &heights)
{
    if (!readList(heights, &m_layers))
        qCWarning(lcComposite).noquote() << "layer list refused:" << heights;
    relayout();
}

void CCompositeAux_orbix::setBackgroundPixmap(const QPixmap &pixmap)
{
    m_background = pixmap;
    relayout();
}

void CCompositeAux_orbix::setSendOnPostImage(const QPixmap &pixmap)
{
    m_onPost = pixmap;
    relayout();
}

void CCompositeAux_orbix::setSendOffPreImage(const QPixmap &pixmap)
{
    m_offPre = pixmap;
    relayout();
}

void CCompositeAux_orbix::setSendOnPreImage(const QPixmap &pixmap)
{
    m_onPre = pixmap;
    relayout();
}

void CCompositeAux_orbix::setSendOffPostImage(const QPixmap &pixmap)
{
    m_offPost = pixmap;
    relayout();
}

void CCompositeAux_orbix::setNailPostImage(const QPixmap &pixmap)
{
    m_nailPost = pixmap;
    relayout();
}

void CCompositeAux_orbix::setNailPreImage(const QPixmap &pixmap)
{
    m_nailPre = pixmap;
    relayout();
}

// The range is cut to the 64 flags: first -2 with count 4 touches sends 0 and 1. Sends beyond the
// current count are marked too, and are locked once the count grows to include them.
void CCompositeAux_orbix::setFixed(bool fixed, int first, int count)
{
    for (int send = std::max(0, first); send < first + count && send < kMaxSends; ++send)
        m_fixed[std::size_t(send)] = fixed;
    // A locked row's drag ends: nothing more is written to it.
    if (m_dragged >= 0 && isFixed(m_dragged))
        endDrag();
    update();
}

bool CCompositeAux_orbix::isFixed(int send) const
{
    return send >= 0 && send < kMaxSends && m_fixed[std::size_t(send)];
}

// A set bit shows its layer, despite the name: 5 shows layers 0 and 2 and folds layer 1. Without
// layering, relayout() ignores the mask.
void CCompositeAux_orbix::setLayerCollapsed(int shown)
{
    m_shownLayers = shown & 0xFF;
    relayout();
}

void CCompositeAux_orbix::setLayerMoved(int y)
{
    move(x(), y);
}

// --- layout ------------------------------------------------------------------------------

void CCompositeAux_orbix::relayout()
{
    // Two positions run down the layers: y as they are shown, source as if none were folded. With
    // a header of 20 and two layers of 50, only the second shown, that layer has y 20 and source
    // 70: its rows move up by 50, while its background is still cut from 70.
    m_rows.assign(std::size_t(m_sendCount), Row{});
    m_bands.clear();
    m_bandSources.clear();
    const int layers = std::max(1, int(m_layers.size()));
    // Rounded up, so the last layer may hold fewer: 16 sends in 3 layers give 6, 6 and 4.
    const int perLayer = (m_sendCount + layers - 1) / layers;
    const int rowWidth = std::max(1, width() - m_margin - 3);
    bool anyShown = false;
    int y = m_headerHeight; // where the next shown layer goes
    int source = m_headerHeight; // where the layer lies unfolded
    for (int layer = 0; layer < layers; ++layer) {
        const int height = m_layers.isEmpty() ? perLayer * 8 : m_layers[layer];
        const bool shown = !hasLayering() || ((m_shownLayers >> layer) & 1);
        const int gap = layer < m_headerGaps.size() ? m_headerGaps[layer] : 1;
        // The gap comes off first and the rest is shared in whole pixels: height 50, gap 2 and 6
        // rows give a pitch of 8, of which the row takes 7 and leaves one pixel clear.
        const int pitch = perLayer > 0 ? std::max(1, (height - gap) / perLayer) : height;
        for (int i = 0; i < perLayer; ++i) {
            const int send = layer * perLayer + i;
            if (send >= m_sendCount)
                break;
            const QRect unfolded(m_margin, source + gap + i * pitch, rowWidth, std::max(1, pitch - 1));
            // A folded row gets a null rectangle, which contains no point and counts as empty, so
            // it is neither hit nor painted.
            m_rows[std::size_t(send)] = {shown ? unfolded.translated(0, y - source) : QRect(), unfolded};
        }
        if (shown) {
            m_bands.push_back(QRect(0, y, width(), height));
            m_bandSources.push_back(QRect(0, source, width(), height));
            y += height;
            anyShown = true;
        }
        source += height;
    }
    if (anyShown || !hasLayering()) {
        m_bands.insert(m_bands.begin(), QRect(0, 0, width(), m_headerHeight));
        m_bandSources.insert(m_bandSources.begin(), QRect(0, 0, width(), m_headerHeight));
    }
    // Folded away entirely, the block takes no room.
    const int total = anyShown || !hasLayering() ? y : 0;
    // Only a widget with layering sets its own height here.
    if (hasLayering() && total != height())
        resize(width(), total);
    updateGeometry();
    update();
}

QSize CCompositeAux_orbix::sizeHint() const
{
    int total = m_headerHeight;
    for (int height : m_layers)
        total += height;
    return QSize(77, total);
}

QRect CCompositeAux_orbix::sendRect(int send) const
{
    return send >= 0 && send < int(m_rows.size()) ? m_rows[std::size_t(send)].shown : QRect();
}

int CCompositeAux_orbix::sendAt(const QPoint &point) const
{
    for (std::size_t send = 0; send < m_rows.size(); ++send) {
        if (m_rows[send].shown.contains(point))
            return int(send);
    }
    return -1;
}

// --- parameters --------------------------------------------------------------------------

void CCompositeAux_orbix::rebuildSends()
{
    IMemAPI *model = memAPI();
    m_watchers->clear();
    m_sends.clear();
    // showValue() compares this model and key to tell whether the list is stale. They are set
    // before the early return, so an empty list is tied to them as well.
    m_sendsModel = model;
    m_sendsFor = parameterKey();
    if (!model || !hasAddress())
        return;
    // The channel is where the first send's address landed; every send is on it.
    const int channel = m_sendsFor.index;
    std::vector<TParameterKey> watched;
    for (int n = 1; n <= m_sendCount; ++n) {
        const QString address = m_template.contains(u"%1") ? m_template.arg(n) : m_template;
        const QList<TAddressPart> parts = CParameterAddress_orbix::read(QStringLiteral("FE") + address.mid(2), channel);
        Send send;
        if (parts.size() == 1 && !parts.front().allParameters) {
            const TAddressPart &part = parts.front();
            send.level = {part.moduleId, part.parameter, part.firstElement};
            const TCatalogueParameter *level = CConsoleCatalogue_orbix::parameter(*part.block, part.parameter);
            send.minimum = level ? level->minimum : 0;
            send.maximum = level ? level->maximum : 0;
            const QString name = level ? QString::fromLatin1(level->name) : QString();
            // The switches are found by name: a level called "AuxLevel" loses the 5 letters of
            // "Level" and leads to "AuxOn" and "AuxPre" in the same block, with the level's own
            // module and element.
            if (name.endsWith(QLatin1String("Level"))) {
                const QString stem = name.chopped(5);
                if (const auto *on
                    = CConsoleCatalogue_orbix::parameter(*part.block, QString(stem + QStringLiteral("On")))) {
                    send.on = {part.moduleId, on->number, part.firstElement};
                    send.hasOn = true;
                    watched.push_back(send.on);
                }
                if (const auto *pre
                    = CConsoleCatalogue_orbix::parameter(*part.block, QString(stem + QStringLiteral("Pre")))) {
                    send.pre = {part.moduleId, pre->number, part.firstElement};
                    send.hasPre = true;
                    watched.push_back(send.pre);
                }
            }
            watched.push_back(send.level);
        } else {
            // Still added, with module -1, so that positions in m_sends keep matching the rows.
            // sendKey() refuses such a send and valueOf() reads it as 0.
            send.level = {-1, -1, -1};
        }
        m_sends.push_back(send);
    }
    m_watchers->watch(this, this, model, watched);
}

// The arguments are not used, since the repaint reads every send. Stale keys are resolved first,
// so that it reads the right parameters.
void CCompositeAux_orbix::showValue(const TParameterKey &, int)
{
    IMemAPI *model = memAPI();
    if (m_sendsModel != model || !(m_sendsFor == parameterKey()) || !m_watchers->boundTo(model))
        rebuildSends();
    // Every send is read when painted: one repaint shows all of a burst.
    update();
}

// Gives 0 without a model or for an unresolved send, which a caller cannot tell from a stored 0.
int CCompositeAux_orbix::valueOf(const TParameterKey &key) const
{
    IMemAPI *model = memAPI();
    return model && key.moduleId >= 0 ? model->getValue(key.moduleId, key.parameter, key.index, 0, 0) : 0;
}

bool CCompositeAux_orbix::sendKey(int send, TParameterKey *level) const
{
    if (send < 0 || send >= int(m_sends.size()) || m_sends[std::size_t(send)].level.moduleId < 0)
        return false;
    *level = m_sends[std::size_t(send)].level;
    return true;
}

int CCompositeAux_orbix::sendLevel(int send) const
{
    TParameterKey key;
    return sendKey(send, &key) ? valueOf(key) : 0;
}

bool CCompositeAux_orbix::sendOn(int send) const
{
    return send >= 0 && send < int(m_sends.size()) && m_sends[std::size_t(send)].hasOn
        && valueOf(m_sends[std::size_t(send)].on) != 0;
}

bool CCompositeAux_orbix::sendPre(int send) const
{
    return send >= 0 && send < int(m_sends.size()) && m_sends[std::size_t(send)].hasPre
        && valueOf(m_sends[std::size_t(send)].pre) != 0;
}

QString CCompositeAux_orbix::levelText(int value) const
{
    QString text = QString::number(value);
    if (IMemAPI *model = memAPI())
        model->valueText(0, m_table, &text, 0, value, 0, 0, 0);
    return text;
}

// --- user --------------------------------------------------------------------------------

void CCompositeAux_orbix::mousePressEvent(QMouseEvent *event)
{
    // -1 means another button or a point on no row. Such a press, like one on a locked or
    // unresolved send, goes to QWidget, which ignores it so that the parent can have it.
    const int send = event->button() == Qt::LeftButton ? sendAt(event->position().toPoint()) : -1;
    TParameterKey key;
    if (send < 0 || isFixed(send) || !sendKey(send, &key)) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    m_dragged = send;
    m_dragStartLevel = valueOf(key);
    // One undo step for the whole drag, taken before the first write.
    m_dragRecord.reset(memAPI()->createUndoRecord());
    if (m_dragRecord) {
        QDataStream stream(m_dragRecord.get());
        CUndoRecord_orbix::writeValue(stream, key, m_dragStartLevel);
        m_dragRecord->close();
    }
    emit alternativeDisplayBegin();
    // The press itself already moves the level to the pointer.
    dragTo(send, qRound(event->position().x()));
}

void CCompositeAux_orbix::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragged >= 0)
        dragTo(m_dragged, qRound(event->position().x()));
    QWidget::mouseMoveEvent(event);
}

void CCompositeAux_orbix::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragged >= 0 && event->button() == Qt::LeftButton)
        endDrag();
    QWidget::mouseReleaseEvent(event);
}

void CCompositeAux_orbix::dragTo(int send, int x)
{
    const Send &s = m_sends[std::size_t(send)];
    const QRect row = sendRect(send);
    if (row.isEmpty())
        return;
    // The pointer may leave the row during a drag, so the share is held between 0 and 1. In a row
    // 101 wide that starts at 10, x 35 gives 25/100, which is level 250 in a range of 0 to 1000.
    // Dividing by the width less one lets the last pixel reach the maximum.
    const double share = std::clamp(double(x - row.left()) / std::max(1, row.width() - 1), 0.0, 1.0);
    const int level = s.minimum + int(std::lround(share * (s.maximum - s.minimum)));
    if (IMemAPI *model = memAPI())
        model->setValue(s.level.moduleId, s.level.parameter, s.level.index, level, IMemAPI::editToken(0), 1);
    // Read back from the model, so the text shows the value it holds and not the one asked for.
    emit textualValueChange(levelText(valueOf(s.level)));
    update(row);
}

void CCompositeAux_orbix::endDrag()
{
    const int send = std::exchange(m_dragged, -1);
    TParameterKey key;
    IMemAPI *model = memAPI();
    // A drag that ends on its starting level leaves no undo step. release() hands the record to
    // the model; one that is not pushed is deleted by the reset() below.
    if (model && m_dragRecord && sendKey(send, &key) && valueOf(key) != m_dragStartLevel)
        model->pushUndoRecord(m_dragRecord.release());
    m_dragRecord.reset();
    emit alternativeDisplayEnd();
}

void CCompositeAux_orbix::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int send = event->button() == Qt::LeftButton ? sendAt(event->position().toPoint()) : -1;
    IMemAPI *model = memAPI();
    // QWidget's default for a double click calls mousePressEvent(), so on a send without an On
    // switch the second click starts a drag like the first.
    if (send < 0 || isFixed(send) || !model || send >= int(m_sends.size()) || !m_sends[std::size_t(send)].hasOn) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    const TParameterKey on = m_sends[std::size_t(send)].on;
    const int before = valueOf(on);
    std::unique_ptr<QIODevice> record(model->createUndoRecord());
    if (record) {
        QDataStream stream(record.get());
        CUndoRecord_orbix::writeValue(stream, on, before);
        record->close();
    }
    // The record already holds the old value. It is pushed only if the model accepts the change,
    // and is otherwise deleted with its unique_ptr.
    if (model->setValue(on.moduleId, on.parameter, on.index, before ? 0 : 1, IMemAPI::editToken(0), 1) == S_OK
        && record)
        model->pushUndoRecord(record.release());
    update(sendRect(send));
}

// --- drawing -----------------------------------------------------------------------------

void CCompositeAux_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background's header and shown layers, closed up as the rows are.
    for (std::size_t band = 0; band < m_bands.size(); ++band) {
        if (!m_background.isNull())
            painter.drawPixmap(m_bands[band], m_background, m_bandSources[band]);
        else
            painter.fillRect(m_bands[band], QColor(40, 42, 56));
    }
    for (int send = 0; send < int(m_rows.size()); ++send) {
        const QRect row = sendRect(send);
        if (row.isEmpty())
            continue;
        const bool on = sendOn(send);
        const bool pre = sendPre(send);
        const QPixmap &bar = on ? (pre ? m_onPre : m_onPost) : (pre ? m_offPre : m_offPost);
        const QPixmap &nail = pre ? m_nailPre : m_nailPost;
        double share = 0;
        if (send < int(m_sends.size())) {
            const Send &s = m_sends[std::size_t(send)];
            // Without a range there is nothing to divide by, and the bar stays empty.
            if (s.maximum > s.minimum)
                share = double(valueOf(s.level) - s.minimum) / (s.maximum - s.minimum);
        }
        const int lit = int(std::lround(std::clamp(share, 0.0, 1.0) * row.width()));
        painter.fillRect(row, QColor(14, 15, 22));
        if (!bar.isNull()) {
            // Converts row pixels to picture pixels, so the picture is uncovered from the left and
            // not squeezed: with a picture 200 wide, a row 100 wide and 25 lit, its first 50
            // pixels are drawn.
            const double sx = double(bar.width()) / row.width();
            painter.drawPixmap(QRectF(row.left(), row.top(), lit, row.height()), bar,
                               QRectF(0, 0, lit * sx, bar.height()));
        } else {
            const QColor colour = on ? (pre ? QColor(230, 170, 40) : QColor(80, 200, 110)) : QColor(90, 90, 100);
            painter.fillRect(QRect(row.left(), row.top(), lit, row.height()), colour);
        }
        // At full level lit equals the row width, so the nail is held on the last pixel.
        const int nailX = row.left() + std::min(lit, row.width() - 1);
        if (!nail.isNull())
            painter.drawPixmap(QPoint(nailX - nail.width() / 2, row.top() + (row.height() - nail.height()) / 2), nail);
        else
            painter.fillRect(QRect(nailX - 1, row.top(), 2, row.height()), QColor(235, 235, 235));
        // Drawn last and half transparent, so a locked row still shows its level.
        if (isFixed(send)) {
            painter.fillRect(row, QColor(0, 0, 0, 110));
            painter.fillRect(row, QBrush(QColor(255, 255, 255, 50), Qt::BDiagPattern));
        }
    }
}

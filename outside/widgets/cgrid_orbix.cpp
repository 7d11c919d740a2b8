#include "cgrid_orbix.h"

#include "controlpainting.h"
#include "keywatchers.h"

#include <consolecatalogue.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <parameteraddress.h>
#include <undorecord.h>

#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

Q_LOGGING_CATEGORY(lcGrid, "orbix.widgets.grid")

namespace {

constexpr int kDefaultCell = 13;
constexpr int kDefaultGap = 2;
// Bounds that keep a bad settings string from making a grid of absurd size.
constexpr int kMaxCount = 4096;
constexpr int kMaxPixels = 1024;
constexpr int kHighestBit = 30;

quint64 keyCode(const TParameterKey &key)
{
    return (quint64(quint16(key.moduleId)) << 32) | (quint64(quint16(key.parameter)) << 16) | quint16(key.index);
}

// A comma list of numbers from 0 to limit, or false.
bool readNumbers(const QString &text, int limit, QList<int> *numbers)
{
    QList<int> read;
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > limit || read.size() >= kMaxCount)
            return false;
        read.append(n);
    }
    *numbers = read;
    return true;
}

} // namespace

CGrid_orbix::PreprocessSetBitParam::~PreprocessSetBitParam() = default;

CGrid_orbix::CGrid_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
    , m_watchers(std::make_unique<CKeyWatchers>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    layoutAxes();
}

CGrid_orbix::~CGrid_orbix()
{
    // No report may reach the grid while its members go; held writes are dropped.
    dropRows();
    unbind();
}

void CGrid_orbix::setNamedAddress(const QString &address)
{
    dropRows();
    m_held.clear();
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CGrid_orbix::setHorCount(int rows)
{
    m_rowCount = std::clamp(rows, 0, kMaxCount);
    m_cursor.setY(std::min(m_cursor.y(), std::max(0, m_rowCount - 1)));
    layoutAxes();
    if (isBound())
        rebuildRows();
}

void CGrid_orbix::setVerCount(int columns)
{
    m_columnCount = std::clamp(columns, 0, kMaxCount);
    m_cursor.setX(std::min(m_cursor.x(), std::max(0, m_columnCount - 1)));
    layoutAxes();
}

void CGrid_orbix::setCellWidths(const QString &widths)
{
    if (!readNumbers(widths, kMaxPixels, &m_cellWidths))
        qCWarning(lcGrid).noquote() << "cell widths refused:" << widths;
    layoutAxes();
}

void CGrid_orbix::setGridWidths(const QString &gaps)
{
    if (!readNumbers(gaps, kMaxPixels, &m_columnGaps))
        qCWarning(lcGrid).noquote() << "grid widths refused:" << gaps;
    layoutAxes();
}

void CGrid_orbix::setGridHeights(const QString &gaps)
{
    if (!readNumbers(gaps, kMaxPixels, &m_rowGaps))
        qCWarning(lcGrid).noquote() << "grid heights refused:" << gaps;
    layoutAxes();
}

void CGrid_orbix::setDisabledRects(const QString &rects)
{
    static const QRegularExpression one(
        QStringLiteral("^\\(\\s*(\\d{1,4})\\s*,\\s*(\\d{1,4})\\s*,\\s*(\\d{1,4})\\s*,\\s*(\\d{1,4})\\s*\\)$"));
    QList<QRect> read;
    for (const QString &part : rects.split(';', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = one.match(part.trimmed());
        if (!match.hasMatch() || read.size() >= kMaxCount) {
            qCWarning(lcGrid).noquote() << "disabled rectangles refused:" << rects;
            return;
        }
        // (first column, first row, columns, rows)
        read.append(QRect(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                          match.captured(4).toInt()));
    }
    m_disabled = read;
    clearBG();
}

void CGrid_orbix::setCursorThickness(int pixels)
{
    m_cursorThickness = std::clamp(pixels, 1, 16);
    update();
}

void CGrid_orbix::setBallImg(const QPixmap &ball)
{
    m_ball = ball;
    update();
}

void CGrid_orbix::setOrientation(int orientation)
{
    m_orientation = orientation == 1 ? 1 : 0;
    layoutAxes();
}

void CGrid_orbix::setBitOrder(const QString &order)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,4})\\s*,\\s*(\\d{1,4})\\s*:(.*)$"));
    const QRegularExpressionMatch match = form.match(order);
    QList<int> bits;
    const bool ok = match.hasMatch() && match.captured(1).toInt() <= match.captured(2).toInt()
        && readNumbers(match.captured(3), kHighestBit, &bits);
    if (!ok) {
        qCWarning(lcGrid).noquote() << "bit order refused:" << order;
        return;
    }
    m_bitOrderText = order;
    m_firstElement = match.captured(1).toInt();
    m_lastElement = match.captured(2).toInt();
    m_bits = bits;
    if (isBound())
        rebuildRows();
    clearBG();
}

void CGrid_orbix::setUseParamBuffer(bool use)
{
    m_useBuffer = use;
    if (!use && !m_held.isEmpty()) {
        m_held.clear();
        update();
    }
}

void CGrid_orbix::setPreprocessSetBitParam(PreprocessSetBitParam *hook)
{
    if (hook != m_hook.get())
        m_hook.reset(hook);
}

void CGrid_orbix::setAutoUpdates(bool on)
{
    m_autoUpdates = on;
    if (on)
        update();
}

void CGrid_orbix::clearBG()
{
    m_background = QPixmap();
    update();
}

// --- geometry ----------------------------------------------------------------------------

void CGrid_orbix::layoutAxes()
{
    const auto lay = [](int count, const QList<int> &sizes, int defaultSize, const QList<int> &gaps) {
        std::vector<Span> spans;
        spans.reserve(std::size_t(count));
        int at = 0;
        for (int i = 0; i < count; ++i) {
            const int size = i < sizes.size() ? sizes[i] : defaultSize;
            spans.push_back({at, size});
            at += size + (i < gaps.size() ? gaps[i] : kDefaultGap);
        }
        return spans;
    };
    m_columns = lay(m_columnCount, m_cellWidths, kDefaultCell, m_columnGaps);
    m_rows = lay(m_rowCount, {}, kDefaultCell, m_rowGaps);
    updateGeometry();
    clearBG();
}

QRect CGrid_orbix::cellRect(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= int(m_columns.size()))
        return QRect();
    const Span &r = m_rows[std::size_t(row)];
    const Span &c = m_columns[std::size_t(column)];
    return m_orientation == 0 ? QRect(c.start, r.start, c.size, r.size) : QRect(r.start, c.start, r.size, c.size);
}

QRect CGrid_orbix::index2PixelRect(const QPoint &index) const
{
    return cellRect(index.y(), index.x());
}

void CGrid_orbix::index2PixelRect(const QPoint &index, QRect &rect) const
{
    rect = index2PixelRect(index);
}

QPoint CGrid_orbix::pixel2Index(const QPoint &pixel) const
{
    const auto find = [](const std::vector<Span> &spans, int at) {
        auto it = std::upper_bound(spans.begin(), spans.end(), at,
                                   [](int value, const Span &span) { return value < span.start; });
        if (it == spans.begin())
            return -1;
        --it;
        return at < it->start + it->size ? int(it - spans.begin()) : -1;
    };
    const int along = m_orientation == 0 ? pixel.y() : pixel.x();
    const int across = m_orientation == 0 ? pixel.x() : pixel.y();
    const int row = find(m_rows, along);
    const int column = find(m_columns, across);
    if (row < 0 || column < 0)
        return QPoint(-1, -1);
    return QPoint(column, row);
}

QSize CGrid_orbix::sizeHint() const
{
    const auto extent = [](const std::vector<Span> &spans) {
        return spans.empty() ? 0 : spans.back().start + spans.back().size;
    };
    const QSize size(extent(m_columns), extent(m_rows));
    return m_orientation == 0 ? size : size.transposed();
}

// --- rows ----------------------------------------------------------------------------------

bool CGrid_orbix::rowKey(int row, TParameterKey *key) const
{
    if (row < 0 || row >= int(m_rowKeys.size()) || !m_rowValid[std::size_t(row)])
        return false;
    if (key)
        *key = m_rowKeys[std::size_t(row)];
    return true;
}

bool CGrid_orbix::isCellEnabled(int row, int column) const
{
    if (!rowKey(row, nullptr) || column < 0 || column >= m_columnCount || column >= m_bits.size())
        return false;
    for (const QRect &rect : m_disabled) {
        if (rect.contains(column, row))
            return false;
    }
    return true;
}

bool CGrid_orbix::rowsCurrent() const
{
    return m_rowsModel == memAPI() && m_rowsPrimary == parameterKey() && m_watchers->boundTo(m_rowsModel);
}

void CGrid_orbix::dropRows()
{
    m_watchers->clear();
    m_rowKeys.clear();
    m_rowValid.clear();
    m_rowOfKey.clear();
    m_rowsModel = nullptr;
}

void CGrid_orbix::rebuildRows()
{
    IMemAPI *model = memAPI();
    if (m_building || !model || !hasAddress())
        return;
    m_building = true;
    dropRows();
    m_rowsModel = model;
    m_rowsPrimary = parameterKey();

    // A composite is laid out from its blocks' own elements, as the model binds it; a
    // single address from the element it was bound with, found where it landed.
    const QString address = namedAddress();
    const QString code = address.left(2).toUpper();
    int element = 0;
    if (!address.contains(u';') && code == QLatin1String("FE"))
        element = m_rowsPrimary.index;
    else if (!address.contains(u';') && code == QLatin1String("FD"))
        element = m_rowsPrimary.index - 1;
    const QList<TAddressPart> parts = CParameterAddress_orbix::read(address, element);

    std::vector<TParameterKey> list;
    std::vector<bool> valid;
    const auto parameterOf = [](const TAddressPart &part) {
        return part.allParameters ? int(part.block->parameters.front().number) : part.parameter;
    };
    if (parts.size() == 1 && parts.front().elementCount == 1) {
        // One parameter: the bit order's range counts its elements from the bound one.
        const TAddressPart &part = parts.front();
        const int last = m_lastElement >= m_firstElement ? m_lastElement : m_firstElement + m_rowCount - 1;
        for (int e = part.firstElement + m_firstElement; e <= part.firstElement + last; ++e) {
            list.push_back({part.moduleId, parameterOf(part), e});
            valid.push_back(e < part.block->elementCount);
        }
    } else {
        std::vector<TParameterKey> all;
        for (const TAddressPart &part : parts) {
            for (int e = part.firstElement; e < part.firstElement + part.elementCount; ++e)
                all.push_back({part.moduleId, parameterOf(part), e});
        }
        const int last = m_lastElement >= m_firstElement ? m_lastElement : int(all.size()) - 1;
        for (int i = m_firstElement; i <= last; ++i) {
            list.push_back(i < int(all.size()) ? all[std::size_t(i)] : TParameterKey{});
            valid.push_back(i < int(all.size()));
        }
    }
    if (int(list.size()) > m_rowCount) {
        list.resize(std::size_t(m_rowCount));
        valid.resize(std::size_t(m_rowCount));
    }
    m_rowKeys = std::move(list);
    m_rowValid = std::move(valid);

    std::vector<TParameterKey> watched;
    for (std::size_t row = 0; row < m_rowKeys.size(); ++row) {
        if (!m_rowValid[row])
            continue;
        m_rowOfKey.insert(keyCode(m_rowKeys[row]), int(row));
        watched.push_back(m_rowKeys[row]);
    }
    m_watchers->watch(this, this, model, watched);
    m_building = false;
    clearBG();
}

void CGrid_orbix::showValue(const TParameterKey &, int)
{
    if (!rowsCurrent()) {
        rebuildRows();
        update();
        return;
    }
    if (m_autoUpdates && !writingUserValue())
        update();
}

int CGrid_orbix::wordAt(int row) const
{
    TParameterKey key;
    if (!rowKey(row, &key))
        return 0;
    if (auto held = m_held.constFind(row); held != m_held.constEnd())
        return *held;
    IMemAPI *model = memAPI();
    return model ? model->getValue(key.moduleId, key.parameter, key.index, 0, 0) : 0;
}

int CGrid_orbix::getBitParam(int moduleId, int parameter, int index) const
{
    const TParameterKey key{moduleId, parameter, index};
    if (auto row = m_rowOfKey.constFind(keyCode(key)); row != m_rowOfKey.constEnd())
        return wordAt(*row);
    IMemAPI *model = memAPI();
    return model ? model->getValue(moduleId, parameter, index, 0, 0) : 0;
}

int CGrid_orbix::valueAt(int row, int column, bool *ok) const
{
    const bool has = rowKey(row, nullptr) && column >= 0 && column < m_bits.size();
    if (ok)
        *ok = has;
    return has && (wordAt(row) >> m_bits[column]) & 1 ? 1 : 0;
}

// --- writes --------------------------------------------------------------------------------

void CGrid_orbix::writeWords(const QList<QPair<int, int>> &words, int column, bool recordUndo)
{
    IMemAPI *model = memAPI();
    if (!model)
        return;
    struct Change
    {
        int row;
        TParameterKey key;
        int before;
        int word;
    };
    QList<Change> changes;
    for (const auto &[row, proposed] : words) {
        TParameterKey key;
        if (!rowKey(row, &key))
            continue;
        const int before = wordAt(row);
        int word = proposed;
        if (m_hook)
            word = (*m_hook)(key.moduleId, key.parameter, key.index, (proposed & ~before & ~1) != 0, proposed);
        if (word != before)
            changes.append({row, key, before, word});
    }
    if (changes.isEmpty())
        return;

    if (m_useBuffer) {
        for (const Change &change : std::as_const(changes))
            m_held.insert(change.row, change.word);
    } else {
        std::unique_ptr<QIODevice> record(recordUndo ? model->createUndoRecord() : nullptr);
        if (record) {
            QDataStream stream(record.get());
            for (const Change &change : std::as_const(changes))
                CUndoRecord_orbix::writeValue(stream, change.key, change.before);
            record->close();
        }
        bool changed = false;
        for (const Change &change : std::as_const(changes)) {
            const HRESULT result = model->setValue(change.key.moduleId, change.key.parameter, change.key.index,
                                                   change.word, IMemAPI::editToken(0), 1);
            changed = changed || result == S_OK;
        }
        if (record && changed)
            model->pushUndoRecord(record.release());
    }
    update();
    for (const Change &change : std::as_const(changes)) {
        const int now = wordAt(change.row);
        if (now == change.before)
            continue;
        // The column the change was made in, or the first whose bit changed.
        int shown = column;
        if (shown < 0) {
            for (int c = 0; c < m_bits.size() && shown < 0; ++c) {
                if (((now ^ change.before) >> m_bits[c]) & 1)
                    shown = c;
            }
        }
        const bool on = shown >= 0 && shown < m_bits.size() && ((now >> m_bits[shown]) & 1);
        emit patchUpdated(change.row, shown, on);
    }
}

void CGrid_orbix::setAllChannelsForField(int column, bool on)
{
    if (column < 0 || column >= m_bits.size())
        return;
    const int bit = 1 << m_bits[column];
    QList<QPair<int, int>> words;
    for (int row = 0; row < int(m_rowKeys.size()); ++row) {
        if (!isCellEnabled(row, column))
            continue;
        const int before = wordAt(row);
        const int word = on ? before | bit : before & ~bit;
        if (word != before)
            words.append({row, word});
    }
    writeWords(words, column, true);
}

HRESULT CGrid_orbix::setBitParam(int moduleId, int parameter, int index, int word)
{
    const auto row = m_rowOfKey.constFind(keyCode({moduleId, parameter, index}));
    if (row == m_rowOfKey.constEnd())
        return E_INVALIDARG;
    writeWords({{*row, word}}, -1, false);
    return S_OK;
}

HRESULT CGrid_orbix::flushParamBuffer()
{
    IMemAPI *model = memAPI();
    const QHash<int, int> held = std::exchange(m_held, {});
    if (!model)
        return held.isEmpty() ? S_FALSE : E_FAIL;
    HRESULT result = held.isEmpty() ? S_FALSE : S_OK;
    QList<int> rows = held.keys();
    std::sort(rows.begin(), rows.end());
    for (int row : std::as_const(rows)) {
        TParameterKey key;
        if (!rowKey(row, &key))
            continue;
        if (FAILED(model->setValue(key.moduleId, key.parameter, key.index, held.value(row), IMemAPI::editToken(0), 1)))
            result = E_FAIL;
    }
    update();
    return result;
}

void CGrid_orbix::writeUndo(QDataStream &stream) const
{
    IMemAPI *model = memAPI();
    if (!model)
        return;
    for (std::size_t row = 0; row < m_rowKeys.size(); ++row) {
        if (!m_rowValid[row])
            continue;
        const TParameterKey &key = m_rowKeys[row];
        CUndoRecord_orbix::writeValue(stream, key, model->getValue(key.moduleId, key.parameter, key.index, 0, 0));
    }
}

// --- user ----------------------------------------------------------------------------------

void CGrid_orbix::moveCursor(const QPoint &cell, bool byKeys)
{
    if (cell.x() < 0 || cell.y() < 0 || cell.x() >= m_columnCount || cell.y() >= m_rowCount)
        return;
    if (cell == m_cursor && !byKeys)
        return;
    update(cellRect(m_cursor.y(), m_cursor.x()).adjusted(-16, -16, 16, 16));
    m_cursor = cell;
    update(cellRect(m_cursor.y(), m_cursor.x()).adjusted(-16, -16, 16, 16));
    emit cursorMoved(cell.x(), cell.y());
    if (byKeys)
        emit kbCursorMoved(cell.x(), cell.y());
}

void CGrid_orbix::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint cell = pixel2Index(event->position().toPoint());
    event->accept();
    if (cell.x() < 0)
        return;
    moveCursor(cell, false);
    if (!isCellEnabled(cell.y(), cell.x()))
        return;
    const int bit = 1 << m_bits[cell.x()];
    writeWords({{cell.y(), wordAt(cell.y()) ^ bit}}, cell.x(), true);
}

void CGrid_orbix::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint cell = pixel2Index(event->position().toPoint());
    if (cell.x() >= 0)
        moveCursor(cell, false);
    QWidget::mouseMoveEvent(event);
}

void CGrid_orbix::keyPressEvent(QKeyEvent *event)
{
    QPoint to = m_cursor;
    // Arrow keys move along the screen, whichever way the rows run.
    const bool down = m_orientation == 0;
    switch (event->key()) {
    case Qt::Key_Up:
        down ? to.ry() -= 1 : to.rx() -= 1;
        break;
    case Qt::Key_Down:
        down ? to.ry() += 1 : to.rx() += 1;
        break;
    case Qt::Key_Left:
        down ? to.rx() -= 1 : to.ry() -= 1;
        break;
    case Qt::Key_Right:
        down ? to.rx() += 1 : to.ry() += 1;
        break;
    case Qt::Key_Space:
        if (!event->isAutoRepeat() && isCellEnabled(m_cursor.y(), m_cursor.x())) {
            const int bit = 1 << m_bits[m_cursor.x()];
            writeWords({{m_cursor.y(), wordAt(m_cursor.y()) ^ bit}}, m_cursor.x(), true);
        }
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (to.x() >= 0 && to.y() >= 0 && to.x() < m_columnCount && to.y() < m_rowCount && to != m_cursor)
        moveCursor(to, true);
}

void CGrid_orbix::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void CGrid_orbix::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void CGrid_orbix::leaveEvent(QEvent *event)
{
    update();
    QWidget::leaveEvent(event);
}

// --- drawing -------------------------------------------------------------------------------

void CGrid_orbix::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    if (m_background.size() != size() * devicePixelRatio()) {
        // The cells: a sunken well for each changeable cell, a darker flat one for the
        // others; both shades over whatever lies behind the grid (its window's picture).
        m_background = QPixmap(size() * devicePixelRatio());
        m_background.setDevicePixelRatio(devicePixelRatio());
        m_background.fill(Qt::transparent);
        QPainter bg(&m_background);
        const QColor well(0, 0, 0, 70);
        const QColor edge(255, 255, 255, 36);
        const QColor dead(0, 0, 0, 140);
        for (int row = 0; row < m_rowCount; ++row) {
            for (int column = 0; column < m_columnCount; ++column) {
                const QRect cell = cellRect(row, column);
                if (isCellEnabled(row, column)) {
                    bg.fillRect(cell, well);
                    bg.setPen(edge);
                    bg.drawRect(cell.adjusted(0, 0, -1, -1));
                } else {
                    bg.fillRect(cell, dead);
                }
            }
        }
    }
    painter.drawPixmap(0, 0, m_background);

    const QRect exposed = event->rect();
    const QPixmap ball = isEnabled() ? m_ball : QPixmap::fromImage(NS_Utilities::applyGreyTransformation(m_ball));
    for (int row = 0; row < int(m_rowKeys.size()); ++row) {
        if (!rowKey(row, nullptr))
            continue;
        const QRect whole = cellRect(row, 0).united(cellRect(row, m_columnCount - 1));
        if (!whole.intersects(exposed))
            continue;
        const int word = wordAt(row);
        for (int column = 0; column < m_columnCount && column < m_bits.size(); ++column) {
            if (!((word >> m_bits[column]) & 1))
                continue;
            const QRect cell = cellRect(row, column);
            if (!ball.isNull()) {
                const QSize size = ball.deviceIndependentSize().toSize();
                painter.drawPixmap(cell.center() - QPoint(size.width() / 2, size.height() / 2) + QPoint(1, 1), ball);
            } else {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(pal.color(QPalette::Highlight));
                const int d = std::max(3, std::min(cell.width(), cell.height()) - 4);
                painter.drawEllipse(QRectF(cell.center().x() - d / 2.0 + 0.5, cell.center().y() - d / 2.0 + 0.5, d, d));
                painter.setRenderHint(QPainter::Antialiasing, false);
            }
        }
    }

    if ((hasFocus() || underMouse()) && m_columnCount > 0 && m_rowCount > 0) {
        const QRect cell = cellRect(m_cursor.y(), m_cursor.x());
        const int t = m_cursorThickness;
        QPen pen(pal.color(QPalette::Highlight), t);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(cell).adjusted(-t / 2.0, -t / 2.0, t / 2.0, t / 2.0));
    }
}

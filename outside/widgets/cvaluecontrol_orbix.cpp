/*
 * Keeps one integer within a range and lets the user change it as a dial or a fader. Drag, wheel,
 * keys and typed numbers all lead to userChange, which clamps the value, writes it when bound and
 * shows what it reads back. Console reports enter by showValue, which learns the range from the
 * catalogue first. Both paths end in show, which repaints and emits the signals. The dial and the
 * fader draw from share(), the value's place in the range from 0 to 1, where -1 means there is
 * nothing to place.
 */
#include "cvaluecontrol_orbix.h"

#include "controlpainting.h"

#include <consolecatalogue.h>
#include <imemapi.h>
#include <nsutilities.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QWheelEvent>

#include <cmath>

namespace {

// Pixels of drag that turn a dial through its whole range.
constexpr int kDialSweep = 150;
// Tables are searched for a typed number only while the range is this small.
constexpr int kMaxSearchedValues = 4096;

// The number a value text starts with ("+12.0dB", "1.20kHz", "20.0k"), or false.
bool leadingNumber(const QString &text, double *number)
{
    // A quality reads "Q 0.71".
    static const QRegularExpression form(QStringLiteral("^\\s*(?:Q\\s*)?([-+]?\\d+(?:\\.\\d*)?)\\s*([kK])?"));
    // Anchored at the start, so "OFF" gives false. A k after the number multiplies it by 1000,
    // which lets "1.20kHz" (1200) be compared with texts in plain Hz.
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    *number = match.captured(1).toDouble() * (match.captured(2).isEmpty() ? 1.0 : 1000.0);
    return true;
}

} // namespace

CValueControl_orbix::CValueControl_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Focus comes by click as well as by Tab, so the arrow keys work on a control just clicked.
    setFocusPolicy(Qt::StrongFocus);
}

CValueControl_orbix::~CValueControl_orbix()
{
    // Stops the reports while the members that showValue changes still exist.
    unbind();
}

void CValueControl_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CValueControl_orbix::setTableId(int table)
{
    m_tableId = table;
    // A new table changes only how the value reads, so the text is announced and valueChanged is
    // not emitted.
    announceText();
}

void CValueControl_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    updateGeometry();
    update();
}

void CValueControl_orbix::setnSubImages(int count)
{
    m_subImages = std::max(1, count);
    update();
}

void CValueControl_orbix::setDisabledImageIndex(int index)
{
    m_disabledIndex = index;
    update();
}

void CValueControl_orbix::useDisabledImage(bool use)
{
    m_useDisabled = use;
    update();
}

void CValueControl_orbix::updateErasePixmap(const QPixmap *pixmap)
{
    // Keeps its own copy of the picture; a null pointer takes the background away.
    m_erase = pixmap ? *pixmap : QPixmap();
    update();
}

void CValueControl_orbix::changeAltAddressMode(bool on)
{
    if (m_altMode == on)
        return;
    m_altMode = on;
    // An unbound switch has no parameter to learn a range from, and userChange would clamp to
    // whatever range was set before. A bound one keeps the parameter's range.
    if (on && !isBound())
        setRange(0, 1);
    announceText();
    update();
}

void CValueControl_orbix::setRange(int minimum, int maximum)
{
    // Ends given in the wrong order are swapped, which keeps m_min <= m_max: std::clamp in
    // clamped() is undefined without it. The value is left alone even when it now lies outside.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
    update();
}

// A minimum above the maximum, such as (1, 0), means no limits. When bound, the new limits count
// at once; otherwise they wait for the first report.
void CValueControl_orbix::setValueLimits(int minimum, int maximum)
{
    m_limitMin = minimum;
    m_limitMax = maximum;
    if (isBound())
        learnRange(parameterKey());
}

int CValueControl_orbix::clamped(int value) const
{
    return std::clamp(value, m_min, m_max);
}

double CValueControl_orbix::share() const
{
    if (!m_hasValue)
        return -1;
    // Beyond a limit (a value kept from before it) the value stands at the limit's end.
    const int shown = m_limitMin <= m_limitMax ? clamped(m_value) : m_value;
    // Without limits, a value outside the range has no place on the control, and -1 keeps it from
    // being drawn at an end as if it stood there.
    if (shown < m_min || shown > m_max)
        return -1;
    // In a range of 0 to 200 a value of 50 gives 0.25. A range of a single value gives 0 rather
    // than a division by zero.
    return m_max == m_min ? 0.0 : double(shown - m_min) / (m_max - m_min);
}

QString CValueControl_orbix::valueText() const
{
    if (!m_hasValue)
        return QString();
    if (m_altMode)
        return m_value ? QStringLiteral("ON") : QStringLiteral("OFF");
    if (IMemAPI *model = memAPI(); model && m_tableId != -1) {
        QString text;
        // When the model has no text for the value, the plain number below stands in.
        if (model->valueText(short(m_value), m_tableId, &text, 0, m_value, 0, elementId(), parameterNumber()) == S_OK)
            return text;
    }
    return QString::number(m_value);
}

void CValueControl_orbix::announceText()
{
    const QString text = valueText();
    // m_text holds what was last announced, so two values that read alike in the table emit the
    // text only once.
    if (text == m_text)
        return;
    m_text = text;
    emit textualValueChange(text);
}

void CValueControl_orbix::show(int value)
{
    // The test of m_hasValue lets the first value through even when it equals what m_value started
    // with. The members are set before the signals go out, so a slot that asks for value() gets
    // the new one.
    if (m_hasValue && value == m_value)
        return;
    m_hasValue = true;
    m_value = value;
    update();
    announceText();
    emit valueChanged(value);
}

void CValueControl_orbix::learnRange(const TParameterKey &key)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId);
    const TCatalogueParameter *parameter = block ? CConsoleCatalogue_orbix::parameter(*block, key.parameter) : nullptr;
    // Other kinds of parameter leave the range as it is.
    if (!parameter || parameter->kind != TParameterKind::Value)
        return;
    const int lowest = std::max(parameter->minimum, m_limitMin);
    const int highest = std::min(parameter->maximum, m_limitMax);
    // The range is the overlap of the parameter's own and the limits: 0 to 100 with limits 20 to
    // 150 gives 20 to 100. Limits with no overlap, such as 120 to 150, are passed over and the
    // parameter's whole range applies.
    if (m_limitMin <= m_limitMax && lowest <= highest)
        setRange(lowest, highest);
    else
        setRange(parameter->minimum, parameter->maximum);
}

void CValueControl_orbix::showValue(const TParameterKey &key, int value)
{
    // The range has to be known before the value is shown, since the slots called by show() may
    // ask for the value's place in it.
    learnRange(key);
    show(value);
}

void CValueControl_orbix::userChange(int value, bool recordUndo)
{
    value = clamped(value);
    // A change that ends on the same value, such as a step up at the top of the range, writes
    // nothing and makes no undo record.
    if (m_hasValue && value == m_value)
        return;
    if (isBound()) {
        const HRESULT result = recordUndo ? writeUserValue(value) : writeValueAsUser(value);
        // From here on the moves of this drag pass recordUndo as false, so the whole drag is
        // undone in one step. The flag is set only during a drag, as a key or wheel step is an
        // undo step of its own.
        if (result == S_OK && m_dragging)
            m_dragRecorded = true;
        if (FAILED(result))
            return;
        // Shows what is held after the write, which need not be the value asked for. If a report
        // has already shown it, show() finds no difference and emits nothing twice.
        show(readValue());
    } else {
        show(value);
    }
}

void CValueControl_orbix::acceptNum(double number)
{
    // Infinity and NaN have no nearest value and could not be rounded to an int.
    if (!std::isfinite(number))
        return;
    if (m_altMode) {
        userChange(number != 0 ? 1 : 0, true);
        return;
    }
    // With a table the number is in the table's units: the value whose text is nearest.
    if (IMemAPI *model = memAPI(); model && m_tableId != -1 && m_max - m_min < kMaxSearchedValues) {
        int best = m_min;
        double bestDistance = -1;
        for (int v = m_min; v <= m_max; ++v) {
            QString text;
            double shown = 0;
            if (model->valueText(short(v), m_tableId, &text, 0, v, 0, elementId(), parameterNumber()) != S_OK
                || !leadingNumber(text, &shown))
                continue;
            const double distance = std::abs(shown - number);
            // With texts "-10.0", "-9.5" and "-9.0", a typed -9.4 picks the value reading "-9.5",
            // at a distance of 0.1. On a tie the lower raw value stays, because the test is
            // strict. A bestDistance of -1 means that no text with a number has been met yet.
            if (bestDistance < 0 || distance < bestDistance) {
                best = v;
                bestDistance = distance;
            }
        }
        // A table whose texts hold no numbers leaves bestDistance negative, and the typed number
        // is then taken as a raw value.
        if (bestDistance >= 0) {
            userChange(best, true);
            return;
        }
    }
    // Clamped while still a double: a typed 1e12 becomes the maximum here, where converting it
    // first would overflow the int.
    userChange(int(std::lround(std::clamp(number, double(m_min), double(m_max)))), true);
}

// The result may lie outside the range; userChange clamps it. A control without a value steps from
// its minimum, and a switch goes on with a step up and off with a step down, whatever its state.
int CValueControl_orbix::stepped(int steps) const
{
    const int start = m_hasValue ? m_value : m_min;
    if (m_altMode)
        return steps > 0 ? 1 : 0;
    return start + screenDirection() * steps;
}

int CValueControl_orbix::dragValue(int startValue, int pixels) const
{
    // With a range of 0 to 300, a drag of 75 pixels is half the sweep and moves the value by 150,
    // in the sense that screenDirection() gives.
    return startValue + screenDirection() * int(std::lround(double(pixels) * (m_max - m_min) / kDialSweep));
}

void CValueControl_orbix::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (m_altMode) {
        // A switch turns on the press itself and starts no drag. Without a value it counts as off,
        // so the first click turns it on.
        userChange(m_hasValue && m_value ? 0 : 1, true);
        return;
    }
    m_dragging = true;
    // Cleared for each press, so that the first change of every drag makes its own undo record.
    // The press alone writes nothing.
    m_dragRecorded = false;
    m_dragStart = event->position().toPoint();
    m_dragStartValue = m_hasValue ? m_value : m_min;
}

void CValueControl_orbix::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->position().toPoint() - m_dragStart;
    // Right and up both raise the value: y grows downwards, so 10 right and 20 up count as 10 + 20
    // = 30 pixels. Measuring from the press and not from the last move keeps rounding errors from
    // adding up.
    userChange(dragValue(m_dragStartValue, moved.x() - moved.y()), !m_dragRecorded);
    event->accept();
}

void CValueControl_orbix::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CValueControl_orbix::wheelEvent(QWheelEvent *event)
{
    const int notches = NS_ControlPainting::wheelNotches(event);
    if (notches == 0) {
        // Left to the parent, which may scroll with it.
        event->ignore();
        return;
    }
    userChange(stepped(notches), true);
    event->accept();
}

void CValueControl_orbix::keyPressEvent(QKeyEvent *event)
{
    // A tenth of the range, but at least 1: a range of 0 to 5 would give 0 and the page keys would
    // do nothing.
    const int page = std::max(1, (m_max - m_min) / 10);
    using NS_ControlPainting::TValueKey;
    switch (NS_ControlPainting::valueKey(event->key())) {
    case TValueKey::StepUp:
        userChange(stepped(1), true);
        return;
    case TValueKey::StepDown:
        userChange(stepped(-1), true);
        return;
    case TValueKey::PageUp:
        userChange(stepped(page), true);
        return;
    case TValueKey::PageDown:
        userChange(stepped(-page), true);
        return;
    case TValueKey::Lowest:
        userChange(m_min, true);
        return;
    case TValueKey::Highest:
        userChange(m_max, true);
        return;
    case TValueKey::None:
        // Keys without a meaning here go on to QWidget, and from there to the parent if it does
        // not want them.
        QWidget::keyPressEvent(event);
    }
}

void CValueControl_orbix::changeEvent(QEvent *event)
{
    // The disabled look differs from the normal one, so a change of state has to repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void CValueControl_orbix::paintBackground(QPainter &painter)
{
    if (!m_erase.isNull())
        painter.drawTiledPixmap(rect(), m_erase);
}

QPixmap CValueControl_orbix::picture(int index) const
{
    const QRect part = NS_ControlPainting::subImageRect(m_image, m_subImages, index, m_categories, m_category);
    // A null pixmap tells the callers that there is no such sub-image.
    return part.isEmpty() ? QPixmap() : m_image.copy(part);
}

void CValueControl_orbix::setnImageCategories(int count)
{
    m_categories = std::max(1, count);
    updateGeometry();
    update();
}

void CValueControl_orbix::setCurrentImage(int category)
{
    if (category == m_category)
        return;
    m_category = category;
    update();
}

// --- dial ----------------------------------------------------------------------------------

CDial_orbix::CDial_orbix(QWidget *parent, const char *name)
    : CValueControl_orbix(parent, name)
{ }

void CDial_orbix::setInverted(bool inverted)
{
    m_inverted = inverted;
    update();
}

QSize CDial_orbix::sizeHint() const
{
    const QPixmap frame = picture(0);
    return frame.isNull() ? QSize(33, 31) : frame.size();
}

void CDial_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    // The disabled picture and those after it are not part of the turn: with 64 sub-images and a
    // disabled index of 63, the frames 0 to 62 show the value. A negative index leaves all of them
    // to it.
    const int frames = disabledImageIndex() >= 0 ? std::min(disabledImageIndex(), nSubImages()) : nSubImages();
    const double at = share();
    // The -1 for "no value" must not be inverted, or it would become 2.
    const double turned = m_inverted && at >= 0 ? 1.0 - at : at;
    QPixmap frame;
    bool grey = false;
    // Its own disabled picture comes first if there is one; otherwise the value's frame is used
    // and greyed below. Without a value no frame is chosen and only the background shows.
    if (showsDisabled() && disabledImageIndex() >= 0 && disabledImageIndex() < nSubImages()) {
        frame = picture(disabledImageIndex());
    } else if (at >= 0) {
        frame = picture(int(std::lround(turned * std::max(0, frames - 1))));
        grey = showsDisabled();
    }
    if (!combinedImage().isNull()) {
        if (grey)
            frame = QPixmap::fromImage(NS_Utilities::applyGreyTransformation(frame));
        if (!frame.isNull())
            painter.drawPixmap((width() - frame.width()) / 2, (height() - frame.height()) / 2, frame);
    } else {
        // No picture: a plain knob with its pointer over 270 degrees.
        const QPalette &pal = palette();
        const int d = std::min(width(), height()) - 4;
        const QRectF knob((width() - d) / 2.0, (height() - d) / 2.0, d, d);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pal.color(QPalette::Mid));
        painter.setBrush(pal.color(showsDisabled() ? QPalette::Window : QPalette::Button));
        painter.drawEllipse(knob);
        if (at >= 0) {
            // The pointer runs clockwise from 225 degrees (lower left) at 0, through 90 (straight
            // up) at 0.5, to -45 (lower right) at 1. The sine is negated below because y grows
            // downwards on the screen.
            const double angle = (225.0 - 270.0 * turned) * M_PI / 180.0;
            const QPointF centre = knob.center();
            painter.setPen(QPen(pal.color(QPalette::ButtonText), 2));
            painter.drawLine(centre, centre + QPointF(std::cos(angle), -std::sin(angle)) * (d / 2.0 - 2));
        }
    }
    if (hasFocus())
        NS_ControlPainting::drawFocusFrame(painter, this);
}

// --- fader ---------------------------------------------------------------------------------

CFader_orbix::CFader_orbix(QWidget *parent, const char *name)
    : CValueControl_orbix(parent, name)
{ }

void CFader_orbix::setThumbImage(const QPixmap &thumb)
{
    m_thumb = thumb;
    update();
}

void CFader_orbix::setFlipValues(bool flip)
{
    m_flip = flip;
    update();
}

QSize CFader_orbix::thumbSize() const
{
    // Without a picture the thumb is a bar 9 pixels high over the whole width. Drawing and
    // dragging both use this size.
    return m_thumb.isNull() ? QSize(width(), 9) : m_thumb.size();
}

QRect CFader_orbix::thumbRect() const
{
    const double at = share();
    if (at < 0)
        return QRect();
    const QSize size = thumbSize();
    const int travel = std::max(0, height() - size.height());
    // The maximum is at the top unless flipped. A fader 79 high with a thumb of 9 has 70 pixels of
    // travel, so a share of 0.5 puts the thumb's top edge at y 35.
    const double fromTop = m_flip ? at : 1.0 - at;
    return QRect((width() - size.width()) / 2, int(std::lround(fromTop * travel)), size.width(), size.height());
}

int CFader_orbix::dragValue(int startValue, int pixels) const
{
    // Uses the thumb's travel instead of the dial's fixed sweep, so that the thumb keeps pace with
    // the pointer: with 70 pixels of travel and a range of 0 to 140, a drag of 35 pixels moves the
    // value by 70. At least 1, as a thumb as high as the fader would mean dividing by zero.
    const int travel = std::max(1, height() - thumbSize().height());
    return startValue + screenDirection() * int(std::lround(double(pixels) * (maximum() - minimum()) / travel));
}

QSize CFader_orbix::sizeHint() const
{
    return QSize(16, 79);
}

void CFader_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    const bool disabled = showsDisabled();
    const QPalette &pal = palette();
    if (!combinedImage().isNull()) {
        // With two or more sub-images the second is the disabled track; a single one is greyed
        // instead.
        QPixmap track = picture(disabled && nSubImages() > 1 ? 1 : 0);
        if (disabled && nSubImages() < 2)
            track = QPixmap::fromImage(NS_Utilities::applyGreyTransformation(track));
        painter.drawPixmap((width() - track.width()) / 2, 0, track);
    } else {
        painter.fillRect(QRect(width() / 2 - 1, 2, 3, height() - 4), pal.color(QPalette::Dark));
    }
    const QRect thumb = thumbRect();
    // The rectangle is null without a value, and then only the track is drawn.
    if (!thumb.isEmpty()) {
        // Grey alone is hard to tell from a grey thumb: a disabled thumb is faint too.
        if (disabled)
            painter.setOpacity(0.4);
        if (!m_thumb.isNull()) {
            painter.drawPixmap(thumb.topLeft(),
                               disabled ? QPixmap::fromImage(NS_Utilities::applyGreyTransformation(m_thumb)) : m_thumb);
        } else {
            painter.fillRect(thumb, pal.color(disabled ? QPalette::Mid : QPalette::Button));
            painter.setPen(pal.color(QPalette::ButtonText));
            painter.drawLine(thumb.left(), thumb.center().y(), thumb.right(), thumb.center().y());
        }
        // Restored so that the focus frame is drawn at full strength.
        painter.setOpacity(1.0);
    }
    if (hasFocus())
        NS_ControlPainting::drawFocusFrame(painter, this);
}

/*
 * Shows a number as text and changes it by dragging, wheel, keys or typing. Values are kept raw,
 * as integers; the divisor applies only for display and typed input. User input runs through
 * userChange, which clamps, writes to the model if bound, reads the result back and emits
 * valueChanged once; reports from the model come through showValue. Both store by showRaw, and
 * changed() then repaints and announces the text if it is new. Until a first value arrives,
 * m_hasValue is false and the match label is shown.
 */
#include "ctextslider_orbix.h"

#include "controlpainting.h"
#include "inplaceentry.h"

#include <imemapi.h>
#include <nsutilities.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

// Pixels of drag that sweep the whole range; with Shift, pixels per raw step.
constexpr int kDragSweep = 150;
constexpr int kFineDragPixels = 4;

} // namespace

CTextSlider_orbix::CTextSlider_orbix(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , TBoundWidget_orbix(this)
    , m_entry(new CInPlaceEntry(this, true, [this](const QString &text) { return applyTyped(text); }))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
}

CTextSlider_orbix::~CTextSlider_orbix()
{
    // No report may reach the slider while its members go, nor the end of an entry.
    unbind();
    // Deleted by hand, because the QWidget destructor would delete this child only after the
    // slider's own members are gone.
    delete m_entry;
}

void CTextSlider_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    changed();
}

// Called after anything that can alter the text, not only the value: a new divisor or label also
// counts. m_announced keeps textualValueChange from repeating the same text.
void CTextSlider_orbix::changed()
{
    update();
    const QString text = displayText();
    if (text == m_announced)
        return;
    m_announced = text;
    emit textualValueChange(text);
}

void CTextSlider_orbix::setMinValue(int value)
{
    m_min = value;
    changed();
}

void CTextSlider_orbix::setMaxValue(int value)
{
    m_max = value;
    changed();
}

void CTextSlider_orbix::setRangeDiv(int divisor)
{
    // Zero or a negative divisor becomes 1, since raw values are divided by it.
    m_divisor = divisor > 0 ? divisor : 1;
    changed();
}

void CTextSlider_orbix::setValue(int value)
{
    value = clamped(value);
    if (!isBound()) {
        showRaw(value, true);
        return;
    }
    // Noted before the write, because a report during the write may already have stored the new
    // value through showValue. The comparison afterwards then still finds the change and emits it
    // once.
    const bool had = m_hasValue;
    const int before = m_value;
    if (SUCCEEDED(writeValueAsUser(value)))
        showRaw(readValue(), false);
    if (m_hasValue && (!had || m_value != before))
        emit valueChanged(m_value);
}

void CTextSlider_orbix::setTableId(int table)
{
    m_tableId = table;
    changed();
}

void CTextSlider_orbix::setUseTableId(bool use)
{
    m_useTable = use;
    changed();
}

void CTextSlider_orbix::setEditable(bool editable)
{
    m_editable = editable;
    // An open entry is closed when editing is turned off, so it cannot outlast the permission.
    if (!editable)
        m_entry->close(false);
}

void CTextSlider_orbix::setFormatLabel(const QString &format)
{
    // The format goes to asprintf with one double, so a format for another type would misread the
    // argument. A refused format keeps the previous one; an empty one selects defaultFormat.
    if (format.isEmpty() || NS_Utilities::isFloatFormat(format))
        m_format = format;
    changed();
}

void CTextSlider_orbix::setEditFormat(const QString &format)
{
    if (format.isEmpty() || NS_Utilities::isFloatFormat(format))
        m_editFormat = format;
}

void CTextSlider_orbix::setMatchLabel(const QString &label)
{
    m_matchLabel = label;
    changed();
}

void CTextSlider_orbix::setValueLabel(const QString &label)
{
    m_valueLabel = label;
    changed();
}

int CTextSlider_orbix::clamped(int value) const
{
    // The bounds are sorted first: std::clamp needs low before high, and m_min may be the larger
    // one.
    return std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
}

// One decimal for each factor of ten in the divisor: 1 gives "%0.0f", 10 gives "%0.1f", 100 gives
// "%0.2f". A divisor of 50 gives one decimal.
QString CTextSlider_orbix::defaultFormat() const
{
    int decimals = 0;
    for (int d = m_divisor; d >= 10; d /= 10)
        ++decimals;
    return QLatin1String("%0.") + QString::number(decimals) + QLatin1Char('f');
}

QString CTextSlider_orbix::formatted(const QString &format, int raw) const
{
    const QString &use = format.isEmpty() ? defaultFormat() : format;
    // Raw 125 with divisor 10 and no format of its own gives "12.5".
    return QString::asprintf(use.toUtf8().constData(), double(raw) / m_divisor);
}

QString CTextSlider_orbix::displayText() const
{
    // Without a value the match label is returned even if empty. A value outside the range, such
    // as 101 in 0 to 100, shows the label only if there is one and otherwise goes on as a normal
    // number.
    if (!m_hasValue || m_value != clamped(m_value)) {
        if (!m_matchLabel.isEmpty() || !m_hasValue)
            return m_matchLabel;
    }
    if (m_useTable && m_tableId >= 0) {
        if (IMemAPI *model = memAPI()) {
            QString text;
            // Text from the table is returned as it is, without the value label. If the model has
            // none, the number is formatted below.
            if (model->valueText(short(m_value), m_tableId, &text, 0, m_value, 0, elementId(), parameterNumber())
                == S_OK)
                return text;
        }
    }
    return formatted(m_format, m_value) + m_valueLabel;
}

void CTextSlider_orbix::showValue(const TParameterKey &, int value)
{
    // Reports caused by the slider's own write stay silent here; setValue and userChange emit
    // valueChanged themselves once the write is done.
    showRaw(value, !writingUserValue());
}

void CTextSlider_orbix::showRaw(int value, bool notify)
{
    const bool differs = !m_hasValue || m_value != value;
    m_hasValue = true;
    m_value = value;
    if (!differs)
        return;
    changed();
    if (notify)
        emit valueChanged(value);
}

// An unchanged value returns early, so it makes neither a write nor an undo step. A failed write
// returns before anything is shown or emitted.
void CTextSlider_orbix::userChange(int value, bool recordUndo)
{
    value = clamped(value);
    if (m_hasValue && value == m_value)
        return;
    if (isBound()) {
        const HRESULT result = recordUndo ? writeUserValue(value) : writeValueAsUser(value);
        // After the first accepted write of a drag, mouseMoveEvent passes false for recordUndo, so
        // the drag stays one undo step.
        if (result == S_OK && m_dragging)
            m_dragRecorded = true;
        if (FAILED(result))
            return;
        // The model may hold something other than what was written, so its value is the one shown
        // and emitted.
        showRaw(readValue(), false);
    } else {
        showRaw(value, false);
    }
    emit valueChanged(m_value);
}

void CTextSlider_orbix::stepBy(int steps)
{
    // With no value yet, stepping starts at 0 or, if the range leaves it out, at the nearest end.
    const int start = m_hasValue ? m_value : clamped(0);
    userChange(start + steps, true);
}

void CTextSlider_orbix::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragRecorded = false;
    m_dragStartY = int(event->position().y());
    m_dragStartValue = m_hasValue ? m_value : clamped(0);
    event->accept();
}

void CTextSlider_orbix::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Measured from the press and not from the last move, so rounding does not add up over a drag.
    // Upward is positive and raises the value, also when m_min is above m_max, since the range is
    // taken as absolute.
    const int pixels = m_dragStartY - int(event->position().y());
    const int range = std::abs(m_max - m_min);
    // With a range of 200, 30 pixels upward are 30 * 200 / 150 = 40 raw steps; with Shift they are
    // 30 / 4 = 7.
    const int steps = event->modifiers() & Qt::ShiftModifier
                          ? pixels / kFineDragPixels
                          : int(std::lround(double(pixels) * range / kDragSweep));
    userChange(m_dragStartValue + steps, !m_dragRecorded);
    event->accept();
}

void CTextSlider_orbix::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CTextSlider_orbix::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_editable && event->button() == Qt::LeftButton) {
        // Moves with the button still held must not change the value beneath the open entry.
        m_dragging = false;
        openEditor(m_hasValue ? formatted(m_editFormat.isEmpty() ? m_format : m_editFormat, m_value) : QString(),
                   false);
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void CTextSlider_orbix::wheelEvent(QWheelEvent *event)
{
    const int notches = NS_ControlPainting::wheelNotches(event);
    if (notches == 0) {
        event->ignore();
        return;
    }
    // A notch is one shown unit: with divisor 10 it moves 10 raw steps, or 1.0; with Shift one raw
    // step, or 0.1.
    stepBy(notches * (event->modifiers() & Qt::ShiftModifier ? 1 : m_divisor));
    event->accept();
}

void CTextSlider_orbix::keyPressEvent(QKeyEvent *event)
{
    const int unit = event->modifiers() & Qt::ShiftModifier ? 1 : m_divisor;
    // A tenth of the range, but at least 1, so that page keys still move in a range below 10.
    const int page = std::max(1, std::abs(m_max - m_min) / 10);
    using NS_ControlPainting::TValueKey;
    switch (NS_ControlPainting::valueKey(event->key())) {
    case TValueKey::StepUp:
        stepBy(unit);
        return;
    case TValueKey::StepDown:
        stepBy(-unit);
        return;
    case TValueKey::PageUp:
        stepBy(page);
        return;
    case TValueKey::PageDown:
        stepBy(-page);
        return;
    case TValueKey::Lowest:
        userChange(std::min(m_min, m_max), true);
        return;
    case TValueKey::Highest:
        userChange(std::max(m_min, m_max), true);
        return;
    case TValueKey::None:
        break;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F2:
        if (m_editable) {
            openEditor(m_hasValue ? formatted(m_editFormat.isEmpty() ? m_format : m_editFormat, m_value) : QString(),
                       false);
            return;
        }
        break;
    default:
        // Keys that move the value were taken above; a character that may begin an entry opens it
        // and becomes its first text.
        if (m_editable && CInPlaceEntry::opensWith(event)) {
            openEditor(event->text(), true);
            return;
        }
        break;
    }
    QWidget::keyPressEvent(event);
}

bool CTextSlider_orbix::isEditing() const
{
    return m_entry->isOpen();
}

void CTextSlider_orbix::openEditor(const QString &text, bool typedCharacter)
{
    // As large as the widest value of the range allows.
    const QString &format = m_editFormat.isEmpty() ? m_format : m_editFormat;
    const QString lowest = formatted(format, std::min(m_min, m_max));
    // Both ends are formatted because the lower one can be the longer text: "-60.0" against
    // "10.0".
    const QString highest = formatted(format, std::max(m_min, m_max));
    m_entry->open(text, typedCharacter ? CInPlaceEntry::TypedCharacter : CInPlaceEntry::Value,
                  lowest.size() > highest.size() ? lowest : highest, rect(), Qt::AlignCenter);
}

bool CTextSlider_orbix::applyTyped(const QString &text)
{
    double shown = 0;
    if (!CInPlaceEntry::readNumber(text, &shown))
        return false;
    // Clamped in shown units first, so that a huge number cannot overflow the raw value.
    const double low = double(std::min(m_min, m_max)) / m_divisor;
    const double high = double(std::max(m_min, m_max)) / m_divisor;
    // With divisor 10 and a raw range of 0 to 1000, typed 12.34 becomes 123.4, rounded to 123 and
    // shown as 12.3. A typed 5000 is first cut to 100.0 and gives 1000.
    userChange(int(std::lround(std::clamp(shown, low, high) * m_divisor)), true);
    return true;
}

QSize CTextSlider_orbix::sizeHint() const
{
    return QSize(35, 13);
}

void CTextSlider_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(backgroundRole()));
    // Where the value lies in its range: a thin bar along the bottom.
    const int span = m_max - m_min;
    if (m_hasValue && span != 0 && height() >= 9) {
        // Sign and span cancel in a reversed range: from 100 down to 0, value 25 gives -75 / -100
        // = 0.75. The clamp holds values outside the range at the ends of the bar.
        const double share = std::clamp(double(m_value - m_min) / span, 0.0, 1.0);
        QColor bar = pal.color(foregroundRole());
        bar.setAlpha(110);
        painter.fillRect(QRect(0, height() - 1, int(std::lround(share * width())), 1), bar);
    }
    painter.setPen(isEnabled() ? pal.color(foregroundRole()) : pal.color(QPalette::Disabled, QPalette::WindowText));
    NS_ControlPainting::drawFittedText(painter, rect().adjusted(1, 0, -1, -1), displayText(), Qt::AlignCenter);
    // While the entry is open, the slider draws no focus frame of its own.
    if (hasFocus() && !m_entry->isOpen())
        NS_ControlPainting::drawFocusFrame(painter, this);
}

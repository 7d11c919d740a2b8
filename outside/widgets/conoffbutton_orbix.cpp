/*
 * Turns clicks, keys and parameter reports into one shown state, m_on, and paints the matching
 * part of a combined picture. A release asks confirmClick() first; Qt's click then reaches
 * userClick() through nextCheckState(), which selects, writes or latches depending on the setup.
 * Reports arrive in showValue(), while stateForValue() and valueForState() translate between
 * parameter values and on/off. Changes of m_on pass through showState() or setNonBoolValue(). A
 * caller that passes notify as false either emits toggled() and valueChanged() itself or leaves
 * them out.
 */
#include "conoffbutton_orbix.h"

#include "controlpainting.h"

#include <cvaluerangeproxy.h>
#include <nsutilities.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kOffImage = 0;
constexpr int kOnImage = 1;
constexpr int kPressedImage = 2;
constexpr int kDisabledImage = 3;
} // namespace

COnOffButton_orbix::COnOffConfirm::~COnOffConfirm() = default;

COnOffButton_orbix::COnOffButton_orbix(QWidget *parent, const char *name)
    : QAbstractButton(parent)
    , TBoundWidget_orbix(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

COnOffButton_orbix::~COnOffButton_orbix()
{
    // No report may reach the button while its members go.
    unbind();
}

void COnOffButton_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void COnOffButton_orbix::setLatching(bool latching)
{
    m_latching = latching;
    if (!latching && !isBound())
        showState(false, false);
}

void COnOffButton_orbix::setOffStateTrigger(TOnOffStateTrigger trigger)
{
    m_offTrigger = trigger;
}

void COnOffButton_orbix::setHasOffState(bool hasOffState)
{
    m_hasOffState = hasOffState;
}

void COnOffButton_orbix::setHasDisableImage(bool has)
{
    m_hasDisableImage = has;
    update();
}

void COnOffButton_orbix::setDisableAutoHide(bool autoHide)
{
    m_disableAutoHide = autoHide;
    update();
}

void COnOffButton_orbix::setImagesSwapped(bool swapped)
{
    m_swapped = swapped;
    update();
}

void COnOffButton_orbix::setRecordsUndo(bool records)
{
    m_recordsUndo = records;
}

void COnOffButton_orbix::setOnOffConfirm(COnOffConfirm *confirm)
{
    // Resetting a unique_ptr to the pointer it already holds would delete the object and keep a
    // dangling pointer.
    if (confirm != m_confirm.get())
        m_confirm.reset(confirm);
}

void COnOffButton_orbix::setSelectionObject(CValueRangeProxy_orbix *selection)
{
    // Held in a QPointer, so a destroyed selection reads as null and clicks take the ordinary path
    // again.
    m_selection = selection;
    if (selection)
        setNonBoolValue(selection->value());
}

CValueRangeProxy_orbix *COnOffButton_orbix::selectionObject() const
{
    return m_selection;
}

void COnOffButton_orbix::setnImageCategories(int count)
{
    m_categories = std::max(1, count);
    updateGeometry();
    update();
}

void COnOffButton_orbix::setCurrentImage(int category)
{
    if (category == m_category)
        return;
    m_category = category;
    update();
}

void COnOffButton_orbix::setOperation(const QString &operation)
{
    m_operation = operation;
    if (isPushButton())
        showState(false, true);
}

void COnOffButton_orbix::setXtraInfo(const QString &info)
{
    m_xtraInfo = info;
}

void COnOffButton_orbix::setNonBoolValue(int value)
{
    const bool on = value == m_clipValue;
    if (on == m_on)
        return;
    m_on = on;
    update();
    emit stateChanged(on ? 2 : 0);
    // Never valueChanged(int): the window passes that on to the selection.
    emit toggled(on);
}

void COnOffButton_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    updateGeometry();
    update();
}

void COnOffButton_orbix::setnSubImages(int count)
{
    m_subImages = std::max(1, count);
    updateGeometry();
    update();
}

void COnOffButton_orbix::reloadImage()
{
    update();
}

void COnOffButton_orbix::updateErasePixmap(const QPixmap *pixmap)
{
    m_erase = pixmap ? *pixmap : QPixmap();
    update();
}

void COnOffButton_orbix::setOnStateTrigger(TOnOffStateTrigger trigger)
{
    m_trigger = trigger;
}

void COnOffButton_orbix::setBoolClipValue(int v)
{
    m_clipValue = v;
    // The parameter has not changed, but the same value may now mean the other state.
    if (isBound())
        showState(stateForValue(readValue()), true);
}

void COnOffButton_orbix::setInvertedLogic(bool inverted)
{
    if (m_inverted == inverted)
        return;
    m_inverted = inverted;
    if (isBound())
        showState(stateForValue(readValue()), true);
}

bool COnOffButton_orbix::stateForValue(int value) const
{
    // With clip value 3, a value of 3 is on and 1 is off; without a clip value (-1), 1 is on and 0
    // is off. Inverted logic flips the answer.
    const bool held = m_clipValue >= 0 ? value == m_clipValue : value != 0;
    return held != m_inverted;
}

int COnOffButton_orbix::valueForState(bool on) const
{
    // With clip value 3, on gives 3 and off gives 0; inverted, on gives 0 and off gives 3.
    if (m_clipValue >= 0)
        return on != m_inverted ? m_clipValue : 0;
    return on != m_inverted ? 1 : 0;
}

void COnOffButton_orbix::setOn(bool on)
{
    showState(on, true);
}

void COnOffButton_orbix::setValue(int value)
{
    if (isPushButton())
        return;
    const bool on = value != 0;
    if (!isBound()) {
        showState(on, true);
        return;
    }
    const bool before = m_on;
    // The state is read back rather than assumed, so the button shows what the parameter holds
    // after the write. A failed write skips this step.
    if (SUCCEEDED(writeValueAsUser(valueForState(on))))
        showState(stateForValue(readValue()), false);
    if (m_on != before) {
        emit toggled(m_on);
        emit valueChanged(m_on ? 1 : 0);
    }
}

void COnOffButton_orbix::showValue(const TParameterKey &, int value)
{
    // A command button shows its press, not its parameter.
    if (isPushButton())
        return;
    // During the button's own write the signals are held back here; setValue() or userClick()
    // emits them once afterwards if the state changed.
    showState(stateForValue(value), !writingUserValue());
}

void COnOffButton_orbix::showState(bool on, bool notify)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
    emit stateChanged(on ? 2 : 0);
    if (notify) {
        emit toggled(on);
        emit valueChanged(on ? 1 : 0);
    }
}

void COnOffButton_orbix::nextCheckState()
{
    // Qt's click runs this, then emits clicked() and the group's idClicked and
    // buttonClicked: the button's work comes first, as with Qt's own buttons.
    userClick();
}

bool COnOffButton_orbix::confirmClick()
{
    if (!m_confirm)
        return true;
    // The question may run a modal dialog, during which the window may close.
    const QPointer<COnOffButton_orbix> alive(this);
    const bool agreed = m_confirm->confirm(this);
    if (!alive)
        return false;
    // A refused release does not reach Qt's handler, so the button must be raised here.
    if (!agreed)
        setDown(false);
    return agreed;
}

void COnOffButton_orbix::userClick()
{
    if (isPushButton())
        return;
    const bool before = m_on;
    // A choice in a selection writes nothing itself: with clip value 2 it emits valueChanged(2),
    // not 1. A click while on ends here, so the choice cannot be clicked off.
    if (m_selection) {
        if (!m_on) {
            showState(true, false);
            emit toggled(true);
            emit valueChanged(m_clipValue);
        }
        return;
    }
    // A button that is off wants on. While on, the toggle trigger gives off unless the off trigger
    // is none; with trigger none, the button stays on unless m_hasOffState is set.
    bool wanted = true;
    if (m_on) {
        if (m_trigger == kOnOffTriggerToggle)
            wanted = m_offTrigger != kOnOffTriggerToggle;
        else
            wanted = !m_hasOffState;
    }
    if (isBound()) {
        // With trigger none the on value is written even when the button is already on; otherwise
        // an unchanged state costs no write.
        if (wanted != m_on || m_trigger == kOnOffTriggerNone) {
            const int value = valueForState(wanted);
            const HRESULT result = m_recordsUndo ? writeUserValue(value) : writeValueAsUser(value);
            if (SUCCEEDED(result))
                showState(stateForValue(readValue()), false);
        }
    } else if (m_latching && (m_trigger == kOnOffTriggerToggle || m_hasOffState)) {
        // Reached without an address; a non-latching button, or one with trigger none and no off
        // state, keeps its shown state.
        showState(wanted, false);
    }
    if (m_on != before) {
        emit toggled(m_on);
        emit valueChanged(m_on ? 1 : 0);
    }
}

void COnOffButton_orbix::mouseReleaseEvent(QMouseEvent *event)
{
    // The confirmation comes before Qt's click: a refusal must not emit clicked().
    const bool click = event->button() == Qt::LeftButton && isDown() && hitButton(event->position().toPoint());
    // After a refusal the button may already be destroyed, so no member is touched before
    // returning.
    if (click && !confirmClick()) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void COnOffButton_orbix::keyPressEvent(QKeyEvent *event)
{
    // The press just lowers the button; the click waits for the release. Auto-repeat is left to
    // the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        setDown(true);
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void COnOffButton_orbix::keyReleaseEvent(QKeyEvent *event)
{
    // Space and Select are Qt's own; Return and Enter click the same way. The
    // confirmation comes before the click.
    const int key = event->key();
    const bool clickKey
        = key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
    // A held key sends repeated releases; skipping them asks the confirmation once, on the real
    // release.
    if (clickKey && !event->isAutoRepeat() && isDown() && !confirmClick()) {
        event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        // A release whose press went to another widget finds the button up and is swallowed
        // without a click.
        if (isDown()) {
            setDown(false);
            click();
        }
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void COnOffButton_orbix::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

int COnOffButton_orbix::shownImage() const
{
    const bool hasDisabledLook = m_hasDisableImage || m_subImages > kDisabledImage;
    // The fourth picture needs a strip of at least four. With m_disableAutoHide false, a disabled
    // button that is on goes on to the tests below and can still show its on picture.
    if (!isEnabled() && hasDisabledLook && m_subImages > kDisabledImage && (m_disableAutoHide || !m_on))
        return kDisabledImage;
    if (isDown() && m_subImages > kPressedImage)
        return kPressedImage;
    // A push button's picture follows the press and not m_on: with two sub-images, held shows on
    // and released shows off, or the reverse when swapped.
    if (isPushButton())
        return isDown() != m_swapped ? kOnImage : kOffImage;
    return m_on != m_swapped ? kOnImage : kOffImage;
}

QSize COnOffButton_orbix::subImageSize() const
{
    return NS_ControlPainting::subImageRect(m_image, m_subImages, 0, m_categories, 0).size();
}

QSize COnOffButton_orbix::sizeHint() const
{
    const QSize image = subImageSize();
    return image.isValid() && !image.isEmpty() ? image : QSize(37, 11);
}

QSize COnOffButton_orbix::minimumSizeHint() const
{
    return sizeHint();
}

void COnOffButton_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_erase.isNull())
        painter.drawTiledPixmap(rect(), m_erase);
    const int state = shownImage();
    const QRect part = NS_ControlPainting::subImageRect(m_image, m_subImages, state, m_categories, m_category);
    if (!part.isEmpty()) {
        QPixmap picture = m_image.copy(part);
        // Greyed where no disabled picture was chosen, so a disabled button still looks different.
        if (!isEnabled() && state != kDisabledImage)
            picture = QPixmap::fromImage(NS_Utilities::applyGreyTransformation(picture));
        painter.drawPixmap(0, 0, picture);
    } else if (m_image.isNull()) {
        // No picture: a plain framed button, lit while on, that still reads its text.
        const QPalette &pal = palette();
        painter.fillRect(rect(), m_on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(m_on ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::ButtonText));
        NS_ControlPainting::drawFittedText(painter, rect().adjusted(1, 0, -1, 0), text(), Qt::AlignCenter);
    }
    if (hasFocus())
        NS_ControlPainting::drawFocusFrame(painter, this);
}

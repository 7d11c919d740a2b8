#include "conoffbutton_orbix.h"

#include "controlpainting.h"

#include <nsutilities.h>

#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int kOffImage = 0;
constexpr int kOnImage = 1;
constexpr int kPressedImage = 2;
} // namespace

COnOffButton_orbix::COnOffButton_orbix(QWidget *parent, const char *name)
    : QAbstractButton(parent), TBoundWidget_orbix(this)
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
    const bool held = m_clipValue >= 0 ? value == m_clipValue : value != 0;
    return held != m_inverted;
}

int COnOffButton_orbix::valueForState(bool on) const
{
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
    const bool on = value != 0;
    if (!isBound()) {
        showState(on, true);
        return;
    }
    const bool before = m_on;
    if (SUCCEEDED(writeValueAsUser(valueForState(on))))
        showState(stateForValue(readValue()), false);
    if (m_on != before) {
        emit toggled(m_on);
        emit valueChanged(m_on ? 1 : 0);
    }
}

void COnOffButton_orbix::showValue(const TParameterKey &, int value)
{
    showState(stateForValue(value), !writingUserValue());
}

void COnOffButton_orbix::showState(bool on, bool notify)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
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

void COnOffButton_orbix::userClick()
{
    const bool before = m_on;
    const bool wanted = m_trigger == kOnOffTriggerToggle ? !m_on : true;
    if (isBound()) {
        if (SUCCEEDED(writeUserValue(valueForState(wanted))))
            showState(stateForValue(readValue()), false);
    } else if (m_trigger == kOnOffTriggerToggle) {
        showState(wanted, false);
    }
    if (m_on != before) {
        emit toggled(m_on);
        emit valueChanged(m_on ? 1 : 0);
    }
}

void COnOffButton_orbix::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        setDown(true);
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void COnOffButton_orbix::keyReleaseEvent(QKeyEvent *event)
{
    // Space and Select are Qt's own; Return and Enter click the same way.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        if (isDown()) {
            setDown(false);
            click();
        }
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

QSize COnOffButton_orbix::subImageSize() const
{
    if (m_image.isNull())
        return QSize();
    return QSize(m_image.width(), m_image.height() / m_subImages);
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
    int state = m_on ? kOnImage : kOffImage;
    if (isDown() && m_subImages > kPressedImage)
        state = kPressedImage;
    const QSize cell = subImageSize();
    if (!cell.isEmpty() && state < m_subImages) {
        QPixmap picture = m_image.copy(0, state * cell.height(), cell.width(), cell.height());
        if (!isEnabled())
            picture = QPixmap::fromImage(NS_Utilities::applyGreyTransformation(picture));
        painter.drawPixmap(0, 0, picture);
    } else {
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

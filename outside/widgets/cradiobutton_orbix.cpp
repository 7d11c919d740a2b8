/*
 * Draws a checkable button from up to three pictures and turns each toggled signal of
 * QAbstractButton into stateChanged with 2 or 0. The picture setters store and repaint; those that
 * replace the off picture also call updateGeometry, because the size hint is taken from that
 * picture.
 */
#include "cradiobutton_orbix.h"

#include "controlpainting.h"

#include <QPainter>

CRadioButton_orbix::CRadioButton_orbix(QWidget *parent, const char *name)
    : QAbstractButton(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setCheckable(true);
    setAutoExclusive(false);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { emit stateChanged(on ? 2 : 0); });
}

void CRadioButton_orbix::setOffPixmap(const QPixmap &pixmap)
{
    m_off = pixmap;
    updateGeometry();
    update();
}

void CRadioButton_orbix::setTrackingPixmap(const QPixmap &pixmap)
{
    m_tracking = pixmap;
    update();
}

void CRadioButton_orbix::setOnPixmap(const QPixmap &pixmap)
{
    m_on = pixmap;
    update();
}

void CRadioButton_orbix::setPixmaps(const QPixmap &off, const QPixmap &tracking, const QPixmap &on)
{
    m_off = off;
    m_tracking = tracking;
    m_on = on;
    updateGeometry();
    update();
}

QSize CRadioButton_orbix::sizeHint() const
{
    return m_off.isNull() ? QSize(29, 29) : m_off.deviceIndependentSize().toSize();
}

void CRadioButton_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A held button shows the tracking picture whether it is checked or not; without one it keeps
    // the picture of its checked state. If the picture chosen is null, the palette box below
    // stands in.
    const QPixmap &picture = isDown() && !m_tracking.isNull() ? m_tracking : isChecked() ? m_on : m_off;
    if (!picture.isNull()) {
        painter.drawPixmap(0, 0, picture);
    } else {
        const QPalette &pal = palette();
        painter.fillRect(rect(), isChecked() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
        painter.setPen(pal.color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    if (hasFocus())
        NS_ControlPainting::drawFocusFrame(painter, this);
}

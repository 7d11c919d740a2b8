/*
 * Paints a picture beneath a label's text and turns a left press and release within one area into
 * a signal.
 */
#include "chotspotlabel_orbix.h"

#include <QMouseEvent>
#include <QPainter>

CHotspotLabel_orbix::CHotspotLabel_orbix(QWidget *parent, const char *name)
    : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void CHotspotLabel_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    update();
}

void CHotspotLabel_orbix::setHotSpot(const QRect &area)
{
    m_hotSpot = area;
}

QRect CHotspotLabel_orbix::hotSpot() const
{
    // A rectangle without width or height is not valid either, so it too makes the whole label the
    // hot spot.
    return m_hotSpot.isValid() ? m_hotSpot : rect();
}

void CHotspotLabel_orbix::paintEvent(QPaintEvent *event)
{
    if (!m_image.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_image);
    }
    QLabel::paintEvent(event);
}

void CHotspotLabel_orbix::mousePressEvent(QMouseEvent *event)
{
    m_pressedInside = event->button() == Qt::LeftButton && inHotSpot(event->position().toPoint());
    QLabel::mousePressEvent(event);
}

void CHotspotLabel_orbix::mouseReleaseEvent(QMouseEvent *event)
{
    // The exchange ends the press on a release of whichever button, so a right release during a
    // left press cancels the click.
    const bool click = std::exchange(m_pressedInside, false) && event->button() == Qt::LeftButton
        && inHotSpot(event->position().toPoint());
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit hotspotClicked();
}

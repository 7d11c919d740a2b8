/*
 * Shows one picture of a vertical strip, at the index its owner sets. The setters store and
 * schedule a repaint, and paintEvent() cuts the picture out afresh, so strip, count and index may
 * come in any order.
 */
#include "cpixmapswitcher_orbix.h"

#include "controlpainting.h"

#include <QPainter>

CPixmapSwitcher_orbix::CPixmapSwitcher_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

void CPixmapSwitcher_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    updateGeometry();
    update();
}

void CPixmapSwitcher_orbix::setnSubImages(int count)
{
    m_subImages = std::max(1, count);
    updateGeometry();
    update();
}

void CPixmapSwitcher_orbix::updateDimensions()
{
    resize(sizeHint());
}

void CPixmapSwitcher_orbix::setCurrentImage(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    update();
}

QSize CPixmapSwitcher_orbix::sizeHint() const
{
    // A strip 40 pixels high with the initial count of 2 gives a height of 20.
    return m_image.isNull() ? QSize(37, 11) : QSize(m_image.width(), m_image.height() / m_subImages);
}

void CPixmapSwitcher_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap picture = NS_ControlPainting::subImage(m_image, m_subImages, m_current);
    if (!picture.isNull())
        painter.drawPixmap(0, 0, picture);
}

/*
 * Draws a value as one cell cut from a grid of pictures. subImage() turns the value's fraction of
 * its range into a row, imageKey() packs that row and the category into one number, and
 * paintEvent() draws the cell over the optional background. The setters for picture and counts
 * also renew the size hint, because it is the size of one cell.
 */
#include "cpixmapmeter_orbix.h"

#include "controlpainting.h"

#include <QPainter>

#include <cmath>

CPixmapMeter_orbix::CPixmapMeter_orbix(QWidget *parent, const char *name)
    : CMeterBase_orbix(parent, name)
{
    // The sub-images may leave parts of the meter uncovered.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

CPixmapMeter_orbix::~CPixmapMeter_orbix()
{
    unbind();
}

void CPixmapMeter_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    updateGeometry();
    update();
}

void CPixmapMeter_orbix::setnSubImages(int count)
{
    m_subImages = std::max(1, count);
    updateGeometry();
    update();
}

void CPixmapMeter_orbix::setnImageCategories(int count)
{
    m_categories = std::max(1, count);
    updateGeometry();
    update();
}

void CPixmapMeter_orbix::setCurrentImage(int category)
{
    m_category = category;
    refreshImage();
}

void CPixmapMeter_orbix::updateErasePixmap(const QPixmap *pixmap)
{
    m_erase = pixmap ? *pixmap : QPixmap();
    update();
}

int CPixmapMeter_orbix::subImage() const
{
    // With 5 sub-images a fraction of 0.6 gives 0.6 * 4 = 2.4, so row 2.
    return int(std::lround(fraction(value()) * (m_subImages - 1)));
}

quint64 CPixmapMeter_orbix::imageKey() const
{
    // Category 2 with sub-image 3 gives 0x0000000200000003; the quint32 casts keep a negative
    // number inside its own half.
    return (quint64(quint32(m_category)) << 32) | quint32(subImage());
}

QSize CPixmapMeter_orbix::sizeHint() const
{
    const QRect part = NS_ControlPainting::subImageRect(m_image, m_subImages, 0, m_categories, 0);
    return part.isEmpty() ? QSize(16, 16) : part.size();
}

void CPixmapMeter_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_erase.isNull())
        painter.drawTiledPixmap(rect(), m_erase);
    const QRect part = NS_ControlPainting::subImageRect(m_image, m_subImages, subImage(), m_categories, m_category);
    if (!part.isEmpty())
        painter.drawPixmap(QPoint(0, 0), m_image, part);
}

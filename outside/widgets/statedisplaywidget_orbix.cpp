/*
 * Shows one sub-image of a picture strip, chosen by m_state, over an optional tiled background. A
 * bound parameter's report arrives in showValue, which turns the value into a state and passes it
 * to setValue; that schedules the repaint in which paintEvent picks the sub-image. The setters
 * that alter the strip also call updateGeometry, because sizeHint is computed from it.
 */
#include "statedisplaywidget_orbix.h"

#include "controlpainting.h"

#include <consolecatalogue.h>

#include <QPainter>

StateDisplayWidget_orbix::StateDisplayWidget_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

StateDisplayWidget_orbix::~StateDisplayWidget_orbix()
{
    unbind();
}

void StateDisplayWidget_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void StateDisplayWidget_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    updateGeometry();
    update();
}

void StateDisplayWidget_orbix::setnSubImages(int count)
{
    // At least 1, because sizeHint divides the picture's height by this count.
    m_subImages = std::max(1, count);
    updateGeometry();
    update();
}

void StateDisplayWidget_orbix::updateErasePixmap(const QPixmap *pixmap)
{
    m_erase = pixmap ? *pixmap : QPixmap();
    update();
}

void StateDisplayWidget_orbix::setValue(int n)
{
    if (n == m_state)
        return;
    m_state = n;
    update();
}

void StateDisplayWidget_orbix::showValue(const TParameterKey &key, int value)
{
    // Stays 0 when the catalogue does not know the parameter, so the raw value is then the state.
    int minimum = 0;
    if (const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId)) {
        if (const TCatalogueParameter *parameter = CConsoleCatalogue_orbix::parameter(*block, key.parameter))
            minimum = parameter->minimum;
    }
    // With a range starting at -2, a value of 1 shows state 3.
    setValue(value - minimum);
}

QSize StateDisplayWidget_orbix::sizeHint() const
{
    return m_image.isNull() ? QSize(16, 16) : QSize(m_image.width(), m_image.height() / m_subImages);
}

void StateDisplayWidget_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_erase.isNull())
        painter.drawTiledPixmap(rect(), m_erase);
    const QPixmap picture = NS_ControlPainting::subImage(m_image, m_subImages, m_state);
    if (!picture.isNull())
        painter.drawPixmap(0, 0, picture);
}

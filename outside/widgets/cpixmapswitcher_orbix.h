#pragma once

#include "widgets_global.h"

#include <QPixmap>
#include <QWidget>

// One of the pictures of a strip (property "nSubImages", stacked from the top), chosen by
// its window: indicators such as lit and dark unit lamps. An index outside the strip
// shows nothing.
class ORBIX_WIDGETS_EXPORT CPixmapSwitcher_orbix : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int currentImage READ currentImage WRITE setCurrentImage)

public:
    explicit CPixmapSwitcher_orbix(QWidget *parent = nullptr, const char *name = nullptr);

    void setCombinedImage(const QPixmap &pixmap);
    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);
    int currentImage() const { return m_current; }
    // Resizes the switcher to one sub-image of its picture (after a new picture).
    void updateDimensions();

    QSize sizeHint() const override;

public slots:
    void setCurrentImage(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    int m_subImages = 2;
    int m_current = 0;
};

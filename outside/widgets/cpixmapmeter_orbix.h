#pragma once

#include "cmeterbase_orbix.h"
#include "widgets_global.h"

#include <QPixmap>

// A meter drawn as one of the sub-images of its combined picture: the value chooses the
// sub-image (the lowest value the first, the highest the last, "nSubImages" of them
// stacked from the top). A picture may hold "nImageCategories" such strips side by side
// (a tape type each, say); setCurrentImage chooses the category. A sub-image or category
// outside the picture shows nothing.
class ORBIX_WIDGETS_EXPORT CPixmapMeter_orbix : public CMeterBase_orbix
{
    Q_OBJECT
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)

public:
    explicit CPixmapMeter_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CPixmapMeter_orbix() override;

    void setCombinedImage(const QPixmap &pixmap);
    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);
    int nImageCategories() const { return m_categories; }
    void setnImageCategories(int count);
    int currentImage() const { return m_category; }
    // The sub-image the value chooses now.
    int subImage() const;
    // Fills the background with pixmap under the picture (null: the parent shows through).
    void updateErasePixmap(const QPixmap *pixmap = nullptr);

    QSize sizeHint() const override;

public slots:
    void setCurrentImage(int category);

protected:
    quint64 imageKey() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    QPixmap m_erase;
    int m_subImages = 1;
    int m_categories = 1;
    int m_category = 0;
};

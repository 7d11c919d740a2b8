#pragma once

#include "widgets_global.h"

#include <QLabel>
#include <QPixmap>

// A label with a picture behind its text (property "combinedImage") and a hot spot: a
// click (press and release) inside the hot spot emits hotspotClicked(); clicks elsewhere
// do nothing. Without a hot spot the whole label is one.
class ORBIX_WIDGETS_EXPORT CHotspotLabel_orbix : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QPixmap combinedImage READ combinedImage WRITE setCombinedImage)

public:
    explicit CHotspotLabel_orbix(QWidget *parent = nullptr, const char *name = nullptr);

    QPixmap combinedImage() const { return m_image; }
    void setCombinedImage(const QPixmap &pixmap);
    void setHotSpot(const QRect &area);
    void setHotSpot(int x, int y, int width, int height) { setHotSpot(QRect(x, y, width, height)); }
    QRect hotSpot() const;
    bool inHotSpot(const QPoint &point) const { return hotSpot().contains(point); }

signals:
    void hotspotClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_image;
    QRect m_hotSpot;
    bool m_pressedInside = false;
};

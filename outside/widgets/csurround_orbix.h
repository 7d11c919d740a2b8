#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QWidget>

// The surround panner: a ball at a block's position X (left -63 to right 63) and Y
// (front -63, at the top, to rear 63), the block's parameters "kSurroundX" and
// "kSurroundY" (the address names the block: "FEkInputSurround"). The user drags the
// ball (one undo step holding X and Y, however long the drag) or moves it with the
// arrow keys (Shift: eight steps). textualPositionChange reports the position as text
// ("L12 F40", "C C") whenever it changes.
class ORBIX_WIDGETS_EXPORT CSurround_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)

public:
    static constexpr int kLimit = 63;

    explicit CSurround_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CSurround_orbix() override;

    void setNamedAddress(const QString &address) override;

    void setBackgroundImage(const QPixmap &pixmap);
    // The ball: sub-image 0, and 1 while disabled (property "nSubImages").
    void setBallImage(const QPixmap &pixmap);
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);

    // Moves the ball and writes both parameters, clamped, without an undo step (the
    // window records one first).
    void setXY(int x, int y);
    int x() const { return m_x; }
    int y() const { return m_y; }
    // True while the user holds a drag.
    bool userInteractionActive() const { return m_dragging; }
    static QString positionText(int x, int y);

    // X, then Y.
    void writeUndo(QDataStream &stream) const override;

    QSize sizeHint() const override;

signals:
    void textualPositionChange(const QString &text);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The parameter numbers of X and Y in the bound block, or false.
    bool axes(TParameterKey *x, TParameterKey *y) const;
    void show(int x, int y);
    // Writes a position of the user's; recordUndo makes the step holding X and Y.
    void userMove(int x, int y, bool recordUndo);
    QPoint positionAt(const QPoint &pixel) const;
    QPoint pixelOf(int x, int y) const;

    QPixmap m_background;
    QPixmap m_ball;
    int m_subImages = 1;
    int m_x = 0;
    int m_y = 0;
    bool m_dragging = false;
    bool m_dragRecorded = false;
    QString m_text;
};

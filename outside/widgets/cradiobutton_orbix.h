#pragma once

#include "widgets_global.h"

#include <QAbstractButton>
#include <QPixmap>

// One choice of a selector: three pictures, off, tracking (while the pointer holds it)
// and on. Checkable and, in an exclusive QButtonGroup, one of a set: stateChanged(int)
// (0 off, 2 on) follows every change of its checked state, so a new choice notifies
// twice, the released button first, the chosen one last.
class ORBIX_WIDGETS_EXPORT CRadioButton_orbix : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CRadioButton_orbix(QWidget *parent = nullptr, const char *name = nullptr);

    void setOffPixmap(const QPixmap &pixmap);
    void setTrackingPixmap(const QPixmap &pixmap);
    void setOnPixmap(const QPixmap &pixmap);
    void setPixmaps(const QPixmap &off, const QPixmap &tracking, const QPixmap &on);

    QSize sizeHint() const override;

signals:
    void stateChanged(int state);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_off;
    QPixmap m_tracking;
    QPixmap m_on;
};

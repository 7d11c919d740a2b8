#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QWidget>

// A picture per state: sub-image n of a strip (property "nSubImages", stacked from the
// top). setValue(n) chooses it; bound to a parameter, the state is the parameter's value
// minus the lowest value of its range. A state outside the strip shows no sub-image.
class ORBIX_WIDGETS_EXPORT StateDisplayWidget_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int value READ value WRITE setValue)

public:
    explicit StateDisplayWidget_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~StateDisplayWidget_orbix() override;

    void setNamedAddress(const QString &address) override;

    void setCombinedImage(const QPixmap &pixmap);
    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);
    // Fills the background with pixmap under the picture, or nothing for null.
    void updateErasePixmap(const QPixmap *pixmap = nullptr);
    int value() const { return m_state; }

    QSize sizeHint() const override;

public slots:
    // Shows state n; writes nothing.
    void setValue(int n);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
    QPixmap m_erase;
    int m_subImages = 1;
    int m_state = 0;
};

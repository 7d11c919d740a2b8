#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>

// A choice among named items (setMenuItemList("Swiss 70;Swiss 78;...")), item k being
// the parameter's value k. Its picture is sub-image k of its combined picture ("nSubImages"
// stacked from the top) with the item's name over it. A click, Space, Return or Alt+Down
// opens the list; a pick writes the value (one undo step) and emits valueChanged(k), as
// does a console change. indexChanged(k) (slot) only shows item k: its window tells it.
class ORBIX_WIDGETS_EXPORT CPullDownMenu_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)

public:
    explicit CPullDownMenu_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CPullDownMenu_orbix() override;

    void setMenuItemList(const QString &items);
    QStringList menuItems() const { return m_items; }
    void setCombinedImage(const QPixmap &pixmap);
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);
    int currentIndex() const { return m_index; }
    // Picks item k as the user would, without the list.
    void pick(int k);

    QSize sizeHint() const override;

public slots:
    void indexChanged(int k);

signals:
    void valueChanged(int value);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openList();

    QStringList m_items;
    QPixmap m_image;
    int m_subImages = 1;
    int m_index = 0;
};

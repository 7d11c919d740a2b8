#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class CGrid_orbix;
#include <QFrame>
class QScrollArea;
class QScrollBar;
class QWidget;

namespace NS_Utilities {
class CGridLayout_orbix;
}

// The patch grid of a patch page: a corner picture, a strip of column headers, a strip of
// row headers (the row cells of a row header layout over their picture) and the grid of
// balls in a scroll area. The header strips follow the grid as it scrolls. Made in its
// site widget (its parent), which it fills; a null picture name leaves that part out.
class CPatchEditor : public QObject
{
    Q_OBJECT

public:
    CPatchEditor(QObject *parent, const char *name, const QString &address, int rows, int columns,
                 const QString &cornerImage, const QString &columnHeaderImage, const QString &rowHeaderImage,
                 const QString &ballImage, const QString &rowGaps, const QString &columnGaps,
                 NS_Utilities::CGridLayout_orbix *rowHeaderLayout, NS_Utilities::CGridLayout_orbix *columnHeaderLayout,
                 int noScrollBarFiller);
    ~CPatchEditor() override;

    QWidget *siteWidget() const { return m_siteWidget; }
    QFrame *columnHeaderGroup() const { return m_columnHeaderGroup; }
    QFrame *rowHeaderGroup() const { return m_rowHeaderGroup; }
    CGrid_orbix *grid() const { return m_grid; }
    QScrollArea *scrollView() const { return m_scrollView; }
    NS_Utilities::CGridLayout_orbix *rowHeaderLayout() const { return m_rowHeaderLayout; }
    NS_Utilities::CGridLayout_orbix *columnHeaderLayout() const { return m_columnHeaderLayout; }
    int rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    QFrame *scrollBarFiller() const { return m_scrollBarFiller; }

    // "2224" for 5 rows gives "2,2,2,4,2,": the pattern repeated over count entries.
    static QString gapList(const QString &pattern, int count);

public slots:
    // The grid's contents moved to (x, y): the header strips move with them.
    void scroll(int x, int y);
    void gridValueAboutToChange(CGrid_orbix *grid, int row, int column);

    // The filler under the row headers shows and hides with the horizontal scroll bar.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *makeColumnHeader(QWidget *outer, const QString &image);
    QFrame *makeRowHeader(QWidget *outer, const QString &image, bool withFiller);
    void makeGrid(const char *name, const QString &address, const QString &ballImage, const QString &rowGaps,
                  const QString &columnGaps);

    QWidget *m_siteWidget = nullptr;
    QPointer<QFrame> m_columnHeaderGroup;
    QPointer<QFrame> m_rowHeaderGroup;
    CGrid_orbix *m_grid = nullptr;
    QScrollArea *m_scrollView = nullptr;
    NS_Utilities::CGridLayout_orbix *m_rowHeaderLayout = nullptr;
    NS_Utilities::CGridLayout_orbix *m_columnHeaderLayout = nullptr;
    unsigned short m_rowCount = 0;
    unsigned short m_columnCount = 0;
    QPointer<QScrollBar> m_watchedScrollBar;
    QFrame *m_scrollBarFiller = nullptr;
    // Where the header groups stand with the grid unscrolled: a row header laid out from
    // (0, -1) stays one pixel up at every scroll position.
    QPoint m_columnHeaderHome;
    QPoint m_rowHeaderHome;
};

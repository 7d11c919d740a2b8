/*
 * Assembles a patch grid in its site widget and keeps the header strips in line with it. The
 * constructor makes up to four parts in a fixed order: corner, column header, row header and the
 * scroll area that holds the grid. From then on the scroll bars drive it: their values go to
 * scroll, which moves each header group inside a clipping frame. An event filter on the horizontal
 * bar shows or hides a filler below the row headers, so that their visible height matches the
 * grid's.
 */
#include "cpatcheditor.h"

#include "nsformcommon.h"

#include <cgrid_orbix.h>
#include <cgridlayout_orbix.h>
#include <nsutilities.h>

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// The outer frame's cells fill row by row, in the order the parts are made.
class AutoGrid
{
public:
    AutoGrid(QGridLayout *layout, int columns)
        : m_layout(layout)
        , m_columns(columns)
    { }
    void add(QWidget *widget)
    {
        // With two columns, parts 0 to 3 land at (0,0), (0,1), (1,0) and (1,1).
        m_layout->addWidget(widget, m_next / m_columns, m_next % m_columns);
        ++m_next;
    }

private:
    QGridLayout *m_layout;
    int m_columns;
    int m_next = 0;
};

QPixmap picture(const QString &name)
{
    return NS_Utilities::loadPixmap(name);
}

void setBackgroundPixmap(QWidget *widget, const QPixmap &pixmap)
{
    QPalette pal = widget->palette();
    // A brush tiles its picture over the widget; the header groups and the corner have the
    // picture's exact size, so there it shows once.
    pal.setBrush(QPalette::Window, QBrush(pixmap));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

QFrame *plainFrame(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    frame->setLineWidth(0);
    return frame;
}

QBoxLayout *tightBox(QBoxLayout::Direction direction, QWidget *owner)
{
    auto *box = new QBoxLayout(direction, owner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

} // namespace

CPatchEditor::CPatchEditor(QObject *parent, const char *name, const QString &address, int rows, int columns,
                           const QString &cornerImage, const QString &columnHeaderImage, const QString &rowHeaderImage,
                           const QString &ballImage, const QString &rowGaps, const QString &columnGaps,
                           NS_Utilities::CGridLayout_orbix *rowHeaderLayout,
                           NS_Utilities::CGridLayout_orbix *columnHeaderLayout, int noScrollBarFiller)
    : QObject(parent)
    , m_siteWidget(qobject_cast<QWidget *>(parent))
    , m_rowHeaderLayout(rowHeaderLayout)
    , m_columnHeaderLayout(columnHeaderLayout)
    , m_rowCount(static_cast<unsigned short>(std::max(0, rows)))
    , m_columnCount(static_cast<unsigned short>(std::max(0, columns)))
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // A parent that is no widget leaves the editor without parts: grid() and scrollView() stay
    // null, so callers have to check them.
    if (!m_siteWidget)
        return;

    QFrame *outer = plainFrame(m_siteWidget);
    if (m_siteWidget->layout())
        m_siteWidget->layout()->addWidget(outer);
    const bool withRowHeader = !rowHeaderImage.isNull();
    auto *outerLayout = new QGridLayout(outer);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    outerLayout->setSpacing(0);
    // Two columns line up only with a corner and a column header present: without the corner, the
    // column header would take cell (0,0), above the row headers.
    AutoGrid cells(outerLayout, withRowHeader ? 2 : 1);
    NSFormCommon::setFontFamily(outer, "Tarnhold Dot Font 1", 8);

    if (!cornerImage.isNull()) {
        QFrame *corner = plainFrame(outer);
        const QPixmap pixmap = picture(cornerImage);
        setBackgroundPixmap(corner, pixmap);
        corner->setFixedSize(pixmap.size());
        cells.add(corner);
    }
    if (!columnHeaderImage.isNull())
        cells.add(makeColumnHeader(outer, columnHeaderImage));
    if (withRowHeader)
        cells.add(makeRowHeader(outer, rowHeaderImage, noScrollBarFiller != 1));

    m_scrollView = new QScrollArea(outer);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setLineWidth(0);
    m_scrollView->setWidgetResizable(false);
    cells.add(m_scrollView);
    makeGrid(name, address, ballImage, rowGaps, columnGaps);

    // Each bar reports only its own value, so the other bar's is read here; scroll needs both.
    connect(m_scrollView->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int x) { scroll(x, m_scrollView->verticalScrollBar()->value()); });
    connect(m_scrollView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int y) { scroll(m_scrollView->horizontalScrollBar()->value(), y); });
    if (m_scrollBarFiller) {
        m_watchedScrollBar = m_scrollView->horizontalScrollBar();
        m_watchedScrollBar->installEventFilter(this);
        // The filter sees only later changes, so the starting state is set by hand. isVisibleTo
        // tells the bar's state even while the window is still hidden.
        m_scrollBarFiller->setVisible(m_watchedScrollBar->isVisibleTo(m_scrollView));
    }
}

// The frames are children of the site widget, which deletes them; nothing is left to free here.
CPatchEditor::~CPatchEditor() = default;

// The group has the picture's full size and slides inside clip, which cuts off what lies outside.
// Only the height of clip is fixed; its width follows the outer layout. The group's place is noted
// as the home position once it is made, because a header layout may put it off the origin.
QFrame *CPatchEditor::makeColumnHeader(QWidget *outer, const QString &image)
{
    const QPixmap pixmap = picture(image);
    QFrame *strip = plainFrame(outer);
    QFrame *clip = plainFrame(strip);
    tightBox(QBoxLayout::LeftToRight, strip)->addWidget(clip);
    clip->setFixedHeight(pixmap.height());
    QFrame *group = m_columnHeaderLayout ? m_columnHeaderLayout->createGroup(clip) : plainFrame(clip);
    setBackgroundPixmap(group, pixmap);
    group->setFixedSize(pixmap.size());
    m_columnHeaderGroup = group;
    m_columnHeaderHome = group->pos();
    return strip;
}

// Works like makeColumnHeader turned on its side: the width is fixed and the height follows the
// layout.
QFrame *CPatchEditor::makeRowHeader(QWidget *outer, const QString &image, bool withFiller)
{
    const QPixmap pixmap = picture(image);
    QFrame *strip = plainFrame(outer);
    QFrame *clip = plainFrame(strip);
    QBoxLayout *box = tightBox(QBoxLayout::TopToBottom, strip);
    box->addWidget(clip);
    clip->setFixedWidth(pixmap.width());
    QFrame *group = m_rowHeaderLayout ? m_rowHeaderLayout->createGroup(clip) : plainFrame(clip);
    setBackgroundPixmap(group, pixmap);
    group->setFixedSize(pixmap.size());
    m_rowHeaderGroup = group;
    m_rowHeaderHome = group->pos();
    if (withFiller) {
        m_scrollBarFiller = plainFrame(strip);
        NSFormCommon::setBackgroundColour(m_scrollBarFiller, clip->palette().color(QPalette::Window));
        // As high as a horizontal scroll bar: while that bar shows, clip loses the same height as
        // the viewport, and the last row headers stay level with the last grid rows.
        m_scrollBarFiller->setFixedSize(pixmap.width(), strip->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        box->addWidget(m_scrollBarFiller);
    }
    return strip;
}

void CPatchEditor::makeGrid(const char *name, const QString &address, const QString &ballImage, const QString &rowGaps,
                            const QString &columnGaps)
{
    m_grid = new CGrid_orbix(m_scrollView->viewport(), name);
    m_grid->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_grid->setHorCount(m_rowCount);
    m_grid->setVerCount(m_columnCount);
    m_grid->setOrientation(0);
    m_grid->setPlainNumbers(true);
    if (!rowGaps.isEmpty())
        m_grid->setGridHeights(gapList(rowGaps, m_rowCount));
    if (!columnGaps.isEmpty())
        m_grid->setGridWidths(gapList(columnGaps, m_columnCount));
    m_grid->setBallImg(picture(ballImage));
    m_grid->setNamedAddress(address);
    m_grid->setFocusPolicy(Qt::ClickFocus);
    // The scroll area does not resize its widget, so the grid gets its full size here, after the
    // counts, gaps and ball picture are set.
    m_grid->resize(m_grid->sizeHint());
    m_scrollView->setWidget(m_grid);
    connect(m_grid, qOverload<CGrid *, int, int>(&CGrid_orbix::aboutToChangeValue), this,
            &CPatchEditor::gridValueAboutToChange);
}

QString CPatchEditor::gapList(const QString &pattern, int count)
{
    QString list;
    // An empty pattern would make the modulo below divide by zero.
    if (pattern.isEmpty())
        return list;
    for (int i = 0; i < count; ++i) {
        // One character is one entry, so a gap is a single digit: "1113" for 6 columns gives
        // "1,1,1,3,1,1,".
        list += pattern.at(i % pattern.size());
        list += QLatin1Char(',');
    }
    return list;
}

void CPatchEditor::scroll(int x, int y)
{
    // Positions are reckoned from the home point, not the current one, so repeated calls do not
    // add up. With a home y of -1, scrolling to 30 puts the row headers at -31, and scrolling back
    // to 0 returns them to -1.
    if (m_columnHeaderGroup)
        m_columnHeaderGroup->move(m_columnHeaderHome.x() - x, m_columnHeaderGroup->y());
    if (m_rowHeaderGroup)
        m_rowHeaderGroup->move(m_rowHeaderGroup->x(), m_rowHeaderHome.y() - y);
}

void CPatchEditor::gridValueAboutToChange(CGrid_orbix *, int, int)
{ }

bool CPatchEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_watchedScrollBar || !m_scrollBarFiller)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        m_scrollBarFiller->show();
        // True ends the event here: the scroll bar itself does not receive it.
        return true;
    case QEvent::Hide:
        m_scrollBarFiller->hide();
        return true;
    default:
        return false;
    }
}

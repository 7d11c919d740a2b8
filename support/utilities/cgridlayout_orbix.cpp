/*
 * Has the subclass make cells one by one while a cursor walks the grid, then sizes the frame to
 * what was placed. The constructor only stores values, which the short createGroup() hands to the
 * long one; the long one works from its arguments alone. Each cell is announced through
 * widgetCreated before it is measured, so a directly connected slot can still change its size.
 */
#include "cgridlayout_orbix.h"

#include <QFrame>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace NS_Utilities {

CGridLayout_orbix::CGridLayout_orbix(QObject *parent, const QPoint &groupPos, int userValue, int cellCount, int perLine,
                                     int hSpacing, int vSpacing, bool rowWise, const QPoint &firstCell)
    : QObject(parent)
    , m_groupPos(groupPos)
    , m_userValue(userValue)
    , m_cellCount(cellCount)
    , m_perLine(perLine)
    , m_hSpacing(hSpacing)
    , m_vSpacing(vSpacing)
    , m_rowWise(rowWise)
    , m_firstCell(firstCell)
{ }

QFrame *CGridLayout_orbix::createGroup(QWidget *parent)
{
    if (!parent)
        parent = qobject_cast<QWidget *>(this->parent());
    return createGroup(parent, m_groupPos, m_userValue, m_cellCount, m_perLine, m_hSpacing, m_vSpacing, m_rowWise,
                       m_firstCell);
}

QFrame *CGridLayout_orbix::createGroup(QWidget *parent, const QPoint &groupPos, int userValue, int cellCount,
                                       int perLine, int hSpacing, int vSpacing, bool rowWise, const QPoint &firstCell)
{
    // Without a filled background the frame shows its parent's, aligned to the parent.
    auto *frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::NoFrame | QFrame::Plain);
    frame->setLineWidth(0);

    QPoint cursor = firstCell;
    std::optional<int> lineExtent; // fixed by the first full line
    std::optional<QRect> lastCell; // where the last cell made went, and its size
    for (int index = 1; index <= cellCount; ++index) {
        // Guarded because a slot of widgetCreated may delete the cell; it then counts as not made.
        // With perLine 3 and no cell 2, cell 3 takes the second place and still ends the line.
        QPointer<QWidget> cell = createCell(frame, &cursor, index, userValue);
        Q_EMIT widgetCreated(cell);
        if (!cell)
            continue;
        const int w = cell->width();
        const int h = cell->height();
        lastCell = QRect(cursor, QSize(w, h));
        const bool lineFull = perLine > 0 && index % perLine == 0;
        if (!lineFull) {
            if (rowWise)
                cursor.rx() += w + hSpacing;
            else
                cursor.ry() += h + vSpacing;
            continue;
        }
        // For rows from x = 5 with three cells 20 wide and a spacing of 4, the cells start at 5,
        // 29 and 53, so the extent is 73. Later lines do not change it.
        if (!lineExtent)
            lineExtent = rowWise ? cursor.x() + w : cursor.y() + h;
        if (index == cellCount)
            break;
        // The step to the next line comes from the last cell of this one, so the cells of a line
        // need like sizes across it.
        if (rowWise)
            cursor = QPoint(firstCell.x(), cursor.y() + h + vSpacing);
        else
            cursor = QPoint(cursor.x() + w + hSpacing, firstCell.y());
    }

    QSize size(0, 0);
    if (lastCell) {
        // The far edge of the last cell itself, not of the place after it: trailing empty
        // places and an unfilled line add no room.
        const int along
            = lineExtent.value_or(rowWise ? lastCell->x() + lastCell->width() : lastCell->y() + lastCell->height());
        const int across = rowWise ? lastCell->y() + lastCell->height() : lastCell->x() + lastCell->width();
        size = rowWise ? QSize(along, across) : QSize(across, along);
        // Cells placed at negative coordinates could give a negative extent; it is raised to 0.
        size = size.expandedTo(QSize(0, 0));
    }
    frame->setGeometry(QRect(groupPos, size));
    return frame;
}

} // namespace NS_Utilities

#pragma once

#include "utilities_global.h"

#include <QObject>
#include <QPoint>
#include <QWidget> // complete, so that widgetCreated can be queued and spied on

class QFrame;

namespace NS_Utilities {

// Fills a new frame with like cells on a regular grid and sizes the frame to them; a
// subclass makes each cell. Not a Qt layout: the cells are placed once, at fixed places.
// Rows fill left to right (rowWise) or columns top to bottom, perLine cells to a line; a
// line length of 0 or less never breaks the line.
class ORBIX_UTILITIES_EXPORT CGridLayout_orbix : public QObject
{
    Q_OBJECT

public:
    CGridLayout_orbix(QObject *parent, const QPoint &groupPos, int userValue, int cellCount, int perLine, int hSpacing,
                      int vSpacing, bool rowWise, const QPoint &firstCell);

    // With the values given to the constructor; a null parent means this object's parent
    // when that is a widget.
    QFrame *createGroup(QWidget *parent = nullptr);
    // A new frame in parent at groupPos holding cells 1 to cellCount. The frame is as wide
    // (rowWise) as the first full line, or as the line there is when none was filled, and
    // reaches down to the last cell made; a grid without cells gives an empty frame.
    QFrame *createGroup(QWidget *parent, const QPoint &groupPos, int userValue, int cellCount, int perLine,
                        int hSpacing, int vSpacing, bool rowWise, const QPoint &firstCell);

Q_SIGNALS:
    // Once per index, in order, also when no cell was made.
    void widgetCreated(QWidget *widget);

protected:
    // Makes cell index (from 1) as a child of group, with its final size and its top-left
    // corner at *cursor, or returns null to give its place to the next cell (the index
    // still counts toward its line). A factory may move *cursor; the grid goes on from
    // where it then points.
    virtual QWidget *createCell(QWidget *group, QPoint *cursor, int index, int userValue) = 0;

private:
    QPoint m_groupPos;
    int m_userValue;
    int m_cellCount;
    int m_perLine;
    int m_hSpacing;
    int m_vSpacing;
    bool m_rowWise;
    QPoint m_firstCell;
};

} // namespace NS_Utilities

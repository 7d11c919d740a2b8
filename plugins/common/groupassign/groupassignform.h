#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <array>
#include <span>

class CGrid_orbix;
class QColor;
class COnOffButton_orbix;
class IMemAPI;
class QBoxLayout;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QObject;
class QScrollArea;
class QWidget;

// What the mute and DCA group assign forms build and do alike: the page and its rows,
// the assign grids in horizontally scrolling views, the clear buttons with their
// question, the keyboard cursor kept in sight and the watchers of the assign words.
namespace NSGroupAssign {

// The forms' ground colour.
QColor formColour();

// A picture label: its name, size and picture.
struct TLabelDesign
{
    const char *name;
    QSize size;
    const char *picture;
};

// The form's page: the form's layout holding "page", whose grid layout "pageLayout" has
// the IN logo in row 1, the IN row in row 2, the split in row 4, the OUT logo in row 6
// and the OUT row in row 7, and the spacers between.
struct TPageDesign
{
    const char *formLayout;
    const char *inRow;
    const char *outRow;
    TLabelDesign inLogo;
    const char *split;
    TLabelDesign outLogo;
    // At (0, 2), (2, 4), (3, 2), (5, 1), (6, 0), (8, 3).
    std::array<QSize, 6> spacers;
};
struct TPage
{
    QWidget *page = nullptr;
    QHBoxLayout *inRow = nullptr;
    QHBoxLayout *outRow = nullptr;
    QLabel *inLogo = nullptr;
    QLabel *split = nullptr;
    QLabel *outLogo = nullptr;
};
TPage buildPage(QWidget *form, const TPageDesign &design);

// A label showing a picture as its background (no text): of fixed size, or from
// minimumWidth to the geometry's width.
QLabel *pictureLabel(QWidget *parent, const char *name, const QRect &geometry, const char *picture,
                     int minimumWidth = -1);
// A frame without border; of fixed size unless size is empty.
QFrame *plainFrame(QWidget *parent, const char *name, const QSize &size = {});
// The frame a grid stands in, from minimumWidth to maximumWidth wide.
QFrame *gridFrame(QWidget *parent, const char *name, int minimumWidth, int maximumWidth, int height);
// A panel of buttons under one QButtonGroup of the same name (not exclusive; explicit
// ids), drawn over picture, of fixed size.
QButtonGroup *buttonPanel(QWidget *parent, const char *name, const QRect &geometry, const char *picture,
                          QFrame **panel = nullptr);
// The column right of a grid: frameName (42 x rowHeight) holding the panel groupName
// from y 30 with count clear buttons "<prefix>1" ... (ids 0 to count - 1), momentary and
// bound to nothing; added to row.
QButtonGroup *clearColumn(QBoxLayout *row, const char *frameName, int rowHeight, const char *groupName,
                          const char *picture, const char *prefix, int count, QFrame **frame);
// The empty end of an OUT row, up to maximumWidth wide; added to row.
QFrame *rowFiller(QBoxLayout *row, const char *name, int maximumWidth, int height);
// The assign grid of rows (groups) against columns (channels), taking the focus on a click.
CGrid_orbix *assignGrid(QWidget *parent, const char *name, const QRect &geometry, int minimumWidth, int rows,
                        int columns, const char *ball);

// Puts widget into a view that scrolls it horizontally, in widget's place in layout:
// the followers are taken out and added again after the view, so they stay to its right.
// widget gets the fixed size width x height; the view is as tall as the widget and its
// scroll bar, and grows no wider than the widget.
QScrollArea *wrapInScrollView(QBoxLayout *layout, int width, int height, QWidget *widget,
                              const QList<QWidget *> &followers);

// Drops the grid's drawn cells and repaints it: the assignments as the model holds them.
void redrawGrid(CGrid_orbix *grid);

// Scrolls view so that the grid's cell (column, row) and two cells around it are seen.
void followKeyboardCursor(CGrid_orbix *grid, QScrollArea *view, int column, int row);

// Asks question ("CONFIRMATION", Yes and No, No the default and escape button); on Yes
// clears row of grid, one undo step.
void confirmClearRow(QWidget *parent, CGrid_orbix *grid, int row, const QString &question);

// One watched block: "FE<block>/<parameter>" for elements 0 to count - 1, reported to slot.
struct TAssignWatch
{
    const char *address;
    int count;
    const char *slot;
};
// Watchers of every element of watches for window, children of a new holder that
// replaces (and deletes) the previous one: another model does not stack a second set.
void watchAssignWords(IMemAPI &model, QObject *window, QObject *&holder, std::span<const TAssignWatch> watches);

} // namespace NSGroupAssign

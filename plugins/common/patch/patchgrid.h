#pragma once

#include <QList>
#include <QPoint>
#include <QString>

#include <array>

class CGrid_orbix;
class CPatchEditor;
class IMemAPI;
class QColor;
class QObject;
class QWidget;
class StateDisplayWidget_orbix;
struct TParamNameEntry;

// Columns of a per-column patch grid that one name of a parameter-name table gives:
// elementCount elements of parameterCount consecutive parameters each, from the resolved
// parameter on. Every address carries the group's two offsets (the values a row means
// below and from the grid's alternative threshold on).
struct TPatchAddressGroup
{
    unsigned short elementCount;
    unsigned short parameterCount;
    short valueOffset;
    short altValueOffset;
};

// What the three patch pages share about their rows, columns and slot display.
namespace NSPatchGrid {

inline constexpr int kInputSide = 0;
inline constexpr int kOutputSide = 1;

// Row numbering of the short names: input rows 0-63, output rows 64-106 (mix 64-87,
// matrix 88-95, stereo 96-99, then seven rows without a name).
inline constexpr int kFirstOutputNameNumber = 64;
inline constexpr int kLastNameNumber = 106;

// Labels of output rows 25-43 (1-based), from the first matrix on.
extern const std::array<const char *, 19> outputRowLabels;
// Sub-picture of the slot display (0 cascade over RJ-45, 1 over D-SUB, 2 plain slots) by
// cascade case and by KVQ port case, input side then output side.
extern const int cascadeStateTable[8][2];
extern const int kvqPortStateTable[4][2];
// The effect columns n active effects leave masked, by n (0-8): input page columns
// 120-135 of 64 rows, output page columns 88-103 of the 24 mix rows.
extern const std::array<const char *, 9> inputEffectMaskRects;
extern const std::array<const char *, 9> outputEffectMaskRects;

// A row's label: on the input side the console's name of channel row (1-based, table
// 23, in the pair form when asked), empty without model; on the output side the bus,
// matrix, stereo and monitor labels, empty beyond row 43.
QString rowDisplayName(IMemAPI *model, bool input, signed char row, bool pairFlag);

// The text of value in the console's text table, asked for row; empty when it has none.
QString valueText(IMemAPI *model, int row, int table, int value);

// Binds a row's short-name editor to the name of number (0-106); 100-106 have none and
// make the editor read-only. Nothing for a null editor or model, or another number.
void bindRowNameEditor(QWidget *editor, int number, IMemAPI *model);

// Every channel label below the cell shows rowDisplayName of input row index + 1.
void relabelRowCell(IMemAPI *model, QWidget *cell, int index, bool pairFlag);

// Colours the channel labels below widget (descendants) or widget itself, when it is one.
void colourRowLabels(QObject *widget, const QColor &foreground, const QColor &background, bool descendants);

// The slot display's sub-picture for the console's cascade and KVQ settings.
int cascadeState(IMemAPI *model, int side);
void showCascadeState(IMemAPI *model, StateDisplayWidget_orbix *display, int side);

// A display of subPictures states over the editor's column header at position; null
// when the editor has no column header.
StateDisplayWidget_orbix *createSlotDisplay(CPatchEditor *editor, const QString &image, int subPictures,
                                            const QPoint &position, const QString &address);

// Appends the columns of count groups (group, element, parameter order) to the grid; the
// number of addresses appended. A name that did not resolve gives inert columns, so the
// later groups keep their columns.
int appendAddressGroups(CGrid_orbix *grid, const TParamNameEntry *names, const TPatchAddressGroup *groups, int count);

// Writes the values as the editor's edits, restored together by one undo step.
struct TValueWrite
{
    int moduleId;
    int parameter;
    int index;
    int value;
};
void writeValuesAsOneStep(IMemAPI *model, const QList<TValueWrite> &writes);

// Attaches the model to the editor's row headers of that side: their name editors are
// bound from then on.
void attachModelToRowHeaders(CPatchEditor *editor, IMemAPI *model, bool input);

} // namespace NSPatchGrid

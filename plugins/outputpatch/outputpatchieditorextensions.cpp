/*
 * Fills the patch page with a grid of output sources against destinations and ties it to the
 * console model. The constructor builds the grid and its fixed masks; attachModel() then resolves
 * the parameter names, starts the watchers, appends the columns and binds the tree, in that order.
 * When a cell is about to change, patchQuestion() gathers the texts for the question from the
 * model and the grid. The remaining overrides tell the page base what is particular to the output
 * side.
 */
#include "outputpatchieditorextensions.h"

#include <cgrid_orbix.h>
#include <imemapi.h>
#include <patchgrid.h>
#include <patchrowheader.h>

#include <QFrame>
#include <QPoint>

namespace {

// The monitor rows cannot feed the OMNI and slot outputs; only the mix rows feed the
// effect inputs.
constexpr const char *kMonitorMask = "(0, 36, 88, 3)";
// Reads as column, row, width, height: columns 88 to 103 and rows 24 to 42, which reaches the last
// column and the last row of the grid.
constexpr const char *kEffectInputsDisabled = "(88, 24, 16, 19)";
constexpr int kAltChannelThreshold = 36;
// The values run against the rows: row 39 carries 192 and row 40 carries 191. The constructor
// hands both pairs to swapChannels() for that reason.
constexpr int kTalkbackRow = 39, kTalkbackValue = 192;
constexpr int kOscillatorRow = 40, kOscillatorValue = 191;

constexpr int kFirstSlotColumn = 24;
constexpr int kFirstEffectColumn = 88;
// The 64 columns from 24 to 87 are therefore 4 slots of 16 outputs.
constexpr int kSlotOutputs = 16;
// Text tables of the question.
constexpr int kEffectSourceTable = 16;
constexpr int kOutputSourceTable = 17;
constexpr int kChannelTable = 23;
constexpr int kDestinationTable = 25;

// Resolved once, by the first model attached.
TParamNameEntry patchNames[]
    = {{"kPatchOutOMNIOutSrc/kPatchOut", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
       {"kPatchOutSlotOutSrc/kSlotOut1", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
       {"kPatchOutEffectSrc/kEffectIn1", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
       {nullptr, 0, 0}};
// The groups stand in the order of patchNames, and their first two numbers multiply to their
// columns: 24 x 1 + 4 x 16 + 8 x 2 = 104, the grid's width.
constexpr TPatchAddressGroup kAddressGroups[] = {{24, 1, 1, 152}, {4, 16, 1, 152}, {8, 2, 1, 77}};

// Indexed by row minus 36, so row 39 gives TALKBACK and row 42 gives CUE R.
const std::array<const char *, 7> outputRowNames{"MONITOR L", "MONITOR R", "MONITOR C", "TALKBACK",
                                                 "OSC",       "CUE L",     "CUE R"};

// The destination's source: the output side's parameter, else the input side's (a
// channel's direct out).
int currentSource(IMemAPI *model, int column)
{
    constexpr int kOmniOut = 127, kSlotOut = 128, kEffectIn = 129;
    constexpr int kInputSideOffset = 8; // 135, 136, 137
    // The defaults serve the OMNI columns. Slot column 41 is 17 past the first slot column, giving
    // parameter 1 of element 1; effect column 91 is 3 past its start, giving parameter 1 of
    // element 1 as well.
    int module = kOmniOut, parameter = 0, element = column;
    if (column >= kFirstEffectColumn) {
        const int d = column - kFirstEffectColumn;
        module = kEffectIn, parameter = d % 2, element = d / 2;
    } else if (column >= kFirstSlotColumn) {
        const int d = column - kFirstSlotColumn;
        module = kSlotOut, parameter = d % kSlotOutputs, element = d / kSlotOutputs;
    }
    const int source = model->getValue(module, parameter, element, 0, 0);
    // A zero means that the output side holds no source; the same parameter and element are then
    // read from the module 8 higher.
    return source != 0 ? source : model->getValue(module + kInputSideOffset, parameter, element, 0, 0);
}

} // namespace

OutputPatchIEditorExtensions::OutputPatchIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TPatchPageWindow_orbix<O_Patch>(context)
{
    auto *rowHeader
        = new outputPatchRowHeader(nullptr, patchSite, QPoint(0, -1), 0, kRows, 1, 2, 2, true, QPoint(5, 1));
    // The grid's own address is never used: its columns are appended.
    buildPatchEditor(patchSite, rowHeader, "FEkPatchInInput/kPatchIn", kRows, kColumns,
                     "brev_ptch_bak_output_corner.png", "lumo_optch_upperframe.png",
                     "lumo_ptch_bak_output_row_headings.png");
    makeSlotDisplay("lumo_optch_slotout_upperframe.png", QPoint(812, 17));
    if (CGrid_orbix *patchGrid = grid()) {
        patchGrid->setDisabledRects(QString::fromLatin1(kEffectInputsDisabled));
        patchGrid->setMaskedRects(QString::fromLatin1(kMonitorMask));
        patchGrid->swapChannels(kTalkbackRow, kTalkbackValue, kOscillatorRow, kOscillatorValue);
        connectGrid();
    }
}

OutputPatchIEditorExtensions::~OutputPatchIEditorExtensions() = default;

void OutputPatchIEditorExtensions::attachModel(IMemAPI *model)
{
    // Watchers of the former model go first, even when there is no editor to attach.
    dropWatchers();
    if (!patchEditor())
        return;
    // The first entry stands for the whole table, as the names are resolved together. This has to
    // come before appendAddressGroups(), which is given the table.
    if (patchNames[0].moduleId == TParamNameEntry::kUnresolved)
        model->resolveNames(patchNames);
    NSPatchGrid::attachModelToRowHeaders(patchEditor(), model, false);
    watch(model, QStringLiteral("00kNumActiveFx/kActiveFx"), 0, SLOT(slotUpdateEffectNums(int)));
    watch(model, QStringLiteral("00kSetupDIOCascade/kDIOCascadeType"), 0, SLOT(slotCascadeConnectionChanged(int)));
    watch(model, QStringLiteral("00kSetupDIOCascade/kDIOMachineID"), 0, SLOT(slotCascadeConnectionChanged(int)));
    watch(model, QStringLiteral("00kKVQSetup/kKVQOutPort"), 0, SLOT(slotCascadeConnectionChanged(int)));
    CGrid_orbix *patchGrid = grid();
    // The columns once: a model attached in place of another keeps them.
    if (patchGrid && patchGrid->appendedAddressCount() == 0) {
        NSPatchGrid::appendAddressGroups(patchGrid, patchNames, kAddressGroups, int(std::size(kAddressGroups)));
        patchGrid->setAltChannelThreshold(kAltChannelThreshold);
    }
    // Comes last so that the appended columns are already in the grid when the tree is bound.
    model->bindWidgetTree(this, 0);
}

CPatchPage::PatchQuestion OutputPatchIEditorExtensions::patchQuestion(CGrid_orbix *patchGrid, int row, int column,
                                                                      int value)
{
    IMemAPI *model = pageModel();
    const int source = currentSource(model, column);
    const int sourceTable = column >= kFirstEffectColumn ? kEffectSourceTable : kOutputSourceTable;
    // NONE stays when the value is 0 or the row lies outside the grid. Rows 0 to 35 take their
    // name from the model, rows 36 to 42 from the fixed list.
    QString newSource = QStringLiteral("NONE");
    if (value != 0 && row >= 0 && row < kAltChannelThreshold)
        newSource = NSPatchGrid::valueText(model, row, kChannelTable, row + NSPatchGrid::kFirstOutputNameNumber);
    else if (value != 0 && row >= kAltChannelThreshold && row < kRows)
        newSource = QString::fromLatin1(outputRowNames[size_t(row - kAltChannelThreshold)]);
    // A negative result means that the grid shows no source in this column, though the model may
    // still report one, such as a direct out. The last field of the answer is true when a shown
    // source gives way to another, or when a source the grid does not show would be affected;
    // clearing a shown source leaves it false.
    const int ball = patchGrid->getValue(column, true);
    return {NSPatchGrid::valueText(model, row, kDestinationTable, column + 1),
            NSPatchGrid::valueText(model, row, sourceTable, source), newSource,
            (ball >= 0 && value != 0) || (ball < 0 && source != 0)};
}

QColor OutputPatchIEditorExtensions::rowForeground(int row) const
{
    return row < kAltChannelThreshold ? QColor(255, 150, 0) : QColor(255, 255, 255);
}

int OutputPatchIEditorExtensions::cascadeSide() const
{
    return NSPatchGrid::kOutputSide;
}

const std::array<const char *, 9> *OutputPatchIEditorExtensions::effectMasks() const
{
    return &NSPatchGrid::outputEffectMaskRects;
}

QString OutputPatchIEditorExtensions::fixedMasks() const
{
    // The same constant that the constructor masks with, so both places agree on the rows closed
    // to the OMNI and slot columns.
    return QString::fromLatin1(kMonitorMask);
}

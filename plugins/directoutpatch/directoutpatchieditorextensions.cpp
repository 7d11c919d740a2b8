/*
 * Sets up a grid of direct outs against slot outputs and ties it to the console model. The
 * constructor builds the grid without a model; attachModel later resolves the parameter names,
 * adds the column addresses and binds the widgets. When a patch change needs a question,
 * patchQuestion reads the present source from the model and supplies the texts.
 */
#include "directoutpatchieditorextensions.h"

#include <cgrid_orbix.h>
#include <imemapi.h>
#include <patchgrid.h>
#include <patchrowheader.h>

#include <QFrame>
#include <QPoint>

namespace {

constexpr int kSlotOutputs = 16;
// Row r stands for the direct out of channel r + 1 as a source of the output patch.
constexpr int kDirectOutSourceOffset = 37;
// Text tables of the question.
constexpr int kOutputSourceTable = 17;
constexpr int kSlotOutputTable = 24;

// Resolved once, by the first model attached. The six 2TR outputs have no column.
TParamNameEntry patchNames[]
    = {{"kPatchInSlotOutSrc/kSlotOut1", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
       {"kPatchInD2trSrc/kD2trOut", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
       {nullptr, 0, 0}};
constexpr TPatchAddressGroup kAddressGroups[] = {{4, 16, kDirectOutSourceOffset, 0}, {6, 1, kDirectOutSourceOffset, 0}};

} // namespace

DirectOutPatchIEditorExtensions::DirectOutPatchIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TPatchPageWindow_orbix<D_Patch>(context)
{
    auto *rowHeader = new inputPatchRowHeader(nullptr, patchSite, QPoint(0, 0), 0, kRows, 1, 2, 2, true, QPoint(5, 0));
    // The grid's own address is never used: its columns are appended.
    buildPatchEditor(patchSite, rowHeader, "FEkPatchInInput/kPatchIn", kRows, kColumns,
                     "brev_ptch_bak_direct_corner.png", "lumo_dptch_upperframe.png",
                     "brev_ptch_bak_direct_row_headings.png");
    makeSlotDisplay("lumo_dptch_slotout_upperframe.png", QPoint(464, 17));
    connectGrid();
}

DirectOutPatchIEditorExtensions::~DirectOutPatchIEditorExtensions() = default;

void DirectOutPatchIEditorExtensions::attachModel(IMemAPI *model)
{
    // This comes before the editor test, so the earlier watches are dropped even when there is no
    // patch editor and nothing new gets attached.
    dropWatchers();
    if (!patchEditor())
        return;
    // The table is shared by all windows of this class, and its first entry stands for the whole:
    // once that is resolved, later models skip the lookup.
    if (patchNames[0].moduleId == TParamNameEntry::kUnresolved)
        model->resolveNames(patchNames);
    NSPatchGrid::attachModelToRowHeaders(patchEditor(), model, true);
    watch(model, QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(onVerticalPairModeChange(int)));
    watch(model, QStringLiteral("00kSetupDIOCascade/kDIOCascadeType"), 0, SLOT(slotCascadeConnectionChanged(int)));
    watch(model, QStringLiteral("00kSetupDIOCascade/kDIOMachineID"), 0, SLOT(slotCascadeConnectionChanged(int)));
    watch(model, QStringLiteral("00kKVQSetup/kKVQOutPort"), 0, SLOT(slotCascadeConnectionChanged(int)));
    CGrid_orbix *patchGrid = grid();
    // The columns once: a model attached in place of another keeps them.
    if (patchGrid && patchGrid->appendedAddressCount() == 0)
        NSPatchGrid::appendAddressGroups(patchGrid, patchNames, kAddressGroups, int(std::size(kAddressGroups)));
    // Binding comes last, when the grid already has its column addresses.
    model->bindWidgetTree(this, 0);
}

CPatchPage::PatchQuestion DirectOutPatchIEditorExtensions::patchQuestion(CGrid_orbix *patchGrid, int row, int column,
                                                                         int value)
{
    IMemAPI *model = pageModel();
    // The output patch's source first, then this page's own.
    constexpr int kOutputSideSlotOut = 128, kInputSideSlotOut = 136;
    // Columns run through the slots 16 outputs at a time: column 37 gives parameter 5 of slot 2,
    // both counted from 0.
    const int parameter = column % kSlotOutputs, slot = column / kSlotOutputs;
    // A zero here counts as no source, and only then is the second parameter asked.
    int source = model->getValue(kOutputSideSlotOut, parameter, slot, 0, 0);
    if (source == 0)
        source = model->getValue(kInputSideSlotOut, parameter, slot, 0, 0);
    // A value of 0 removes the patch. Otherwise the row gives the source number: row 0 is source
    // 37, and the last row, 55, is source 92.
    const QString newSource = value == 0
        ? QStringLiteral("NONE")
        : NSPatchGrid::valueText(model, row, kOutputSourceTable, row + kDirectOutSourceOffset);
    const int ball = patchGrid->getValue(column, false);
    // The last field is true in two cases: the column already has a ball and the new value is not
    // 0, or it has none although the output has a source, which this grid then does not show. Ball
    // 3 with value 0 gives false; ball -1 with source 12 gives true.
    return {NSPatchGrid::valueText(model, row, kSlotOutputTable, column + 1),
            NSPatchGrid::valueText(model, row, kOutputSourceTable, source), newSource,
            (ball >= 0 && value != 0) || (ball < 0 && source != 0)};
}

int DirectOutPatchIEditorExtensions::cascadeSide() const
{
    return NSPatchGrid::kOutputSide;
}

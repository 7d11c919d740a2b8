/*
 * Runs the input patch page: it builds the grid editor on the form's patch site, connects it to a
 * model and carries out Clear All and Preset. The constructor prepares the editor before any model
 * is there, and attachModel() then sets up the watchers that keep the grid current. Both button
 * commands ask first and go on only if the window still exists. Preset needs the parameter ids in
 * patchNames, which are shared by all windows and resolved on the first attach.
 */
#include "inputpatchieditorextensions.h"

#include <cgrid_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpatcheditor.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <patchgrid.h>
#include <patchrowheader.h>

#include <QPoint>
#include <QPointer>

namespace {

constexpr const char *kPatchAddress = "FEkPatchInInput/kPatchIn";
// Source fields 137-148 have no column.
constexpr int kFirstFieldWithoutColumn = 136;
// Fields count from 0 and sources from 1: source 137 is field 136 and source 148 is field 147,
// twelve fields in all.
constexpr int kLastFieldWithoutColumn = 147;
// Text tables of the question: input sources, channel names.
constexpr int kSourceTable = 15;
constexpr int kChannelTable = 23;

// Resolved once, by the first model attached.
TParamNameEntry patchNames[]
    = {{"kPatchInInput/kPatchIn", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved}, {nullptr, 0, 0}};

// The factory preset: channels 1-48 from AD IN 1-48, the stereo inputs from AD STIN 1-4
// L/R, the effect returns from FX OUT 1-4 L/R.
constexpr int presetSource(int channel)
{
    // Channel 0 gives source 1 and channel 55 gives 56. Channel 56 then jumps to 121, and channel
    // 63 ends at 128.
    return channel <= 55 ? channel + 1 : channel + 65;
}

} // namespace

InputPatchIEditorExtensions::InputPatchIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TPatchPageWindow_orbix<I_Patch>(context)
{
    auto *rowHeader = new inputPatchRowHeader(nullptr, patchSite, QPoint(0, -1), 0, kRows, 1, 2, 2, true, QPoint(5, 1));
    buildPatchEditor(patchSite, rowHeader, kPatchAddress, kRows, kColumns, "brev_ptch_bak_input_corner.png",
                     "lumo_iptch_upperframe.png", "brev_ptch_bak_input_row_headings.png");
    makeSlotDisplay("lumo_iptch_slotin_upperframe.png", QPoint(1276, 17));
    if (CGrid_orbix *patchGrid = grid()) {
        patchGrid->removeFieldRange(kFirstFieldWithoutColumn, kLastFieldWithoutColumn);
        connectGrid();
    }
    connect(clearAllButton, &QAbstractButton::clicked, this, &InputPatchIEditorExtensions::doClearAll);
    connect(presetButton, &QAbstractButton::clicked, this, &InputPatchIEditorExtensions::doPreset);
}

InputPatchIEditorExtensions::~InputPatchIEditorExtensions() = default;

void InputPatchIEditorExtensions::attachModel(IMemAPI *model)
{
    // The old watchers go first, so that a second attach doesn't leave two sets reporting to this
    // window.
    dropWatchers();
    // The table is static, so a later window finds the ids already filled in and skips the lookup.
    if (patchNames[0].moduleId == TParamNameEntry::kUnresolved)
        model->resolveNames(patchNames);
    NSPatchGrid::attachModelToRowHeaders(patchEditor(), model, true);
    watch(model, QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(onVerticalPairModeChange(int)));
    // One watcher per channel, with the channel as two hex digits in the address: channel 63 gives
    // "3FkPatchInInput/kPatchIn".
    for (int channel = 0; channel < kRows; ++channel)
        watch(model, QString::asprintf("%02X", channel) + QLatin1String("kPatchInInput/kPatchIn"), channel,
              SLOT(updateGrid(int)));
    watch(model, QStringLiteral("00kNumActiveFx/kActiveFx"), 0, SLOT(slotUpdateEffectNums(int)));
    // Three different parameters lead to the same slot, so a change in one of them is handled like
    // a change in the others.
    watch(model, QStringLiteral("00kSetupDIOCascade/kDIOCascadeType"), 0, SLOT(slotCascadeConnectionChanged(int)));
    watch(model, QStringLiteral("00kSetupDIOCascade/kDIOMachineID"), 0, SLOT(slotCascadeConnectionChanged(int)));
    watch(model, QStringLiteral("00kKVQSetup/kKVQInPort"), 0, SLOT(slotCascadeConnectionChanged(int)));
    model->bindWidgetTree(this, 0);
}

CPatchPage::PatchQuestion InputPatchIEditorExtensions::patchQuestion(CGrid_orbix *patchGrid, int row, int, int value)
{
    // Gives the channel's name, its present source and the new one. The closing flag is true only
    // when one source replaces another: 5 to 9 sets it, while 0 to 9 and 5 to 0 don't.
    IMemAPI *model = pageModel();
    const int current = patchGrid->getValue(row, false);
    return {NSPatchGrid::valueText(model, row, kChannelTable, row),
            NSPatchGrid::valueText(model, row, kSourceTable, current),
            NSPatchGrid::valueText(model, row, kSourceTable, value), current > 0 && value != 0};
}

int InputPatchIEditorExtensions::cascadeSide() const
{
    return NSPatchGrid::kInputSide;
}

const std::array<const char *, 9> *InputPatchIEditorExtensions::effectMasks() const
{
    return &NSPatchGrid::inputEffectMaskRects;
}

void InputPatchIEditorExtensions::doClearAll()
{
    using NS_Utilities::IPromptProvider_orbix;
    // The window may be destroyed while the question is open. The guarded pointer then turns null,
    // and no member is touched afterwards.
    const QPointer<InputPatchIEditorExtensions> self(this);
    const int answer = NS_Utilities::promptProvider().message(
        this, IPromptProvider_orbix::Question, QStringLiteral("Confirmation"),
        QStringLiteral("Clear All Input Patches?"), {tr("&Yes"), tr("&No")}, 1, 1);
    // Answer 0 is the first button, Yes.
    if (answer != 0 || !self)
        return;
    // One undo step for every channel.
    if (CGrid_orbix *patchGrid = grid())
        patchGrid->clearAll();
}

void InputPatchIEditorExtensions::doPreset()
{
    using NS_Utilities::IPromptProvider_orbix;
    const QPointer<InputPatchIEditorExtensions> self(this);
    const int answer = NS_Utilities::promptProvider().message(
        this, IPromptProvider_orbix::Question, QStringLiteral("Confirmation"),
        QStringLiteral("Load Factory Presets to All Input Patches?"), {tr("&Yes"), tr("&No")}, 1, 1);
    if (answer != 0 || !self)
        return;
    // The model is fetched after the question, since it may have changed or gone while the
    // question was open.
    IMemAPI *model = pageModel();
    if (!model || patchNames[0].moduleId == TParamNameEntry::kUnresolved)
        return;
    // All 64 writes are collected first, so that a single undo takes the whole preset back.
    QList<NSPatchGrid::TValueWrite> writes;
    for (int channel = 0; channel < kRows; ++channel)
        writes.append({patchNames[0].moduleId, patchNames[0].parameterId, channel, presetSource(channel)});
    NSPatchGrid::writeValuesAsOneStep(model, writes);
    if (CGrid_orbix *patchGrid = grid())
        patchGrid->update();
}

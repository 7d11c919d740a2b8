/*
 * Shows which parts of a scene are safe from recall: an input and an output grid with a label, a
 * name and a safe button beside each row, and further buttons for the rest. The constructor builds
 * the fixed parts; postInitialize() then addresses the grids, makes the rows and sets watchers on
 * the current model, and may run again. A console change arrives in a slot that only passes it to
 * a hop, whose callback updates the widgets. Cursor moves go from the grids to the highlight
 * objects, which work on the row labels.
 */
#include "selectiverecall.h"

#include "selectiverecalladdon.h"

#include <cgrid_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <recallrows.h>
#include <safebuttons.h>

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>

using namespace NSFormCommon;
using namespace NSRecallRows;

const QColor SelectiveRecall::s_colInputCh(165, 207, 211);
const QColor SelectiveRecall::s_colInputChCursor(51, 102, 214);
const QColor SelectiveRecall::s_colOutputCh(255, 150, 0);
const QColor SelectiveRecall::s_colOutputChCursor(128, 75, 0);
const QColor SelectiveRecall::s_colInputName(0, 255, 0);
const QColor SelectiveRecall::s_colOutputName(255, 165, 165);
const QColor SelectiveRecall::s_colNameBack(30, 20, 49);
const QColor SelectiveRecall::s_colLabelBack(31, 32, 42);
const QColor SelectiveRecall::s_colLabelBackCursor(204, 204, 204);

namespace {

const QSize kPageSize(800, 555);

// Resolved by the first model that can; asked again while unresolved.
TParamNameEntry pairModeNames[] = {
    {"kSetupPairMode/kPairMode", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {nullptr, TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
};

// Asks before the selection mode changes; a click on the mode that is on asks nothing.
class ChangeSelectionModeConfirm final : public COnOffButton_orbix::COnOffConfirm
{
public:
    explicit ChangeSelectionModeConfirm(QWidget *window)
        : m_window(window)
    { }

    bool confirm(COnOffButton_orbix *button) override
    {
        // A null button falls through to the question.
        if (button && button->isOn())
            return true;
        return askOkCancel(m_window, QObject::tr("Confirm"), QObject::tr("Change SELECTION MODE?"));
    }

private:
    // Guarded, so that after the window's deletion the question gets a null parent and no dangling
    // pointer.
    QPointer<QWidget> m_window;
};

// outputAddress() picks one of the three blocks by the row. The safe buttons, the name editors and
// the grid watchers pass it the same row, which keeps them on the same output.
QString outputSafeOnAddress(int row)
{
    return outputAddress(row, "kSceneRecallSafeMix/kRecallSafeOn", "kSceneRecallSafeMatrix/kRecallSafeOn",
                         "kSceneRecallSafeStereo/kRecallSafeOn");
}

QString outputNameAddress(int row)
{
    return outputAddress(row, "kNameMixModule/kNameShort", "kNameMatrixModule/kNameShort",
                         "kNameStereoOutModule/kNameShort");
}

} // namespace

// Makes no rows: postInitialize() does, since the input labels depend on the model's pair mode.
// The grid hops read the grid pointers when they run, so they can be set up before the grids
// exist. The -1 given to m_selectionModeHop is a mode that showSelectionMode() ignores.
SelectiveRecall::SelectiveRecall(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CRecallBlockForm_orbix(parent, flags)
    , m_pairModeHop([this] { relabelInputRows(); })
    , m_inputGridHop([this] { repaintGrid(input_safe_cGrid); })
    , m_outputGridHop([this] { repaintGrid(output_safe_cGrid); })
    , m_selectionModeHop(this, &SelectiveRecall::showSelectionMode, -1)
    , m_activeEffectsHop([this] { showActiveEffects(); })
    , m_watchers(this)
    , m_inputHighlight(inputLabels, [](int, bool on) { return on ? s_colInputChCursor : s_colInputCh; })
    , m_outputHighlight(outputLabels, [](int, bool on) { return on ? s_colOutputChCursor : s_colOutputCh; })
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("SelectiveRecall"));
    setFontFamily(this, "Tarnhold Dot Font 1");

    background = buildPage(this, SelectiveRecallLayout, QStringLiteral("SelectiveRecallLayout"), kPageSize,
                           "lumo_recl_sele_bak.png");

    buildTopRow();
    m_other.build(background);
    // These three are the form's own pointers to frames that m_other has just built, so they can
    // be set only after build(). postInitialize() hides the third.
    dca_name = m_other.dcaName;
    mutemaster = m_other.muteMaster;
    midiremote_and_plugin_frame = m_other.midiRemoteAndPlugInFrame;
    buildAreas();
    buildCommandButtons();

    // Needs the grids, the mode buttons and m_other's controls, and so comes after all the build
    // calls.
    languageChange();
    // Two pixels more each way than kPageSize, or larger where minimumSizeHint() asks for it.
    resize(QSize(802, 557).expandedTo(minimumSizeHint()));
}

SelectiveRecall::~SelectiveRecall() = default;

void SelectiveRecall::buildTopRow()
{
    selective_recall_enable = pictureButton(background, QStringLiteral("selective_recall_enable"), {116, 19, 63, 16},
                                            QStringLiteral("lumo_recl_nsw_enable.png"));
    // The two mode buttons stand for the values 0 and 1; a click on the one that is on
    // writes its own value again, which changes nothing.
    selection_mode_safe = pictureButton(background, QStringLiteral("selection_mode_safe"), {299, 19, 87, 16},
                                        QStringLiteral("lumo_recl_nsw_saf_para.png"));
    selection_mode_safe->setBoolClipValue(0);
    selection_mode_recall = pictureButton(background, QStringLiteral("selection_mode_recall"), {389, 19, 87, 16},
                                          QStringLiteral("lumo_recl_nsw_rec_para.png"));
    selection_mode_recall->setBoolClipValue(1);
    for (COnOffButton_orbix *button : {selective_recall_enable, selection_mode_safe, selection_mode_recall})
        button->setLatching(false);
    // Only the two mode buttons get this trigger; selective_recall_enable keeps the one it was
    // made with.
    for (COnOffButton_orbix *mode : {selection_mode_safe, selection_mode_recall})
        mode->setOnStateTrigger(kOnOffTriggerNone);
}

// Each call makes the widgets of one side together, and assign() hands them to the members in the
// order given. The content is higher than its frame, 991 against 370 for the inputs, which is why
// each side has a scroll area.
void SelectiveRecall::buildAreas()
{
    buildRecallArea(background,
                    {QStringLiteral("input"),
                     {11, 147, 297, 370},
                     {286, 991},
                     {0, 0, 131, 991},
                     "lumo_recl_bak_in_strip.png",
                     {132, 1, 148, 988}})
        .assign(input_frame, input_frame_2, input_labels_frame, input_safe_cGrid, m_inputScroll);
    buildRecallArea(background,
                    {QStringLiteral("output"),
                     {337, 147, 268, 371},
                     {256, 557},
                     {0, 0, 111, 570},
                     "lumo_recl_bak_out_strip.png",
                     {111, 1, 140, 554}})
        .assign(output_frame, output_frame_2, output_labels_frame, output_safe_cGrid, m_outputScroll);
    output_safe_cGrid->setMinimumHeight(367);
    // The horizontal count is the number of channel rows, the vertical count that of the columns.
    // The columns, 9 for the inputs and 8 for the outputs, must match the lengths of the lists in
    // setGridWidths() and setBitOrder().
    input_safe_cGrid->setHorCount(kInputChannels);
    input_safe_cGrid->setVerCount(9);
    output_safe_cGrid->setHorCount(kOutputChannels);
    output_safe_cGrid->setVerCount(8);
}

void SelectiveRecall::buildCommandButtons()
{
    // The %1 stays open for commandButtonPair(), so that the two buttons of a pair get different
    // names.
    commandButtonPair(background, QStringLiteral("input_%1_all_ch_safe_onoff"), 100, 41,
                      "lumo_recl_tsw_all_safe_input.png", this);
    commandButtonPair(background, QStringLiteral("output_%1_all_ch_safe_onoff"), 426, 20, "lumo_recl_tsw_all_safe.png",
                      this);
    commandButtonPair(background, QStringLiteral("other_%1_all"), 754, 35, "lumo_recl_tsw_all_othersafe.png", this);
    columnCommandButtons(background, this, 448);
}

void SelectiveRecall::languageChange()
{
    setWindowTitle(tr("Selective Recall Safe Editor"));
    // The search reaches nested children as well. The row buttons are made later, in
    // postInitialize(), so the constructor's call does not meet them.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->setText(QString());

    input_safe_cGrid->setCellWidths(QStringLiteral("28"));
    input_safe_cGrid->setGridWidths(QStringLiteral("2,2,2,2,2,2,2,2,2"));
    // The pattern covers four rows, with the larger value at the fourth, and is repeated once for
    // every four channels. The division drops a remainder, so the channel count has to be a
    // multiple of 4; 8 channels would give two repeats.
    input_safe_cGrid->setGridHeights(repeatedList("2,2,2,4", kInputChannels / 4));
    input_safe_cGrid->setDisabledRects(QStringLiteral("(3, 56, 3, 8)"));
    output_safe_cGrid->setCellWidths(QStringLiteral("28"));
    output_safe_cGrid->setGridWidths(QStringLiteral("2,2,2,2,2,2,9,2"));
    output_safe_cGrid->setGridHeights(repeatedList("2,2,2,4", kOutputChannels / 4));
    output_safe_cGrid->setDisabledRects(QStringLiteral("(6, 24, 1, 8);(7, 24, 1, 12)"));

    // The same word goes to showGEQs() and showEffects() later; the three calls have to agree.
    m_other.setAddresses("Scene");
    selective_recall_enable->setNamedAddress(QStringLiteral("00kSceneRecallSafeMaster/kRecallSafeOn"));
    // Both mode buttons are bound to one parameter; the clip values 0 and 1 from buildTopRow()
    // tell them apart.
    selection_mode_safe->setNamedAddress(QStringLiteral("00kSceneRecallSafeMaster/kRecallSafeMode"));
    selection_mode_recall->setNamedAddress(QStringLiteral("00kSceneRecallSafeMaster/kRecallSafeMode"));
}

// The bare form belongs to no plug-in object, and eventFilter() then offers no services to the
// highlights.
SelectiveRecallAddOn *SelectiveRecall::addOn() const
{
    return nullptr;
}

// An unknown pair mode counts as off: without a model, or while the name cannot be resolved, the
// answer is false.
bool SelectiveRecall::isPairMode() const
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return false;
    // The table is shared by all forms of this kind, so ids found once serve later calls too. The
    // entry with the null name ends the list.
    if (pairModeNames[0].moduleId == TParamNameEntry::kUnresolved)
        model->resolveNames(pairModeNames);
    // Tested again because resolveNames() may have left the entry unresolved; getValue() must not
    // be called with that marker.
    if (pairModeNames[0].moduleId == TParamNameEntry::kUnresolved)
        return false;
    return model->getValue(pairModeNames[0].moduleId, pairModeNames[0].parameterId, 0, 0, 0) == 1;
}

QString SelectiveRecall::inputRowLabel(int row) const
{
    return inputChannelLabel(getMemAPI(), row, isPairMode());
}

// Prepares the form for the current model, or for none. It may run more than once, so its steps
// have to bear repeating.
void SelectiveRecall::postInitialize(int)
{
    IMemAPI *model = getMemAPI();
    // Reset before the rows are made again, so that no highlight goes on with a label of the
    // earlier rows.
    m_inputHighlight.reset();
    m_outputHighlight.reset();

    input_safe_cGrid->setNamedAddress(QStringLiteral("FEkSceneRecallSafeIn/kRecallSafeMode"));
    input_safe_cGrid->setOrientation(0);
    // After the colon stands one number for each column, and not in rising order: the sixth column
    // has 6 and the seventh 5. A column index must therefore not be taken for a bit number.
    input_safe_cGrid->setBitOrder(QStringLiteral("0,63:0,1,2,3,4,6,5,9,7"));
    output_safe_cGrid->setNamedAddress(QStringLiteral("FEkSceneRecallSafeMix/kRecallSafeMode;"
                                                      "08FEkSceneRecallSafeMatrix/kRecallSafeMode;"
                                                      "04FEkSceneRecallSafeStereo/kRecallSafeMode"));
    output_safe_cGrid->setOrientation(0);
    output_safe_cGrid->setBitOrder(QStringLiteral("0,35:0,1,2,4,3,7,5,6"));

    createInputSafeButtons();
    createInputNameEditors();
    createOutputSafeButtons();
    createOutputLabels();
    buildOtherSafeList();
    createOutputNameEditors();

    // Without the unique connection, a second run would connect the slots again and each move
    // would be handled twice.
    connect(input_safe_cGrid, &CGrid_orbix::cursorMoved, this, &SelectiveRecall::inputCursorMoved,
            Qt::UniqueConnection);
    connect(output_safe_cGrid, &CGrid_orbix::cursorMoved, this, &SelectiveRecall::outputCursorMoved,
            Qt::UniqueConnection);
    connect(input_safe_cGrid, &CGrid_orbix::kbCursorMoved, this, &SelectiveRecall::inputGridKbCursorMoved,
            Qt::UniqueConnection);
    connect(output_safe_cGrid, &CGrid_orbix::kbCursorMoved, this, &SelectiveRecall::outputGridKbCursorMoved,
            Qt::UniqueConnection);
    // Installing the same filter again does not double it: Qt keeps one entry for each filter
    // object.
    input_safe_cGrid->installEventFilter(this);
    output_safe_cGrid->installEventFilter(this);

    // Watchers of another model go with it; without a model there are none.
    m_watchers.renew(model);
    m_watchers.watch(QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(slotPairModeChange()));
    // Made after the pair mode's watcher, so a change reported from then on still leads to
    // relabelInputRows().
    createInputLabels();
    if (model) {
        // The grid has one address for the whole side, but each element is watched by itself, so a
        // change in a single channel is noticed.
        for (int element = 0; element < kInputChannels; ++element)
            m_watchers.watch(QString::asprintf("%02XkSceneRecallSafeIn/kRecallSafeMode", element), element,
                             SLOT(updateInputGrid(int)));
        for (int row = 0; row < kOutputChannels; ++row)
            m_watchers.watch(outputAddress(row, "kSceneRecallSafeMix/kRecallSafeMode",
                                           "kSceneRecallSafeMatrix/kRecallSafeMode",
                                           "kSceneRecallSafeStereo/kRecallSafeMode"),
                             outputIndexInModule(row), SLOT(updateOutputGrid(int)));
    }
    // Set on both buttons, since either one can change the mode.
    selection_mode_recall->setOnOffConfirm(new ChangeSelectionModeConfirm(this));
    selection_mode_safe->setOnOffConfirm(new ChangeSelectionModeConfirm(this));
    m_watchers.watch(QStringLiteral("00kSceneRecallSafeMaster/kRecallSafeMode"), 0,
                     SLOT(slotRecallSafeModeChange(int)));
    m_watchers.watch(QStringLiteral("00kNumActiveFx/kActiveFx"), 0, SLOT(numActiveFxChanged(int)));
    input_safe_cGrid->setAutoUpdates(true);
    output_safe_cGrid->setAutoUpdates(true);
    midiremote_and_plugin_frame->hide();
}

// Rows

COnOffButton_orbix *SelectiveRecall::rowButton(QWidget *parent, int row, int width, const char *picture)
{
    // Input and output rows share these names, row 0 being chsafe_onoff_1 on both sides. A search
    // by name has to start from the right labels frame.
    return fixedButton(parent, QStringLiteral("chsafe_onoff_%1").arg(row + 1), {89, rowY(row), width, kRowHeight},
                       QString::fromLatin1(picture));
}

void SelectiveRecall::createInputSafeButtons()
{
    remakeRows(inputSafeButtons, kInputChannels, [this](int row) {
        COnOffButton_orbix *button = rowButton(input_labels_frame, row, 41, "lumo_recl_tsw_on_l.png");
        // The element is the row in two hexadecimal digits: row 10 is bound to
        // "0AkSceneRecallSafeIn/kRecallSafeOn".
        button->setNamedAddress(QString::asprintf("%02XkSceneRecallSafeIn/kRecallSafeOn", row));
        return button;
    });
}

void SelectiveRecall::createInputNameEditors()
{
    remakeRows(inputNameEditors, kInputChannels, [this](int row) {
        return rowNameEditor(input_labels_frame, row, s_colInputName, s_colNameBack,
                             QString::asprintf("%02XkNameInputChannel/kNameShort", row));
    });
}

void SelectiveRecall::createOutputSafeButtons()
{
    remakeRows(outputSafeButtons, kOutputChannels, [this](int row) {
        COnOffButton_orbix *button = rowButton(output_labels_frame, row, 20, "lumo_recl_tsw_on.png");
        button->setNamedAddress(outputSafeOnAddress(row));
        return button;
    });
}

void SelectiveRecall::createOutputLabels()
{
    // The text depends on the row alone, not on the pair mode, so the output labels need no
    // relabelling when that mode changes.
    remakeRows(outputLabels, kOutputChannels, [this](int row) {
        return rowLabel(output_labels_frame, QStringLiteral("output_ch_"), row, {1, 0, 47, kRowHeight},
                        outputChannelLabel(row), s_colOutputCh, s_colLabelBack);
    });
}

void SelectiveRecall::buildOtherSafeList()
{
    // Makes no widgets: m_other built these buttons in the constructor, and they stay when the
    // rows are made anew.
    otherSafeButtons = m_other.buttons();
}

void SelectiveRecall::createOutputNameEditors()
{
    remakeRows(outputNameEditors, kOutputChannels, [this](int row) {
        return rowNameEditor(output_labels_frame, row, s_colOutputName, s_colNameBack, outputNameAddress(row));
    });
}

void SelectiveRecall::createInputLabels()
{
    remakeRows(inputLabels, kInputChannels, [this](int row) {
        return rowLabel(input_labels_frame, QStringLiteral("input_ch_"), row, {1, 0, 47, kRowHeight},
                        inputRowLabel(row), s_colInputCh, s_colLabelBack);
    });
}

// Console reactions

void SelectiveRecall::slotPairModeChange()
{
    // Like the other watcher slots, this one touches no widget and leaves the work to its hop. The
    // watchers name the slots as text, so a renamed slot is not caught by the compiler.
    m_pairModeHop.request();
}

void SelectiveRecall::relabelInputRows()
{
    // No value comes with the request. inputRowLabel() asks the model for each row, so the labels
    // show the pair mode that holds when the hop runs.
    for (int row = 0; row < inputLabels.size(); ++row)
        inputLabels[row]->setText(inputRowLabel(row));
}

// The reported element is not used: a change in one channel repaints the whole grid.
void SelectiveRecall::updateInputGrid(int)
{
    m_inputGridHop.request();
}

void SelectiveRecall::updateOutputGrid(int)
{
    m_outputGridHop.request();
}

void SelectiveRecall::repaintGrid(CGrid_orbix *grid)
{
    grid->clearBG();
    // update() only schedules the painting, so the grid paints after its background has been
    // cleared.
    grid->update();
}

void SelectiveRecall::slotRecallSafeModeChange(int mode)
{
    // Here the value travels with the hop, unlike the repaint requests, because
    // showSelectionMode() chooses the picture by it.
    m_selectionModeHop.report(mode);
}

void SelectiveRecall::showSelectionMode(int mode)
{
    // Any other value keeps the balls the grids show.
    if (mode != 0 && mode != 1)
        return;
    const QPixmap ball = NS_Utilities::loadPixmap(mode == 0 ? QStringLiteral("lumo_recl_bal_green.png")
                                                            : QStringLiteral("lumo_recl_bal_blue.png"));
    // Both grids get the same ball, as the mode is one setting for the whole form. Each is
    // repainted at once so that the new picture appears.
    for (CGrid_orbix *grid : {input_safe_cGrid, output_safe_cGrid}) {
        grid->setBallImg(ball);
        repaintGrid(grid);
    }
}

void SelectiveRecall::numActiveFxChanged(int)
{
    m_activeEffectsHop.request();
}

// The reported number is dropped on the way; both updates are handed the model instead and work
// from that.
void SelectiveRecall::showActiveEffects()
{
    updateGEQButtons();
    updateEffectButtons();
}

void SelectiveRecall::updateGEQButtons()
{
    m_other.showGEQs(getMemAPI(), "Scene");
}

void SelectiveRecall::updateEffectButtons()
{
    m_other.showEffects(getMemAPI(), "Scene");
}

COnOffButton_orbix *SelectiveRecall::geqButton(int index) const
{
    return m_other.geq(index);
}

COnOffButton_orbix *SelectiveRecall::effectButton(int index) const
{
    return m_other.effect(index);
}

// Commands



// Cursor

void SelectiveRecall::inputCursorMoved(int, int row)
{
    // The column is ignored, since a label belongs to a whole row.
    m_inputHighlight.move(row);
}

void SelectiveRecall::outputCursorMoved(int, int row)
{
    m_outputHighlight.move(row);
}

void SelectiveRecall::inputGridKbCursorMoved(int x, int y)
{
    // Only keyboard moves scroll the area: they can lead to a hidden cell, while the mouse is
    // already over a visible one.
    ensureCellVisible(input_safe_cGrid, m_inputScroll, x, y);
}

void SelectiveRecall::outputGridKbCursorMoved(int x, int y)
{
    ensureCellVisible(output_safe_cGrid, m_outputScroll, x, y);
}

void SelectiveRecall::ensureCellVisible(CGrid_orbix *grid, QScrollArea *area, int x, int y)
{
    // The namespace has to be written out: this member hides the free function of the same name,
    // and without the prefix it would call itself without end.
    NSRecallRows::ensureCellVisible(grid, area, x, y);
}

bool SelectiveRecall::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only observes. Whatever track() does, the event goes on to the base class below,
    // which does not hold it back, so the grids still receive their events.
    if (watched == input_safe_cGrid || watched == output_safe_cGrid) {
        (watched == output_safe_cGrid ? m_outputHighlight : m_inputHighlight)
            .track(event, this, static_cast<QWidget *>(watched), [this]() -> IClientServices * {
                // Looked up inside the function handed over, so the plug-in object is asked for
                // only when track() wants the services; without one they are null.
                SelectiveRecallAddOn *owner = addOn();
                return owner ? owner->clientServices() : nullptr;
            });
    }
    return QWidget::eventFilter(watched, event);
}

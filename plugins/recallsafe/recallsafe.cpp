/*
 * Builds the recall safe page and keeps it in step with the console model. The constructor creates
 * the widgets and gives most of them named parameter addresses; what depends on a model waits for
 * postInitialize, which resolves parameter names, registers watchers and makes the input labels.
 * Watcher slots do no work themselves: they ask a hop object, which later runs the matching
 * repaint, relabel or rebind. Head-amp buttons on channel rows are the special case, because their
 * address follows the channel's patch and is worked out again on each patch change. Paste copies
 * scene-side values over setup-side ones behind a confirmation and an undo record.
 */
#include "recallsafe.h"

#include "recallsafeaddon.h"

#include <cgrid_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <guiduuid.h>
#include <iclientservices.h>
#include <iconsolememapi.h>
#include <ieditorextensions_orbix.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <recallform.h>
#include <recallrows.h>
#include <safebuttons.h>
#include <tnameobserver.h>
#include <undorecord.h>

#include <QBuffer>
#include <QDataStream>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

using namespace NSFormCommon;
using namespace NSRecallRows;

namespace {

const QColor kChannelText(165, 207, 211);
const QColor kChannelTextHighlighted(51, 102, 214);
const QColor kHeadAmpText(255, 255, 255);
const QColor kHeadAmpTextHighlighted(0, 0, 0);
const QColor kInputNameText(0, 255, 0);

// The fixed page. The design asked for a minimum one pixel higher than its maximum.
const QSize kPageSize(800, 555);

const QString kRowButtonPicture = QStringLiteral("lumo_recl_tsw_on.png");

// The plug-in's parameter names, resolved by the first model that can.
TParamNameEntry recallSafeParamNames[] = {
    {"kPatchInInput/kPatchIn", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupPairMode/kPairMode", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupRecallSafeHA/kRecallSafeOn", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {nullptr, TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
};
// Shared by all RecallSafe windows, like the table above. postInitialize hands the table to a
// model once, and again for as long as its first entry stays unresolved.
bool recallSafeParamNamesHanded = false;
// These two refer to table entries by position, so reordering the table without changing the
// indexes would make pair mode or the head-amp lookup read another parameter.
TParamNameEntry &pairModeName = recallSafeParamNames[1];
TParamNameEntry &headAmpName = recallSafeParamNames[2];

// The blocks the paste copies, by number: scene side to setup side, in this order.
struct TPasteStep
{
    // from and to are the module numbers given to getValue and setValue. Elements run from
    // firstElement for the given count, and for each of them parameters 0 to parameters - 1 are
    // copied.
    int from;
    int to;
    int firstElement;
    int elements;
    int parameters;
};
// Module 13 appears twice: its element 0 is copied in the sixth step and its element 1 in the
// last. The first four steps make 200 copies, (64 + 24 + 8 + 4) * 2, and the other six make 46, so
// one paste writes 246 values.
constexpr TPasteStep kPasteSteps[] = {
    {6, 251, 0, 64, 2}, {7, 252, 0, 24, 2},  {8, 253, 0, 8, 2},  {9, 254, 0, 4, 2},  {12, 257, 0, 8, 1},
    {13, 258, 0, 1, 1}, {11, 256, 0, 20, 1}, {10, 255, 0, 8, 1}, {14, 259, 0, 8, 1}, {13, 258, 1, 1, 1},
};

// The number of elements in this module decides how many port watchers postInitialize registers.
constexpr int kConverterPortModule = 167;

// The undo record and the paste itself both walk the table through here, so they cover the same
// values in the same order. The parameter changes fastest: the first step visits element 0 with
// parameters 0 and 1, then element 1 with 0 and 1.
template<class Visit> void forEachPasteCopy(Visit visit)
{
    for (const TPasteStep &step : kPasteSteps) {
        for (int element = step.firstElement; element < step.firstElement + step.elements; ++element) {
            for (int parameter = 0; parameter < step.parameters; ++parameter)
                visit(step.from, step.to, parameter, element);
        }
    }
}

// Puts the question to the user before a paste; the constructor hands one to the paste button. The
// form is held by QPointer, so a form that has been destroyed reads as null instead of dangling.
class PasteConfirm final : public COnOffButton_orbix::COnOffConfirm
{
public:
    explicit PasteConfirm(QWidget *form)
        : m_form(form)
    { }

    bool confirm(COnOffButton_orbix *) override
    {
        return askOkCancel(m_form, QObject::tr("Confirmation"),
                           QObject::tr("Paste SELECTIVE RECALL Parameters to RECALL SAFE?"));
    }

private:
    QPointer<QWidget> m_form;
};

// The output rows are spread over three modules, and outputAddress chooses among the three names
// by row. postInitialize watches the same split: 24 mix, 8 matrix and 4 stereo elements.
QString outputSafeOnAddress(int row)
{
    return outputAddress(row, "kSetupRecallSafeMix/kRecallSafeOn", "kSetupRecallSafeMatrix/kRecallSafeOn",
                         "kSetupRecallSafeStereo/kRecallSafeOn");
}

QString outputNameAddress(int row)
{
    return outputAddress(row, "kNameMixModule/kNameShort", "kNameMatrixModule/kNameShort",
                         "kNameStereoOutModule/kNameShort");
}

} // namespace

RecallSafe::RecallSafe(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CRecallBlockForm_orbix(parent, flags)
    , m_patchHop([this] { applyHeadAmpBinding(); })
    , m_pairModeHop([this] { relabelInputRows(); })
    , m_inputGridHop([this] { repaintGrid(input_safe_cGrid); })
    , m_outputGridHop([this] { repaintGrid(output_safe_cGrid); })
    , m_selectiveModeHop(this, &RecallSafe::showPasteEnabled)
    , m_activeEffectsHop([this] { showActiveEffects(); })
    , m_watchers(this)
    , m_inputHighlight(inputLabels, [](int row, bool on) { return labelTextColour(false, row, on); })
    , m_outputHighlight(outputLabels, [](int row, bool on) { return labelTextColour(true, row, on); })
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("RecallSafe"));
    setFontFamily(this, "Tarnhold Dot Font 1");

    // Comes first because the builders below use background as the parent of what they create.
    background = buildPage(this, RecallSafeLayout, QStringLiteral("RecallSafeLayout"), kPageSize, "lumo_recl_bak.png");

    buildTopRow();
    buildOtherBlock();
    buildAreas();
    buildCommandButtons();

    // Uses the grids, the top row buttons and m_other, so it can only run after the build calls
    // above. It is also where these widgets get their addresses and the grids their dimensions.
    languageChange();
    resize(QSize(802, 558).expandedTo(minimumSizeHint()));

    connect(outputIsolateSetup, &COnOffButton_orbix::clicked, this, &RecallSafe::output_isolation_setup_clicked);
    connect(paste, &COnOffButton_orbix::clicked, this, &RecallSafe::paste_clicked);

    // Initialisation: cursors, row buttons and editors, the grids' signals, the paste's
    // confirmation.
    m_inputHighlight.reset();
    m_outputHighlight.reset();
    // Loaded once and before buildRowWidgets, because rowButton puts this one picture on each
    // button it makes.
    m_rowButtonPicture = NS_Utilities::loadPixmap(kRowButtonPicture);
    buildRowWidgets();
    connect(input_safe_cGrid, &CGrid_orbix::cursorMoved, this, &RecallSafe::inputCursorMoved);
    connect(output_safe_cGrid, &CGrid_orbix::cursorMoved, this, &RecallSafe::outputCursorMoved);
    connect(input_safe_cGrid, &CGrid_orbix::kbCursorMoved, this, &RecallSafe::inputGridKbCursorMoved);
    connect(output_safe_cGrid, &CGrid_orbix::kbCursorMoved, this, &RecallSafe::outputGridKbCursorMoved);
    // The filter lets eventFilter see the grids' events and pass them to the row highlights.
    input_safe_cGrid->installEventFilter(this);
    output_safe_cGrid->installEventFilter(this);
    paste->setOnOffConfirm(new PasteConfirm(this));
}

RecallSafe::~RecallSafe() = default;

void RecallSafe::buildTopRow()
{
    safeKeyModeHaCh = pictureButton(background, QStringLiteral("safeKeyModeHaCh"), {152, 19, 63, 16},
                                    QStringLiteral("lumo_recl_nsw_ha_ch.png"));
    // languageChange gives this button and safeKeyModeCh the same parameter; the clip values 2 and
    // 1 are what tell them apart.
    safeKeyModeHaCh->setBoolClipValue(2);
    safeKeyModeCh = pictureButton(background, QStringLiteral("safeKeyModeCh"), {218, 19, 63, 16},
                                  QStringLiteral("lumo_recl_nsw_ch.png"));
    safeKeyModeCh->setBoolClipValue(1);
    outputIsolateOnOff = pictureButton(background, QStringLiteral("outputIsolateOnOff"), {449, 19, 63, 16},
                                       QStringLiteral("lumo_recl_nsw_on.png"));
    outputIsolateSetup = pictureButton(background, QStringLiteral("outputIsolateSetup"), {515, 19, 63, 16},
                                       QStringLiteral("lumo_recl_nsw_setup.png"));
    // Like paste below, this button starts a command through clicked and gets no parameter
    // address, so it has no on state to hold.
    outputIsolateSetup->setLatching(false);
    paste = pictureButton(background, QStringLiteral("paste"), {716, 19, 63, 16},
                          QStringLiteral("lumo_recl_nsw_paste.png"), 4);
    // Needed because showPasteEnabled disables the button whenever the selective recall safe mode
    // is not 0.
    paste->setHasDisableImage(true);
    paste->setLatching(false);
}

void RecallSafe::buildOtherBlock()
{
    // The three members below only repeat pointers that m_other holds, so they are valid only
    // after build has run.
    m_other.build(background);
    dca_name = m_other.dcaName;
    mutemaster = m_other.muteMaster;
    midiremote_and_plugin_frame = m_other.midiRemoteAndPlugInFrame;
}

void RecallSafe::buildAreas()
{
    // assign fills the frame, grid and scroll area members. languageChange and buildRowWidgets use
    // them without a null check, so both areas must exist before either runs.
    buildRecallArea(background,
                    {QStringLiteral("input"),
                     {11, 147, 297, 370},
                     {286, 2849},
                     {0, 0, 132, 2861},
                     "lumo_recl_bak_in_strip.png",
                     {132, 1, 148, 2848}})
        .assign(input_frame, input_frame_2, input_labels_frame, input_safe_cGrid, m_inputScroll);
    buildRecallArea(background,
                    {QStringLiteral("output"),
                     {337, 147, 268, 370},
                     {256, 557},
                     {0, 0, 111, 570},
                     "lumo_recl_bak_out_strip.png",
                     {111, 1, 140, 554}})
        .assign(output_frame, output_frame_2, output_labels_frame, output_safe_cGrid, m_outputScroll);
    for (CGrid_orbix *grid : {input_safe_cGrid, output_safe_cGrid})
        grid->setBallImg(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_bal_g.png")));
}

COnOffButton_orbix *RecallSafe::rowButton(QWidget *parent, const QString &name, int row, int x)
{
    auto *button = new COnOffButton_orbix(parent, name.toLatin1().constData());
    button->setGeometry(x, rowY(row), 20, kRowHeight);
    button->setFixedSize(20, kRowHeight);
    button->setnSubImages(3);
    button->setCombinedImage(m_rowButtonPicture);
    // Clicking a row button must not take the keyboard focus away from the grid, whose cursor is
    // moved by keys.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void RecallSafe::buildRowWidgets()
{
    // Head-amp buttons: the channel rows' follow their channel's patch, the head-amp rows'
    // show one head amp each.
    for (int row = 0; row < kInputRows; ++row) {
        COnOffButton_orbix *button
            = rowButton(input_labels_frame, QStringLiteral("ha_safe_onoff_%1").arg(row + 1), row, 89);
        // Channel rows are split over two lists at row 48, and channelHeadAmpSafeButton joins them
        // again. These buttons get no address here, since bindHeadAmpSafeButton sets it once the
        // patch is known. Only the head-amp rows below have a fixed element.
        if (row < 48) {
            channelHeadAmpSafeButtons.append(button);
        } else if (row < kInputChannels) {
            channelHeadAmpSafeButtons2.append(button);
        } else {
            button->setNamedAddress(
                QString::asprintf("%02XkSetupRecallSafeHA/kRecallSafeOn", headAmpElementOfRow(row)));
            headAmpSafeButtons.append(button);
        }
    }
    for (int row = 0; row < kInputChannels; ++row) {
        // At x 110 this button sits one pixel to the right of the head-amp button, which starts at
        // 89 and is 20 wide.
        COnOffButton_orbix *button
            = rowButton(input_labels_frame, QStringLiteral("chsafe_onoff_%1").arg(row + 1), row, 110);
        button->setNamedAddress(QString::asprintf("%02XkSetupRecallSafeIn/kRecallSafeOn", row));
        inputSafeButtons.append(button);
    }
    for (int row = 0; row < kInputChannels; ++row)
        inputNameEditors.append(rowNameEditor(input_labels_frame, row, kInputNameText, kNameBackground,
                                              QString::asprintf("%02XkNameInputChannel/kNameShort", row)));
    for (int row = 0; row < kOutputChannels; ++row) {
        COnOffButton_orbix *button
            = rowButton(output_labels_frame, QStringLiteral("chsafe_onoff_%1").arg(row + 1), row, 89);
        button->setNamedAddress(outputSafeOnAddress(row));
        outputSafeButtons.append(button);
    }
    // Output labels depend on the row alone, so they can be made here; input labels need the model
    // and wait for makeInputLabels.
    for (int row = 0; row < kOutputChannels; ++row)
        outputLabels.append(rowLabel(output_labels_frame, QStringLiteral("output_ch_"), row, {1, 0, 47, kRowHeight},
                                     outputChannelLabel(row), kOutputText, kLabelBackground));
    otherSafeButtons = m_other.buttons();
    for (int row = 0; row < kOutputChannels; ++row)
        outputNameEditors.append(
            rowNameEditor(output_labels_frame, row, kOutputNameText, kNameBackground, outputNameAddress(row)));
}

void RecallSafe::buildCommandButtons()
{
    // The name patterns correspond to slot pairs such as input_set_all_ha_safe_onoff_clicked and
    // input_clr_all_ha_safe_onoff_clicked, so keep the spelling of the two in step.
    commandButtonPair(background, QStringLiteral("input_%1_all_ha_safe_onoff"), 100, 20, "lumo_recl_tsw_all_safe.png",
                      this);
    commandButtonPair(background, QStringLiteral("input_%1_all_ch_safe_onoff"), 121, 20, "lumo_recl_tsw_all_safe.png",
                      this);
    commandButtonPair(background, QStringLiteral("output_%1_all_ch_safe_onoff"), 426, 20, "lumo_recl_tsw_all_safe.png",
                      this);
    commandButtonPair(background, QStringLiteral("other_%1_all"), 754, 35, "lumo_recl_tsw_all_othersafe.png", this);
    columnCommandButtons(background, this, 447);
}

void RecallSafe::languageChange()
{
    setWindowTitle(tr("Recall Safe Editor"));
    // The buttons show pictures, so any text is cleared. In the constructor's call this reaches
    // only buttons made so far; the row buttons are created afterwards.
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->setText(QString());

    input_safe_cGrid->setNamedAddress(QStringLiteral("FEkSetupRecallSafeIn/kRecallSafeMode"));
    // The nine numbers after the colon correspond to the nine columns set by setVerCount, so a
    // change of column count has to change this list and the grid widths as well.
    input_safe_cGrid->setBitOrder(QStringLiteral("0,63:0,1,2,3,4,6,5,9,7"));
    // On these grids the "Hor" count is the number of rows and the "Ver" count the number of
    // columns.
    input_safe_cGrid->setHorCount(kInputRows);
    input_safe_cGrid->setVerCount(9);
    input_safe_cGrid->setCellWidths(QStringLiteral("28"));
    input_safe_cGrid->setGridWidths(QStringLiteral("2,2,2,2,2,2,2,2,2"));
    // The pattern covers four rows, the fourth with a wider gap, so the row count must be a
    // multiple of 4 to give each row a height.
    input_safe_cGrid->setGridHeights(repeatedList("2,2,2,4", kInputRows / 4));
    // Each rectangle is first column, first row, columns, rows. The second one disables all nine
    // columns for 120 rows from row 64 on.
    input_safe_cGrid->setDisabledRects(QStringLiteral("(3, 56, 3, 8);(0, 64, 9, 120)"));

    // One grid covers three modules in row order. The prefixes 08 and 04 agree with the 8 matrix
    // and 4 stereo elements that postInitialize watches.
    output_safe_cGrid->setNamedAddress(QStringLiteral("FEkSetupRecallSafeMix/kRecallSafeMode;"
                                                      "08FEkSetupRecallSafeMatrix/kRecallSafeMode;"
                                                      "04FEkSetupRecallSafeStereo/kRecallSafeMode"));
    output_safe_cGrid->setBitOrder(QStringLiteral("0,35:0,1,2,4,3,7,5,6"));
    output_safe_cGrid->setHorCount(kOutputChannels);
    output_safe_cGrid->setVerCount(8);
    output_safe_cGrid->setCellWidths(QStringLiteral("28"));
    output_safe_cGrid->setGridWidths(QStringLiteral("2,2,2,2,2,2,9,2"));
    output_safe_cGrid->setGridHeights(repeatedList("2,2,2,4", kOutputChannels / 4));
    // Column 6 is disabled for rows 24 to 31, the matrix rows, and column 7 for rows 24 to 35, the
    // matrix and stereo rows.
    output_safe_cGrid->setDisabledRects(QStringLiteral("(6, 24, 1, 8);(7, 24, 1, 12)"));

    safeKeyModeHaCh->setNamedAddress(QStringLiteral("07kSetupPreferenceByte/kPreference"));
    safeKeyModeCh->setNamedAddress(QStringLiteral("07kSetupPreferenceByte/kPreference"));
    outputIsolateOnOff->setNamedAddress(QStringLiteral("00kSetupOutputIsolate/kOutputIsolate"));
    m_other.setAddresses("Setup");
}

RecallSafeAddOn *RecallSafe::addOn() const
{
    // There is no owner at this level, so both callers test for null: the setup command then
    // returns E_FAIL and eventFilter supplies null services.
    return nullptr;
}

QColor RecallSafe::labelTextColour(bool output, int row, bool highlighted)
{
    // Uses no window state, which lets the highlight objects call it from lambdas that capture
    // nothing. makeInputLabels takes its colours from here too, so fresh labels match
    // unhighlighted ones.
    if (output)
        return highlighted ? kOutputTextHighlighted : kOutputText;
    if (row < kInputChannels)
        return highlighted ? kChannelTextHighlighted : kChannelText;
    return highlighted ? kHeadAmpTextHighlighted : kHeadAmpText;
}

QString RecallSafe::inputRowLabel(int row) const
{
    if (row >= 0 && row < kInputChannels)
        return inputChannelLabel(getMemAPI(), row, isPairMode());
    return headAmpRowLabel(row);
}

bool RecallSafe::isPairMode() const
{
    IMemAPI *model = getMemAPI();
    // Without a model, or before the name is resolved, the page counts as not paired. After that
    // only the value 1 means pair mode.
    if (!model || pairModeName.moduleId == TParamNameEntry::kUnresolved)
        return false;
    return model->getValue(pairModeName.moduleId, pairModeName.parameterId, 0, 0, 0) == 1;
}

void RecallSafe::postInitialize(int)
{
    IMemAPI *model = getMemAPI();
    if (model) {
        if (!recallSafeParamNamesHanded || recallSafeParamNames[0].moduleId == TParamNameEntry::kUnresolved) {
            recallSafeParamNamesHanded = true;
            model->resolveNames(recallSafeParamNames);
        }
        // Watchers of another model go with it.
        m_watchers.renew(model);
        for (int element = 0; element < kInputChannels; ++element)
            m_watchers.watch(QString::asprintf("%02XkPatchInInput/kPatchIn", element), element,
                             SLOT(slotInputPatchChange()));
        // The count is cut to a signed 16-bit number, so 65535 becomes -1 and the loop registers
        // nothing.
        for (int element = 0; element < short(model->elementCount(kConverterPortModule, 0)); ++element)
            m_watchers.watch(QString::asprintf("%02XkSetupRX812/kRX812Port", element), element,
                             SLOT(slotInputPatchChange()));
        // The host watcher is numbered just after the ports: with 4 ports they take 0 to 3 and the
        // host 4. A negative count is raised to 0 first.
        const int ports = qMax(0, int(short(model->elementCount(kConverterPortModule, 0))));
        m_watchers.watch(QStringLiteral("00kRX812Host/kRX812HostID"), ports, SLOT(slotInputPatchChange()));
        m_watchers.watch(QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(slotPairModeChange()));
        // Has to follow resolveNames, because the channel labels ask isPairMode, which answers
        // false while the name is unresolved.
        makeInputLabels();
        for (int element = 0; element < kInputChannels; ++element)
            m_watchers.watch(QString::asprintf("%02XkSetupRecallSafeIn/kRecallSafeMode", element), element,
                             SLOT(updateInputGrid(int)));
        // Element numbers start again at 0 for each of the three modules. The overlap does not
        // matter, since updateOutputGrid ignores the number and repaints the whole grid.
        for (int element = 0; element < 24; ++element)
            m_watchers.watch(QString::asprintf("%02XkSetupRecallSafeMix/kRecallSafeMode", element), element,
                             SLOT(updateOutputGrid(int)));
        for (int element = 0; element < 8; ++element)
            m_watchers.watch(QString::asprintf("%02XkSetupRecallSafeMatrix/kRecallSafeMode", element), element,
                             SLOT(updateOutputGrid(int)));
        for (int element = 0; element < 4; ++element)
            m_watchers.watch(QString::asprintf("%02XkSetupRecallSafeStereo/kRecallSafeMode", element), element,
                             SLOT(updateOutputGrid(int)));
        m_watchers.watch(QStringLiteral("00kSceneRecallSafeMaster/kRecallSafeMode"), 0,
                         SLOT(selectiveRecallSafeModeChanged(int)));
        m_watchers.watch(QStringLiteral("00kNumActiveFx/kActiveFx"), 0, SLOT(numActiveFxChanged(int)));
    }
    // From here on the steps run without a model too.
    input_safe_cGrid->setAutoUpdates(true);
    output_safe_cGrid->setAutoUpdates(true);
    midiremote_and_plugin_frame->hide();
}

void RecallSafe::makeInputLabels()
{
    remakeRows(inputLabels, kInputRows, [this](int row) {
        return rowLabel(input_labels_frame, QStringLiteral("input_ch_"), row, {1, 0, 47, kRowHeight},
                        inputRowLabel(row), labelTextColour(false, row, false), kLabelBackground);
    });
}

void RecallSafe::slotPairModeChange()
{
    m_pairModeHop.request();
}

void RecallSafe::relabelInputRows()
{
    // Pair mode affects only channel labels, so the head-amp rows are left alone. The minimum
    // covers a change reported before makeInputLabels has filled the list.
    const int channels = qMin(int(inputLabels.size()), kInputChannels);
    for (int row = 0; row < channels; ++row)
        inputLabels[row]->setText(inputRowLabel(row));
}

void RecallSafe::updateInputGrid(int)
{
    m_inputGridHop.request();
}

void RecallSafe::updateOutputGrid(int)
{
    m_outputGridHop.request();
}

void RecallSafe::repaintGrid(CGrid_orbix *grid)
{
    grid->clearBG();
    // update() only queues a paint event, so several calls close together can end in a single
    // repaint.
    grid->update();
}

void RecallSafe::selectiveRecallSafeModeChanged(int mode)
{
    // This hop carries the reported value along, unlike the others, whose work reads the current
    // state again when it runs.
    m_selectiveModeHop.report(mode);
}

void RecallSafe::showPasteEnabled(int selectiveMode)
{
    paste->setEnabled(selectiveMode == 0);
}

void RecallSafe::numActiveFxChanged(int)
{
    m_activeEffectsHop.request();
}

void RecallSafe::showActiveEffects()
{
    updateGEQButtons();
    updateEffectButtons();
}

void RecallSafe::updateGEQButtons()
{
    m_other.showGEQs(getMemAPI(), "Setup");
}

void RecallSafe::updateEffectButtons()
{
    m_other.showEffects(getMemAPI(), "Setup");
}

COnOffButton_orbix *RecallSafe::geqButton(int index) const
{
    return m_other.geq(index);
}

COnOffButton_orbix *RecallSafe::effectButton(int index) const
{
    return m_other.effect(index);
}

COnOffButton_orbix *RecallSafe::channelHeadAmpSafeButton(int row) const
{
    // Rows beyond the first list continue in the second: with 48 buttons in the first, row 50
    // becomes index 2 of the second. A negative or too large row fails both tests and gives null.
    if (row >= 0 && row < channelHeadAmpSafeButtons.size())
        return channelHeadAmpSafeButtons[row];
    row -= int(channelHeadAmpSafeButtons.size());
    return row >= 0 && row < channelHeadAmpSafeButtons2.size() ? channelHeadAmpSafeButtons2[row] : nullptr;
}

// Head-amp safe

void RecallSafe::slotInputPatchChange()
{
    // Posted even on the GUI thread: a model's first reports or a dump rebind once.
    m_patchHop.requestDeferred();
}

void RecallSafe::applyHeadAmpBinding()
{
    // The hop runs this later than the patch change, so the model is fetched anew and may be gone
    // by then.
    if (IMemAPI *model = getMemAPI())
        rebindHeadAmpSafeButtons(model);
}

void RecallSafe::rebindHeadAmpSafeButtons(IMemAPI *model)
{
    // The two binding members are set only for the length of this loop. bindHeadAmpSafeButton
    // reads them and does nothing while m_bindingModel is null, so it is of use only when called
    // from here.
    m_bindingModel = model;
    m_bindingConsole = model ? model->consoleMemAPI(0) : nullptr;
    for (int row = 0; row < kInputChannels; ++row) {
        COnOffButton_orbix *button = channelHeadAmpSafeButton(row);
        // The button may be about to show another head amp, so the old one's pressed state is
        // dropped before binding.
        button->setDown(false);
        bindHeadAmpSafeButton(button, row);
    }
    m_bindingModel = nullptr;
    m_bindingConsole = nullptr;
}

void RecallSafe::bindHeadAmpSafeButton(COnOffButton_orbix *button, int channel)
{
    if (!button || !m_bindingModel)
        return;
    // Starts from "no head amp" and element -1, so a null console, an unresolved name or a failed
    // query all end with the button hidden.
    bool noHeadAmp = true;
    unsigned short source[3] = {0, 0, 0};
    int element = -1;
    // The element is built from the last two source numbers, eight to a group: 3 and 5 give 3 * 8
    // + 5 = 29, written as 1D in the address. The mask keeps the low 16 bits.
    if (m_bindingConsole && headAmpName.moduleId != TParamNameEntry::kUnresolved
        && SUCCEEDED(m_bindingConsole->headAmpSource(headAmpName.moduleId, headAmpName.parameterId, channel, &noHeadAmp,
                                                     source, 0))
        && !noHeadAmp)
        element = (source[1] * 8 + source[2]) & 0xFFFF;
    // Never bound to an element without a head amp: hidden, with no address.
    const bool shown = isHeadAmpElement(element);
    button->setNamedAddress(shown ? QString::asprintf("%02XkSetupRecallSafeHA/kRecallSafeOn", element) : QString());
    // Called after the address has been set, and for hidden buttons as well, which pass element 0
    // instead of an element that has no head amp.
    m_bindingModel->bindWidgetTree(button, shown ? element : 0);
    button->setVisible(shown);
}

// Commands

void RecallSafe::input_set_all_ha_safe_onoff_clicked()
{
    // Only the head-amp rows' buttons are passed. Channel rows show the same kSetupRecallSafeHA
    // parameters wherever a head amp is patched, so they need no write of their own.
    setSafeButtons(getMemAPI(), headAmpSafeButtons, 1);
}
void RecallSafe::input_clr_all_ha_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), headAmpSafeButtons, 0);
}


void RecallSafe::paste_clicked()
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    // One undo step holds every setup-side value the paste replaces.
    if (QIODevice *record = model->createUndoRecord()) {
        // The record may arrive already open, and is opened only if it is not. The stream lives in
        // this block, so it is gone before the record is closed.
        if (record->isOpen() || record->open(QIODevice::WriteOnly)) {
            QDataStream stream(record);
            forEachPasteCopy([&](int, int to, int parameter, int element) {
                CUndoRecord_orbix::writeValue(stream, {to, parameter, element},
                                              model->getValue(to, parameter, element, 0, 0));
            });
        }
        record->close();
        model->pushUndoRecord(record);
    }
    // Runs only after the old values have been recorded, as it overwrites them. It also runs when
    // the model gave no undo record. Sources are modules 6 to 14 and targets 251 to 259, so no
    // copy reads a value that an earlier one wrote.
    forEachPasteCopy([&](int from, int to, int parameter, int element) {
        const int value = model->getValue(from, parameter, element, 0, 0);
        model->setValue(to, parameter, element, value, IMemAPI::editToken(0), 1);
    });
}

HRESULT RecallSafe::output_isolation_setup_clicked()
{
    RecallSafeAddOn *owner = addOn();
    IClientServices *services = owner ? owner->clientServices() : nullptr;
    if (!services)
        return E_FAIL;
    const QUuid classId = uuidFromGuid(kRecallSafeWindowClassId);
    QWidget *window = nullptr;
    const HRESULT opened = services->openEditorWindow(&classId, 2, &window, nullptr, false);
    if (FAILED(opened))
        return opened;
    // The window may be null or may not offer the editor interface; in both cases nothing is run
    // and the result of opening it is returned.
    auto *dialog = window ? dynamic_cast<IEditorExtensions_orbix *>(window) : nullptr;
    return dialog ? dialog->execute() : opened;
}

// Cursor

void RecallSafe::inputCursorMoved(int, int row)
{
    // The highlight covers whole rows, so the column is ignored.
    m_inputHighlight.move(row);
}

void RecallSafe::outputCursorMoved(int, int row)
{
    m_outputHighlight.move(row);
}

void RecallSafe::inputGridKbCursorMoved(int column, int row)
{
    ensureCellVisible(input_safe_cGrid, m_inputScroll, column, row);
}

void RecallSafe::outputGridKbCursorMoved(int column, int row)
{
    ensureCellVisible(output_safe_cGrid, m_outputScroll, column, row);
}

void RecallSafe::ensureCellVisible(CGrid_orbix *grid, QScrollArea *area, int column, int row)
{
    // The qualified name is needed: inside the class, the member of the same name hides the
    // namespace function, and an unqualified call would recurse.
    NSRecallRows::ensureCellVisible(grid, area, column, row);
}

bool RecallSafe::eventFilter(QObject *watched, QEvent *event)
{
    // Each grid has its own highlight to track its events. The services are looked up through the
    // callback when asked for, not stored.
    if (watched == input_safe_cGrid || watched == output_safe_cGrid) {
        (watched == output_safe_cGrid ? m_outputHighlight : m_inputHighlight)
            .track(event, this, static_cast<QWidget *>(watched), [this]() -> IClientServices * {
                RecallSafeAddOn *owner = addOn();
                return owner ? owner->clientServices() : nullptr;
            });
    }
    // QWidget's filter returns false, so the grids still receive the events watched here.
    return QWidget::eventFilter(watched, event);
}

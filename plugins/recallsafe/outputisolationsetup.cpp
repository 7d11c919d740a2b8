/*
 * Runs a dialog that edits the isolation of the output channels: a switch, ten grid columns and a
 * short name for each. The constructor builds the fixed parts; buildOutputGrid adds the rows and
 * bindings once there is a model. Edits stay in the dialog, the grid's in its parameter buffer,
 * until accept records an undo step and then writes what changed. Meanwhile the GEQ and effect
 * indicators show the isolation as edited, before it is stored.
 */
#include "outputisolationsetup.h"

#include <cgrid_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpixmapswitcher_orbix.h>
#include <csimplenotifier.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <recallrows.h>
#include <tmemproxy.h>
#include <undorecord.h>

#include <QDataStream>
#include <QFrame>
#include <QIODevice>
#include <QLabel>
#include <QScrollArea>

using namespace NSFormCommon;
using namespace NSRecallRows;

namespace {

const QSize kDialogSize(500, 569);

// Module ids by output kind (mix, matrix, stereo).
constexpr int kIsolateModules[] = {275, 276, 277};
constexpr int kShortNameModules[] = {140, 141, 142};
constexpr int kPairModules[] = {28, 76, 90};
constexpr int kIsolateOn = 0;
constexpr int kIsolateMode = 1;

// Where the GEQ units and the effects are inserted, and how many effects are active.
constexpr int kGeqInsertModule = 138;
constexpr int kEffectInsertModule = 137;
constexpr int kFirstGeqOutput = 57;
constexpr int kFirstEffectOutput = 81;
constexpr int kGeqUnits = 20;
constexpr int kEffectUnits = 8;
// Columns that make a channel isolated: ALL and INSERT.
constexpr int kAllColumn = 0;
// Both are grid columns as setColumn counts them, not bit numbers in the mode word.
constexpr int kInsertColumn = 8;

// The parameter is 0 for each of the three tables; for the switches that is kIsolateOn. A channel
// out of range gives module -1.
TParamId outputParam(const int (&modules)[3], int c)
{
    if (c < 0 || c >= kOutputChannels)
        return {-1, -1, 0};
    return {modules[outputModuleOf(c)], outputIndexInModule(c), 0};
}

// An output channel named by a value with an offset; -1 for none.
int outputOf(int value, int first)
{
    // With first = 57, value 60 is channel 3, while value 0 gives -57 and so -1.
    const int c = value - first;
    return c >= 0 && c < kOutputChannels ? c : -1;
}

// Never bit 0 (ALL) with another bit: the flag says which side stays.
class PreprocessSetBitParam final : public CGrid_orbix::PreprocessSetBitParam
{
public:
    int operator()(int, int, int, bool setsOtherBit, int word) override
    {
        // The ALL side stays: 7 becomes 1, and a word without bit 0, such as 6, is left as it is.
        if (!setsOtherBit)
            return (word & 1) ? 1 : word;
        // The other bits stay: 7 becomes 6. A word of 1 has no other bit to keep and remains 1,
        // since masking it would leave nothing set.
        return (word & ~1) ? (word & ~1) : word;
    }
};

// Reads a name parameter whole, for the undo record (its packed value holds only four
// characters).
class CNameReader final : public TMemProxy_orbix
{
public:
    // Unbinds while m_name and the override still exist; in the base destructor both would be
    // gone.
    ~CNameReader() override { unbind(); }
    void parameterNameChanged(const TParameterKey &, const QString &name) override { m_name = name; }
    QString name() const { return m_name; }

private:
    // Filled by the name report. recordCommitUndo reads it right after bindProxy, so it counts on
    // the bind to deliver the name before returning.
    QString m_name;
};

QString shortNameAddress(int c)
{
    return outputAddress(c, "kNameMixModule/kNameShort", "kNameMatrixModule/kNameShort",
                         "kNameStereoOutModule/kNameShort");
}

} // namespace

TParamId isolateOnParam(int c)
{
    return outputParam(kIsolateModules, c);
}

TParamId shortNameParam(int c)
{
    return outputParam(kShortNameModules, c);
}

// A non-zero value couples a channel with its neighbour: index 0 with 1, 2 with 3, and so on.
TParamId pairParam(int c)
{
    return outputParam(kPairModules, c);
}

// Takes the bytes from the highest down and ends at the first zero byte: 0x4D583120 gives "MX1"
// with a trailing space, and 0 gives an empty name.
QString unpackShortName(int value)
{
    QString name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char16_t c = char16_t((quint32(value) >> shift) & 0xFF);
        if (!c)
            break;
        name.append(QChar(c));
    }
    return name;
}

// The first character goes to the highest byte, spaces fill up to four, and characters past the
// fourth are dropped. "MX" becomes 0x4D582020, which unpackShortName reads back as "MX" and two
// spaces.
int packShortName(const QString &name)
{
    quint32 packed = 0;
    for (int i = 0; i < 4; ++i) {
        // The editors take only 8-bit characters; anything else would not fit a byte.
        const char16_t c = i < name.size() ? name.at(i).unicode() : u' ';
        packed = (packed << 8) | (c < 0x100 ? c : u'?');
    }
    // A first character from 0x80 up makes the result negative; unpackShortName casts back to
    // unsigned before it shifts.
    return int(packed);
}

SafeOnOffButtonSignalBridge::SafeOnOffButtonSignalBridge(QObject *parent, int row)
    : QObject(parent)
    , m_row(row)
{ }

void SafeOnOffButtonSignalBridge::slotToggled(bool on)
{
    // Adds the row, which a plain toggled signal does not carry, so that one receiver can tell the
    // rows apart.
    emit toggled(m_row, on);
}

OutputIsolationSetup::OutputIsolationSetup(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent,
              flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_activeEffectsHop([this] { showIndicatorVisibility(); })
    , m_highlight(m_labels, [](int, bool on) { return on ? kOutputTextHighlighted : kOutputText; })
{
    setModal(modal);
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("OutputIsolationSetup"));
    setFixedSize(kDialogSize);
    setBackgroundPicture(this, "lumo_out_iso_bak.png");
    setFontFamily(this, "Tarnhold Dot Font 1", 8);

    // assign fills the five members from the built area, so it has to come before the first use of
    // output_safe_cGrid.
    buildRecallArea(this,
                    {QStringLiteral("output"),
                     {10, 103, 312, 371},
                     {300, 557},
                     {0, 0, 111, 570},
                     "lumo_recl_bak_out_strip.png",
                     {111, 2, 184, 554}})
        .assign(output_frame, output_frame_2, output_labels_frame, output_safe_cGrid, m_scroll);
    output_safe_cGrid->setBallImg(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_bal_g.png")));
    output_safe_cGrid->setHorCount(kOutputChannels);
    output_safe_cGrid->setVerCount(10);

    // The words given here are the same as in the slots output_set_all_..._clicked and
    // output_clr_all_..._clicked, so a new word needs a pair of slots named after it.
    const auto pair = [this](const char *word, int x, int width, const char *picture) {
        commandButtonPair(this, QStringLiteral("output_%1_all_") + QLatin1String(word), x, width, picture, this, 475);
    };
    pair("ch_safe_onoff", 99, 20, "lumo_recl_tsw_all_safe.png");
    pair("all", 121, 28, "lumo_recl_tsw_all_all.png");
    // Grid columns 1 to 9, in the numbering of setColumn. Each x is the previous one plus the
    // button's width of 13 and the gap from setGridWidths: 211 + 13 + 2 = 226, then 226 + 13 + 9 =
    // 248.
    const char *const columns[] = {"eq", "comp", "delay", "fader", "on", "tomatrix", "chtomix", "insert", "patch"};
    const int columnX[] = {151, 166, 181, 196, 211, 226, 248, 270, 292};
    for (int i = 0; i < 9; ++i)
        pair(columns[i], columnX[i], 13, "lumo_recl_tsw_all_s.png");
    cancelButton = pictureButton(this, QStringLiteral("cancelButton"), {197, 532, 51, 16},
                                 QStringLiteral("lumo_recl_tsw_cancel.png"));
    okButton
        = pictureButton(this, QStringLiteral("okButton"), {257, 532, 51, 16}, QStringLiteral("lumo_recl_tsw_ok.png"));
    for (COnOffButton_orbix *button : {cancelButton, okButton})
        button->setLatching(false);

    for (int u = 1; u <= kGeqUnits; ++u) {
        auto *indicator = new CPixmapSwitcher_orbix(this, QStringLiteral("geq_%1").arg(u).toLatin1().constData());
        // Two units to a line, the odd ones on the left: unit 1 is at 346, 74, unit 2 at 385, 74
        // and unit 3 at 346, 89.
        indicator->setGeometry(u % 2 == 1 ? 346 : 385, 74 + 15 * ((u - 1) / 2), 37, 11);
        // Image 0 means isolated and image 1 not isolated, as updateIsolationIndicators sets them.
        indicator->setnSubImages(2);
        indicator->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_led_geq_%1.png").arg(u)));
        m_geqIndicators[u - 1] = indicator;
    }
    for (int e = 1; e <= kEffectUnits; ++e) {
        auto *indicator = new CPixmapSwitcher_orbix(this, QStringLiteral("eff_%1").arg(e).toLatin1().constData());
        indicator->setGeometry(424, 74 + 15 * (e - 1), 51, 11);
        indicator->setnSubImages(2);
        indicator->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_led_effect_%1.png").arg(e)));
        m_effectIndicators[e - 1] = indicator;
    }

    // Comes after the buttons are made, because it clears the text of those it finds under the
    // dialog.
    languageChange();
    resize(kDialogSize.expandedTo(minimumSizeHint()));
    connect(cancelButton, &COnOffButton_orbix::clicked, this, &QDialog::reject);
    connect(okButton, &COnOffButton_orbix::clicked, this, &OutputIsolationSetup::accept);
}

OutputIsolationSetup::~OutputIsolationSetup() = default;

void OutputIsolationSetup::languageChange()
{
    setWindowTitle(tr("Output Isolation Setup"));
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->setText(QString());
    output_safe_cGrid->setCellWidths(tr("28"));
    output_safe_cGrid->setGridWidths(tr("2,2,2,2,2,2,9,9,9,2"));
    // The gap of 4 follows each fourth row, so the list repeats once per four channels.
    output_safe_cGrid->setGridHeights(repeatedList("2,2,2,4", kOutputChannels / 4));
    output_safe_cGrid->setDisabledRects(tr("(6, 24, 1, 8);(7, 24, 1, 12)"));
}

IMemAPI *OutputIsolationSetup::getMemAPI() const
{
    return m_model;
}

void OutputIsolationSetup::buildOutputGrid()
{
    IMemAPI *model = getMemAPI();
    // Rows and bindings exist once, and only for a model.
    if (!model || !m_rowButtons.isEmpty())
        return;
    m_highlight.reset();
    // From here the grid keeps its edits in a buffer. accept flushes it; the Cancel button closes
    // the dialog without doing so.
    output_safe_cGrid->setUseParamBuffer(true);
    // The mode words of the three output kinds, in the order of kIsolateModules.
    output_safe_cGrid->setNamedAddress(QStringLiteral("FEkSetupOutputIsolateMix/kIsolateMode;"
                                                      "08FEkSetupOutputIsolateMatrix/kIsolateMode;"
                                                      "04FEkSetupOutputIsolateStereo/kIsolateMode"));
    output_safe_cGrid->setOrientation(0);
    output_safe_cGrid->setBitOrder(QStringLiteral("0,35:0,1,2,4,3,7,5,6,9,8"));
    output_safe_cGrid->setPreprocessSetBitParam(new PreprocessSetBitParam);
    createChannelLabels();
    connect(output_safe_cGrid, &CGrid_orbix::cursorMoved, this, &OutputIsolationSetup::outputCursorMoved);
    connect(output_safe_cGrid, &CGrid_orbix::kbCursorMoved, this, &OutputIsolationSetup::outputGridKbCursorMoved);
    connect(output_safe_cGrid, &CGrid_orbix::patchUpdated, this, &OutputIsolationSetup::outputGridPatchUpdated);
    output_safe_cGrid->setFocus();
    // Brings the grid's events to eventFilter, which feeds the row highlight.
    output_safe_cGrid->installEventFilter(this);
    createRowButtons();
    createNameEditors();
    // Works on the widgets that exist now, so it has to follow the grid's address and the making
    // of the rows.
    model->bindWidgetTree(this, 0);
    // The indicators follow the number of active effects.
    if (CSimpleNotifier_orbix *notifier
        = CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("00kNumActiveFx/kActiveFx"), 0,
                                        SLOT(numActiveFxChanged(int)), nullptr, nullptr))
        notifier->setParent(this);
    // A first pass without waiting for a report. The second call reads the row switches and the
    // grid cells, so both must be filled by now.
    showIndicatorVisibility();
    updateIsolationIndicators();
}

void OutputIsolationSetup::createChannelLabels()
{
    // Appended in row order, since m_highlight is moved by row number.
    for (int i = 0; i < output_safe_cGrid->horCount(); ++i)
        m_labels.append(rowLabel(output_labels_frame, QStringLiteral("output_ch_"), i, {2, 0, 45, kRowHeight},
                                 outputChannelLabel(i), kOutputText, kLabelBackground));
    // No background of their own until the cursor first moves.
    for (QLabel *label : std::as_const(m_labels))
        label->setAutoFillBackground(false);
}

void OutputIsolationSetup::createRowButtons()
{
    IMemAPI *model = getMemAPI();
    for (int i = 0; i < output_safe_cGrid->horCount(); ++i) {
        COnOffButton_orbix *button = fixedButton(output_labels_frame, QStringLiteral("chsafe_onoff_%1").arg(i + 1),
                                                 {89, rowY(i), 20, kRowHeight}, QStringLiteral("lumo_recl_tsw_on.png"));
        const TParamId on = isolateOnParam(i);
        // The state read now is what switchChanged compares with on OK.
        m_readSwitches.append(model->getValue(on.moduleId, on.parameter, on.index, 0, 0) != 0);
        button->setOn(m_readSwitches.last());
        m_rowButtons.append(button);
    }
}

void OutputIsolationSetup::createNameEditors()
{
    IMemAPI *model = getMemAPI();
    for (int i = 0; i < output_safe_cGrid->horCount(); ++i) {
        CNameEditor_orbix *editor = rowNameEditor(output_labels_frame, i, kOutputNameText, kNameBackground, QString());
        // Matches packShortName, which has room for four characters.
        editor->setMaxLength(4);
        editor->setFrame(false);
        const TParamId name = shortNameParam(i);
        // Kept as unpacked, padding spaces included, so that an untouched editor compares equal in
        // nameChanged.
        m_shownNames.append(unpackShortName(model->getValue(name.moduleId, name.parameter, name.index, 0, 0)));
        editor->setText(m_shownNames.last());
        m_nameEditors.append(editor);
    }
}

CPixmapSwitcher_orbix *OutputIsolationSetup::geqIndicator(int unit) const
{
    // Null for a unit outside 0 to 19.
    return unit >= 0 && unit < kGeqUnits ? m_geqIndicators[unit] : nullptr;
}

CPixmapSwitcher_orbix *OutputIsolationSetup::effectIndicator(int unit) const
{
    return unit >= 0 && unit < kEffectUnits ? m_effectIndicators[unit] : nullptr;
}

// Editing

void OutputIsolationSetup::setAllRowButtons(bool on)
{
    // The buttons have no parameter, so nothing here is undoable: OK records the step.
    for (COnOffButton_orbix *button : std::as_const(m_rowButtons))
        button->setOn(on);
}

void OutputIsolationSetup::output_set_all_ch_safe_onoff_clicked()
{
    setAllRowButtons(true);
}

void OutputIsolationSetup::output_clr_all_ch_safe_onoff_clicked()
{
    setAllRowButtons(false);
}

void OutputIsolationSetup::setColumn(int column, bool on)
{
    // Acts on the grid while its buffer is on, so the change waits for OK. Column 0 is ALL and
    // column 9 is PATCH.
    output_safe_cGrid->setAllChannelsForField(column, on);
}

void OutputIsolationSetup::output_set_all_all_clicked()
{
    setColumn(0, true);
}
void OutputIsolationSetup::output_clr_all_all_clicked()
{
    setColumn(0, false);
}
void OutputIsolationSetup::output_set_all_eq_clicked()
{
    setColumn(1, true);
}
void OutputIsolationSetup::output_clr_all_eq_clicked()
{
    setColumn(1, false);
}
void OutputIsolationSetup::output_set_all_comp_clicked()
{
    setColumn(2, true);
}
void OutputIsolationSetup::output_clr_all_comp_clicked()
{
    setColumn(2, false);
}
void OutputIsolationSetup::output_set_all_delay_clicked()
{
    setColumn(3, true);
}
void OutputIsolationSetup::output_clr_all_delay_clicked()
{
    setColumn(3, false);
}
void OutputIsolationSetup::output_set_all_fader_clicked()
{
    setColumn(4, true);
}
void OutputIsolationSetup::output_clr_all_fader_clicked()
{
    setColumn(4, false);
}
void OutputIsolationSetup::output_set_all_on_clicked()
{
    setColumn(5, true);
}
void OutputIsolationSetup::output_clr_all_on_clicked()
{
    setColumn(5, false);
}
void OutputIsolationSetup::output_set_all_tomatrix_clicked()
{
    setColumn(6, true);
}
void OutputIsolationSetup::output_clr_all_tomatrix_clicked()
{
    setColumn(6, false);
}
void OutputIsolationSetup::output_set_all_chtomix_clicked()
{
    setColumn(7, true);
}
void OutputIsolationSetup::output_clr_all_chtomix_clicked()
{
    setColumn(7, false);
}
void OutputIsolationSetup::output_set_all_insert_clicked()
{
    // This column also drives the indicators: isIsolated reads it as kInsertColumn.
    setColumn(8, true);
}
void OutputIsolationSetup::output_clr_all_insert_clicked()
{
    setColumn(8, false);
}
void OutputIsolationSetup::output_set_all_patch_clicked()
{
    setColumn(9, true);
}
void OutputIsolationSetup::output_clr_all_patch_clicked()
{
    setColumn(9, false);
}

void OutputIsolationSetup::safeOnOffButtonToggled(int row, bool)
{
    IMemAPI *model = getMemAPI();
    if (!model || row < 0 || row >= m_rowButtons.size())
        return;
    // Pairing is read from the model at each toggle. In a pair, row 4 takes row 5 with it and row
    // 5 takes row 4.
    const TParamId pair = pairParam(row);
    if (model->getValue(pair.moduleId, pair.parameter, pair.index, 0, 0) != 0) {
        const int partner = row % 2 == 0 ? row + 1 : row - 1;
        // Copies the state the button has now, so if the partner's own toggle comes back here, the
        // two already agree.
        if (partner >= 0 && partner < m_rowButtons.size())
            m_rowButtons[partner]->setOn(m_rowButtons[row]->isOn());
    }
    updateIsolationIndicators();
}

void OutputIsolationSetup::outputGridPatchUpdated(int c, int, bool)
{
    IMemAPI *model = getMemAPI();
    if (!model || c < 0 || c >= kOutputChannels)
        return;
    const TParamId pair = pairParam(c);
    if (model->getValue(pair.moduleId, pair.parameter, pair.index, 0, 0) != 0) {
        // The partner is found by its index inside the module, because the grid's words are
        // addressed that way: 4 goes with 5, and 5 with 4.
        const int n = outputIndexInModule(c);
        const int p = n % 2 == 0 ? n + 1 : n - 1;
        const int module = isolateOnParam(c).moduleId;
        // The word with its pending edits. Copying it whole gives the partner the same setting in
        // each column, not just in the one that was clicked.
        const int word = output_safe_cGrid->getBitParam(module, kIsolateMode, n);
        // Only a changed word is set: the partner's change comes back here, and stops.
        if (output_safe_cGrid->getBitParam(module, kIsolateMode, p) != word)
            output_safe_cGrid->setBitParam(module, kIsolateMode, p, word);
    }
    // Every unit by the full rule: an effect on two channels is isolated while one is.
    updateIsolationIndicators();
}

// Indicators

bool OutputIsolationSetup::isIsolated(int c) const
{
    // Before buildOutputGrid there are no rows, so no channel counts as isolated. With the row's
    // switch off, the columns do not matter.
    if (c < 0 || c >= m_rowButtons.size() || !m_rowButtons[c]->isOn())
        return false;
    // Reads the grid rather than the model, so a pending edit counts at once.
    return output_safe_cGrid->valueAt(c, kAllColumn) || output_safe_cGrid->valueAt(c, kInsertColumn);
}

void OutputIsolationSetup::updateIsolationIndicators()
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    for (int u = 0; u < kGeqUnits; ++u) {
        // The insert value names the output the unit sits on. A value outside the output channels
        // gives -1, and the unit shows as not isolated.
        const int c = outputOf(model->getValue(kGeqInsertModule, 0, u, 0, 0), kFirstGeqOutput);
        m_geqIndicators[u]->setCurrentImage(c >= 0 && isIsolated(c) ? 0 : 1);
    }
    for (int e = 0; e < kEffectUnits; ++e) {
        // An effect has two inserts, parameters 0 and 1, and one isolated channel is enough: with
        // c0 = -1 and c1 isolated it shows image 0.
        const int c0 = outputOf(model->getValue(kEffectInsertModule, 0, e, 0, 0), kFirstEffectOutput);
        const int c1 = outputOf(model->getValue(kEffectInsertModule, 1, e, 0, 0), kFirstEffectOutput);
        const bool isolated = (c0 >= 0 && isIsolated(c0)) || (c1 >= 0 && isIsolated(c1));
        m_effectIndicators[e]->setCurrentImage(isolated ? 0 : 1);
    }
}

void OutputIsolationSetup::numActiveFxChanged(int)
{
    // The reported count is not passed on: the visibility functions ask the model again when the
    // hop runs, so a late run uses the current number.
    m_activeEffectsHop.request();
}

void OutputIsolationSetup::showIndicatorVisibility()
{
    updateGeqIndicatorVisibility();
    updateEffectIndicatorVisibility();
}

void OutputIsolationSetup::updateGeqIndicatorVisibility()
{
    // With 3 active effects the last 3 indicators of this group are hidden, while
    // updateEffectIndicatorVisibility shows effects 0 to 2. Units below kUserGEQs are not touched.
    const int active = activeEffects(getMemAPI());
    for (int j = 0; j < COtherSafeBlock::kEffects; ++j)
        m_geqIndicators[COtherSafeBlock::kUserGEQs + j]->setVisible(j < COtherSafeBlock::kEffects - active);
}

void OutputIsolationSetup::updateEffectIndicatorVisibility()
{
    const int active = activeEffects(getMemAPI());
    for (int k = 0; k < kEffectUnits; ++k)
        m_effectIndicators[k]->setVisible(k < active);
}

// Cursor

void OutputIsolationSetup::outputCursorMoved(int, int row)
{
    m_highlight.move(row);
}

void OutputIsolationSetup::outputGridKbCursorMoved(int x, int y)
{
    // Keyboard steps can leave the visible part of the scroll area, so the cell is scrolled into
    // view.
    ensureCellVisible(output_safe_cGrid, m_scroll, x, y);
}

bool OutputIsolationSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == output_safe_cGrid)
        m_highlight.track(event, this, output_safe_cGrid);
    // The highlight watches the event without taking it; the base class decides whether the grid
    // still gets it.
    return QDialog::eventFilter(watched, event);
}

// Commit

bool OutputIsolationSetup::switchChanged(int row) const
{
    // Compares with the state read when the rows were built, not with the model now, so a switch
    // the user left alone is not written even if its value has changed elsewhere since.
    return m_rowButtons[row]->isOn() != m_readSwitches[row];
}

bool OutputIsolationSetup::nameChanged(int row) const
{
    // The same rule for names, against the text first shown.
    return m_nameEditors[row]->text() != m_shownNames[row];
}

// Takes the old values from the model, so it has to run before accept writes the first new one.
void OutputIsolationSetup::recordCommitUndo(IMemAPI *model)
{
    QList<int> words;
    QList<int> switches;
    QList<int> names;
    for (int i = 0; i < m_rowButtons.size(); ++i) {
        const TParamId on = isolateOnParam(i);
        // Sets the grid's pending word against the stored one. Words are compared with the model
        // as it is now, unlike switches and names.
        if (output_safe_cGrid->getBitParam(on.moduleId, kIsolateMode, on.index)
            != model->getValue(on.moduleId, kIsolateMode, on.index, 0, 0))
            words.append(i);
        if (switchChanged(i))
            switches.append(i);
        if (nameChanged(i))
            names.append(i);
    }
    // OK without an edit adds no empty undo step.
    if (words.isEmpty() && switches.isEmpty() && names.isEmpty())
        return;
    QIODevice *record = model->createUndoRecord();
    // accept then goes on and writes the edits without an undo step.
    if (!record)
        return;
    if (record->isOpen() || record->open(QIODevice::WriteOnly)) {
        QDataStream stream(record);
        for (int i : std::as_const(words)) {
            const TParamId on = isolateOnParam(i);
            CUndoRecord_orbix::writeValue(stream, {on.moduleId, kIsolateMode, on.index},
                                          model->getValue(on.moduleId, kIsolateMode, on.index, 0, 0));
        }
        for (int i : std::as_const(switches)) {
            const TParamId on = isolateOnParam(i);
            CUndoRecord_orbix::writeValue(stream, {on.moduleId, kIsolateOn, on.index},
                                          model->getValue(on.moduleId, kIsolateOn, on.index, 0, 0));
        }
        for (int i : std::as_const(names)) {
            // Names are kept whole: the packed value holds four characters only.
            CNameReader reader;
            // The address has to be set before the bind. A name whose bind fails is left out of
            // the record.
            reader.setNamedAddress(shortNameAddress(i));
            if (SUCCEEDED(model->bindProxy(&reader, 0))) {
                const TParamId name = shortNameParam(i);
                CUndoRecord_orbix::writeName(stream, {name.moduleId, name.parameter, name.index}, reader.name());
            }
        }
    }
    record->close();
    // One record holds the words, switches and names, so they form a single undo step.
    model->pushUndoRecord(record);
}

void OutputIsolationSetup::accept()
{
    // Without a model or rows there is nothing to save, and the dialog just closes.
    if (IMemAPI *model = getMemAPI(); model && !m_rowButtons.isEmpty()) {
        recordCommitUndo(model);
        // Writes the buffered words, which replaces the old ones that the undo record has just
        // read.
        output_safe_cGrid->flushParamBuffer();
        for (int i = 0; i < m_rowButtons.size(); ++i) {
            if (!switchChanged(i))
                continue;
            const TParamId on = isolateOnParam(i);
            model->setValue(on.moduleId, on.parameter, on.index, m_rowButtons[i]->isOn() ? 1 : 0, IMemAPI::editToken(0),
                            1);
        }
        for (int i = 0; i < m_nameEditors.size(); ++i) {
            if (!nameChanged(i))
                continue;
            const TParamId name = shortNameParam(i);
            // A name shorter than four characters is stored with spaces: "AB" goes out as
            // 0x41422020.
            model->setValue(name.moduleId, name.parameter, name.index, packShortName(m_nameEditors[i]->text()),
                            IMemAPI::editToken(0), 1);
        }
    }
    // Closes the dialog with the accepted result, once the writes are done.
    QDialog::accept();
}

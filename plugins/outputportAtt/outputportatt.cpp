/*
 * Builds a fixed-size form for output port attenuation, with an Output and a Slot mode that switch
 * a left and a right page together. The constructor makes rows of popups, labels, phase buttons
 * and sliders; init() then adds the slot panels and, given a model, connects the OMNI rows. A
 * source change reaches a notifier slot, passes the port's thread hop and ends in pairChanged(),
 * which updates popup and label. A pick in a popup goes the other way, through pickChanged() into
 * the model.
 */
#include "outputportatt.h"

#include "slotatt.h"

#include <cguithreadhop_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <ctextslider_orbix.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <patchconfirm.h>
#include <patchsources.h>
#include <tnameobserver.h>

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>

using namespace NSFormCommon;
using namespace NSOutputPatchPairs;

namespace {

constexpr int kWidth = 941;
constexpr int kHeight = 436;
const QColor kPageBackground(31, 32, 42);

// A port's source is kept in a pair of elements, the second numbered 8 above the first: 127 and
// 135 for OMNI, 131 and 139 for 2TR.
constexpr int kOmniInputElement = 127;
constexpr int kOmniOtherElement = 135;
constexpr int kD2trInputElement = 131;
constexpr int kD2trOtherElement = 139;

// Element indices of the output ports.
constexpr int kStereoPort = 0x00;
// A row's port is its block's first index plus its place in the block. The blocks from stereo to
// matrix join without gaps: 0 to 3, 4 to 6, 7 to 8, 9 to 32 and 33 to 40; 2TR stands apart at 105
// to 110.
constexpr int kMonitorPort = 0x04;
constexpr int kCuePort = 0x07;
constexpr int kOmniPort = 0x09;
constexpr int kMatrixPort = 0x21;
constexpr int kD2trPort = 0x69;

PatchPair omniPair(int index)
{
    // The parameter is 0 for all ports; the index alone tells them apart.
    return {kOmniInputElement, kOmniOtherElement, 0, index, true};
}

PatchPair d2trPair(int index)
{
    return {kD2trInputElement, kD2trOtherElement, 0, index, false};
}

QFrame *createFrame(QWidget *parent, const char *name, const QRect &geometry, bool lineWidthZero)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setGeometry(geometry);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    // Without this the frame keeps Qt's default line width, which does not show while the shape is
    // NoFrame.
    if (lineWidthZero)
        frame->setLineWidth(0);
    return frame;
}

COnOffButton_orbix *createModeButton(QWidget *parent, const char *name, int x, const char *picture)
{
    auto *button = new COnOffButton_orbix(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, 23, 63, 16);
    button->setFocusPolicy(Qt::ClickFocus);
    button->setCombinedImage(NS_Utilities::loadPixmap(QLatin1String(picture)));
    // Set by property name, so the spelling matters: Qt accepts an unknown name as a new dynamic
    // property, and a typing error would pass unnoticed at build time.
    button->setProperty("nSubImages", 3);
    return button;
}

} // namespace

OutputPortAtt::OutputPortAtt(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? QLatin1String(name) : QLatin1String("OutputPortAtt"));
    // A fixed policy and equal minimum and maximum sizes keep layouts and the user from resizing
    // the form, whose children sit at absolute positions.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    setFontFamily(this, "Tarnhold Dot Font 1", 8);

    modeFrame = createFrame(this, "modeFrame", {0, 0, 234, 49}, true);
    setBackgroundPicture(modeFrame, "lumo_opa_bak_att_mode.png");
    displayModeOutput = createModeButton(modeFrame, "displayModeOutput", 93, "lumo_opa_nsw_output.png");
    displayModeSlot = createModeButton(modeFrame, "displayModeSlot", 162, "lumo_opa_nsw_slot.png");

    // Left: section A (2TR) in Output mode, slot panel 1 in Slot mode.
    pageStackL = new QStackedWidget(this);
    pageStackL->setObjectName(QStringLiteral("pageStackL"));
    // The left stack starts below the 49 pixel mode frame and ends at the form's bottom, 49 + 387
    // = 436. The right stack takes the full height beside it, 234 + 707 = 941.
    pageStackL->setGeometry(0, 49, 234, 387);
    setBackgroundColour(pageStackL, kPageBackground);
    outputPageL = new QWidget(pageStackL);
    outputPageL->setObjectName(QStringLiteral("outputPageL"));
    frame10 = createFrame(outputPageL, "frame10", {-1, 0, 234, 387}, true);
    frameA = createFrame(frame10, "frameA", {11, 38, 224, 329}, false);
    setBackgroundPicture(frameA, "lumo_opa_bak_att_out_1.png");
    static constexpr const char *kD2trNames[]
        = {"d2TrOut1L", "d2TrOut1R", "d2TrOut2L", "d2TrOut2R", "d2TrOut3L", "d2TrOut3R"};
    static constexpr int kD2trY[] = {200, 215, 245, 260, 290, 305};
    for (int i = 0; i < 6; ++i)
        m_d2tr[i] = makeRow(frameA, QLatin1String(kD2trNames[i]), kD2trPort + i, kD2trY[i], AllParts);
    // Moves just the popup of the fifth row, to y 289; the rest of that row stays as made for y
    // 290.
    m_d2tr[4].patch->move(m_d2tr[4].patch->x(), 289);
    slotPageL = new QWidget(pageStackL);
    slotPageL->setObjectName(QStringLiteral("slotPageL"));
    frame11 = createFrame(slotPageL, "frame11", {0, 0, 234, 387}, true);
    setBackgroundColour(frame11, kPageBackground);
    slotAttPlaceholder1 = createFrame(frame11, "slotAttPlaceholder1", {11, 38, 223, 327}, false);
    setBackgroundColour(slotAttPlaceholder1, Qt::white);

    // Right: section B (OMNI) in Output mode, slot panels 2 to 4 in Slot mode.
    pageStackR = new QStackedWidget(this);
    pageStackR->setObjectName(QStringLiteral("pageStackR"));
    pageStackR->setGeometry(234, 0, 707, 436);
    setBackgroundColour(pageStackR, kPageBackground);
    outputPageR = new QWidget(pageStackR);
    outputPageR->setObjectName(QStringLiteral("outputPageR"));
    frameOutput = createFrame(outputPageR, "frameOutput", {0, 0, 707, 436}, true);
    frameB = createFrame(frameOutput, "frameB", {9, 12, 224, 403}, true);
    setBackgroundPicture(frameB, "lumo_opa_bak_att_out_2.png");
    mixOutLabel = new QLabel(frameB);
    mixOutLabel->setObjectName(QStringLiteral("mixOutLabel"));
    mixOutLabel->setGeometry(13, 10, 64, 11);
    mixOutLabel->setFrameShape(QFrame::NoFrame);
    mixOutLabel->setFrameShadow(QFrame::Plain);
    setColours(mixOutLabel, QColor(153, 153, 153), kPageBackground);
    mixOutLabel->setAutoFillBackground(true);
    for (int n = 0; n < 24; ++n) {
        // Three blocks of eight rows, 15 pixels from row to row and 125 from block to block. For n
        // = 10 this gives 25 + 15 * 2 + 125 * 1 = 180.
        const int y = 25 + 15 * (n % 8) + 125 * (n / 8);
        // Object names count from 1 and ports from 0: n = 10 makes mix11 on port 9 + 10 = 19.
        m_omni[n] = makeRow(frameB, QStringLiteral("mix%1").arg(n + 1), kOmniPort + n, y, AllParts);
    }
    frameD = createFrame(frameOutput, "frameD", {473, 12, 224, 403}, false);
    setBackgroundPicture(frameD, "lumo_opa_bak_att_out_4.png");
    frameC = createFrame(frameOutput, "frameC", {241, 12, 224, 403}, false);
    setBackgroundPicture(frameC, "lumo_opa_bak_att_out_3.png");
    // These rows leave out the Patch part, so they get no popup; the monitor and cue rows below
    // leave out the name label as well.
    for (int k = 0; k < 8; ++k)
        m_matrix[k] = makeRow(frameC, QStringLiteral("matrix%1").arg(k + 1), kMatrixPort + k, 25 + 15 * k,
                              Name | Phase | Level);
    static constexpr const char *kStereoNames[] = {"stereoOutAL", "stereoOutAR", "stereoOutBL", "stereoOutBR"};
    static constexpr int kStereoY[] = {180, 195, 224, 239};
    for (int k = 0; k < 4; ++k)
        m_stereo[k]
            = makeRow(frameC, QLatin1String(kStereoNames[k]), kStereoPort + k, kStereoY[k], Name | Phase | Level);
    static constexpr const char *kMonitorNames[] = {"monitorL", "monitorR", "monitorC"};
    for (int k = 0; k < 3; ++k)
        m_monitor[k] = makeRow(frameC, QLatin1String(kMonitorNames[k]), kMonitorPort + k, 305 + 15 * k, Phase | Level);
    static constexpr const char *kCueNames[] = {"cueL", "cueR"};
    for (int k = 0; k < 2; ++k)
        m_cue[k] = makeRow(frameC, QLatin1String(kCueNames[k]), kCuePort + k, 365 + 15 * k, Phase | Level);
    slotPageR = new QWidget(pageStackR);
    slotPageR->setObjectName(QStringLiteral("slotPageR"));
    frameSlot = createFrame(slotPageR, "frameSlot", {0, 0, kWidth, kHeight}, true);
    setBackgroundColour(frameSlot, kPageBackground);
    // Pointers to the members, so that the loop can store the frames it creates in them.
    QFrame **placeholders[] = {&slotAttPlaceholder2, &slotAttPlaceholder3, &slotAttPlaceholder4};
    // The frames stand 232 pixels apart, at x 9, 241 and 473. Their y of 87 lines up with the
    // first slot frame, which lies 38 pixels down a stack that itself starts at 49.
    for (int k = 0; k < 3; ++k) {
        *placeholders[k] = createFrame(frameSlot, QStringLiteral("slotAttPlaceholder%1").arg(k + 2).toLatin1(),
                                       {9 + 232 * k, 87, 223, 327}, false);
        setBackgroundColour(*placeholders[k], Qt::white);
    }

    // Having the stack as parent does not make a widget one of its pages; the insertion does. Both
    // stacks get the same mode values as positions.
    pageStackL->insertWidget(OutputMode, outputPageL);
    pageStackL->insertWidget(SlotMode, slotPageL);
    pageStackR->insertWidget(OutputMode, outputPageR);
    pageStackR->insertWidget(SlotMode, slotPageR);

    // One hop per port. Its callback carries nothing but the index, copied into the lambda, and
    // showOmniPair() reads the pair anew from the model. The hops must exist before init() starts
    // the notifiers, whose slots use them without a null test.
    for (int i = 0; i < int(m_omniHops.size()); ++i)
        m_omniHops[i] = std::make_unique<CGuiThreadHop_orbix>([this, i] { showOmniPair(i); });
    for (int i = 0; i < int(m_d2trHops.size()); ++i)
        m_d2trHops[i] = std::make_unique<CGuiThreadHop_orbix>([this, i] { showD2trPair(i); });

    // Walks all row arrays and the mode buttons, so it has to follow their creation.
    languageChange();
    resize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));

    connect(displayModeOutput, SIGNAL(clicked()), this, SLOT(displayModeOutputClicked()));
    connect(displayModeSlot, SIGNAL(clicked()), this, SLOT(displayModeSlotClicked()));
}

OutputPortAtt::~OutputPortAtt() = default;

// Creates the widgets whose bits are set in parts and names them by suffix: mix3 yields mix3Patch,
// mix3ChName, mix3Phase and mix3AttLevel. The port is stored in the row because languageChange()
// derives the phase and level addresses from it.
OutputPortAtt::Row OutputPortAtt::makeRow(QWidget *section, const QString &name, int port, int y, int parts)
{
    Row row;
    row.port = port;
    if (parts & Patch)
        row.patch = createPatchPopup(section, name + QLatin1String("Patch"), y);
    if (parts & Name)
        row.name = createSourceNameLabel(section, name + QLatin1String("ChName"), y);
    if (parts & Phase)
        row.phase = createPhaseButton(section, name + QLatin1String("Phase"), y);
    if (parts & Level)
        row.level = createLevelSlider(section, name + QLatin1String("AttLevel"), y);
    return row;
}

void OutputPortAtt::languageChange()
{
    setWindowTitle(tr("Output Port Att"));
    displayModeOutput->setText(QString());
    displayModeSlot->setText(QString());
    // Popups carry no text of their own: they show their source.
    const auto textRows = [this](auto &rows) {
        // The lambda is generic because the arrays differ in length and so in type. Rows may lack
        // a phase button or a slider, hence the tests.
        for (Row &row : rows) {
            if (row.phase) {
                row.phase->setText(QString());
                row.phase->setNamedAddress(tr(phaseAddress(row.port, true).toLatin1()));
            }
            if (row.level) {
                row.level->setFormatLabel(tr("%0.0f"));
                row.level->setEditFormat(tr("%0.0f"));
                row.level->setNamedAddress(tr(levelAddress(row.port, true).toLatin1()));
            }
        }
    };
    textRows(m_d2tr);
    textRows(m_omni);
    textRows(m_matrix);
    textRows(m_stereo);
    textRows(m_monitor);
    textRows(m_cue);
    mixOutLabel->setText(tr("MIX OUT"));
}

// Not called by the constructor, since it depends on the model from getMemAPI(). With no model it
// still selects Output mode and creates the four slot panels, then stops before anything that
// reads or watches parameters.
void OutputPortAtt::init()
{
    IMemAPI *model = getMemAPI();
    setDisplayMode(OutputMode);
    QFrame *placeholders[] = {slotAttPlaceholder1, slotAttPlaceholder2, slotAttPlaceholder3, slotAttPlaceholder4};
    for (int slot = 0; slot < 4; ++slot)
        m_slots[slot] = createSlotPanel(placeholders[slot], slot);
    if (!model)
        return;

    for (int i = 0; i < 24; ++i) {
        // The address begins with the index as two hexadecimal digits: port 10 gives 0a, port 17
        // gives 11. A decimal prefix would name the wrong port from 10 upwards.
        const QString prefix = QString::asprintf("%02x", i);
        // Both elements of the pair are watched through one slot, which learns from the notifier
        // which of them changed.
        for (const char *block : {"kPatchOutOMNIOutSrc/kPatchOut", "kPatchInOMNIOutSrc/kPatchOut"})
            CSimpleNotifier_orbix::Create(*model, this, prefix + QLatin1String(block), -1,
                                          "1patchOutOMNIOutSrcChanged( int, CSimpleNotifier* )", nullptr, nullptr);
        CPopup_orbix *popup = omniPatchPopup(i);
        configurePatchPopup(*popup, PatchPopupKind::Omni);
        popup->setUserConfirmAction(new PatchConfirm(model, this, i));
        popup->setElementId(kOmniOtherElement);
        // The slot for a picked source finds its port through this index, so it must match the
        // row.
        popup->setElementIndex(i);
        connect(popup, SIGNAL(rawSelectionChanged(int, CPopup *)), this,
                SLOT(mixPatchPopupRawSelectionChanged(int, CPopup *)));
        const int input = model->getValue(kOmniInputElement, 0, i, 0, 0);
        const int other = model->getValue(kOmniOtherElement, 0, i, 0, 0);
        // The first element wins when it is not 0: values 0 and 5 show 5, values 3 and 5 show 3.
        // This gives the popup its starting state before any notifier reports a change.
        const int source = input != 0 ? input : other;
        popup->setRawSelection(source);
        // With no source the label is left as it is.
        if (source != 0)
            setSourceName(source, omniNameLabel(i));
    }
    // The observers keep the labels on the short names in the model; the index is again written in
    // hexadecimal.
    for (int k = 0; k < 8; ++k)
        TNameObserver_orbix::CreateAndConnect(matrixNameLabel(k),
                                              QString::asprintf("%02xkNameMatrixModule/kNameShort", k), false);
    for (int k = 0; k < 4; ++k)
        TNameObserver_orbix::CreateAndConnect(stereoNameLabel(k),
                                              QString::asprintf("%02xkNameStereoOutModule/kNameShort", k), false);
    // Again, now that the watchers and name observers exist.
    model->bindWidgetTree(this, 0);

    // Leaves frameB with the OMNI rows as the one visible section in Output mode. The hidden rows
    // still exist, so their getters go on returning widgets.
    frameA->hide();
    frameC->hide();
    frameD->hide();
    // Replaces the MIX OUT text that languageChange() set during construction.
    setFittedText(mixOutLabel, QStringLiteral("OMNI OUT"));
}

// Ignores values other than the two modes. Buttons and stacks change together here, which lets
// displayMode() judge by the right stack alone.
void OutputPortAtt::setDisplayMode(int mode)
{
    if (mode != OutputMode && mode != SlotMode)
        return;
    const bool slotMode = mode == SlotMode;
    displayModeOutput->setOn(!slotMode);
    displayModeSlot->setOn(slotMode);
    pageStackL->setCurrentWidget(slotMode ? slotPageL : outputPageL);
    pageStackR->setCurrentWidget(slotMode ? slotPageR : outputPageR);
}

int OutputPortAtt::displayMode() const
{
    // The mode has no field of its own; it is read back from the page on show, so the two cannot
    // differ.
    return pageStackR->currentWidget() == slotPageR ? SlotMode : OutputMode;
}

// A click on the button of the current mode sets that mode again and so leaves the button lit.
void OutputPortAtt::displayModeOutputClicked()
{
    setDisplayMode(OutputMode);
}

void OutputPortAtt::displayModeSlotClicked()
{
    setDisplayMode(SlotMode);
}

void OutputPortAtt::setSourceName(int source, QLabel *label)
{
    m_sourceNames.show(getMemAPI(), source, label);
}

// Shows the outcome of one element's report. The reported value may be just half of the story, so
// pairDisplayAfterReport() weighs it against the model: the label takes the value if told to,
// while the popup gets the value worked out for the pair, which can differ from the reported one.
void OutputPortAtt::pairChanged(const PatchPair &pair, int element, int value, CPopup_orbix *popup, QLabel *label)
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    const PairDisplay display = pairDisplayAfterReport(*model, pair, element, value);
    if (display.labelTakesValue)
        setSourceName(value, label);
    if (popup)
        popup->setRawSelection(display.popupValue);
}

// Writes a source picked in a popup. The third parameter's type selects the overload of the slot
// that takes element, index and value.
void OutputPortAtt::pickChanged(const PatchPair &pair, int value, CPopup_orbix *popup,
                                void (OutputPortAtt::*changed)(int, int, int))
{
    IMemAPI *model = getMemAPI();
    if (!model || !popup)
        return;
    // A result of 0 or more names the element whose write was refused. The handler is then run
    // with the value the model still holds, which brings the popup and label back from the pick.
    const int refused = writePickedSource(*model, pair, value, *popup);
    if (refused >= 0)
        (this->*changed)(refused, pair.index, model->getValue(refused, pair.parameter, pair.index, 0, 0));
}

// The path of a requested hop: instead of a stored report it asks the model which element holds
// the source now and shows that as if it had just been reported. A report overtaken by a newer one
// therefore does no harm.
void OutputPortAtt::showOmniPair(int index)
{
    if (IMemAPI *model = getMemAPI()) {
        const PairHolder holder = pairHolder(*model, omniPair(index));
        pairChanged(omniPair(index), holder.element, holder.value, omniPatchPopup(index), omniNameLabel(index));
    }
}

void OutputPortAtt::showD2trPair(int index)
{
    if (IMemAPI *model = getMemAPI()) {
        const PairHolder holder = pairHolder(*model, d2trPair(index));
        pairChanged(d2trPair(index), holder.element, holder.value, d2trPatchPopup(index), d2trNameLabel(index));
    }
}

// Unpacks element and index from the notifier for the overload below; without a notifier the port
// is unknown and the report is dropped.
void OutputPortAtt::patchOutOMNIOutSrcChanged(int value, CSimpleNotifier *notifier)
{
    if (notifier)
        patchOutOMNIOutSrcChanged(notifier->elementId(), notifier->elementIndex(), value);
}

void OutputPortAtt::patchOutOMNIOutSrcChanged(int element, int index, int value)
{
    // The index selects both a hop and a row, so it is checked before either is touched.
    if (index < 0 || index >= int(m_omni.size()))
        return;
    // The lambda captures the arguments by reference, which is sound as long as it runs before
    // this call returns. A later run goes through the hop's own callback, which needs the index
    // alone.
    m_omniHops[index]->runHereOrRequest(
        [&] { pairChanged(omniPair(index), element, value, omniPatchPopup(index), omniNameLabel(index)); });
}

void OutputPortAtt::patchOutD2trSrcChanged(int value, CSimpleNotifier *notifier)
{
    if (notifier)
        patchOutD2trSrcChanged(notifier->elementId(), notifier->elementIndex(), value);
}

// Follows the OMNI path over the six 2TR ports, with its own pair elements, hops and widgets.
void OutputPortAtt::patchOutD2trSrcChanged(int element, int index, int value)
{
    if (index < 0 || index >= int(m_d2tr.size()))
        return;
    m_d2trHops[index]->runHereOrRequest(
        [&] { pairChanged(d2trPair(index), element, value, d2trPatchPopup(index), d2trNameLabel(index)); });
}

void OutputPortAtt::mixPatchPopupRawSelectionChanged(int value, CPopup *popup)
{
    // Drops a pick whose popup has no index within the rows, before it can form a pair for a port
    // that is not there.
    if (!popup || popup->elementIndex() >= m_omni.size())
        return;
    pickChanged(omniPair(popup->elementIndex()), value, popup, &OutputPortAtt::patchOutOMNIOutSrcChanged);
}

void OutputPortAtt::d2trOutPatchPopupRawSelectionChanged(int value, CPopup *popup)
{
    if (!popup || popup->elementIndex() >= m_d2tr.size())
        return;
    pickChanged(d2trPair(popup->elementIndex()), value, popup, &OutputPortAtt::patchOutD2trSrcChanged);
}

// Makes the panel a child of its placeholder, which thereby owns it, and gives it the slot number
// and the current model, null included.
SlotAtt *OutputPortAtt::createSlotPanel(QWidget *placeholder, int slot)
{
    auto *panel = new SlotAtt(placeholder);
    adjustFontsForMac(panel);
    // Qt does not show a child added to a parent that is already visible, so the panel is shown
    // explicitly.
    panel->show();
    panel->setup(getMemAPI(), slot);
    return panel;
}

SlotAtt *OutputPortAtt::slotPanel(int slot) const
{
    return slot >= 0 && slot < int(m_slots.size()) ? m_slots[slot] : nullptr;
}

// Adjusts the children first, then the widget itself. Widgets without a font of their own are
// passed over, since they inherit their parent's adjusted one. The result replaces the point size
// it was computed from, so one tree should go through this once.
void OutputPortAtt::adjustFontsForMac(QWidget *widget)
{
    if (!widget)
        return;
    // The list also holds objects that are not widgets, such as layouts; the type test makes the
    // cast below valid.
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            adjustFontsForMac(static_cast<QWidget *>(child));
    }
    // Fonts sized in pixels are sized for the screen already.
    if (widget->testAttribute(Qt::WA_SetFont) && widget->font().pointSize() > 0) {
        QFont font = widget->font();
        font.setPointSize(NS_Utilities::adjustFontSizeForMac(font.pointSize()));
        widget->setFont(font);
    }
}

// Gives null for an index outside the array, so the getters below can take any number.
template<std::size_t N> const OutputPortAtt::Row *OutputPortAtt::rowAt(const std::array<Row, N> &rows, int index)
{
    return index >= 0 && index < int(N) ? &rows[index] : nullptr;
}

// Defines one getter that returns null for a bad index and otherwise the row's member. The
// sections differ in what they offer: matrix and stereo have no popup getter, as their rows are
// made without one.
#define OUTPUTPORTATT_GETTER(Type, function, rows, member)                                                             \
    Type *OutputPortAtt::function(int index) const                                                                     \
    {                                                                                                                  \
        const Row *row = rowAt(rows, index);                                                                           \
        return row ? row->member : nullptr;                                                                            \
    }

OUTPUTPORTATT_GETTER(CPopup_orbix, d2trPatchPopup, m_d2tr, patch)
OUTPUTPORTATT_GETTER(QLabel, d2trNameLabel, m_d2tr, name)
OUTPUTPORTATT_GETTER(COnOffButton_orbix, d2trPhaseButton, m_d2tr, phase)
OUTPUTPORTATT_GETTER(CTextSlider_orbix, d2trAttSlider, m_d2tr, level)
OUTPUTPORTATT_GETTER(CPopup_orbix, omniPatchPopup, m_omni, patch)
OUTPUTPORTATT_GETTER(QLabel, omniNameLabel, m_omni, name)
OUTPUTPORTATT_GETTER(COnOffButton_orbix, omniPhaseButton, m_omni, phase)
OUTPUTPORTATT_GETTER(CTextSlider_orbix, omniAttSlider, m_omni, level)
OUTPUTPORTATT_GETTER(QLabel, matrixNameLabel, m_matrix, name)
OUTPUTPORTATT_GETTER(COnOffButton_orbix, matrixPhaseButton, m_matrix, phase)
OUTPUTPORTATT_GETTER(CTextSlider_orbix, matrixAttSlider, m_matrix, level)
OUTPUTPORTATT_GETTER(QLabel, stereoNameLabel, m_stereo, name)
OUTPUTPORTATT_GETTER(COnOffButton_orbix, stereoPhaseButton, m_stereo, phase)
OUTPUTPORTATT_GETTER(CTextSlider_orbix, stereoAttSlider, m_stereo, level)

#undef OUTPUTPORTATT_GETTER

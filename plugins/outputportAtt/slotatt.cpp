/*
 * Drives the panel of one expansion slot: sixteen output rows under a slot number and a card or
 * cascade name. The constructor builds the controls without a model; setup then binds them,
 * registers the notifiers and reads the first values. Later changes come from the notifiers
 * through hops to the show functions, which touch the widgets on the GUI thread. A source the user
 * picks goes the other way, through writePickedSource to one element of the patch pair, and comes
 * back as a report.
 */
#include "slotatt.h"

#include <cguithreadhop_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <ctextslider_orbix.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <nsslotcardinfo.h>
#include <nsutilities.h>
#include <patchconfirm.h>
#include <patchsources.h>

#include <QLabel>

using namespace NSFormCommon;
using namespace NSOutputPatchPairs;

namespace {

constexpr int kWidth = 223;
constexpr int kHeight = 327;
constexpr int kOutputs = 16;
// Port of the first output of slot 0; each further slot takes the next sixteen ports.
constexpr int kFirstSlotPort = 0x29;

constexpr int kSlotInputElement = 128;
constexpr int kSlotOtherElement = 136;

constexpr int kCascadeElement = 197;
constexpr int kCascadeMachine = 8;
constexpr int kCascadeType = 7;
constexpr int kKvqElement = 354;
constexpr int kKvqOutPort = 8;

const QString kNoName = QStringLiteral("----");

// The connector a cascade setup puts on slots 3 and 4. Machine 0 is told by the KVQ
// output port, the others by the cascade type.
struct CascadeRow
{
    int machine;
    int value;
    const char *text;
};

// A machine and value not listed here leave the label at kNoName. The pairs are distinct, so the
// search needs no break at a match.
constexpr CascadeRow kCascadeNames[] = {
    {0, 1, "CAS OUT RJ-45"}, {0, 2, "CAS OUT RJ-45"}, {0, 6, "CAS OUT RJ-45"},
    {0, 5, "CAS OUT D-SUB"}, {1, 2, "CAS OUT RJ-45"}, {1, 3, "CAS OUT D-SUB"},
    {1, 4, "CAS OUT D-SUB"}, {1, 5, "CAS OUT D-SUB"}, {2, 6, "CAS OUT D-SUB"},
};

// The row of output n (1 to 16): two blocks of eight, 5 pixels further apart.
int outputY(int n)
{
    // Output 8 is at 75 + 15 * 7 = 180 and output 9 at 200, a step of 20 instead of 15.
    return n <= 8 ? 75 + 15 * (n - 1) : 200 + 15 * (n - 9);
}

} // namespace

SlotAtt::SlotAtt(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? QLatin1String(name) : QLatin1String("SlotAtt"));
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    setBackgroundPicture(this, "lumo_opa_bak_att_slot.png");
    setFontFamily(this, "Tarnhold Dot Font 1", 8);

    // In the order that gives the panel its tab order.
    for (int c = 1; c < kOutputs; ++c)
        m_outputs[c].patch = createPatchPopup(this, QStringLiteral("patch%1").arg(c + 1), outputY(c + 1));
    for (int c = 0; c < kOutputs; ++c)
        m_outputs[c].name = createSourceNameLabel(this, QStringLiteral("chName%1").arg(c + 1), outputY(c + 1));
    m_outputs[0].patch = createPatchPopup(this, QStringLiteral("patch1"), outputY(1));
    cardNameLabel = new QLabel(this);
    cardNameLabel->setObjectName(QStringLiteral("cardNameLabel"));
    cardNameLabel->setGeometry(91, 18, 86, 15);
    setColours(cardNameLabel, Qt::white, QColor(30, 20, 49));
    cardNameLabel->setAutoFillBackground(true);
    setFontFamily(cardNameLabel, "Tarnhold Dot Font 3", 8);
    cardNameLabel->setAlignment(Qt::AlignCenter);
    // Button 16 is made before button 15, and so comes before it in the tab order.
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 14})
        m_outputs[c].phase = createPhaseButton(this, QStringLiteral("phase%1").arg(c + 1), outputY(c + 1));
    for (int c = 0; c < kOutputs; ++c)
        m_outputs[c].level = createLevelSlider(this, QStringLiteral("outPortAttLevel%1").arg(c + 1), outputY(c + 1));
    slotNameLabel = new QLabel(this);
    slotNameLabel->setObjectName(QStringLiteral("slotNameLabel"));
    slotNameLabel->setGeometry(42, 14, 37, 24);
    setColours(slotNameLabel, QColor(204, 204, 204), QColor(31, 32, 42));
    slotNameLabel->setAutoFillBackground(true);
    setFontFamily(slotNameLabel, "Tarnhold Big Font", 8);
    slotNameLabel->setAlignment(Qt::AlignCenter);

    // A pair hop carries no value: showPair reads the model when it runs, so a late run still
    // shows the current source. The card hop below does carry its value.
    for (int c = 0; c < kOutputs; ++c)
        m_pairHops[c] = std::make_unique<CGuiThreadHop_orbix>([this, c] { showPair(c); });
    m_cardHop = std::make_unique<TValueHop_orbix<int>>(this, &SlotAtt::showCardName);
    m_cascadeHop = std::make_unique<CGuiThreadHop_orbix>(this, &SlotAtt::showCascadeOutName);

    languageChange();
    resize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));
}

// The body runs before the members are destroyed, so delivery ends while the hops still exist.
SlotAtt::~SlotAtt()
{
    // The hops die with the panel: no report may reach them any more.
    if (m_memory)
        m_memory->stopDelivery(this);
}

// Gives the controls neutral texts and the level sliders the addresses of slot 0. It has to run
// before setup, which puts the real slot's number and addresses in their place.
void SlotAtt::languageChange()
{
    setWindowTitle(tr("SlotAtt"));
    cardNameLabel->setText(tr("----"));
    for (int c = 0; c < kOutputs; ++c) {
        Output &output = m_outputs[c];
        output.phase->setText(QString());
        output.level->setFormatLabel(tr("%0.0f"));
        output.level->setEditFormat(tr("%0.0f"));
        output.level->setNamedAddress(tr(levelAddress(kFirstSlotPort + c, true).toLatin1()));
    }
    slotNameLabel->setText(tr("SLOT n"));
}

void SlotAtt::setup(IMemAPI *memory, int slot)
{
    m_memory = memory;
    m_slot = slot;
    setFittedText(slotNameLabel, QString::asprintf("SLOT %d", slot + 1));
    if (!memory)
        return;
    // Three parameters take part in the cascade name, so their notifiers share one slot without
    // arguments that reads the values itself. The leading 1 in the slot strings is what Qt's SLOT
    // macro would add.
    if (slot > 1) {
        for (const char *address :
             {"00kSetupDIOCascade/kDIOMachineID", "00kSetupDIOCascade/kDIOCascadeType", "00kKVQSetup/kKVQOutPort"})
            CSimpleNotifier_orbix::Create(*memory, this, QLatin1String(address), 0, "1updateCascadeOutName( )", nullptr,
                                          nullptr);
    } else {
        m_cardNotifier
            = CSimpleNotifier_orbix::Create(*memory, this, QString::asprintf("%02xkBackupDIOSlot/kSlotCardID", slot), 0,
                                            "1changedSlotCardID( int )", nullptr, nullptr);
    }
    for (int c = 0; c < kOutputs; ++c) {
        // For slot 2 and c = 5 this is 41 + 32 + 5 = 78, or 4e in the address.
        const int port = kFirstSlotPort + slot * kOutputs + c;
        phaseButton(c)->setNamedAddress(phaseAddress(port, false));
        attSlider(c)->setNamedAddress(levelAddress(port, false));
    }
    // Two notifiers per output, one for each element of the patch pair; the callback tells them
    // apart by element id.
    for (int c = 0; c < kOutputs; ++c) {
        CPopup_orbix *popup = patchPopup(c);
        for (const char *format : {"%02xkPatchOutSlotOutSrc/kSlotOut%d", "%02xkPatchInSlotOutSrc/kSlotOut%d"})
            CSimpleNotifier_orbix::Create(*memory, this, QString::asprintf(format, slot, c + 1), -1,
                                          "1patchOutSlotOutSrcChanged( int, CSimpleNotifier* )", nullptr, nullptr);
        // No address: the popup only learns the model, for its entry texts.
        memory->bindProxy(popup, 0);
        configurePatchPopup(*popup, PatchPopupKind::Slot);
        popup->setUserConfirmAction(new PatchConfirm(memory, this, slot));
        // A starting value, as writePickedSource points the popup at the element it writes. The
        // parameter number is the output, and patchPopupRawSelectionChanged reads it back to find
        // the row.
        popup->setElementId(kSlotOtherElement);
        popup->setParameterNumber(c);
        connect(popup, SIGNAL(rawSelectionChanged(int, CPopup *)), this,
                SLOT(patchPopupRawSelectionChanged(int, CPopup *)));
        // At most one of the two is non-zero, and that one is the source. With 0 in both, the name
        // label stays as it was created.
        const int input = memory->getValue(kSlotInputElement, c, slot, 0, 0);
        const int other = memory->getValue(kSlotOtherElement, c, slot, 0, 0);
        const int source = input != 0 ? input : other;
        popup->setRawSelection(source);
        if (source != 0)
            setSourceName(source, nameLabel(c));
    }
}

void SlotAtt::updateCascadeOutName()
{
    m_cascadeHop->request();
}

void SlotAtt::showCascadeOutName()
{
    IMemAPI *memory = getMemAPI();
    if (!memory)
        return;
    // Machine 1 with type 2 gives CAS OUT RJ-45, machine 0 with port value 5 gives CAS OUT D-SUB,
    // and machine 1 with type 0 gives the dashes.
    const int machine = memory->getValue(kCascadeElement, kCascadeMachine, 0, 0, 0);
    const int value = machine == 0 ? memory->getValue(kKvqElement, kKvqOutPort, 0, 0, 0)
                                   : memory->getValue(kCascadeElement, kCascadeType, 0, 0, 0);
    QString text = kNoName;
    for (const CascadeRow &row : kCascadeNames) {
        if (row.machine == machine && row.value == value)
            text = QLatin1String(row.text);
    }
    setFittedText(cardNameLabel, text);
}

void SlotAtt::changedSlotCardID(int cardID)
{
    m_cardHop->report(cardID);
}

void SlotAtt::showCardName(int cardID)
{
    setFittedText(cardNameLabel, NSSlotCardInfo::cardInfo(cardID).name());
}

void SlotAtt::setSourceName(int source, QLabel *label)
{
    m_sourceNames.show(getMemAPI(), source, label);
}

// The output is the parameter and the slot the index, as in the reads in setup. With false,
// clearing a source looks at the input element first.
PatchPair SlotAtt::pair(int output) const
{
    return {kSlotInputElement, kSlotOtherElement, output, m_slot, false};
}

// Treats what the model holds now as a fresh report, so hops and direct reports share one display
// path.
void SlotAtt::showPair(int output)
{
    if (IMemAPI *memory = getMemAPI()) {
        const PairHolder holder = pairHolder(*memory, pair(output));
        showReportedPair(holder.element, output, holder.value);
    }
}

void SlotAtt::patchOutSlotOutSrcChanged(int v, CSimpleNotifier *notifier)
{
    if (notifier)
        patchOutSlotOutSrcChanged(notifier->elementId(), notifier->parameterNumber(), slotIndex(), v);
}

void SlotAtt::patchOutSlotOutSrcChanged(int element, int index, int channel, int v)
{
    // Only this panel's slot is shown here.
    if (channel != slotIndex() || !outputAt(index))
        return;
    // On the GUI thread the reported value is shown directly; otherwise the hop is requested and
    // showPair reads the model later. The lambda holds the arguments by reference, so it must not
    // outlive this call.
    m_pairHops[index]->runHereOrRequest([&] { showReportedPair(element, index, v); });
}

void SlotAtt::showReportedPair(int element, int index, int v)
{
    IMemAPI *memory = getMemAPI();
    if (!memory)
        return;
    // When a source moves to the other element, the old one reports 0. That report must not blank
    // the new name, so the label is then left alone.
    const PairDisplay display = pairDisplayAfterReport(*memory, pair(index), element, v);
    if (display.labelTakesValue)
        setSourceName(v, nameLabel(index));
    patchPopup(index)->setRawSelection(display.popupValue);
}

void SlotAtt::patchPopupRawSelectionChanged(int v, CPopup *popup)
{
    IMemAPI *memory = getMemAPI();
    if (!memory || !popup)
        return;
    const int output = popup->parameterNumber();
    if (!outputAt(output))
        return;
    // After a successful write the notifiers bring the new value. A refused one brings no report,
    // so the value still held is sent down the report path to put the popup back.
    const int refused = writePickedSource(*memory, pair(output), v, *popup);
    if (refused >= 0)
        patchOutSlotOutSrcChanged(refused, output, m_slot, memory->getValue(refused, output, m_slot, 0, 0));
}

// The range test behind the four accessors below, which pass its null on to callers.
const SlotAtt::Output *SlotAtt::outputAt(int output) const
{
    return output >= 0 && output < kOutputs ? &m_outputs[output] : nullptr;
}

CPopup_orbix *SlotAtt::patchPopup(int output) const
{
    const Output *o = outputAt(output);
    return o ? o->patch : nullptr;
}

QLabel *SlotAtt::nameLabel(int output) const
{
    const Output *o = outputAt(output);
    return o ? o->name : nullptr;
}

COnOffButton_orbix *SlotAtt::phaseButton(int output) const
{
    const Output *o = outputAt(output);
    return o ? o->phase : nullptr;
}

CTextSlider_orbix *SlotAtt::attSlider(int output) const
{
    const Output *o = outputAt(output);
    return o ? o->level : nullptr;
}

/*
 * Builds the strip widget for a pair of effect return channels and ties its controls to the
 * console model by named addresses. The constructor creates the sections from top to bottom, lets
 * languageChange set texts and addresses, and only then connects signals, lists the layers and
 * starts the observers. Addresses that begin with FAk serve the left channel and the controls both
 * channels share, those with F9k the right; the select buttons use a prefix pair of their own.
 * After construction, slots keep the gain texts, the gain background and the pan knobs in step
 * with the model.
 */
#include "cfxrtn1_4.h"

#include <ccompositeaux_orbix.h>
#include <ceqcurve_orbix.h>
#include <cheadampcontrols_orbix.h>
#include <chotspotlabel_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cmeter_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <cselectbutton_orbix.h>
#include <cstatedisplaymulti_orbix.h>
#include <ctextslider_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <tnameobserver.h>

#include <QFrame>
#include <QGridLayout>

using namespace NSStripForm;

namespace {

// The first six sections keep their size whatever their contents ask.
QFrame *fixedSection(QWidget *parent, const char *name, int y, int height, const char *background)
{
    QFrame *frame = section(parent, name, y, height, background);
    frame->setFixedSize(kSectionWidth, height);
    return frame;
}

// The form's dot font is narrower than any stand-in: four characters fit its 30 pixels
// at 8 pixels high, whatever the screen's resolution makes of a point.
CNameEditor_orbix *fxrtnNameEditor(QWidget *parent, const char *name, const QRect &geometry)
{
    // The unit matters: 8 points would grow with the screen's resolution, while the 30 pixel field
    // would not.
    return nameEditor(parent, name, geometry, 8, FontUnit::Pixels);
}

} // namespace

CFxRtn1_4::CFxRtn1_4(QWidget *parent, const char *name)
    : QWidget(parent)
    , m_panModeHop(this, &CFxRtn1_4::showPanMode)
{
    // A null name gives the strip its class name as object name.
    setObjectName(QString::fromLatin1(name ? name : "CFxRtn1_4"));
    CFxRtn1_4Layout = new QGridLayout(this);
    CFxRtn1_4Layout->setObjectName(QStringLiteral("CFxRtn1_4Layout"));
    frmMainOutline = setupStrip(this, CFxRtn1_4Layout, "brev_fxrtn_layr_bgnd_strip.png", 0);

    Source = sourceSection(frmMainOutline, 17, QColor(33, 31, 44));
    Source->setFixedSize(kSectionWidth, 17);
    // Qt hands this font down to child widgets, so it also reaches the popups below wherever they
    // set none of their own.
    QFont sourceFont = Source->font();
    sourceFont.setPointSize(6);
    Source->setFont(sourceFont);
    popSourceL = sourcePopup(Source, "popSourceL", QRect(2, 1, 35, 15), QColor(49, 50, 119));
    popSourceR = sourcePopup(Source, "popSourceR", QRect(41, 1, 35, 15), QColor(49, 50, 119));

    // The sections stack without gaps, each y being the previous y plus the previous height: 17 +
    // 13 = 30 for HA_Gain, 30 + 66 = 96 for High_Pass_Filter, and so on down to 556 + 259 = 815 at
    // the foot of Fader. Changing one height means moving every section below it, CompositeAux
    // included.
    switch_48v = fixedSection(frmMainOutline, "switch_48v", 17, 13, "brev_fxrtn_layr_bak_stin_+48v.png");
    onof48vL = phantomSwitch(switch_48v, "onof48vL", QRect(2, 1, 35, 11), "brev_fxrtn_layr_nsw_48v.png");
    onof48vR = phantomSwitch(switch_48v, "onof48vR", QRect(41, 1, 35, 11), "brev_fxrtn_layr_nsw_48v.png");

    HA_Gain = fixedSection(frmMainOutline, "HA_Gain", 30, 66, "brev_fxrtn_layr_bak_fxrtn_hagain.png");
    const char *gainKnob = "brev_fxrtn_layr_knb_left_61plusdisabled.png";
    // Geometry inside a section is relative to that section. Left controls start near x = 2 and
    // right ones near x = 41, here as in the other paired sections.
    dialHaGainR = gainDial(HA_Gain, "dialHaGainR", QRect(41, 26, 33, 31), gainKnob);
    dialHaGainL = gainDial(HA_Gain, "dialHaGainL", QRect(2, 26, 33, 31), gainKnob);
    lblHaGainL = valueLabel(HA_Gain, "lblHaGainL", QRect(1, 11, 36, 12), true, 0);
    lblHaGainR = valueLabel(HA_Gain, "lblHaGainR", QRect(40, 11, 36, 12), true, 0);

    High_Pass_Filter = fixedSection(frmMainOutline, "High_Pass_Filter", 96, 26, "layr_bak_fxrtn_hpf.PNG");
    lblHpf = hpfSlider(High_Pass_Filter, "lblHpf", QRect(21, 14, 36, 11), 0);
    onofHpf = switchButton(High_Pass_Filter, "onofHpf", QRect(21, 1, 35, 11), "brev_fxrtn_layr_nsw_hpf.png");

    Phase = fixedSection(frmMainOutline, "Phase", 122, 13, "brev_layr_bak_fxrtn_phase.png");
    cOnOffButton126 = switchButton(Phase, "cOnOffButton126", QRect(2, 1, 35, 11), "brev_stin_layr_nsw_phase.png");
    cOnOffButton127 = switchButton(Phase, "cOnOffButton127", QRect(41, 1, 35, 11), "brev_stin_layr_nsw_phase.png");

    Equalizer = fixedSection(frmMainOutline, "Equalizer", 135, 138, "brev_fxrtn_layr_bak_fxrtn_eq.png");
    Equalizer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    onofEq = switchButton(Equalizer, "onofEq", QRect(21, 72, 35, 11), "brev_fxrtn_layr_nsw_eq.png");
    eqEq = eqCurve(Equalizer, "eqEq", QRect(20, 85, 36, 31), "brev_fxrtn_layr_bak_fxrtn_eq.png",
                   "brev_fxrtn_mstr_bak_mix_eq_gr.png");

    Channel_No = section(frmMainOutline, "Channel_No", 273, 15, "brev_fxrtn_layr_bak_fxrtn_number.png");
    hotChannel = numberLabel(Channel_No, "hotChannel", QRect(0, 1, kSectionWidth, 15),
                             "brev_fxrtn_layr_bak_fxrtn_number.png", QRect(1, 1, 77, 14));

    Pan = section(frmMainOutline, "Pan", 502, 54, "brev_fxrtn_layr_bak_fxrtn_pan.png");
    dialPanR = panDial(Pan, "dialPanR", QRect(41, 15, 33, 31), "lumo_fxrtn_layr_knb_center_61.png");
    lblPanL = valueLabel(Pan, "lblPanL", QRect(1, 0, 36, 11), false, 0);
    lblPanR = valueLabel(Pan, "lblPanR", QRect(40, 0, 36, 11), false, 0);
    dialPanL = panDial(Pan, "dialPanL", QRect(2, 15, 33, 31), "lumo_fxrtn_layr_knb_center_61.png");

    Fader = section(frmMainOutline, "Fader", 556, 259, "brev_fxrtn_layr_bak_fxrtn_rest.png");
    onofCue = switchButton(Fader, "onofCue", QRect(22, 229, 35, 11), "brev_fxrtn_layr_nsw_cue.png");
    fadFader = fader(Fader, "fadFader", QRect(30, 41, 19, 169), "brev_fxrtn_mstr_fdr_level.png");
    cStateDisplayMulti1 = groupSafeDisplay(Fader, "cStateDisplayMulti1", QRect(68, 38, 6, 178),
                                           "brev_fxrtn_layr_txt_groupsafe.png",
                                           "brev_fxrtn_layr_txt_groupsafe_back.png");
    onofIn = switchButton(Fader, "onofIn", QRect(21, 13, 35, 11), "brev_fxrtn_layr_nsw_on.png");
    onofIn->setOnStateTrigger(1);
    onofSelectL = selectButton(Fader, "onofSelectL", QRect(2, 1, 35, 11), "brev_fxrtn_layr_nsw_select.png", 56);
    edNameR = fxrtnNameEditor(Fader, "edNameR", QRect(45, 24, 30, 12));
    onofSelectR = selectButton(Fader, "onofSelectR", QRect(41, 1, 35, 11), "brev_fxrtn_layr_nsw_select.png", 56);
    edNameL = fxrtnNameEditor(Fader, "edNameL", QRect(5, 24, 30, 12));
    metL = levelMeter(Fader, "metL", QRect(53, 44, 3, 160), "brev_fxrtn_layr_lmt_fader.png");
    metR = levelMeter(Fader, "metR", QRect(61, 44, 3, 160), "brev_fxrtn_layr_lmt_fader.png");
    labVol = valueLabel(Fader, "labVol", QRect(23, 218, 36, 9), true, 0);

    // Fills the space between Channel_No and Pan: 273 + 15 = 288 at its top, and 288 + 214 = 502,
    // where Pan begins.
    CompositeAux = control<CCompositeAux_orbix>(frmMainOutline, "CompositeAux", QRect(0, 288, kSectionWidth, 214));
    setupSendComposite(CompositeAux,
                       {"brev_fxrtn_layr_bak_fxrtn_mix_all.png", "brev_fxrtn_layr_lmt_send_on_post_single.png",
                        "brev_fxrtn_layr_lmt_send_off_pre_single.png", "brev_fxrtn_layr_lmt_send_on_pre_single.png",
                        "brev_fxrtn_layr_lmt_send_off_post_single.png", "brev_fxrtn_layr_lmt_send_nail_post.png",
                        "brev_fxrtn_layr_lmt_send_nail_pre.png"});

    CFxRtn1_4Layout->addWidget(frmMainOutline, 0, 0);
    // Uses the controls without null tests, so it can only run once all of them exist. The gain
    // slots are connected after it, so a signal sent while addresses are being set does not reach
    // them.
    languageChange();
    // Width and height are each raised to the minimum size hint where that is larger, so the strip
    // never starts smaller than its layout needs.
    resize(QSize(kStripWidth, kStripHeight).expandedTo(minimumSizeHint()));

    connectPairControls({dialHaGainL, dialHaGainR, lblHaGainL, lblHaGainR, dialPanL, dialPanR, lblPanL, lblPanR,
                         fadFader, labVol, CompositeAux});
    // Both dials share one slot, because the background depends on the two enabled states
    // together.
    connect(dialHaGainL, &C48VDial_orbix::enabledUpdate, this, &CFxRtn1_4::changeEnabledStatus4gain);
    connect(dialHaGainR, &C48VDial_orbix::enabledUpdate, this, &CFxRtn1_4::changeEnabledStatus4gain);
    connect(dialHaGainL, &CValueControl_orbix::valueChanged, this, &CFxRtn1_4::slotHaGainLeftDisplay);
    connect(dialHaGainR, &CValueControl_orbix::valueChanged, this, &CFxRtn1_4::slotHaGainRightDisplay);

    // Tells Qt that the content stays fixed at the top left, so enlarging the strip repaints only
    // the newly exposed area.
    setAttribute(Qt::WA_StaticContents);
    // Four pictures for the four combinations of two dials being enabled or not.
    // changeEnabledStatus4gain hands this set on, so it has to be loaded before that slot can show
    // anything useful.
    haGainBackgrounds = loadHaGainBackgrounds(
        {"brev_fxrtn_layr_bak_fxrtn_hagain_disabled.png", "brev_fxrtn_layr_bak_fxrtn_hagain_L.png",
         "brev_fxrtn_layr_bak_fxrtn_hagain_R.png", "brev_fxrtn_layr_bak_fxrtn_hagain.png"});

    // Appended in the order the sections have on the strip, with the sends between the channel
    // number and the pan. Channel_No and Fader are passed with false and without a title, unlike
    // the other sections.
    m_layers.appendUILayer(Source, true, "Source");
    m_layers.appendUILayer(switch_48v, true, "+48V");
    m_layers.appendUILayer(HA_Gain, true, "HA Gain");
    m_layers.appendUILayer(High_Pass_Filter, true, "HPF");
    m_layers.appendUILayer(Phase, true, "Phase");
    m_layers.appendUILayer(Equalizer, true, "EQ");
    m_layers.appendUILayer(Channel_No, false);
    appendSendLayers(m_layers, CompositeAux);
    m_layers.appendUILayer(Pan, true, "Pan/Balance");
    m_layers.appendUILayer(Fader, false);

    // The name editors get their addresses here, through observers, and not in languageChange; a
    // later languageChange therefore leaves them as they are.
    TNameObserver_orbix::CreateAndConnect(edNameL, tr("FAkNameInputChannel/kNameShort"), false);
    TNameObserver_orbix::CreateAndConnect(edNameR, tr("F9kNameInputChannel/kNameShort"), false);
    openChannelEditorFrom(hotChannel, fadFader);
    // The qualified name is needed because the member panModeWatcher hides the function of the
    // same name. The pointer has to be stored before the hop first calls showPanMode, which reads
    // the mode through it.
    panModeWatcher = NSStripForm::panModeWatcher(this, tr("FAkInputPan/kPanMode"), m_panModeHop);
}

CFxRtn1_4::~CFxRtn1_4() = default;

CLayerData_orbix *CFxRtn1_4::layerData()
{
    return &m_layers;
}

// Without a translation, number 3 gives "FX RTN3". languageChange empties this label, so the
// number has to be set again after each call of it.
void CFxRtn1_4::setLayerNumber(const int number)
{
    hotChannel->setText(tr("FX RTN%1").arg(number));
}

// Accepts whatever visibility is asked for, whichever layer it concerns; the strip imposes no rule
// of its own.
bool CFxRtn1_4::adjustLayerVisibility(int, bool visible, unsigned int)
{
    return visible;
}

// Takes the same range, 137 to 166, out of both menus, so that left and right keep offering the
// same sources.
void CFxRtn1_4::postInitialize()
{
    if (popSourceL)
        popSourceL->removeMenuRange(137, 166);
    if (popSourceR)
        popSourceR->removeMenuRange(137, 166);
}

// The argument speaks for only one of the dials, so it is ignored and both are asked for their
// present state.
void CFxRtn1_4::changeEnabledStatus4gain(bool)
{
    showHaGainBackground(HA_Gain, haGainBackgrounds, dialHaGainL->isEnabled(), dialHaGainR->isEnabled());
}

void CFxRtn1_4::slotInputPanModeChanged(int mode)
{
    // Qualified because the member showPanMode hides the function. Both knob pictures are handed
    // over along with the mode, and both pan dials are treated in one call.
    NSStripForm::showPanMode(dialPanL, dialPanR, mode, "brev_fxrtn_layr_knb_center_71plusdisabled.png",
                             "lumo_fxrtn_layr_knb_center_61.png");
}

// Target of m_panModeHop. It takes the mode from the watcher at the time it runs, so a call that
// comes late shows the current mode and not an outdated one.
void CFxRtn1_4::showPanMode()
{
    slotInputPanModeChanged(panModeWatcher->currentValue());
}

// The dial goes along with the value, so the text can depend on the dial's state as well as on the
// number.
void CFxRtn1_4::slotHaGainLeftDisplay(int value)
{
    showHaGainText(dialHaGainL, lblHaGainL, value);
}

void CFxRtn1_4::slotHaGainRightDisplay(int value)
{
    showHaGainText(dialHaGainR, lblHaGainR, value);
}

// Sets texts and addresses again from the start, so it can be repeated after construction. It also
// clears the channel number and the pan labels, which then stay empty until something writes them
// again.
void CFxRtn1_4::languageChange()
{
    setWindowTitle(tr("Form1"));
    popSourceL->setText(QString());
    // The addresses pass through tr, which returns its source text when no translation exists. A
    // translation entry for one of them would bind the control to a different address.
    bindSourcePopup(popSourceL, tr("FAkPatchInInput/kPatchIn"));
    popSourceR->setText(QString());
    bindSourcePopup(popSourceR, tr("F9kPatchInInput/kPatchIn"));
    // The phantom switches and gain dials are given only the group, without a field after a slash;
    // the binding helpers receive the same group for both kinds of control.
    bindPhantomSwitch(onof48vL, tr("FAkPatchInInput"));
    bindPhantomSwitch(onof48vR, tr("F9kPatchInInput"));
    bindGainDial(dialHaGainR, tr("F9kPatchInInput"));
    bindGainDial(dialHaGainL, tr("FAkPatchInInput"));
    lblHpf->setNamedAddress(tr("FAkInputHPF/kEQHPFFreq"));
    onofHpf->setText(QString());
    onofHpf->setNamedAddress(tr("FAkInputHPF/kEQHPFOn"));
    cOnOffButton126->setText(QString());
    cOnOffButton126->setNamedAddress(tr("FAkInputPhase/kPhase"));
    cOnOffButton127->setText(QString());
    cOnOffButton127->setNamedAddress(tr("F9kInputPhase/kPhase"));
    onofEq->setText(QString());
    onofEq->setNamedAddress(tr("FAkInputEQ/kEQOn"));
    // The curve takes the whole equaliser group, while the switch above it is bound to the single
    // field kEQOn.
    eqEq->setNamedAddress(tr("FAkInputEQ"));
    hotChannel->setText(QString());
    dialPanR->setNamedAddress(tr("F9kInputPan/kChannelPan"));
    lblPanL->setText(QString());
    lblPanR->setText(QString());
    dialPanL->setNamedAddress(tr("FAkInputPan/kChannelPan"));
    onofCue->setText(QString());
    onofCue->setNamedAddress(tr("FAkSetupCueInput/kCueOn"));
    fadFader->setNamedAddress(tr("FAkInputFader/kFader"));
    bindGroupSafeDisplay(cStateDisplayMulti1, tr("FAkInputDCA/kDCAAssign"));
    onofIn->setText(QString());
    onofIn->setNamedAddress(tr("FAkInputOn/kChannelOn"));
    onofSelectL->setText(QString());
    // The select buttons follow the FEk and FDk prefixes, left and right, where the other paired
    // controls use FAk and F9k.
    onofSelectL->setNamedAddress(tr("FEkBackupKeySelect/kKeySelectSelCh"));
    onofSelectR->setText(QString());
    onofSelectR->setNamedAddress(tr("FDkBackupKeySelect/kKeySelectSelCh"));
    metL->setNamedAddress(tr("FAkMeterInputRaw"));
    metR->setNamedAddress(tr("F9kMeterInputRaw"));
    // A printf format with two decimals: 1.5 would read 1.50.
    labVol->setNumberFormat(tr("%.2f"));
    // The %1 is left unfilled on purpose of the pattern: the composite covers several mixes and
    // receives the address with its placeholder, while the other controls get complete addresses.
    CompositeAux->setNamedAddress(tr("FAkInputToMix/kMix%1Level"));
}

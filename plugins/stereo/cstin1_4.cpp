/*
 * Lays out one stereo input strip from the top down, with a left and a right control where the
 * channels differ and one control where the pair shares a setting. The constructor creates the
 * controls, has languageChange give them texts and console addresses, then connects them, lists
 * the sections as layers and starts the name and pan mode observers. After that the strip works by
 * signals: the gain dials update their labels and the background behind them, and a new pan mode
 * changes the look of both pan knobs.
 */
#include "cstin1_4.h"

#include <nsformcommon.h>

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
#include <cthresholdmeter_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <nsutilities.h>
#include <tnameobserver.h>

#include <QFrame>
#include <QGridLayout>

using namespace NSStripForm;

namespace {

QPixmap picture(const char *name)
{
    return NS_Utilities::loadPixmap(QString::fromLatin1(name));
}

// Shared by both sides, so the two gate meters can differ only in name, place and the addresses
// languageChange gives them.
CThresholdMeter_orbix *gateMeter(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *meter = control<CThresholdMeter_orbix>(parent, name, geometry);
    meter->setCombinedImage(picture("brev_stin_layr_lmt_gate.png"));
    meter->setThresholdLevel(4095);
    return meter;
}

// The sub-image count is set before the combined picture, so that it is already in place when the
// picture arrives.
CThresholdMeter_orbix *compMeter(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *meter = control<CThresholdMeter_orbix>(parent, name, geometry);
    meter->setnSubImages(7);
    meter->setCombinedImage(picture("brev_stin_layr_lmt_comp.png"));
    meter->setMeterThresholdTableId(6);
    return meter;
}

// The divisor of 100 goes with the two-decimal formats that languageChange sets; change one and
// the other has to follow. The table is switched off, so the slider does not take its values from
// one.
CTextSlider_orbix *delaySlider(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *slider = control<CTextSlider_orbix>(parent, name, geometry);
    valueStyle(slider, 8);
    slider->setFocusPolicy(Qt::ClickFocus);
    slider->setRangeDiv(100);
    slider->setTableId(-1);
    slider->setUseTableId(false);
    slider->setEditable(true);
    return slider;
}

// The range is symmetric about 0, the centre, and has 127 positions. It is set after panDial
// returns, so it replaces whatever range that helper chose.
CDial_orbix *stinPanDial(QWidget *parent, const char *name, const QRect &geometry)
{
    CDial_orbix *dial = panDial(parent, name, geometry, "lumo_stin_layr_knb_center_61.png");
    dial->setRange(-63, 63);
    return dial;
}

} // namespace

// The order of the steps matters: languageChange and the connections use the controls through
// their pointers, so they must all exist first. Virtual methods called from here, such as
// languageChange and setupNameEdit, run in this class's version even if a derived class overrides
// them.
CStin1_4::CStin1_4(QWidget *parent, const char *name)
    : QWidget(parent)
    , m_panModeHop(this, &CStin1_4::showPanMode)
{
    setObjectName(QString::fromLatin1(name ? name : "CStin1_4"));
    CStin1_4Layout = new QGridLayout(this);
    CStin1_4Layout->setObjectName(QStringLiteral("CStin1_4Layout"));
    frmMainOutline = setupStrip(this, CStin1_4Layout, "brev_stin_layr_bgnd_strip.png", 6);

    Source = sourceSection(frmMainOutline, 17, QColor(48, 48, 12));
    popSourceR = sourcePopup(Source, "popSourceR", QRect(41, 0, 35, 15), kValueBackground);
    popSourceL = sourcePopup(Source, "popSourceL", QRect(2, 0, 35, 15), kValueBackground);

    // The two numbers are the section's top and height, and each section starts where the one
    // above ends: 17 + 13 = 30 for HA_Gain, 30 + 66 = 96 for High_Pass_Filter, and so on to 556 +
    // 259 = 815 for Fader. Changing a height means moving every section below it.
    switch_48v = section(frmMainOutline, "switch_48v", 17, 13, "brev_stin_layr_bak_fxrtn_+48v.png");
    onof48vL = phantomSwitch(switch_48v, "onof48vL", QRect(2, 1, 35, 11), "brev_stin_layr_nsw_48v.png");
    onof48vR = phantomSwitch(switch_48v, "onof48vR", QRect(41, 1, 35, 11), "brev_stin_layr_nsw_48v.png");

    HA_Gain = section(frmMainOutline, "HA_Gain", 30, 66, "brev_stin_layr_bak_stin_hagain.png");
    dialHAGainL = gainDial(HA_Gain, "dialHAGainL", QRect(2, 26, 33, 31), "brev_stin_layr_knb_left_61plusdisabled.png");
    dialHaGainR = gainDial(HA_Gain, "dialHaGainR", QRect(41, 26, 33, 31), "brev_stin_layr_knb_left_61plusdisabled.png");
    labHaGainL = valueLabel(HA_Gain, "labHaGainL", QRect(1, 11, 36, 12), true, 8);
    labHaGainR = valueLabel(HA_Gain, "labHaGainR", QRect(40, 11, 36, 12), true, 8);

    High_Pass_Filter = section(frmMainOutline, "High_Pass_Filter", 96, 26, "brev_stin_layr_bak_fxrtn_hpf.png");
    onoffHpf = switchButton(High_Pass_Filter, "onoffHpf", QRect(21, 1, 35, 11), "brev_stin_layr_nsw_hpf.png");
    labHpf = hpfSlider(High_Pass_Filter, "labHpf", QRect(21, 14, 36, 11), 8);

    Phase = section(frmMainOutline, "Phase", 122, 13, "brev_stin_layr_bak_stin_phase.png");
    onofPhaseR = switchButton(Phase, "onofPhaseR", QRect(41, 1, 35, 11), "brev_stin_layr_nsw_phase.png");
    onofPhaseL = switchButton(Phase, "onofPhaseL", QRect(2, 1, 35, 11), "brev_stin_layr_nsw_phase.png");

    Insert = section(frmMainOutline, "Insert", 135, 13, "brev_stin_layr_bak_stin_insert.png");
    onofInsertRL = switchButton(Insert, "onofInsertRL", QRect(21, 1, 35, 11), "brev_stin_layr_nsw_insert.png");

    Direct_Out = section(frmMainOutline, "Direct_Out", 148, 13, "brev_stin_layr_bak_stin_direct.png");
    onofDirectRL = switchButton(Direct_Out, "onofDirectRL", QRect(21, 1, 35, 11), "brev_stin_layr_nsw_direct.png");

    Gate = section(frmMainOutline, "Gate", 161, 21, "brev_stin_layr_bak_stin_gate.png");
    threshGateR = gateMeter(Gate, "threshGateR", QRect(41, 12, 35, 10));
    onofGate = switchButton(Gate, "onofGate", QRect(21, 1, 35, 11), "brev_stin_layr_nsw_gate.png");
    threshGateL = gateMeter(Gate, "threshGateL", QRect(2, 12, 35, 10));

    // Made directly as a picture frame because it starts at x = -1, which section has no argument
    // for. Its children shift along: the button at 21 lands at 20 on the strip.
    Compressor = NSFormCommon::pictureFrame(frmMainOutline, "Compressor", QRect(-1, 182, kSectionWidth, 24),
                                            "brev_stin_layr_bak_stin_comp.png");
    onofCompress = switchButton(Compressor, "onofCompress", QRect(21, 1, 35, 11), "brev_stin_layr_nsw_comp.png");
    metCompressL = compMeter(Compressor, "metCompressL", QRect(6, 14, 30, 8));
    metCompressR = compMeter(Compressor, "metCompressR", QRect(45, 14, 30, 8));

    Equalizer = section(frmMainOutline, "Equalizer", 206, 44, "brev_stin_layr_bak_stin_eq.png");
    onofEq = switchButton(Equalizer, "onofEq", QRect(21, 1, 35, 11), "brev_stin_layr_nsw_eq.png");
    eqEqualiser = eqCurve(Equalizer, "eqEqualiser", QRect(20, 13, 36, 31), "brev_stin_layr_bak_stin_eq.png",
                          "brev_stin_mstr_bak_mix_eq_gr.png");

    Delay = section(frmMainOutline, "Delay", 250, 23, "brev_stin_layr_bak_stindelay.png");
    onofDelay = switchButton(Delay, "onofDelay", QRect(21, 1, 35, 11), "brev_stin_layr_nsw_delay.png");
    slidDelayL = delaySlider(Delay, "slidDelayL", QRect(1, 14, 36, 9));
    slidDelayR = delaySlider(Delay, "slidDelayR", QRect(40, 14, 36, 9));

    Channel_No = section(frmMainOutline, "Channel_No", 273, 15, "brev_stin_layr_bak_stin_number.png");
    hotChan = numberLabel(Channel_No, "hotChan", QRect(0, 1, kSectionWidth, 14), "brev_stin_layr_bak_stin_number.png",
                          QRect(1, 1, 77, 13));
    hotChan->setLineWidth(0);

    CompositeAux = control<CCompositeAux_orbix>(frmMainOutline, "CompositeAux", QRect(0, 288, kSectionWidth, 214));
    // The pictures are told apart by position alone: background, on/post, off/pre, on/pre,
    // off/post, then the two nail pictures, post before pre. A swapped pair would still compile
    // and show the wrong state.
    setupSendComposite(CompositeAux,
                       {"brev_stin_layr_bak_ch_mixst_all.png", "brev_stin_layr_lmt_send_on_post_single.png",
                        "brev_stin_layr_lmt_send_off_pre_single.png", "brev_stin_layr_lmt_send_on_pre_single.png",
                        "brev_stin_layr_lmt_send_off_post_single.png", "brev_stin_layr_lmt_send_nail_post.png",
                        "brev_stin_layr_lmt_send_nail_pre.png"});

    Pan = section(frmMainOutline, "Pan", 502, 54, "brev_stin_layr_bak_ch_pan.png");
    dialPanL = stinPanDial(Pan, "dialPanL", QRect(2, 16, 33, 31));
    dialPanR = stinPanDial(Pan, "dialPanR", QRect(40, 16, 33, 31));
    labPanR = valueLabel(Pan, "labPanR", QRect(41, 1, 36, 11), false, 8);
    labPanL = valueLabel(Pan, "labPanL", QRect(2, 1, 36, 11), false, 8);

    Fader = section(frmMainOutline, "Fader", 556, 259, "brev_stin_layr_bak_stin_rest.png");
    onofIn = switchButton(Fader, "onofIn", QRect(21, 13, 35, 11), "brev_stin_layr_nsw_on.png");
    onofIn->setOnStateTrigger(1);
    fadFader = fader(Fader, "fadFader", QRect(31, 40, 19, 171), "brev_stin_mstr_fdr_level.png");
    onofCue = switchButton(Fader, "onofCue", QRect(22, 229, 35, 11), "brev_stin_layr_nsw_cue.png");
    cStateDisplayMulti1 = groupSafeDisplay(Fader, "cStateDisplayMulti1", QRect(69, 39, 6, 178),
                                           "brev_stin_layr_txt_groupsafe.png", "brev_stin_layr_txt_groupsafe_back.png");
    onofSelectL = selectButton(Fader, "onofSelectL", QRect(2, 1, 35, 11), "brev_stin_layr_nsw_select.png", 48);
    onofSelectR = selectButton(Fader, "onofSelectR", QRect(41, 1, 35, 11), "brev_stin_layr_nsw_select.png", 48);
    edNameL = nameEditor(Fader, "edNameL", QRect(1, 25, 36, 11), 8, FontUnit::Points);
    edNameR = nameEditor(Fader, "edNameR", QRect(40, 25, 36, 11), 8, FontUnit::Points);
    metL = levelMeter(Fader, "metL", QRect(53, 46, 3, 160), "brev_stin_layr_lmt_fader.png");
    metR = levelMeter(Fader, "metR", QRect(61, 46, 3, 160), "brev_stin_layr_lmt_fader.png");
    labVol = valueLabel(Fader, "labVol", QRect(22, 218, 36, 9), true, 8);

    CStin1_4Layout->addWidget(frmMainOutline, 0, 0);
    // Runs before the connections below, so the texts and addresses it sets cannot trigger this
    // strip's own slots.
    languageChange();
    resize(QSize(kStripWidth, kStripHeight).expandedTo(minimumSizeHint()));

    // Left comes before right in each pair. The members of a pair share a type, so the compiler
    // would not notice them exchanged.
    connectPairControls({dialHAGainL, dialHaGainR, labHaGainL, labHaGainR, dialPanL, dialPanR, labPanL, labPanR,
                         fadFader, labVol, CompositeAux});
    connect(dialHAGainL, &CValueControl_orbix::valueChanged, this, &CStin1_4::slotHaGainLeftDisplay);
    connect(dialHaGainR, &CValueControl_orbix::valueChanged, this, &CStin1_4::slotHaGainRightDisplay);
    // Both dials report to one slot, because the background depends on the two of them together.
    connect(dialHAGainL, &C48VDial_orbix::enabledUpdate, this, &CStin1_4::changeEnabledStatus4gain);
    connect(dialHaGainR, &C48VDial_orbix::enabledUpdate, this, &CStin1_4::changeEnabledStatus4gain);

    // Tells Qt that the contents stay fixed to the top left corner, so a resize repaints only the
    // newly exposed area.
    setAttribute(Qt::WA_StaticContents);
    // Four pictures for the four combinations of enabled dials: neither, left only, right only,
    // both. They are loaded once here, so changeEnabledStatus4gain only has to choose.
    haGainBackgrounds = loadHaGainBackgrounds(
        {"brev_stin_layr_bak_stin_hagain_disabled.png", "brev_stin_layr_bak_fxrtn_hagain_l.png",
         "brev_stin_layr_bak_fxrtn_hagain_r.png", "brev_stin_layr_bak_stin_hagain.png"});

    // Layers are appended in the order the sections stand on the strip, and their positions follow
    // from it: Source is 0, Delay 10, Channel_No 11, the six send layers 12 to 17, Pan 18 and
    // Fader 19. A new section belongs at its place from the top, which moves the positions after
    // it. Channel_No and Fader alone pass false here.
    m_layers.appendUILayer(Source, true);
    m_layers.appendUILayer(switch_48v, true, "+48V");
    m_layers.appendUILayer(HA_Gain, true, "HA Gain");
    m_layers.appendUILayer(High_Pass_Filter, true, "HPF");
    m_layers.appendUILayer(Phase, true);
    m_layers.appendUILayer(Insert, true);
    m_layers.appendUILayer(Direct_Out, true, "Direct Out");
    m_layers.appendUILayer(Gate, true);
    m_layers.appendUILayer(Compressor, true, "Comp");
    m_layers.appendUILayer(Equalizer, true, "EQ");
    m_layers.appendUILayer(Delay, true);
    m_layers.appendUILayer(Channel_No, false);
    appendSendLayers(m_layers, CompositeAux);
    m_layers.appendUILayer(Pan, true, "Pan/Balance");
    m_layers.appendUILayer(Fader, false);

    setupNameEdit();
    openChannelEditorFrom(hotChan, fadFader);
    // The namespace must be written out, since the member of the same name hides the helper inside
    // this class. The watcher comes last, when the pan dials that showPanMode changes already
    // exist.
    panModeWatcher = NSStripForm::panModeWatcher(this, tr("FCkInputPan/kPanMode"), m_panModeHop);
}

// The members are destroyed first and the child controls after them, by QWidget's destructor, so
// m_layers never outlives the sections it lists.
CStin1_4::~CStin1_4() = default;

CLayerData_orbix *CStin1_4::layerData()
{
    return &m_layers;
}

// Number 3 gives "STIN 3". languageChange empties this label, so the number has to be set after it
// has run.
void CStin1_4::setLayerNumber(int number)
{
    hotChan->setText(tr("STIN %1").arg(number));
}

// Leaves the decision to the caller: neither the widget index nor the mask changes the answer.
bool CStin1_4::adjustLayerVisibility(int, bool visible, unsigned int)
{
    return visible;
}

// Both popups lose the same range, so the left and right channels keep the same choice of sources.
void CStin1_4::postInitialize()
{
    popSourceL->removeMenuRange(137, 166);
    popSourceR->removeMenuRange(137, 166);
}

// Each editor follows its own channel's short name, FC for the left and FB for the right, so the
// two halves of a pair can be named separately.
void CStin1_4::setupNameEdit()
{
    TNameObserver_orbix::CreateAndConnect(edNameL, tr("FCkNameInputChannel/kNameShort"), false);
    TNameObserver_orbix::CreateAndConnect(edNameR, tr("FBkNameInputChannel/kNameShort"), false);
}

// The signal's argument does not say which dial changed, so both are asked again. With the left
// enabled and the right disabled, the helper gets true and false, whichever of the two reported
// last.
void CStin1_4::changeEnabledStatus4gain(bool)
{
    showHaGainBackground(HA_Gain, haGainBackgrounds, dialHAGainL->isEnabled(), dialHaGainR->isEnabled());
}

// The second picture is the one stinPanDial starts with, so leaving mode 3 gives the knobs back
// their first look. The two names have to stay the same.
void CStin1_4::slotInputPanModeChanged(int mode)
{
    NSStripForm::showPanMode(dialPanL, dialPanR, mode, "brev_stin_layr_knb_center_71plusdisabled.png",
                             "lumo_stin_layr_knb_center_61.png");
}

// Runs through m_panModeHop, which passes no value, so the mode is read from the watcher at this
// moment. If several changes come before it runs, the latest one is shown.
void CStin1_4::showPanMode()
{
    slotInputPanModeChanged(panModeWatcher->currentValue());
}

void CStin1_4::slotHaGainLeftDisplay(int value)
{
    showHaGainText(dialHAGainL, labHaGainL, value);
}

void CStin1_4::slotHaGainRightDisplay(int value)
{
    showHaGainText(dialHaGainR, labHaGainR, value);
}

// Addresses pass through tr like the visible texts, so a translation must leave them exactly as
// they are or the control binds elsewhere. FC addresses the left channel and FB the right; a
// control that serves the pair, such as the fader or the EQ switch, is bound through FC.
void CStin1_4::languageChange()
{
    setWindowTitle(tr("Form1"));
    popSourceR->setText(tr("NONE"));
    bindSourcePopup(popSourceR, tr("FBkPatchInInput/kPatchIn"));
    popSourceL->setText(tr("NONE"));
    bindSourcePopup(popSourceL, tr("FCkPatchInInput/kPatchIn"));
    bindPhantomSwitch(onof48vL, tr("FCkPatchInInput"));
    bindPhantomSwitch(onof48vR, tr("FBkPatchInInput"));
    bindGainDial(dialHAGainL, tr("FCkPatchInInput"));
    bindGainDial(dialHaGainR, tr("FBkPatchInInput"));
    labHaGainL->setText(QString());
    labHaGainR->setText(QString());
    onoffHpf->setText(QString());
    onoffHpf->setNamedAddress(tr("FCkInputHPF/kEQHPFOn"));
    labHpf->setNamedAddress(tr("FCkInputHPF/kEQHPFFreq"));
    onofPhaseR->setText(QString());
    onofPhaseR->setNamedAddress(tr("FBkInputPhase/kPhase"));
    onofPhaseL->setText(QString());
    onofPhaseL->setNamedAddress(tr("FCkInputPhase/kPhase"));
    onofInsertRL->setText(QString());
    onofInsertRL->setNamedAddress(tr("FCkInputInsert/kInsertOn"));
    onofDirectRL->setText(QString());
    onofDirectRL->setNamedAddress(tr("FCkInputDirectOut/"));
    // On and threshold come from one address for both meters, because the pair shares one gate.
    // The gain reduction is measured per channel, so each meter gets its own address outside the
    // loop.
    for (CThresholdMeter_orbix *meter : {threshGateR, threshGateL}) {
        meter->setStateNamedAddress(tr("FEkInputGate/kGateOn"));
        meter->setThresholdNamedAddress(tr("FEkInputGate/kGateThreshold"));
    }
    threshGateR->setNamedAddress(tr("FBkMeterInputRaw/kMeterInGateGR"));
    onofGate->setText(QString());
    onofGate->setNamedAddress(tr("FCkInputGate/kGateOn"));
    threshGateL->setNamedAddress(tr("FCkMeterInputRaw/kMeterInGateGR"));
    onofCompress->setText(QString());
    onofCompress->setNamedAddress(tr("FCkInputComp/kCompOn"));
    // Divided as for the gate: shared state and threshold, separate gain reduction.
    for (CThresholdMeter_orbix *meter : {metCompressL, metCompressR}) {
        meter->setStateNamedAddress(tr("FEkInputComp/kCompOn"));
        meter->setThresholdNamedAddress(tr("FEkInputComp/kCompThreshold"));
    }
    metCompressL->setNamedAddress(tr("FCkMeterInputRaw/kMeterInCompGR"));
    metCompressR->setNamedAddress(tr("FBkMeterInputRaw/kMeterInCompGR"));
    onofEq->setText(QString());
    onofEq->setNamedAddress(tr("FCkInputEQ/kEQOn"));
    eqEqualiser->setNamedAddress(tr("FCkInputEQ"));
    onofDelay->setText(QString());
    onofDelay->setNamedAddress(tr("FCkInputDelay/kDelayOn"));
    // The shown and the edited text use the same format, so a value does not change its look when
    // editing starts.
    slidDelayL->setFormatLabel(tr("%0.02f"));
    slidDelayL->setEditFormat(tr("%0.02f"));
    slidDelayL->setNamedAddress(tr("FCkInputDelay/kDelayTime"));
    slidDelayR->setFormatLabel(tr("%0.02f"));
    slidDelayR->setEditFormat(tr("%0.02f"));
    slidDelayR->setNamedAddress(tr("FBkInputDelay/kDelayTime"));
    hotChan->setText(QString());
    // The %1 is handed over unfilled, leaving the composite one pattern for its sends rather than
    // a single address.
    CompositeAux->setNamedAddress(tr("FCkInputToMix/kMix%1Level"));
    dialPanL->setNamedAddress(tr("FCkInputPan/kChannelPan"));
    dialPanR->setNamedAddress(tr("FBkInputPan/kChannelPan"));
    // A starting text for both labels, in place before the strip is bound and its dials have
    // values.
    labPanR->setText(tr("Centre"));
    labPanL->setText(tr("Centre"));
    onofIn->setText(QString());
    onofIn->setNamedAddress(tr("FCkInputOn/kChannelOn"));
    fadFader->setNamedAddress(tr("FCkInputFader/kFader"));
    onofCue->setText(QString());
    onofCue->setNamedAddress(tr("FCkSetupCueInput/kCueOn"));
    bindGroupSafeDisplay(cStateDisplayMulti1, tr("FCkInputDCA/kDCAAssign"));
    onofSelectL->setText(QString());
    onofSelectL->setNamedAddress(tr("FEkBackupKeySelect/kKeySelectSelCh"));
    onofSelectR->setText(QString());
    onofSelectR->setNamedAddress(tr("FDkBackupKeySelect/kKeySelectSelCh"));
    metL->setNamedAddress(tr("FCkMeterInputRaw"));
    metR->setNamedAddress(tr("FBkMeterInputRaw"));
    labVol->setText(QString());
    labVol->setNumberFormat(tr("%.2f"));
}

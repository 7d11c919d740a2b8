#include "cfxrtn1_4.h"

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
#include <csimplenotifier.h>
#include <cstatedisplaymulti_orbix.h>
#include <ctextslider_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <editoropener_orbix.h>
#include <guid.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <tnameobserver.h>

#include <QFrame>
#include <QGridLayout>

using namespace NSStripForm;

namespace {

constexpr int kWidth = 78;
constexpr int kHeight = 815;
constexpr int kSectionWidth = 77;
const QColor kForeground(165, 207, 211);
const QColor kValueBackground(48, 48, 112);

// The channel editor, opened from the number label.
constexpr V_GUID_orbix kChannelEditorClassId{0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B};

QPixmap picture(const char *name)
{
    return NS_Utilities::loadPixmap(QString::fromLatin1(name));
}

// The first six sections keep their size whatever their contents ask.
QFrame *section(QWidget *parent, const char *name, int y, int height, const char *background)
{
    QFrame *frame = NSFormCommon::pictureFrame(parent, name, QRect(0, y, kSectionWidth, height), background);
    frame->setFixedSize(kSectionWidth, height);
    return frame;
}

template<class Widget>
Widget *control(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new Widget(parent, name);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// The colours of the value style; the strip's own font.
void valueColours(QWidget *widget)
{
    NSFormCommon::setColours(widget, kForeground, kValueBackground);
}

COnOffButton_orbix *switchButton(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName)
{
    auto *button = control<COnOffButton_orbix>(parent, name, geometry);
    switchStyle(button, pictureName);
    return button;
}

CPopup_orbix *sourcePopup(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *popup = control<CPopup_orbix>(parent, name, geometry);
    NSFormCommon::setColours(popup, kForeground, QColor(49, 50, 119));
    QFont font = popup->font();
    font.setPointSize(8);
    popup->setFont(font);
    popup->setColumnsCount(8);
    popup->setLabelSize(QSize(55, 16));
    popup->setTableId(15);
    popup->setButtonTextColor(Qt::white);
    return popup;
}

C48V_orbix *phantomSwitch(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = control<C48V_orbix>(parent, name, geometry);
    switchStyle(button, "brev_fxrtn_layr_nsw_48v.png", 4);
    button->setHasDisableImage(true);
    return button;
}

C48VDial_orbix *gainDial(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *dial = control<C48VDial_orbix>(parent, name, geometry);
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setnSubImages(62);
    dial->setDisabledImageIndex(61);
    dial->setCombinedImage(picture("brev_fxrtn_layr_knb_left_61plusdisabled.png"));
    dial->setTableId(-3);
    return dial;
}

CLabelDisplay_orbix *valueLabel(QWidget *parent, const char *name, const QRect &geometry, bool editable)
{
    auto *label = control<CLabelDisplay_orbix>(parent, name, geometry);
    valueColours(label);
    label->setEditable(editable);
    return label;
}

CDial_orbix *panDial(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *dial = control<CDial_orbix>(parent, name, geometry);
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setnSubImages(61);
    dial->setCombinedImage(picture("lumo_fxrtn_layr_knb_center_61.png"));
    dial->setTableId(2);
    return dial;
}

CSelectButton_orbix *selectButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = control<CSelectButton_orbix>(parent, name, geometry);
    switchStyle(button, "brev_fxrtn_layr_nsw_select.png");
    button->setProperty("selBaseOffset", 56);
    return button;
}

CNameEditor_orbix *nameEditor(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *editor = control<CNameEditor_orbix>(parent, name, geometry);
    editor->setColours(QColor(0, 255, 0), kValueBackground);
    editor->setFocusPolicy(Qt::StrongFocus);
    editor->setFrame(false);
    editor->setMaxLength(4);
    editor->setAlignment(Qt::AlignHCenter);
    // The form's dot font is narrower than any stand-in: four characters fit its 30 pixels
    // at 8 pixels high, whatever the screen's resolution makes of a point.
    QFont font = editor->font();
    font.setPixelSize(8);
    editor->setFont(font);
    return editor;
}

CMeter_orbix *levelMeter(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *meter = control<CMeter_orbix>(parent, name, geometry);
    meter->setMeterImage(picture("brev_fxrtn_layr_lmt_fader.png"));
    meter->setMeterSelector(3);
    return meter;
}

} // namespace

CFxRtn1_4::CFxRtn1_4(QWidget *parent, const char *name)
    : QWidget(parent)
    , m_panModeHop(this, &CFxRtn1_4::showPanMode)
{
    setObjectName(QString::fromLatin1(name ? name : "CFxRtn1_4"));
    setMinimumSize(kWidth, kHeight);
    setMaximumSize(kWidth, kHeight);
    NSFormCommon::setForegroundColour(this, kForeground);
    NSFormCommon::setFontFamily(this, "Tarnhold Dot Font 1");
    CFxRtn1_4Layout = new QGridLayout(this);
    CFxRtn1_4Layout->setObjectName(QStringLiteral("CFxRtn1_4Layout"));
    CFxRtn1_4Layout->setContentsMargins(0, 0, 0, 0);
    CFxRtn1_4Layout->setSpacing(0);
    frmMainOutline = NSFormCommon::pictureFrame(this, "frmMainOutline", QRect(0, 0, kWidth, kHeight),
                                                "brev_fxrtn_layr_bgnd_strip.png");
    frmMainOutline->setMinimumSize(kWidth, kHeight);
    frmMainOutline->setMaximumSize(kWidth, kHeight);

    Source = new QFrame(frmMainOutline);
    Source->setObjectName(QStringLiteral("Source"));
    Source->setGeometry(0, 0, kSectionWidth, 17);
    Source->setFixedSize(kSectionWidth, 17);
    Source->setFrameShape(QFrame::NoFrame);
    NSFormCommon::setBackgroundColour(Source, QColor(33, 31, 44));
    QFont sourceFont = Source->font();
    sourceFont.setPointSize(6);
    Source->setFont(sourceFont);
    popSourceL = sourcePopup(Source, "popSourceL", QRect(2, 1, 35, 15));
    popSourceR = sourcePopup(Source, "popSourceR", QRect(41, 1, 35, 15));

    switch_48v = section(frmMainOutline, "switch_48v", 17, 13, "brev_fxrtn_layr_bak_stin_+48v.png");
    onof48vL = phantomSwitch(switch_48v, "onof48vL", QRect(2, 1, 35, 11));
    onof48vR = phantomSwitch(switch_48v, "onof48vR", QRect(41, 1, 35, 11));

    HA_Gain = section(frmMainOutline, "HA_Gain", 30, 66, "brev_fxrtn_layr_bak_fxrtn_hagain.png");
    dialHaGainR = gainDial(HA_Gain, "dialHaGainR", QRect(41, 26, 33, 31));
    dialHaGainL = gainDial(HA_Gain, "dialHaGainL", QRect(2, 26, 33, 31));
    lblHaGainL = valueLabel(HA_Gain, "lblHaGainL", QRect(1, 11, 36, 12), true);
    lblHaGainR = valueLabel(HA_Gain, "lblHaGainR", QRect(40, 11, 36, 12), true);

    High_Pass_Filter = section(frmMainOutline, "High_Pass_Filter", 96, 26, "layr_bak_fxrtn_hpf.PNG");
    lblHpf = control<CTextSlider_orbix>(High_Pass_Filter, "lblHpf", QRect(21, 14, 36, 11));
    valueColours(lblHpf);
    lblHpf->setFocusPolicy(Qt::ClickFocus);
    lblHpf->setTableId(10);
    lblHpf->setUseTableId(true);
    lblHpf->setEditable(true);
    onofHpf = switchButton(High_Pass_Filter, "onofHpf", QRect(21, 1, 35, 11), "brev_fxrtn_layr_nsw_hpf.png");

    Phase = section(frmMainOutline, "Phase", 122, 13, "brev_layr_bak_fxrtn_phase.png");
    cOnOffButton126 = switchButton(Phase, "cOnOffButton126", QRect(2, 1, 35, 11), "brev_stin_layr_nsw_phase.png");
    cOnOffButton127 = switchButton(Phase, "cOnOffButton127", QRect(41, 1, 35, 11), "brev_stin_layr_nsw_phase.png");

    Equalizer = section(frmMainOutline, "Equalizer", 135, 138, "brev_fxrtn_layr_bak_fxrtn_eq.png");
    Equalizer->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    onofEq = switchButton(Equalizer, "onofEq", QRect(21, 72, 35, 11), "brev_fxrtn_layr_nsw_eq.png");
    eqEq = control<CEqCurve_orbix>(Equalizer, "eqEq", QRect(20, 85, 36, 31));
    eqEq->setBackgroundImage(picture("brev_fxrtn_layr_bak_fxrtn_eq.png"));
    eqEq->setHandleImage(picture("brev_fxrtn_mstr_bak_mix_eq_gr.png"));

    Channel_No = NSFormCommon::pictureFrame(frmMainOutline, "Channel_No", QRect(0, 273, kSectionWidth, 15),
                                            "brev_fxrtn_layr_bak_fxrtn_number.png");
    hotChannel = control<CHotspotLabel_orbix>(Channel_No, "hotChannel", QRect(0, 1, kSectionWidth, 15));
    NSFormCommon::setForegroundColour(hotChannel, Qt::white);
    hotChannel->setAlignment(Qt::AlignCenter);
    hotChannel->setProperty("combinedImage", picture("brev_fxrtn_layr_bak_fxrtn_number.png"));
    hotChannel->setHotSpot(1, 1, 77, 14);

    Pan = NSFormCommon::pictureFrame(frmMainOutline, "Pan", QRect(0, 502, kSectionWidth, 54),
                                     "brev_fxrtn_layr_bak_fxrtn_pan.png");
    dialPanR = panDial(Pan, "dialPanR", QRect(41, 15, 33, 31));
    lblPanL = valueLabel(Pan, "lblPanL", QRect(1, 0, 36, 11), false);
    lblPanR = valueLabel(Pan, "lblPanR", QRect(40, 0, 36, 11), false);
    dialPanL = panDial(Pan, "dialPanL", QRect(2, 15, 33, 31));

    Fader = NSFormCommon::pictureFrame(frmMainOutline, "Fader", QRect(0, 556, kSectionWidth, 259),
                                       "brev_fxrtn_layr_bak_fxrtn_rest.png");
    onofCue = switchButton(Fader, "onofCue", QRect(22, 229, 35, 11), "brev_fxrtn_layr_nsw_cue.png");
    fadFader = control<CFader_orbix>(Fader, "fadFader", QRect(30, 41, 19, 169));
    fadFader->setFocusPolicy(Qt::ClickFocus);
    fadFader->setThumbImage(picture("brev_fxrtn_mstr_fdr_level.png"));
    // The form flips its fader as Qt 3's sliders needed (they ran downwards): here the
    // highest level already stands at the top.
    fadFader->setFlipValues(false);
    fadFader->setTableId(3);
    cStateDisplayMulti1 = control<CStateDisplayMulti_orbix>(Fader, "cStateDisplayMulti1", QRect(68, 38, 6, 178));
    cStateDisplayMulti1->setProperty("pixImgOnList", picture("brev_fxrtn_layr_txt_groupsafe.png"));
    cStateDisplayMulti1->setProperty("pixImgOffList", picture("brev_fxrtn_layr_txt_groupsafe_back.png"));
    cStateDisplayMulti1->setProperty("iTtlNumber", 18);
    onofIn = switchButton(Fader, "onofIn", QRect(21, 13, 35, 11), "brev_fxrtn_layr_nsw_on.png");
    onofIn->setOnStateTrigger(1);
    onofSelectL = selectButton(Fader, "onofSelectL", QRect(2, 1, 35, 11));
    edNameR = nameEditor(Fader, "edNameR", QRect(45, 24, 30, 12));
    onofSelectR = selectButton(Fader, "onofSelectR", QRect(41, 1, 35, 11));
    edNameL = nameEditor(Fader, "edNameL", QRect(5, 24, 30, 12));
    metL = levelMeter(Fader, "metL", QRect(53, 44, 3, 160));
    metR = levelMeter(Fader, "metR", QRect(61, 44, 3, 160));
    labVol = valueLabel(Fader, "labVol", QRect(23, 218, 36, 9), true);

    CompositeAux = control<CCompositeAux_orbix>(frmMainOutline, "CompositeAux", QRect(0, 288, kSectionWidth, 214));
    setupSendComposite(CompositeAux,
                       {"brev_fxrtn_layr_bak_fxrtn_mix_all.png", "brev_fxrtn_layr_lmt_send_on_post_single.png",
                        "brev_fxrtn_layr_lmt_send_off_pre_single.png", "brev_fxrtn_layr_lmt_send_on_pre_single.png",
                        "brev_fxrtn_layr_lmt_send_off_post_single.png", "brev_fxrtn_layr_lmt_send_nail_post.png",
                        "brev_fxrtn_layr_lmt_send_nail_pre.png"});

    CFxRtn1_4Layout->addWidget(frmMainOutline, 0, 0);
    languageChange();
    resize(QSize(kWidth, kHeight).expandedTo(minimumSizeHint()));

    for (CLabelDisplay_orbix *label : {lblPanL, lblPanR}) {
        connect(CompositeAux, &CCompositeAux_orbix::alternativeDisplayBegin, label, &CLabelDisplay_orbix::altDisplayBegin);
        connect(CompositeAux, &CCompositeAux_orbix::alternativeDisplayEnd, label, &CLabelDisplay_orbix::altDisplayEnd);
        connect(CompositeAux, &CCompositeAux_orbix::textualValueChange, label, &CLabelDisplay_orbix::setText);
    }
    connect(dialHaGainL, &CValueControl_orbix::textualValueChange, lblHaGainL, &CLabelDisplay_orbix::setText);
    connect(lblHaGainL, &CLabelDisplay_orbix::valueChanged, dialHaGainL, &CValueControl_orbix::acceptNum);
    connect(dialHaGainR, &CValueControl_orbix::textualValueChange, lblHaGainR, &CLabelDisplay_orbix::setText);
    connect(lblHaGainR, &CLabelDisplay_orbix::valueChanged, dialHaGainR, &CValueControl_orbix::acceptNum);
    connect(dialPanL, &CValueControl_orbix::textualValueChange, lblPanL, &CLabelDisplay_orbix::setText);
    connect(dialPanR, &CValueControl_orbix::textualValueChange, lblPanR, &CLabelDisplay_orbix::setText);
    connect(fadFader, &CValueControl_orbix::textualValueChange, labVol, &CLabelDisplay_orbix::setText);
    connect(labVol, &CLabelDisplay_orbix::valueChanged, fadFader, &CValueControl_orbix::acceptNum);
    connect(dialHaGainL, &C48VDial_orbix::enabledUpdate, lblHaGainL, &QWidget::setEnabled);
    connect(dialHaGainR, &C48VDial_orbix::enabledUpdate, lblHaGainR, &QWidget::setEnabled);
    connect(dialHaGainL, &C48VDial_orbix::enabledUpdate, this, &CFxRtn1_4::changeEnabledStatus4gain);
    connect(dialHaGainR, &C48VDial_orbix::enabledUpdate, this, &CFxRtn1_4::changeEnabledStatus4gain);
    connect(dialHaGainL, &CValueControl_orbix::valueChanged, this, &CFxRtn1_4::slotHaGainLeftDisplay);
    connect(dialHaGainR, &CValueControl_orbix::valueChanged, this, &CFxRtn1_4::slotHaGainRightDisplay);

    setAttribute(Qt::WA_StaticContents);
    haGainBackgrounds = loadHaGainBackgrounds(
        {"brev_fxrtn_layr_bak_fxrtn_hagain_disabled.png", "brev_fxrtn_layr_bak_fxrtn_hagain_L.png",
         "brev_fxrtn_layr_bak_fxrtn_hagain_R.png", "brev_fxrtn_layr_bak_fxrtn_hagain.png"});

    m_layers.appendUILayer(Source, true, "Source");
    m_layers.appendUILayer(switch_48v, true, "+48V");
    m_layers.appendUILayer(HA_Gain, true, "HA Gain");
    m_layers.appendUILayer(High_Pass_Filter, true, "HPF");
    m_layers.appendUILayer(Phase, true, "Phase");
    m_layers.appendUILayer(Equalizer, true, "EQ");
    m_layers.appendUILayer(Channel_No, false);
    for (const char *mix : {"MIX 1-4", "MIX 5-8", "MIX 9-12", "MIX 13-16", "MIX 17-20", "MIX 21-24"})
        m_layers.appendUILayer(CompositeAux, true, mix);
    m_layers.appendUILayer(Pan, true, "Pan/Balance");
    m_layers.appendUILayer(Fader, false);

    TNameObserver_orbix::CreateAndConnect(edNameL, tr("FAkNameInputChannel/kNameShort"), false);
    TNameObserver_orbix::CreateAndConnect(edNameR, tr("F9kNameInputChannel/kNameShort"), false);
    QFont numberFont = hotChannel->font();
    numberFont.setPointSize(8);
    hotChannel->setFont(numberFont);
    new EditorOpener_orbix(hotChannel, fadFader, kChannelEditorClassId, 2, EditorOpener_orbix::kControlButton, 0);
    new EditorOpener_orbix(hotChannel, fadFader, kChannelEditorClassId, 1, 0, 0);

    panModeWatcher = new CStripWatcher(this);
    panModeWatcher->setNamedAddress(tr("FAkInputPan/kPanMode"));
    // Reports come on the console's thread too: the knobs change on the GUI thread.
    connect(panModeWatcher, &CSimpleNotifier_orbix::valueChanged, this, [this] { m_panModeHop.request(); },
            Qt::DirectConnection);
}

CFxRtn1_4::~CFxRtn1_4() = default;

CLayerData_orbix *CFxRtn1_4::layerData()
{
    return &m_layers;
}

void CFxRtn1_4::setLayerNumber(const int number)
{
    hotChannel->setText(tr("FX RTN%1").arg(number));
}

bool CFxRtn1_4::adjustLayerVisibility(int, bool visible, unsigned int)
{
    return visible;
}

void CFxRtn1_4::postInitialize()
{
    if (popSourceL)
        popSourceL->removeMenuRange(137, 166);
    if (popSourceR)
        popSourceR->removeMenuRange(137, 166);
}

void CFxRtn1_4::changeEnabledStatus4gain(bool)
{
    showHaGainBackground(HA_Gain, haGainBackgrounds, dialHaGainL->isEnabled(), dialHaGainR->isEnabled());
}

void CFxRtn1_4::slotInputPanModeChanged(int mode)
{
    const QPixmap knob = picture(mode == 3 ? "brev_fxrtn_layr_knb_center_71plusdisabled.png"
                                           : "lumo_fxrtn_layr_knb_center_61.png");
    dialPanL->setCombinedImage(knob);
    dialPanR->setCombinedImage(knob);
}

void CFxRtn1_4::showPanMode()
{
    slotInputPanModeChanged(panModeWatcher->currentValue());
}

void CFxRtn1_4::slotHaGainLeftDisplay(int value)
{
    if (IMemAPI *model = dialHaGainL->memAPI()) {
        QString text;
        model->valueText(0, -3, &text, 0, value, 0, 0, 0);
        lblHaGainL->setText(text);
    }
}

void CFxRtn1_4::slotHaGainRightDisplay(int value)
{
    if (IMemAPI *model = dialHaGainR->memAPI()) {
        QString text;
        model->valueText(0, -3, &text, 0, value, 0, 0, 0);
        lblHaGainR->setText(text);
    }
}

void CFxRtn1_4::languageChange()
{
    setWindowTitle(tr("Form1"));
    popSourceL->setText(QString());
    popSourceL->setGroupOverride(tr("1;48;8;64;16;6;4"));
    popSourceL->setNamedAddress(tr("FAkPatchInInput/kPatchIn"));
    popSourceR->setText(QString());
    popSourceR->setGroupOverride(tr("1;48;8;64;16;6;4"));
    popSourceR->setNamedAddress(tr("F9kPatchInInput/kPatchIn"));
    onof48vL->setText(QString());
    onof48vL->setXtraInfo(tr("kRX812/kRX812Phantom1"));
    onof48vL->setNamedAddress(tr("FAkPatchInInput"));
    onof48vR->setText(QString());
    onof48vR->setXtraInfo(tr("kRX812/kRX812Phantom1"));
    onof48vR->setNamedAddress(tr("F9kPatchInInput"));
    dialHaGainR->setXtraInfo(tr("kRX812/kRX812Gain1"));
    dialHaGainR->setNamedAddress(tr("F9kPatchInInput"));
    dialHaGainL->setXtraInfo(tr("kRX812/kRX812Gain1"));
    dialHaGainL->setNamedAddress(tr("FAkPatchInInput"));
    lblHpf->setNamedAddress(tr("FAkInputHPF/kEQHPFFreq"));
    onofHpf->setText(QString());
    onofHpf->setNamedAddress(tr("FAkInputHPF/kEQHPFOn"));
    cOnOffButton126->setText(QString());
    cOnOffButton126->setNamedAddress(tr("FAkInputPhase/kPhase"));
    cOnOffButton127->setText(QString());
    cOnOffButton127->setNamedAddress(tr("F9kInputPhase/kPhase"));
    onofEq->setText(QString());
    onofEq->setNamedAddress(tr("FAkInputEQ/kEQOn"));
    eqEq->setNamedAddress(tr("FAkInputEQ"));
    hotChannel->setText(QString());
    dialPanR->setNamedAddress(tr("F9kInputPan/kChannelPan"));
    lblPanL->setText(QString());
    lblPanR->setText(QString());
    dialPanL->setNamedAddress(tr("FAkInputPan/kChannelPan"));
    onofCue->setText(QString());
    onofCue->setNamedAddress(tr("FAkSetupCueInput/kCueOn"));
    fadFader->setNamedAddress(tr("FAkInputFader/kFader"));
    cStateDisplayMulti1->setProperty("strItemGroups", tr("8;16"));
    cStateDisplayMulti1->setProperty("strItemStarts", tr("80;161"));
    cStateDisplayMulti1->setXtraInfo(
        tr("00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn"));
    cStateDisplayMulti1->setNamedAddress(tr("FAkInputDCA/kDCAAssign"));
    onofIn->setText(QString());
    onofIn->setNamedAddress(tr("FAkInputOn/kChannelOn"));
    onofSelectL->setText(QString());
    onofSelectL->setNamedAddress(tr("FEkBackupKeySelect/kKeySelectSelCh"));
    onofSelectR->setText(QString());
    onofSelectR->setNamedAddress(tr("FDkBackupKeySelect/kKeySelectSelCh"));
    metL->setNamedAddress(tr("FAkMeterInputRaw"));
    metR->setNamedAddress(tr("F9kMeterInputRaw"));
    labVol->setNumberFormat(tr("%.2f"));
    CompositeAux->setNamedAddress(tr("FAkInputToMix/kMix%1Level"));
}

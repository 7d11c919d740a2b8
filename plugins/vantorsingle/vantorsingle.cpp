/*
 * Builds the compressor's form and switches its meter area between four modes. buildWidgets
 * creates the controls, languageChange gives them their parameter addresses, connectWidgets ties
 * dials to labels and selector buttons to meterSelectionChanged, and init starts in gain
 * reduction. From then on a selector change leads through meterSelectionChanged to one of four
 * mode methods, which records m_meterMode and shows one meter pair. The two VU modes share a pair
 * of widgets, which showVU readdresses and binds again.
 */
#include "vantorsingle.h"

#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpixmapmeter_orbix.h>
#include <cradiobutton_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <formcontrols.h>
#include <imemapi.h>
#include <nsutilities.h>

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>

namespace {

constexpr int kWidth = 530;
constexpr int kHeight = 203;
constexpr QSize kDialSize(40, 38);
constexpr QSize kLabelSize(44, 12);
constexpr QSize kMeterSize(127, 43);
// The three meter pairs share this x and the two y values below, so they lie on top of each other;
// showing one pair means hiding the other two.
constexpr int kMeterX = 329;
constexpr int kUpperMeterY = 44;
constexpr int kLowerMeterY = 118;

// Adds the prefix but no extension: dial and meter callers pass a full file name, while makeRadio
// passes a stem and appends the rest itself.
QString picture(const char *name)
{
    return QStringLiteral("brev_vnts_") + QString::fromLatin1(name);
}

CDial_orbix *makeDial(QWidget *parent, const char *name, QPoint at, const char *pictureName, int subImages)
{
    return NSFormControls::pictureDial(parent, name, QRect(at, kDialSize), picture(pictureName), subImages);
}

CLabelDisplay_orbix *labelUnder(QWidget *parent, const char *name, const CDial_orbix *dial, int y)
{
    return NSFormControls::valueLabelUnder(parent, name, dial, y, kLabelSize, QColor(255, 255, 255), QColor(0, 0, 0));
}

CPixmapMeter_orbix *makeMeter(QWidget *parent, const char *name, int y, const char *pictureName, int subImages)
{
    return NSFormControls::pictureMeter(parent, name, QRect(QPoint(kMeterX, y), kMeterSize), picture(pictureName),
                                        subImages);
}

// The y is relative to the parent frame. The stem gives three file names: "VantorGR" becomes
// brev_vnts_VantorGROff.png, brev_vnts_VantorGRDown.png and brev_vnts_VantorGROn.png.
CRadioButton_orbix *makeRadio(QWidget *parent, const char *name, int y, const char *stem)
{
    auto *radio = new CRadioButton_orbix(parent, name);
    radio->setGeometry(0, y, 29, 29);
    radio->setFocusPolicy(Qt::NoFocus);
    const QString base = picture(stem);
    radio->setPixmaps(NS_Utilities::loadPixmap(base + QStringLiteral("Off.png")),
                      NS_Utilities::loadPixmap(base + QStringLiteral("Down.png")),
                      NS_Utilities::loadPixmap(base + QStringLiteral("On.png")));
    return radio;
}

} // namespace

VantorSingle::VantorSingle(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CEffectForm_orbix(parent, name ? name : "VantorSingle", flags)
{
    setUpForm(QSize(kWidth, kHeight));
}

VantorSingle::~VantorSingle() = default;

// Needs the widgets from buildWidgets. The ratio dial is left out because it has no value label.
void VantorSingle::connectWidgets()
{
    connect(vntr_inputDial, &CValueControl_orbix::textualValueChange, vntr_inputLabel,
            &CLabelDisplay_orbix::setTextNoUnit);
    connect(vntr_attackDial, &CValueControl_orbix::textualValueChange, vntr_attackLabel,
            &CLabelDisplay_orbix::setTextNoUnit);
    connect(vntr_releaseDial, &CValueControl_orbix::textualValueChange, vntr_releaseLabel,
            &CLabelDisplay_orbix::setTextNoUnit);
    connect(vntr_outputDial, &CValueControl_orbix::textualValueChange, vntr_outputLabel,
            &CLabelDisplay_orbix::setTextNoUnit);
    // A new choice notifies twice, the released button and the chosen one, in an order
    // that is the group's: each notification follows the button checked now.
    for (CRadioButton_orbix *radio : {vntr_GRRadio, vntr_Push_10Radio, vntr_Push_20Radio, vntr_OffRadio})
        connect(radio, &CRadioButton_orbix::stateChanged, this, &VantorSingle::meterSelectionChanged);
}

void VantorSingle::buildWidgets()
{
    // Created first because Qt stacks later siblings above earlier ones; made last, it would cover
    // the controls.
    background = new QLabel(this);
    background->setObjectName(QStringLiteral("background"));
    background->setGeometry(0, 0, kWidth, 200);
    background->setPixmap(NS_Utilities::loadPixmap(picture("Vantorback_stereo.png")));
    background->setScaledContents(true);

    vntr_inputDial = makeDial(this, "vntr_inputDial", QPoint(38, 46), "VantorVo_Input.png", 51);
    vntr_outputDial = makeDial(this, "vntr_outputDial", QPoint(38, 120), "VantorVo_Output.png", 51);
    vntr_ratioDial = makeDial(this, "vntr_ratioDial", QPoint(126, 46), "VantorVo_Ratio.png", 5);
    vntr_attackDial = makeDial(this, "vntr_attackDial", QPoint(216, 50), "VantorVo_Attack.png", 51);
    vntr_releaseDial = makeDial(this, "vntr_releaseDial", QPoint(216, 124), "VantorVo_Release.png", 51);
    // Each label's y is its dial's y plus 46: 46 gives 92, 120 gives 166, 50 gives 96 and 124
    // gives 170.
    vntr_inputLabel = labelUnder(this, "vntr_inputLabel", vntr_inputDial, 92);
    vntr_outputLabel = labelUnder(this, "vntr_outputLabel", vntr_outputDial, 166);
    vntr_attackLabel = labelUnder(this, "vntr_attackLabel", vntr_attackDial, 96);
    vntr_releaseLabel = labelUnder(this, "vntr_releaseLabel", vntr_releaseDial, 170);

    vntr_autoToggle = NSFormControls::pictureButton(this, QStringLiteral("vntr_autoToggle"), QRect(111, 124, 37, 58),
                                                    picture("VantorSwitchAutoOff.png"), 3);
    vntr_sideToggle = NSFormControls::pictureButton(this, QStringLiteral("vntr_sideToggle"), QRect(160, 124, 37, 58),
                                                    picture("VantorSwitchSideOff.png"), 3);

    vntr_GRMeter_L = makeMeter(this, "vntr_GRMeter_L", kUpperMeterY, "vntr_VU_gr.png", 41);
    vntr_GRMeter_R = makeMeter(this, "vntr_GRMeter_R", kLowerMeterY, "vntr_VU_gr.png", 41);
    vntr_VUMeter_L = makeMeter(this, "vntr_VUMeter_L", kUpperMeterY, "vntr_VU_on.png", 52);
    vntr_VUMeter_R = makeMeter(this, "vntr_VUMeter_R", kLowerMeterY, "vntr_VU_on.png", 52);
    vntr_OffMeter_L = makeMeter(this, "vntr_OffMeter_L", kUpperMeterY, "vntr_VU_off.png", 1);
    vntr_OffMeter_R = makeMeter(this, "vntr_OffMeter_R", kLowerMeterY, "vntr_VU_off.png", 1);

    buttonGroupFrame = new QFrame(this);
    buttonGroupFrame->setObjectName(QStringLiteral("buttonGroup"));
    // Four buttons of 29 pixels stand at 0, 29, 58 and 87, so they fill the 116-pixel height
    // without gaps.
    buttonGroupFrame->setGeometry(478, 52, 29, 4 * 29);
    // The group is no widget and draws nothing; it makes the buttons exclusive, and the frame, as
    // its parent, deletes it.
    buttonGroup = new QButtonGroup(buttonGroupFrame);
    buttonGroup->setExclusive(true);
    vntr_GRRadio = makeRadio(buttonGroupFrame, "vntr_GRRadio", 0, "VantorGR");
    vntr_Push_10Radio = makeRadio(buttonGroupFrame, "vntr_Push_10Radio", 29, "VantorPush-6");
    vntr_Push_20Radio = makeRadio(buttonGroupFrame, "vntr_Push_20Radio", 58, "VantorPush-16");
    vntr_OffRadio = makeRadio(buttonGroupFrame, "vntr_OffRadio", 87, "VantorOFF");
    // The ids 0 to 3 follow the order of TMeterMode, but the mode is chosen by comparing button
    // pointers, so nothing here depends on that match.
    int id = 0;
    for (CRadioButton_orbix *radio : {vntr_GRRadio, vntr_Push_10Radio, vntr_Push_20Radio, vntr_OffRadio})
        buttonGroup->addButton(radio, id++);
}

// Sets addresses as well as texts, so the widgets must already exist.
void VantorSingle::languageChange()
{
    setWindowTitle(QStringLiteral("Vantor9s"));
    buttonGroupFrame->setWindowTitle(QStringLiteral("buttonGroup3"));
    NSFormControls::setAddresses({
        {vntr_inputDial, "FEkEffect/kEffectParam1", -101},   {vntr_ratioDial, "FEkEffect/kEffectParam2", -1},
        {vntr_attackDial, "FEkEffect/kEffectParam3", -104},  {vntr_releaseDial, "FEkEffect/kEffectParam4", -105},
        {vntr_outputDial, "FEkEffect/kEffectParam5", -102},
    });
    vntr_autoToggle->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam6"));
    vntr_sideToggle->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam7"));
    // The gain reduction pair keeps these addresses in every mode. The VU pair gets its addresses
    // in showVU, since they depend on the selected mode, and the off pair is given none.
    vntr_GRMeter_L->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterGR1"));
    vntr_GRMeter_R->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterGR2"));
    // The list type is spelled out because the elements point to different button classes, from
    // which no common type would be deduced. Empty texts leave the pictures alone on the buttons.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *>{
             vntr_autoToggle, vntr_sideToggle, vntr_GRRadio, vntr_Push_10Radio, vntr_Push_20Radio, vntr_OffRadio})
        button->setText(QString());
}

void VantorSingle::init()
{
    setUnitIndex(0);
    // Freezes whatever size the form has now, so the size must be set before this.
    setFixedSize(size());
    buttonGroup->button(buttonGroup->id(vntr_GRRadio))->setChecked(true);
    // Called directly so that the starting mode does not depend on setChecked sending a
    // notification; a repeated call gives the same result.
    VUGRMeterChanged();
}

// May run twice for one choice, so the mode methods must bear repeating. With no button checked no
// branch matches, and the mode and meters stay as they are.
void VantorSingle::meterSelectionChanged()
{
    QAbstractButton *checked = buttonGroup->checkedButton();
    if (checked == vntr_Push_10Radio)
        VU10MeterChanged();
    else if (checked == vntr_Push_20Radio)
        VU20MeterChanged();
    else if (checked == vntr_OffRadio)
        VUMeterOff();
    else if (checked == vntr_GRRadio)
        VUGRMeterChanged();
}

void VantorSingle::VUGRMeterChanged()
{
    m_meterMode = kGainReduction;
    vntr_GRMeter_L->show();
    vntr_GRMeter_R->show();
    for (QWidget *meter : {vntr_OffMeter_L, vntr_OffMeter_R, vntr_VUMeter_L, vntr_VUMeter_R})
        meter->hide();
}

// Changes the mode and visibility only; the hidden meters keep the addresses they had.
void VantorSingle::VUMeterOff()
{
    m_meterMode = kMetersOff;
    for (QWidget *meter : {vntr_VUMeter_L, vntr_VUMeter_R, vntr_GRMeter_L, vntr_GRMeter_R})
        meter->hide();
    vntr_OffMeter_L->show();
    vntr_OffMeter_R->show();
}

void VantorSingle::VU10MeterChanged()
{
    m_meterMode = kVU10;
    showVU("FEkMeterEffectRaw/kMeterVU1", "FEkMeterEffectRaw/kMeterVU2");
}

// Uses the same two widgets as VU10MeterChanged, moved to the unit's second VU pair.
void VantorSingle::VU20MeterChanged()
{
    m_meterMode = kVU20;
    showVU("FEkMeterEffectRaw/kMeterVU3", "FEkMeterEffectRaw/kMeterVU4");
}

void VantorSingle::showVU(const char *upper, const char *lower)
{
    for (QWidget *meter : {vntr_OffMeter_L, vntr_OffMeter_R, vntr_GRMeter_L, vntr_GRMeter_R})
        meter->hide();
    vntr_VUMeter_L->show();
    vntr_VUMeter_R->show();
    // Each meter is reset before it moves to its new address, so that a reading from the other VU
    // pair is not carried over.
    vntr_VUMeter_L->resetMeter();
    vntr_VUMeter_L->setNamedAddress(QString::fromLatin1(upper));
    vntr_VUMeter_R->resetMeter();
    vntr_VUMeter_R->setNamedAddress(QString::fromLatin1(lower));
    // Binding comes after both addresses are set, and covers just these two meters instead of the
    // whole form. Without a model the new addresses simply stay on the widgets.
    if (IMemAPI *model = getMemAPI()) {
        model->bindWidgetTree(vntr_VUMeter_L, unitIndex());
        model->bindWidgetTree(vntr_VUMeter_R, unitIndex());
    }
}

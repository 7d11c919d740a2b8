/*
 * Builds the form of a two-machine tape effect and keeps its pictures, meters and label colours in
 * step with the tape type of each side and the record mode. A tape type goes out through
 * updateLeftView or updateRightView to the widgets of that side, and updateVUControls then reads
 * the type back from the machine pictures to dress the shared meters. The record mode decides
 * which side those meters follow and which addresses the level meters read. The views must
 * therefore be updated before updateVUControls runs, and m_recordMode before the label colours are
 * set.
 */
#include "spoolbox.h"

#include <addoneffect_ieditorextensions.h>
#include <clabeldisplay_orbix.h>
#include <cmoviewidget_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpixmapmeter_orbix.h>
#include <cpixmapswitcher_orbix.h>
#include <cpulldownmenu_orbix.h>
#include <csimplenotifier.h>
#include <cvaluecontrol_orbix.h>
#include <formcontrols.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <nsutilities.h>

#include <QFrame>

#include <algorithm>

namespace {

constexpr int kWidth = 530;
constexpr int kHeight = 270;
constexpr QSize kDialSize(33, 31);
constexpr QSize kLabelSize(45, 12);

// The machines' pictures by record mode, the VU meters' by tape type.
const char *const kRightMachine[] = {"brev_spbx_SXswiss70_nr_right.png", "brev_spbx_SXcomb_r_right.png"};
// Indexed by m_recordMode, so both machine tables need an entry for 0 and for 1.
const char *const kLeftMachine[] = {"brev_spbx_SXswiss70_nr_left.png", "brev_spbx_SXcomb_r_left.png"};
// One whole picture per tape type; the meter's picture is replaced when the type changes, while
// the level meters hold all four types in one picture.
const char *const kUpperVuMeter[] = {"brev_spbx_SXVuMeter1_1.png", "brev_spbx_SXVuMeter1_2.png",
                                     "brev_spbx_SXVuMeter1_3.png", "brev_spbx_SXVuMeter1_4.png"};
const char *const kLowerVuMeter[] = {"brev_spbx_SXVuMeter2_1.png", "brev_spbx_SXVuMeter2_2.png",
                                     "brev_spbx_SXVuMeter2_3.png", "brev_spbx_SXVuMeter2_4.png"};

// The tables hold four tape types: anything else counts as the nearest.
int tapeType(int t)
{
    // Keeps table lookups within bounds: -3 becomes 0 and 9 becomes 3.
    return std::clamp(t, 0, Spoolbox::kTapeTypes - 1);
}

QString picture(const char *name)
{
    // Adds the common prefix, so callers pass short names: "SXVoB_L.png" becomes
    // "brev_spbx_SXVoB_L.png". The names in the machine and VU tables already carry the prefix and
    // go straight to pixmap().
    return QStringLiteral("brev_spbx_") + QString::fromLatin1(name);
}

QPixmap pixmap(const char *fullName)
{
    return NS_Utilities::loadPixmap(QString::fromLatin1(fullName));
}

CDial_orbix *makeDial(QWidget *parent, const char *name, QPoint at, const char *pictureName)
{
    CDial_orbix *dial = NSFormControls::pictureDial(parent, name, QRect(at, kDialSize), picture(pictureName), 51);
    // One image category per tape type, which is what lets setCurrentImage take a tape type as its
    // index.
    dial->setnImageCategories(4);
    return dial;
}

// Under its dial.
CLabelDisplay_orbix *labelUnder(QWidget *parent, const char *name, const CDial_orbix *dial)
{
    // The label's top is the dial's top plus its height and a gap of 2: a dial at y 118 gives 118
    // + 31 + 2 = 151. The dial must already have its position.
    return NSFormControls::valueLabelUnder(parent, name, dial, dial->y() + kDialSize.height() + 2, kLabelSize,
                                           QColor(255, 255, 255), QColor(0, 0, 0));
}

COnOffButton_orbix *makeSwitch(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName)
{
    COnOffButton_orbix *button = NSFormControls::pictureButton(parent, QString::fromLatin1(name), geometry,
                                                               picture(pictureName), 2);
    button->setProperty("imagesSwapped", true);
    return button;
}

CPixmapMeter_orbix *makeMeter(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName,
                              int subImages, int categories)
{
    CPixmapMeter_orbix *meter = NSFormControls::pictureMeter(parent, name, geometry, picture(pictureName), subImages);
    meter->setnImageCategories(categories);
    return meter;
}

CPullDownMenu_orbix *makePullDown(QWidget *parent, const char *name, QPoint at)
{
    auto *menu = new CPullDownMenu_orbix(parent, name);
    menu->setGeometry(QRect(at, QSize(90, 14)));
    menu->setnSubImages(4);
    menu->setCombinedImage(NS_Utilities::loadPixmap(picture("SXPDMenuSwiss70.png")));
    return menu;
}

CPixmapSwitcher_orbix *makeMachine(QWidget *parent, const char *name, QPoint at, const char *fullName)
{
    auto *machine = new CPixmapSwitcher_orbix(parent, name);
    machine->move(at);
    machine->setnSubImages(4);
    machine->setCombinedImage(pixmap(fullName));
    // The switcher is only moved, never given a size here; its dimensions are updated once the
    // picture and its count of sub-images are set.
    machine->updateDimensions();
    return machine;
}

} // namespace

Spoolbox::Spoolbox(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CEffectForm_orbix(parent, name ? name : "Spoolbox", flags)
{
    setUpForm(QSize(kWidth, kHeight));
}

Spoolbox::~Spoolbox() = default;

// Creates the widgets at fixed places on the background picture. Addresses and signal connections
// are left to languageChange and connectWidgets, which use the pointers stored here.
void Spoolbox::buildWidgets()
{
    container = NSFormCommon::pictureFrame(this, "container", QRect(0, 0, kWidth, kHeight), "brev_spbx_SXBack.png");
    QWidget *c = container;

    leftPixmapSwitcher = makeMachine(c, "leftPixmapSwitcher", QPoint(25, 23), kLeftMachine[0]);
    rightPixmapSwitcher = makeMachine(c, "rightPixmapSwitcher", QPoint(343, 23), kRightMachine[0]);
    leftPullDownMenu = makePullDown(c, "leftPullDownMenu", QPoint(110, 6));
    rightPullDownMenu = makePullDown(c, "rightPullDownMenu", QPoint(350, 6));
    recordToggleControl = makeSwitch(c, "recordToggleControl", QRect(250, 7, 30, 14), "SXrecordOff.png");

    farLeftDial = makeDial(c, "farLeftDial", QPoint(32, 118), "SXVoB_L.png");
    leftTopDial = makeDial(c, "leftTopDial", QPoint(90, 118), "SXVoS_LHigh.png");
    bottomLeftDial = makeDial(c, "bottomLeftDial", QPoint(148, 118), "SXVoS_LBias.png");
    lowDial = makeDial(c, "lowDial", QPoint(350, 118), "SXVoS_RLow.png");
    rightTopDial = makeDial(c, "rightTopDial", QPoint(408, 118), "SXVoS_RHigh.png");
    farRightDial = makeDial(c, "farRightDial", QPoint(466, 118), "SXVoB_R.png");

    LevelMeter1 = makeMeter(c, "LevelMeter1", QRect(238, 47, 60, 6), "SXLevelMeter1_1.png", 18, 4);
    // A single category, because updateVUControls loads another picture for each tape type instead
    // of switching within one.
    VuMeter1 = makeMeter(c, "VuMeter1", QRect(205, 55, 127, 43), "SXVuMeter1_1.png", 60, 1);
    LevelMeter2 = makeMeter(c, "LevelMeter2", QRect(238, 126, 60, 6), "SXLevelMeter2_1.png", 18, 4);
    VuMeter2 = makeMeter(c, "VuMeter2", QRect(205, 134, 127, 43), "SXVuMeter2_1.png", 60, 1);
    // Lies over the lower pair of meters, so updateVUControls shows either this dial or those
    // meters, never both.
    vuAdjustDial = makeDial(c, "vuAdjustDial", QPoint(243, 126), "SXVoS_VUad.png");

    MakeUpToggle = NSFormControls::pictureButton(c, QStringLiteral("MakeUpToggle"), QRect(49, 169, 37, 14),
                                                 picture("SXMUSwiss70Off.png"), 2);
    MakeUpToggle->setnImageCategories(4);

    tapeMovie = new CMovieWidget_orbix(c, "tapeMovie");
    tapeMovie->setGeometry(0, 209, 530, 37);
    vuAdjustToggle = NSFormControls::pictureButton(c, QStringLiteral("vuAdjustToggle"), QRect(34, 254, 60, 14),
                                                   picture("SXvuAdjustOff.png"), 2);
    vuAdjustToggle->setOperation(QStringLiteral("Push"));
    speedToggleControl = makeSwitch(c, "speedToggleControl", QRect(284, 254, 60, 14), "SXspeedOff.png");
    oldNewToggleControl = makeSwitch(c, "oldNewToggleControl", QRect(427, 254, 60, 14), "SXoldNewOff.png");

    // The labels come after the dials because each one takes its position from its dial.
    lHighDisplay_2_2 = labelUnder(c, "lHighDisplay_2_2", farLeftDial);
    lHighDisplay = labelUnder(c, "lHighDisplay", leftTopDial);
    lHighDisplay_2 = labelUnder(c, "lHighDisplay_2", bottomLeftDial);
    lHighDisplay_2_2_2_2 = labelUnder(c, "lHighDisplay_2_2_2_2", lowDial);
    lHighDisplay_2_2_2_2_2 = labelUnder(c, "lHighDisplay_2_2_2_2_2", rightTopDial);
    lHighDisplay_2_2_2_2_2_2 = labelUnder(c, "lHighDisplay_2_2_2_2_2_2", farRightDial);
    lHighDisplay_2_2_2 = labelUnder(c, "lHighDisplay_2_2_2", vuAdjustDial);
}

// Sets the parameter addresses and the menu entries as well as the texts, so the widgets have no
// address until this has run.
void Spoolbox::languageChange()
{
    setWindowTitle(QStringLiteral("Spoolbox"));
    setWindowIconText(QString());
    NSFormControls::setAddresses({
        {farLeftDial, "FEkEffect/kEffectParam2", -105},    {leftTopDial, "FEkEffect/kEffectParam3", -109},
        {bottomLeftDial, "FEkEffect/kEffectParam4", -113}, {farRightDial, "FEkEffect/kEffectParam6", -106},
        {rightTopDial, "FEkEffect/kEffectParam7", -110},   {lowDial, "FEkEffect/kEffectParam8", -114},
        {vuAdjustDial, "FEkBackupEffect/kEffectVUAdjust", -10},
    });
    // The order of the entries must match the picture tables: the fourth entry, America 70, stands
    // for tape type 3.
    const QString tapes = QStringLiteral("Swiss 70;Swiss 78;Swiss 85;America 70");
    leftPullDownMenu->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam1"));
    leftPullDownMenu->setMenuItemList(tapes);
    rightPullDownMenu->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam5"));
    rightPullDownMenu->setMenuItemList(tapes);
    speedToggleControl->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam9"));
    oldNewToggleControl->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam10"));
    MakeUpToggle->setNamedAddress(QStringLiteral("FEkEffect/kEffectParam11"));
    recordToggleControl->setNamedAddress(QStringLiteral("FEkBackupEffect/kEffectVUType"));
    VuMeter1->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
    VuMeter2->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU2"));
    // These are the level meter addresses for record mode 0; meterModeChange replaces them when
    // the mode changes, while the two VU meters keep theirs.
    LevelMeter1->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU3"));
    LevelMeter2->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU4"));
    tapeMovie->setImageFileNameList(QStringLiteral("tapeAnimOld.mng;tapeAnimNew.mng"));
    for (COnOffButton_orbix *button :
         {speedToggleControl, oldNewToggleControl, MakeUpToggle, recordToggleControl, vuAdjustToggle})
        button->setText(QString());
}

void Spoolbox::connectWidgets()
{
    // These five dials show the bare value; the two connected after the loop use setText and so
    // pass the text on unchanged.
    const std::pair<CDial_orbix *, CLabelDisplay_orbix *> withoutUnit[] = {
        {leftTopDial, lHighDisplay},           {farLeftDial, lHighDisplay_2_2},
        {lowDial, lHighDisplay_2_2_2_2},       {rightTopDial, lHighDisplay_2_2_2_2_2},
        {farRightDial, lHighDisplay_2_2_2_2_2_2},
    };
    for (const auto &[dial, label] : withoutUnit)
        connect(dial, &CValueControl_orbix::textualValueChange, label, &CLabelDisplay_orbix::setTextNoUnit);
    connect(bottomLeftDial, &CValueControl_orbix::textualValueChange, lHighDisplay_2, &CLabelDisplay_orbix::setText);
    connect(vuAdjustDial, &CValueControl_orbix::textualValueChange, lHighDisplay_2_2_2, &CLabelDisplay_orbix::setText);

    connect(this, &Spoolbox::updateLeftView, leftPixmapSwitcher, &CPixmapSwitcher_orbix::setCurrentImage);
    connect(this, &Spoolbox::updateRightView, rightPixmapSwitcher, &CPixmapSwitcher_orbix::setCurrentImage);
    // The menus listen to the view signals too, so a type set from code through setCurrentImage
    // also reaches them.
    connect(this, &Spoolbox::updateLeftView, leftPullDownMenu, &CPullDownMenu_orbix::indexChanged);
    connect(this, &Spoolbox::updateRightView, rightPullDownMenu, &CPullDownMenu_orbix::indexChanged);
    for (CDial_orbix *dial : {bottomLeftDial, farLeftDial, leftTopDial})
        connect(this, &Spoolbox::updateLeftView, dial, &CValueControl_orbix::setCurrentImage);
    for (CDial_orbix *dial : {farRightDial, rightTopDial, lowDial})
        connect(this, &Spoolbox::updateRightView, dial, &CValueControl_orbix::setCurrentImage);
    // The dial first takes the left type here; updateVUControls, called after the signal, then
    // gives it the type of the side in use.
    connect(this, &Spoolbox::updateLeftView, vuAdjustDial, &CValueControl_orbix::setCurrentImage);
    connect(recordToggleControl, &QAbstractButton::toggled, this, &Spoolbox::handleRecord);
    connect(leftPullDownMenu, &CPullDownMenu_orbix::valueChanged, this, &Spoolbox::setLeftImage);
    connect(rightPullDownMenu, &CPullDownMenu_orbix::valueChanged, this, &Spoolbox::setRightImage);
    // Connected to clicked, not toggled, because each click flips m_vuAdjustMode, whatever state
    // the button itself reports.
    connect(vuAdjustToggle, &QAbstractButton::clicked, this, &Spoolbox::doVUChange);
    connect(oldNewToggleControl, &QAbstractButton::toggled, tapeMovie, &CMovieWidget_orbix::toggleMovie);
    connect(speedToggleControl, &QAbstractButton::toggled, tapeMovie, &CMovieWidget_orbix::playBackSpeed);
}

// Puts the form in its starting state: tape type 1 on both sides, record mode 0, and the meters
// shown instead of the VU adjust dial.
void Spoolbox::init()
{
    setUnitIndex(0);
    setFixedSize(size());
    // Cleared before setCurrentImage, whose call of updateVUControls reads it to choose between
    // dial and meters.
    m_vuAdjustMode = false;
    setCurrentImage(1);
    recordToggleControl->setOn(false);
    oldNewToggleControl->setOn(false);
    speedToggleControl->setOn(false);
    VuMeter1->resetMeter();
    VuMeter2->resetMeter();
    m_recordMode = 0;
    // setCurrentImage changes the views but not these members, so they are set here to the same
    // type 1.
    m_leftTapeType = 1;
    m_rightTapeType = 1;
}

bool Spoolbox::isSpeedOn() const
{
    return speedToggleControl->isOn();
}

// Passes both button states to the movie once the base class has finished, since a button that did
// not change state would send no toggled signal.
void Spoolbox::postInitialize(IMemAPI *m)
{
    CEffectForm_orbix::postInitialize(m);
    tapeMovie->playBackSpeed(speedToggleControl->isOn());
    tapeMovie->toggleMovie(oldNewToggleControl->isOn());
}

// Takes the record mode from the stored effect parameter, where any value but 0 means on, and
// dresses the form for it.
void Spoolbox::unitLocked(IMemAPI &model)
{
    handleRecord(NSAddOnEffect::readEffectParameter(model, NSAddOnEffect::kEffectVUTypeEntry, unitIndex()) != 0);
    updateVUControls();
}

// Gives both sides the same tape type, clamped to the table range, and always returns 1. The
// remembered types and label colours are left as they are.
int Spoolbox::setCurrentImage(int t)
{
    t = tapeType(t);
    emit updateLeftView(t);
    emit updateRightView(t);
    updateVUControls();
    return 1;
}

void Spoolbox::setLeftImage(int t)
{
    t = tapeType(t);
    // Must come before updateVUControls, which reads the type back from the machine picture that
    // this signal changes.
    emit updateLeftView(t);
    updateVUControls();
    m_leftTapeType = t;
    setLeftFontColor(t);
}

void Spoolbox::setRightImage(int t)
{
    t = tapeType(t);
    emit updateRightView(t);
    updateVUControls();
    m_rightTapeType = t;
    setRightFontColor(t);
}

// Switches the whole form between the two record modes: label colours, level meter addresses, VU
// meters and both machine pictures.
void Spoolbox::handleRecord(bool enabled)
{
    // Set first, because the colour functions below use it to decide which side owns the VU adjust
    // label.
    m_recordMode = enabled ? 1 : 0;
    setLeftFontColor(m_leftTapeType);
    setRightFontColor(m_rightTapeType);
    meterModeChange(m_recordMode);
    updateVUControls();
    // Painting of the right machine is held back until it has its new picture and place, so it is
    // not drawn at the old position.
    rightPixmapSwitcher->setUpdatesEnabled(false);
    leftPixmapSwitcher->setCombinedImage(pixmap(kLeftMachine[m_recordMode]));
    leftPixmapSwitcher->updateDimensions();
    rightPixmapSwitcher->setCombinedImage(pixmap(kRightMachine[m_recordMode]));
    rightPixmapSwitcher->updateDimensions();
    // Applies the current tape type again to the newly loaded pictures, so the change of mode
    // keeps each machine's type.
    leftPixmapSwitcher->setCurrentImage(leftPixmapSwitcher->currentImage());
    rightPixmapSwitcher->setCurrentImage(rightPixmapSwitcher->currentImage());
    // QRect::right() is the last column inside the rectangle, hence the + 1. A left machine at x
    // 25 with a width of 318 ends at 342, and the right one starts at 343.
    rightPixmapSwitcher->move(leftPixmapSwitcher->geometry().right() + 1, leftPixmapSwitcher->y());
    rightPixmapSwitcher->setUpdatesEnabled(true);
    rightPixmapSwitcher->repaint();
}

// Refreshes everything the two sides share, from the state of the widgets and m_vuAdjustMode. It
// changes no tape type, so it can be called repeatedly.
void Spoolbox::updateVUControls()
{
    // The shared controls follow the right machine while the record button is on, otherwise the
    // left. With left at 0, right at 2 and record on, a is 2 and the third picture of each VU
    // table is loaded.
    const int a = tapeType(recordToggleControl->isOn() ? rightPixmapSwitcher->currentImage()
                                                       : leftPixmapSwitcher->currentImage());
    vuAdjustDial->setCurrentImage(a);
    // This button belongs to the left machine and follows it in either record mode.
    MakeUpToggle->setCurrentImage(tapeType(leftPixmapSwitcher->currentImage()));
    LevelMeter1->setCurrentImage(a);
    LevelMeter2->setCurrentImage(a);
    VuMeter1->setCombinedImage(pixmap(kUpperVuMeter[a]));
    // The erase pixmap is renewed after each change of picture, before the repaint is requested.
    VuMeter1->updateErasePixmap();
    VuMeter1->update();
    VuMeter2->setCombinedImage(pixmap(kLowerVuMeter[a]));
    VuMeter2->updateErasePixmap();
    VuMeter2->update();
    vuAdjustDial->setEnabled(m_vuAdjustMode);
    vuAdjustDial->setVisible(m_vuAdjustMode);
    // The lower meters give way to the dial and its label; the upper pair stays visible in both
    // modes.
    LevelMeter2->setVisible(!m_vuAdjustMode);
    VuMeter2->setVisible(!m_vuAdjustMode);
    lHighDisplay_2_2_2->setVisible(m_vuAdjustMode);
}

void Spoolbox::doVUChange()
{
    m_vuAdjustMode = !m_vuAdjustMode;
    updateVUControls();
}

void Spoolbox::setFontColour(const QList<CLabelDisplay_orbix *> &labels, int id)
{
    // Types 0 and 1 give red, 2 and 3 white. The cast turns a negative id into a large number, so
    // it also gives white.
    const QColor colour = static_cast<unsigned>(id) <= 1 ? QColor(255, 0, 0) : QColor(255, 255, 255);
    for (CLabelDisplay_orbix *label : labels) {
        NSFormCommon::setForegroundColour(label, colour);
        const QString text = label->text();
        // Emptying the text first makes the second setText a real change, so the label takes up
        // the new colour even though its words stay the same.
        label->setText(QString());
        label->setText(text);
    }
}

void Spoolbox::setLeftFontColor(int id)
{
    QList<CLabelDisplay_orbix *> labels{lHighDisplay, lHighDisplay_2, lHighDisplay_2_2};
    // The VU adjust label takes the colour of the side that the meters follow: the left in record
    // mode 0, the right in mode 1. Exactly one of the two colour functions includes it.
    if (m_recordMode == 0)
        labels.append(lHighDisplay_2_2_2);
    setFontColour(labels, id);
}

void Spoolbox::setRightFontColor(int id)
{
    QList<CLabelDisplay_orbix *> labels{lHighDisplay_2_2_2_2, lHighDisplay_2_2_2_2_2, lHighDisplay_2_2_2_2_2_2};
    if (m_recordMode == 1)
        labels.append(lHighDisplay_2_2_2);
    setFontColour(labels, id);
}

// Points the two level meters at the addresses for the given mode and binds them again. Without a
// model nothing is changed; the result is 0 in either case.
int Spoolbox::meterModeChange(int mode)
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return 0;
    const bool recording = mode == 1;
    const std::pair<CPixmapMeter_orbix *, QString> meters[] = {
        {LevelMeter1, recording ? QStringLiteral("FEkMeterEffectRaw/kMeterVU5") : QStringLiteral("FEkMeterEffectRaw/kMeterVU3")},
        {LevelMeter2, recording ? QStringLiteral("FEkMeterEffectRaw/kMeterVU6") : QStringLiteral("FEkMeterEffectRaw/kMeterVU4")},
    };
    for (const auto &[meter, address] : meters) {
        if (!meter)
            continue;
        // The element index is kept so that the meter is bound to the same element under its new
        // address.
        const int index = meter->elementIndex();
        meter->setNamedAddress(address);
        // Follows setNamedAddress, so that the binding is made with the new address.
        model->bindWidgetTree(meter, index);
    }
    return 0;
}

void Spoolbox::setPlaybackSpeed(bool status)
{
    speedToggleControl->setOn(status);
    // Called directly as well, so the movie gets the speed even when the button already has this
    // state and sends no toggled signal.
    tapeMovie->playBackSpeed(status);
}

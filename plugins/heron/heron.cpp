/*
 * Builds the window of a six-band equaliser effect and handles folding its curve away, the FLAT
 * button, the type button and the gain controls that depend on the filter type. Dials, switches,
 * meters and graph are bound to the model by name in languageChange(), while the value labels take
 * their text from the dials' signals. buildWidgets() has to come before languageChange(),
 * connectWidgets() and init(), which use the widgets it creates. The fold state lives in
 * m_barStatus, and m_controlsMoved tells whether the widgets have been moved to match it.
 */
#include "heron.h"

#include <chotspotlabel_orbix.h>
#include <chrngraph_orbix.h>
#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpixmapmeter_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <formcontrols.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <nsutilities.h>

#include <QBuffer>
#include <QDataStream>
#include <QFrame>
#include <QTimer>

#include <memory>

namespace {

constexpr int kWidth = 530;
constexpr int kHeight = 400;
// How far the close bar moves, and the window shrinks, when the curve folds away.
constexpr int kFoldHeight = 192;
// The held FLAT button's timer first fires one second after the press and then once a second until
// it is stopped.
constexpr int kFlatRepeatMs = 1000;

constexpr QSize kDialSize(33, 31);
constexpr QSize kLabelSize(45, 12);
// Band k's column (1-6).
constexpr int bandX(int band)
{
    // Columns lie 57 pixels apart: band 1 starts at 175, band 2 at 232 and band 6 at 460.
    return 175 + 57 * (band - 1);
}

QString picture(const char *name)
{
    // "HRNVo_LC.png" becomes "brev_heron_HRNVo_LC.png". The calls in buildWidgets() that go to
    // NSFormCommon spell the prefix out themselves.
    return QStringLiteral("brev_heron_") + QString::fromLatin1(name);
}

CDial_orbix *makeDial(QWidget *parent, const char *name, QPoint at, const char *pictureName, int subImages)
{
    return NSFormControls::pictureDial(parent, name, QRect(at, kDialSize), picture(pictureName), subImages);
}

// Under the dial it names the value of.
CLabelDisplay_orbix *makeLabel(QWidget *parent, const char *name, const CDial_orbix *dial, int y)
{
    return NSFormControls::valueLabelUnder(parent, name, dial, y, kLabelSize, QColor(236, 236, 236),
                                           QColor(59, 80, 94));
}

COnOffButton_orbix *makeButton(QWidget *parent, const char *name, const QRect &geometry, const char *pictureName,
                               int subImages)
{
    return NSFormControls::pictureButton(parent, QString::fromLatin1(name), geometry, picture(pictureName),
                                         subImages);
}

CPixmapMeter_orbix *makeMeter(QWidget *parent, const char *name, int x, const char *pictureName)
{
    CPixmapMeter_orbix *meter =
        NSFormControls::pictureMeter(parent, name, QRect(x, 88, 11, 75), picture(pictureName), 12);
    meter->setFixedSize(11, 75);
    return meter;
}

QString effectParameter(int n)
{
    return QStringLiteral("FEkEffect/kEffectParam") + QString::number(n);
}

} // namespace

Heron::Heron(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CEffectForm_orbix(parent, name ? name : "Heron", flags)
{
    setUpForm(QSize(kWidth, kHeight));
}

Heron::~Heron() = default;

void Heron::buildWidgets()
{
    backGround = NSFormCommon::pictureFrame(this, "backGround", QRect(0, 0, kWidth, kHeight),
                                            "brev_heron_HRNBack.png");
    // The controls are children of the background, so when translateControls() shortens it,
    // whatever lies below its new lower edge is cut off.
    QWidget *bg = backGround;

    // LC and HC choose a filter type from 4 pictures. They stand in the Q row of bands 1 and 6,
    // which have no Q dial, one pixel left of the column.
    volumeDialLC = makeDial(bg, "volumeDialLC", QPoint(174, 16), "HRNVo_LC.png", 4);
    volumeDialHC = makeDial(bg, "volumeDialHC", QPoint(459, 16), "HRNVo_HC.png", 4);
    // The Q dials are numbered one behind their band: volumeDialQ1 belongs to band 2, as its
    // column and its parameter 5 show.
    volumeDialQ1 = makeDial(bg, "volumeDialQ1", QPoint(bandX(2), 16), "HRNVo_Q2.png", 51);
    volumeDialQ2 = makeDial(bg, "volumeDialQ2", QPoint(bandX(3), 16), "HRNVo_Q3.png", 51);
    volumeDialQ3 = makeDial(bg, "volumeDialQ3", QPoint(bandX(4), 16), "HRNVo_Q4.png", 51);
    volumeDialQ4 = makeDial(bg, "volumeDialQ4", QPoint(bandX(5), 16), "HRNVo_Q5.png", 51);
    volumeDialF1 = makeDial(bg, "volumeDialF1", QPoint(bandX(1), 63), "HRNVo_F1.png", 51);
    volumeDialF2 = makeDial(bg, "volumeDialF2", QPoint(bandX(2), 63), "HRNVo_F2.png", 51);
    volumeDialF3 = makeDial(bg, "volumeDialF3", QPoint(bandX(3), 63), "HRNVo_F3.png", 51);
    volumeDialF4 = makeDial(bg, "volumeDialF4", QPoint(bandX(4), 63), "HRNVo_F4.png", 51);
    volumeDialF5 = makeDial(bg, "volumeDialF5", QPoint(bandX(5), 63), "HRNVo_F5.png", 51);
    volumeDialF6 = makeDial(bg, "volumeDialF6", QPoint(bandX(6), 63), "HRNVo_F6.png", 51);
    volumeDialG1 = makeDial(bg, "volumeDialG1", QPoint(bandX(1), 110), "HRNVo_G1.png", 52);
    volumeDialG2 = makeDial(bg, "volumeDialG2", QPoint(bandX(2), 110), "HRNVo_G2.png", 51);
    volumeDialG3 = makeDial(bg, "volumeDialG3", QPoint(bandX(3), 110), "HRNVo_G3.png", 51);
    volumeDialG4 = makeDial(bg, "volumeDialG4", QPoint(bandX(4), 110), "HRNVo_G4.png", 51);
    volumeDialG5 = makeDial(bg, "volumeDialG5", QPoint(bandX(5), 110), "HRNVo_G5.png", 51);
    volumeDialG6 = makeDial(bg, "volumeDialG6", QPoint(bandX(6), 110), "HRNVo_G6.png", 52);
    // The gain dials of bands 1 and 6 have 52 pictures where the others have 51. Counted from 0,
    // index 51 is that extra last picture, kept for the disabled dial.
    volumeDialG1->setProperty("disabledImageIndex", 51);
    volumeDialG6->setProperty("disabledImageIndex", 51);
    volumeDialL = makeDial(bg, "volumeDialL", QPoint(20, 104), "HRNVolumeDial.png", 51);
    volumeDialR = makeDial(bg, "volumeDialR", QPoint(115, 104), "HRNVolumeDial.png", 51);

    Q1Label = makeLabel(bg, "Q1Label", volumeDialQ1, 50);
    Q2Label = makeLabel(bg, "Q2Label", volumeDialQ2, 50);
    Q3Label = makeLabel(bg, "Q3Label", volumeDialQ3, 50);
    Q4Label = makeLabel(bg, "Q4Label", volumeDialQ4, 50);
    F1_Label = makeLabel(bg, "F1_Label", volumeDialF1, 96);
    F2Label = makeLabel(bg, "F2Label", volumeDialF2, 96);
    F3_Label = makeLabel(bg, "F3_Label", volumeDialF3, 96);
    F4_Label = makeLabel(bg, "F4_Label", volumeDialF4, 96);
    F5_Label = makeLabel(bg, "F5_Label", volumeDialF5, 96);
    F6_Label = makeLabel(bg, "F6_Label", volumeDialF6, 96);
    G1Label = makeLabel(bg, "G1Label", volumeDialG1, 150);
    G2Label = makeLabel(bg, "G2Label", volumeDialG2, 150);
    G3Label = makeLabel(bg, "G3Label", volumeDialG3, 150);
    G4Label = makeLabel(bg, "G4Label", volumeDialG4, 150);
    G5Label = makeLabel(bg, "G5Label", volumeDialG5, 150);
    G6Label = makeLabel(bg, "G6Label", volumeDialG6, 150);
    volInLabel = makeLabel(bg, "volInLabel", volumeDialL, 140);
    volOutLabel = makeLabel(bg, "volOutLabel", volumeDialR, 140);

    const char *switches[] = {"HRNsw1redOff.png",   "HRNsw2orangeOff.png", "HRNsw3yellowOff.png",
                              "HRNsw4greenOff.png", "HRNsw5blueOff.png",   "HRNsw6purpleOff.png"};
    // Holds the addresses of the members because the loop creates the buttons and stores them
    // there. Both arrays must stay in band order, since band - 1 indexes the two alike.
    COnOffButton_orbix **toggles[] = {&sw1Toggle, &sw2Toggle, &sw3Toggle, &sw4Toggle, &sw5Toggle, &sw6Toggle};
    for (int band = 1; band <= 6; ++band) {
        const QByteArray name = "sw" + QByteArray::number(band) + "Toggle";
        *toggles[band - 1] = makeButton(bg, name.constData(), QRect(bandX(band) + 5, 164, 25, 10),
                                        switches[band - 1], 4);
    }

    typeToggle = makeButton(bg, "typeToggle", QRect(110, 58, 28, 22), "HRNTypeSWOn.png", 2);
    typeToggle->setOperation(QStringLiteral("Push"));
    driveCleanToggle = makeButton(bg, "driveCleanToggle", QRect(31, 47, 50, 11), "HRNTypeLEDOn.png", 2);
    LevelMeterL = makeMeter(bg, "LevelMeterL", 87, "HRNLevelMeter_L.png");
    LevelMeterR = makeMeter(bg, "LevelMeterR", 98, "HRNLevelMeter_R.png");
    // Four pixels left of where band 1's ON switch would touch it.
    flatToggle = makeButton(bg, "flatToggle", QRect(148, 166, 28, 13), "HRNFlatSWOn.png", 2);
    flatToggle->setOperation(QStringLiteral("Push"));
    flatToggle->setProperty("imagesSwapped", true);

    HRNGraphBG = new CHRNGraph_orbix(bg, "HRNGraphBG");
    HRNGraphBG->setGeometry(9, 197, 511, 178);
    HRNGraphBG->setBackgroundImage(NS_Utilities::loadPixmap(picture("HRNGraphbackground.png")));
    zoomOutButton = makeButton(bg, "zoomOutButton", QRect(466, 203, 22, 14), "HRNZoomOutOff.png", 2);
    zoomOutButton->setOperation(QStringLiteral("Push"));
    zoomInButton = makeButton(bg, "zoomInButton", QRect(490, 203, 22, 14), "HRNZoomInOff.png", 2);
    zoomInButton->setOperation(QStringLiteral("Push"));

    closeBarLabel = new CHotspotLabel_orbix(bg, "closeBarLabel");
    // The bar takes the last 20 of the window's 400 rows. Folded, it starts at 188 and takes the
    // last 20 of 208.
    closeBarLabel->setGeometry(0, 380, kWidth, 20);
    closeBarLabel->setCombinedImage(NS_Utilities::loadPixmap(picture("hrnClosedBar.png")));
    NSFormCommon::setBackgroundPicture(closeBarLabel, "brev_heron_hrnClosedBar.png");
    closeBarLabel->setHotSpot(200, 0, 128, 20);
}

void Heron::languageChange()
{
    setWindowTitle(QStringLiteral("HeronEq"));
    // A band has four parameters in a row: band 2 has Q at 5, F at 6, G at 7 and its switch at 8.
    // In bands 1 and 6 the LC and HC dials take the Q place, at 1 and 21. The two volume dials
    // follow at 25 and 26.
    NSFormControls::setAddresses({
        {volumeDialLC, effectParameter(1), -1},    {volumeDialF1, effectParameter(2), -118},
        {volumeDialG1, effectParameter(3), -119},  {volumeDialQ1, effectParameter(5), -101},
        {volumeDialF2, effectParameter(6), -102},  {volumeDialG2, effectParameter(7), -103},
        {volumeDialQ2, effectParameter(9), -105},  {volumeDialF3, effectParameter(10), -106},
        {volumeDialG3, effectParameter(11), -107}, {volumeDialQ3, effectParameter(13), -109},
        {volumeDialF4, effectParameter(14), -110}, {volumeDialG4, effectParameter(15), -111},
        {volumeDialQ4, effectParameter(17), -113}, {volumeDialF5, effectParameter(18), -114},
        {volumeDialG5, effectParameter(19), -115}, {volumeDialHC, effectParameter(21), -1},
        {volumeDialF6, effectParameter(22), -122}, {volumeDialG6, effectParameter(23), -123},
        {volumeDialL, effectParameter(25), -125},  {volumeDialR, effectParameter(26), -126},
    });
    COnOffButton_orbix *switches[] = {sw1Toggle, sw2Toggle, sw3Toggle, sw4Toggle, sw5Toggle, sw6Toggle};
    // The switch is the fourth parameter of its band: index 0 gives 4 and index 5 gives 24.
    for (int band = 0; band < 6; ++band)
        switches[band]->setNamedAddress(effectParameter(4 * (band + 1)));
    // The type button and the indicator share parameter 27; typeButtonPushed() relies on this when
    // it passes the click on.
    typeToggle->setNamedAddress(effectParameter(27));
    driveCleanToggle->setNamedAddress(effectParameter(27));
    // Unlike the dials, the graph gets the name of the effect block alone, without a parameter.
    HRNGraphBG->setNamedAddress(QStringLiteral("FEkEffect"));
    LevelMeterL->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
    LevelMeterR->setNamedAddress(QStringLiteral("FEkMeterEffectRaw/kMeterVU2"));
    for (COnOffButton_orbix *button : {sw1Toggle, sw2Toggle, sw3Toggle, sw4Toggle, sw5Toggle, sw6Toggle, typeToggle,
                                       driveCleanToggle, flatToggle, zoomInButton, zoomOutButton})
        button->setText(QString());
}

void Heron::connectWidgets()
{
    const std::pair<CDial_orbix *, CLabelDisplay_orbix *> labelled[] = {
        {volumeDialF1, F1_Label}, {volumeDialG1, G1Label}, {volumeDialQ1, Q1Label},   {volumeDialF2, F2Label},
        {volumeDialG2, G2Label},  {volumeDialQ2, Q2Label}, {volumeDialF3, F3_Label},  {volumeDialG3, G3Label},
        {volumeDialQ3, Q3Label},  {volumeDialF4, F4_Label}, {volumeDialG4, G4Label},  {volumeDialQ4, Q4Label},
        {volumeDialF5, F5_Label}, {volumeDialG5, G5Label}, {volumeDialF6, F6_Label},  {volumeDialG6, G6Label},
        {volumeDialL, volInLabel}, {volumeDialR, volOutLabel},
    };
    // The labels have no address of their own, so a dial missing from this list would leave its
    // label without a value. LC and HC have no label.
    for (const auto &[dial, label] : labelled)
        connect(dial, &CValueControl_orbix::textualValueChange, label, &CLabelDisplay_orbix::setText);
    // The enabled state of volumeDialG1 has two writers: this signal and
    // handleChageLowFilterType(). Qt calls directly connected slots in the order of connection, so
    // on a change of LC the graph's setG1Status() runs before that handler.
    connect(HRNGraphBG, &CHRNGraph_orbix::setEq1SelDisabled, volumeDialG1, &QWidget::setDisabled);
    connect(zoomInButton, &QAbstractButton::pressed, HRNGraphBG, &CHRNGraph_orbix::doZoomIn);
    connect(zoomOutButton, &QAbstractButton::pressed, HRNGraphBG, &CHRNGraph_orbix::doZoomOut);
    connect(volumeDialLC, &CValueControl_orbix::valueChanged, HRNGraphBG, &CHRNGraph_orbix::setG1Status);
    connect(volumeDialHC, &CValueControl_orbix::valueChanged, HRNGraphBG, &CHRNGraph_orbix::setG6Status);
    connect(closeBarLabel, &CHotspotLabel_orbix::hotspotClicked, this, &Heron::handleCloseBar);
    // FLAT acts on the press: the curve goes flat at once, and a button still held after a second
    // gets the graph's doDefault() as well.
    connect(flatToggle, &QAbstractButton::pressed, this, &Heron::startFlatSeq);
    connect(flatToggle, &QAbstractButton::clicked, this, &Heron::resetFlatTimer);
    // Let go off the button, FLAT gives no click: the hold ends all the same.
    connect(flatToggle, &QAbstractButton::released, this, &Heron::resetFlatTimer);
    connect(typeToggle, &QAbstractButton::clicked, this, &Heron::typeButtonPushed);
    connect(volumeDialLC, &CValueControl_orbix::valueChanged, this, &Heron::handleChageLowFilterType);
    connect(volumeDialHC, &CValueControl_orbix::valueChanged, this, &Heron::handleChangeHighFilterType);
}

void Heron::init()
{
    setUnitIndex(0);
    flatTimer = new QTimer(this);
    connect(flatTimer, &QTimer::timeout, HRNGraphBG, &CHRNGraph_orbix::doDefault);
    // The widgets stand where buildWidgets() put them, which is the unfolded layout, so no move is
    // pending.
    m_controlsMoved = true;
    m_barStatus = false;
    // Both heights come from the window's present height, so this has to run while the window is
    // unfolded: 400 gives 208 for the folded one.
    m_collapsedHeight = height() - kFoldHeight;
    m_fullHeight = m_currentHeight = height();
    updateSize();
}

void Heron::updateSize()
{
    m_currentHeight = m_barStatus ? m_collapsedHeight : m_fullHeight;
    // A fixed size keeps the user from resizing the window, so each fold has to set it anew.
    setFixedSize(width(), m_currentHeight);
}

void Heron::handleCloseBar()
{
    m_barStatus = !m_barStatus;
    // Allows translateControls() one move for the new status; updateSize() then fits the window to
    // it.
    m_controlsMoved = false;
    translateControls();
    updateSize();
}

void Heron::setBarStatus(bool status)
{
    // The move below is relative, so the same status must not be applied twice: a second fold
    // would take the bar from 188 to -4.
    if (m_barStatus == status)
        return;
    m_barStatus = status;
    m_controlsMoved = false;
    translateControls();
    updateSize();
}

void Heron::translateControls()
{
    // Folding takes the bar from 380 to 188 and the background from 400 to 208 rows; unfolding
    // adds the same 192 back. The status must be set before the call, as it gives the direction.
    const int shift = m_barStatus ? -kFoldHeight : kFoldHeight;
    if (!m_controlsMoved) {
        closeBarLabel->move(closeBarLabel->x(), closeBarLabel->y() + shift);
        backGround->setFixedHeight(backGround->height() + shift);
    }
    // Visibility is set outright and not by a step, so it needs no guard against repeated calls.
    for (QWidget *widget : {static_cast<QWidget *>(HRNGraphBG), static_cast<QWidget *>(zoomInButton),
                            static_cast<QWidget *>(zoomOutButton)})
        widget->setVisible(!m_barStatus);
    m_controlsMoved = true;
}

void Heron::handleChageLowFilterType(int type)
{
    // Types 0 and 1 have no gain to set. The dial stays in place, disabled, while its label
    // disappears.
    const bool hasGain = type > 1;
    volumeDialG1->setEnabled(hasGain);
    G1Label->setEnabled(hasGain);
    G1Label->setVisible(hasGain);
}

void Heron::handleChangeHighFilterType(int type)
{
    // The same rule as for the low filter, applied to band 6.
    const bool hasGain = type > 1;
    volumeDialG6->setEnabled(hasGain);
    G6Label->setEnabled(hasGain);
    G6Label->setVisible(hasGain);
}

void Heron::startFlatSeq()
{
    // The undo record has to be written before doFlat() changes the values it keeps. Without a
    // model there is no record, but the curve is made flat all the same.
    if (IMemAPI *model = getMemAPI()) {
        const TMemProxy_orbix *proxies[] = {volumeDialLC, volumeDialQ1, volumeDialQ2, volumeDialQ3,
                                            volumeDialQ4, volumeDialHC, sw1Toggle,    sw2Toggle,
                                            sw3Toggle,    sw4Toggle,    sw5Toggle,    sw6Toggle,
                                            volumeDialL,  volumeDialR,  typeToggle,   HRNGraphBG};
        // The buffer belongs to this function until release() hands it over with pushUndoRecord();
        // if it can't be opened, it is freed here and no undo step is made.
        auto record = std::make_unique<QBuffer>();
        if (record->open(QIODevice::WriteOnly)) {
            QDataStream stream(record.get());
            // The controls are written one after another in the order of the list, with nothing
            // put between them here, so that order is the layout of the record.
            for (const TMemProxy_orbix *proxy : proxies)
                proxy->writeUndo(stream);
            record->close();
            model->pushUndoRecord(record.release());
        }
    }
    HRNGraphBG->doFlat();
    setFlatTimer();
}

void Heron::setFlatTimer()
{
    // A timer already running is left alone, because start() would begin its second again.
    if (flatTimer && !flatTimer->isActive())
        flatTimer->start(kFlatRepeatMs);
}

void Heron::resetFlatTimer()
{
    // An ordinary click comes here twice, from released and from clicked; stopping a stopped timer
    // does nothing.
    if (flatTimer)
        flatTimer->stop();
}

void Heron::typeButtonPushed()
{
    // A click of the indicator: its undo step and its write, once.
    driveCleanToggle->click();
}

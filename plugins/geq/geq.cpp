// The GEQ form: its widgets, their addresses and the watchers of the bound unit.
#include "geq.h"

#include "geq_parts.h"
#include "geqconfirm.h"

#include <ceqcurve_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <imemapi.h>
#include <libhelper.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

using namespace NSFormCommon;
using namespace GEQParts;

namespace {

const QSize kPageSize(701, 389);
const QColor kValueText(165, 207, 211);
const QColor kValueGround(20, 30, 49);
// Milliseconds, used as the intervals of the three single-shot timers the constructor sets up.
constexpr int kUnitChangeDelay = 100;
constexpr int kGainUpdateDelay = 100;
constexpr int kInsertDelay = 150;

// One picture file holds the button's looks, so subImages has to match the number drawn in that
// file. NoFocus keeps a click from taking the keyboard focus away from a value being edited.
COnOffButton_orbix *pictureButton(QWidget *parent, const char *name, const QRect &geometry, const QString &picture,
                                  int subImages = 3)
{
    auto *button = new COnOffButton_orbix(parent, name);
    button->setGeometry(geometry);
    button->setnSubImages(subImages);
    button->setCombinedImage(NS_Utilities::loadPixmap(picture));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

StateDisplayWidget_orbix *stateDisplay(QWidget *parent, const char *name, const QRect &geometry, const char *picture,
                                       int subImages = 1)
{
    auto *display = new StateDisplayWidget_orbix(parent, name);
    display->setGeometry(geometry);
    display->setnSubImages(subImages);
    display->setCombinedImage(NS_Utilities::loadPixmap(latin1(picture)));
    return display;
}

CLabelDisplay_orbix *valueLabel(QWidget *parent, const QString &name, const QRect &geometry)
{
    // The byte array behind constData() is a temporary that lives to the end of this statement, so
    // the pointer is valid only while the constructor runs. An empty name is passed as null, which
    // is how the gain labels stay unnamed.
    auto *label = new CLabelDisplay_orbix(parent, name.isEmpty() ? nullptr : name.toLatin1().constData());
    label->setGeometry(geometry);
    label->setMinimumSize(geometry.size());
    label->setMaximumSize(geometry.size());
    label->setLineWidth(0);
    label->setAlignment(Qt::AlignCenter);
    // Typing has to be possible here: the dials and faders take entered numbers from the label's
    // valueChanged signal.
    label->setEditable(true);
    setColours(label, kValueText, kValueGround);
    return label;
}

CDial_orbix *peqDial(QWidget *parent, const QString &name, const QPoint &at, const char *picture, int table)
{
    auto *dial = new CDial_orbix(parent, name.toLatin1().constData());
    dial->setGeometry(QRect(at, QSize(33, 31)));
    dial->setFocusPolicy(Qt::ClickFocus);
    dial->setnSubImages(62);
    // Indices count from 0, so 61 is the last of the 62 sub-images, which leaves 0 to 60 for the
    // knob positions. Changing one number means changing the other.
    dial->setDisabledImageIndex(61);
    dial->setCombinedImage(NS_Utilities::loadPixmap(latin1(picture)));
    dial->setTableId(table);
    return dial;
}

// The label column of a PEQ band (1-8).
int bandColumn(int band)
{
    // Bands sit 54 pixels apart in two groups of four: bands 1 to 4 at 110, 164, 218 and 272,
    // bands 5 to 8 at 359, 413, 467 and 521. The step from band 4 to band 5 is 87 pixels, so one
    // formula can't serve both groups.
    return band <= 4 ? 110 + 54 * (band - 1) : 359 + 54 * (band - 5);
}

// Links the pair both ways: the dial's formatted text goes to the label, and a number entered in
// the label goes to the dial through acceptNum. The label therefore needs no address of its own;
// the dial carries it.
void coupleDialAndLabel(CDial_orbix *dial, CLabelDisplay_orbix *label)
{
    QObject::connect(dial, &CValueControl_orbix::textualValueChange, label, &CLabelDisplay_orbix::setText);
    QObject::connect(label, &CLabelDisplay_orbix::valueChanged, dial, &CValueControl_orbix::acceptNum);
}

} // namespace

// Creates the widgets first, then calls languageChange() and init(), which use those widgets
// without checking for null. A new widget that either of them touches must be created before these
// calls. Each band type hop hands its own index, 0 to 3, to showBandType().
GEQ::GEQ(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_bandTypeHops{TValueHop_orbix<int>([this](int type) { showBandType(0, type); }),
                     TValueHop_orbix<int>([this](int type) { showBandType(1, type); }),
                     TValueHop_orbix<int>([this](int type) { showBandType(2, type); }),
                     TValueHop_orbix<int>([this](int type) { showBandType(3, type); })}
{
    // The four hops above are written out by hand, so the build stops if the table of typed bands
    // and its count no longer agree.
    static_assert(std::size(kTypedBands) == kTypedBandCount);
    setObjectName(name ? latin1(name) : latin1("GEQ"));
    setMinimumSize(kPageSize);
    setMaximumSize(kPageSize);
    setFontFamily(this, "Tarnhold Dot Font 1");

    // Starting a running QTimer restarts it, so repeated starts less than 100 ms apart end in a
    // single performUnitChange() after the last one. The two timers below work the same way with
    // their own intervals.
    unitChangeTimer = new QTimer(this);
    unitChangeTimer->setSingleShot(true);
    unitChangeTimer->setInterval(kUnitChangeDelay);
    connect(unitChangeTimer, &QTimer::timeout, this, &GEQ::performUnitChange);
    gainUpdateTimer = new QTimer(this);
    gainUpdateTimer->setSingleShot(true);
    gainUpdateTimer->setInterval(kGainUpdateDelay);
    connect(gainUpdateTimer, &QTimer::timeout, this, &GEQ::doUpdateGainFaders);
    insertTimer = new QTimer(this);
    insertTimer->setSingleShot(true);
    insertTimer->setInterval(kInsertDelay);
    connect(insertTimer, &QTimer::timeout, this, &GEQ::doSetInsertSelection);

    main_frame = pictureFrame(this, "main_frame", QRect(QPoint(0, 0), kPageSize), "lumo_geq_bak.png");
    for (int k = 1; k <= kUnits; ++k) {
        // Two rows of ten: units 1 to 10 at y 9, later ones at y 29. Unit 14 gets column 3, so x
        // is 82 + 57 = 139, directly below unit 4.
        const int column = (k - 1) % 10;
        const QRect geometry(82 + 19 * column, k <= 10 ? 9 : 29, 16, 16);
        // Units 13 and up carry a fourth sub-image for the disabled look, and setHasDisableImage()
        // below must go with it.
        const bool effectsMayTakeIt = k > 12;
        COnOffButton_orbix *button
            = pictureButton(main_frame, QStringLiteral("module_%1").arg(k).toLatin1().constData(), geometry,
                            QStringLiteral("lumo_geq_nsw_%1.png").arg(k), effectsMayTakeIt ? 4 : 3);
        // Buttons are numbered from 1 but their values from 0, so unit 14 stands for 13. The
        // module array uses the same zero-based number as its index.
        button->setBoolClipValue(k - 1);
        if (effectsMayTakeIt)
            button->setHasDisableImage(true);
        if (k == 14)
            button->setDisableAutoHide(false);
        module[k - 1] = button;
    }
    // Shares one address with peq further down; the clip values 0 and 1 tell the two apart.
    geq = pictureButton(main_frame, "geq", QRect(279, 11, 41, 11), latin1("lumo_geq_nsw_geq.png"));
    geq->setBoolClipValue(0);
    // The active type's button changes nothing.
    geq->setOnStateTrigger(kOnOffTriggerNone);
    // Neither state has a trigger here, whereas geq and peq lack one just for the on state.
    library = pictureButton(main_frame, "library", QRect(643, 36, 41, 11), latin1("lumo_geq_greq_nsw_library.png"), 2);
    library->setOnStateTrigger(kOnOffTriggerNone);
    library->setOffStateTrigger(kOnOffTriggerNone);
    library->setImagesSwapped(true);
    link_button
        = pictureButton(main_frame, "link_button", QRect(576, 36, 41, 11), latin1("lumo_geq_greq_nsw_link.png"));
    geq_on_off_switch
        = pictureButton(main_frame, "geq_on_off_switch", QRect(532, 36, 41, 11), latin1("lumo_geq_greq_nsw_on.png"));
    pages = new QStackedWidget(main_frame);
    pages->setObjectName(latin1("pages"));
    pages->setGeometry(12, 52, 680, 319);
    pages->setFrameShape(QFrame::NoFrame);
    pages->setFrameShadow(QFrame::Plain);
    pages->setLineWidth(0);
    setBackgroundPicture(pages, "lumo_geq_page_bak.png");

    // The GEQ page.
    page_geq = new QWidget(pages);
    // Being a child of the stack does not make this a page of it; the addWidget() calls further
    // down do that.
    page_geq->setObjectName(latin1("page_geq"));
    top_right_scale
        = stateDisplay(page_geq, "top_right_scale", QRect(609, 5, 65, 99), "lumo_geq_greq_bak_top_right_+20_-20.png");
    top_left_scale
        = stateDisplay(page_geq, "top_left_scale", QRect(5, 5, 24, 99), "lumo_geq_greq_bak_top_left_+20_-20.png");
    geqFrame = pictureFrame(page_geq, "geqFrame", QRect(5, 109, 671, 205), "lumo_geq_greq_bak.png");
    // The four limit buttons share one address and differ by clip value: 0 for 15 dB, 1 for 12 dB,
    // 2 for 6 dB and 3 for -24 dB. They are created in another order, but from top to bottom (y
    // 64, 85, 107, 128) they follow these values.
    b_6 = pictureButton(geqFrame, "b_6", QRect(630, 107, 37, 11), latin1("lumo_geq_greq_nsw_6db.png"));
    b_6->setBoolClipValue(2);
    b_24 = pictureButton(geqFrame, "b_24", QRect(630, 128, 37, 11), latin1("lumo_geq_greq_nsw_-24db.png"));
    b_24->setBoolClipValue(3);
    eqflat = pictureButton(geqFrame, "eqflat", QRect(630, 165, 37, 11), latin1("lumo_geq_greq_nsw_eqflat.png"), 2);
    eqflat->setImagesSwapped(true);
    b_12 = pictureButton(geqFrame, "b_12", QRect(630, 85, 37, 11), latin1("lumo_geq_greq_nsw_12db.png"));
    b_12->setBoolClipValue(1);
    b_15 = pictureButton(geqFrame, "b_15", QRect(630, 64, 37, 11), latin1("lumo_geq_greq_nsw_15db.png"));
    b_15->setBoolClipValue(0);
    // Has four sub-images, as many as there are limit values. It is also the parent of the gain
    // faders made in init(), so their coordinates count from its corner and not from geqFrame's.
    fader_scale_bgnd
        = stateDisplay(geqFrame, "fader_scale_bgnd", QRect(1, 51, 629, 103), "lumo_geq_greq_bak_+12scale.png", 4);
    the_curve = new CGEQCurve_orbix(page_geq, "the_curve");
    the_curve->setGeometry(35, 12, 571, 81);
    the_curve->setBackgroundImage(NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_graph.png")));
    setForegroundColour(the_curve, QColor(149, 187, 244));

    // The PEQ page.
    page_peq = new QWidget(pages);
    page_peq->setObjectName(latin1("page_peq"));
    top_left_scale_peq
        = stateDisplay(page_peq, "top_left_scale_peq", QRect(5, 5, 24, 99), "lumo_geq_greq_bak_top_left_+20_-20.png");
    top_right_scale_peq = stateDisplay(page_peq, "top_right_scale_peq", QRect(609, 5, 65, 99),
                                       "lumo_geq_greq_bak_top_right_+20_-20.png");
    peqFrame = pictureFrame(page_peq, "peqFrame", QRect(5, 109, 671, 205), "lumo_geq_preq_bak.png");
    // Both type buttons write one address, with 1 for this one and 0 for eqType1. Without an
    // on-state trigger, clicking the active one leaves the type as it is.
    eqType2 = pictureButton(peqFrame, "eqType2", QRect(626, 128, 41, 11), latin1("lumo_geq_btn_type_2.png"));
    eqType2->setBoolClipValue(1);
    eqType2->setOnStateTrigger(kOnOffTriggerNone);
    peqflat = pictureButton(peqFrame, "peqflat", QRect(630, 165, 37, 11), latin1("lumo_geq_greq_nsw_eqflat.png"), 2);
    peqflat->setImagesSwapped(true);
    eqType1 = pictureButton(peqFrame, "eqType1", QRect(626, 107, 41, 11), latin1("lumo_geq_btn_type_1.png"));
    eqType1->setBoolClipValue(0);
    eqType1->setOnStateTrigger(kOnOffTriggerNone);
    labelNotAvailable = new QLabel(page_peq);
    labelNotAvailable->setObjectName(latin1("labelNotAvailable"));
    labelNotAvailable->setGeometry(246, 39, 164, 28);
    // A child widget normally lets its parent show through; filling the background puts the
    // message on solid black.
    labelNotAvailable->setAutoFillBackground(true);
    setColours(labelNotAvailable, QColor(255, 0, 0), QColor(0, 0, 0));
    setFontFamily(labelNotAvailable, "Tarnhold Big Font", 8);
    labelNotAvailable->setAlignment(Qt::AlignCenter);
    the_eqCurve = new CEqCurve_orbix(page_peq, "the_eqCurve");
    the_eqCurve->setGeometry(35, 12, 571, 81);
    the_eqCurve->setMaximumSize(571, 81);
    the_eqCurve->setBackgroundImage(NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_graph.png")));
    the_eqCurve->setHandleImage(NS_Utilities::loadPixmap(latin1("lumo_geq_greq_btn_peq_handle.png")));
    the_eqCurve->setnHandleImages(9);
    the_eqCurve->setBlendFactor(0.6);
    the_eqCurve->setGainRange(-2000, 2000);
    the_eqCurve->setFrequencyRange(8, 248);
    // Each band is a column of three label and dial pairs, Q, F and G from top to bottom, the dial
    // 13 pixels below its label's top and indented by 2. For band 5 the labels start at x 359 and
    // the dials at 361. Band numbers run from 1, array indices from 0.
    for (int n = 1; n <= kPeqBands; ++n) {
        const int x = bandColumn(n);
        labelQ[n - 1] = valueLabel(peqFrame, QStringLiteral("labelQ%1").arg(n), QRect(x, 29, 37, 9));
        dialQ[n - 1]
            = peqDial(peqFrame, QStringLiteral("dialQ%1").arg(n), QPoint(x + 2, 42), "lumo_peq_knb_m_gr_noled.png", 9);
        labelF[n - 1] = valueLabel(peqFrame, QStringLiteral("labelF%1").arg(n), QRect(x, 87, 37, 9));
        dialF[n - 1] = peqDial(peqFrame, QStringLiteral("dialF%1").arg(n), QPoint(x + 2, 100),
                               "lumo_peq_knb_m_gr_noled.png", 10);
        labelG[n - 1] = valueLabel(peqFrame, QStringLiteral("labelG%1").arg(n), QRect(x, 145, 37, 9));
        // The gain row departs from that pattern in two places: the dial of band 1 starts at 110
        // instead of 112, and those of bands 5 to 8 sit at y 157 instead of 158.
        dialG[n - 1] = peqDial(peqFrame, QStringLiteral("dialG%1").arg(n),
                               QPoint(n == 1 ? 110 : x + 2, n <= 4 ? 158 : 157), "lumo_peq_knb_m_gr_center.png", -5);
    }
    struct BandTypeButton
    {
        // Points at the class member itself, because the members have no button yet when the table
        // is filled; the loop below stores each new button through it.
        COnOffButton_orbix **button;
        const char *name;
        QPoint at;
        const char *picture;
        int clipValue;
        bool disabledLook;
    };
    // Two buttons per typed band, sharing that band's type address: clip value 2 for the pass
    // filter, 1 for the shelf. Just the shelf buttons have a disabled look.
    const BandTypeButton bandTypeButtons[] = {
        {&eqHPF, "eqHPF", {92, 20}, "lumo_geq_btn_hpf.png", 2, false},
        {&eqShelfLow, "eqShelfLow", {92, 37}, "lumo_geq_btn_shelfhigh.png", 1, true},
        {&eqLPF, "eqLPF", {311, 20}, "lumo_geq_btn_lph.png", 2, false},
        {&eqShelfHigh, "eqShelfHigh", {311, 37}, "lumo_geq_btn_shelfow.png", 1, true},
        {&eqHPF_2, "eqHPF_2", {341, 20}, "lumo_geq_btn_hpf.png", 2, false},
        {&eqShelfLow_2, "eqShelfLow_2", {341, 37}, "lumo_geq_btn_shelfhigh.png", 1, true},
        {&eqLPF_2, "eqLPF_2", {560, 20}, "lumo_geq_btn_lph.png", 2, false},
        {&eqShelfHigh_2, "eqShelfHigh_2", {560, 37}, "lumo_geq_btn_shelfow.png", 1, true},
    };
    for (const BandTypeButton &row : bandTypeButtons) {
        // The disabled look is a fourth sub-image.
        COnOffButton_orbix *button = pictureButton(peqFrame, row.name, QRect(row.at, QSize(15, 14)),
                                                   latin1(row.picture), row.disabledLook ? 4 : 3);
        // Unlike the limit and type buttons, these keep their on-state trigger and have an off
        // state, so a band can have neither of its two buttons lit.
        button->setHasOffState(true);
        button->setBoolClipValue(row.clipValue);
        button->setHasDisableImage(row.disabledLook);
        *row.button = button;
    }

    insert = new CPopup_orbix(main_frame, "insert");
    insert->setGeometry(381, 19, 83, 15);
    setColours(insert, kValueText, kPatchGround);
    insert->setButtonTextColor(kValueText);
    insert->setFocusPolicy(Qt::ClickFocus);
    insert->setColumnsCount(8);
    insert->setLabelSize(QSize(55, 16));
    insert->setTableId(18);
    insert->setProperty("groupMatchCnt", 5);
    insertName = new CNameEditor_orbix(main_frame, "insertName");
    insertName->setGeometry(471, 19, 48, 15);
    insertName->setColours(QColor(0, 255, 0), kPatchGround);
    insertName->setFocusPolicy(Qt::ClickFocus);
    peq = pictureButton(main_frame, "peq", QRect(279, 32, 41, 11), latin1("lumo_geq_nsw_peq.png"));
    peq->setBoolClipValue(1);
    peq->setOnStateTrigger(kOnOffTriggerNone);

    // The order sets the page index: GEQ is 0 and PEQ is 1, the same numbers as the clip values of
    // the geq and peq buttons. The first page added is also the one shown at the start.
    pages->addWidget(page_geq);
    pages->addWidget(page_peq);

    // Assigns the addresses as well as the texts, so it must run after the last widget above is
    // made. The gain faders do not exist yet and get their addresses in init().
    languageChange();
    // The minimum and maximum sizes are equal, so the form ends up at 701 x 389 whatever the hint
    // says.
    resize(minimumSizeHint().expandedTo(kPageSize));

    for (COnOffButton_orbix *limit : {b_15, b_12, b_6, b_24}) {
        // A choice: the active limit's button changes nothing. The window records the
        // limit change as one step with the gains it clamps.
        limit->setOnStateTrigger(kOnOffTriggerNone);
        limit->setRecordsUndo(false);
        // A press comes before its click, so undoGEQLimit() runs ahead of finishLimitChange(). If
        // the mouse is released outside the button, there is a press without a click.
        connect(limit, &COnOffButton_orbix::pressed, this, &GEQ::undoGEQLimit);
        connect(limit, &QAbstractButton::clicked, this, &GEQ::finishLimitChange);
    }
    for (int n = 0; n < kPeqBands; ++n) {
        coupleDialAndLabel(dialQ[n], labelQ[n]);
        coupleDialAndLabel(dialF[n], labelF[n]);
        coupleDialAndLabel(dialG[n], labelG[n]);
    }
    init();
}

GEQ::~GEQ() = default;

// Can run again after construction: it overwrites texts and addresses with the same values and
// creates or connects nothing.
void GEQ::languageChange()
{
    setWindowTitle(tr("GEQ Editor"));
    labelNotAvailable->setText(tr("This GEQ is not available.\nBecause Effect is used."));
    for (CLabelDisplay_orbix *label : labelQ)
        label->setValueFormat(latin1("%.2f"));

    const QString peqSelection = latin1("FEkGeqPeq/kPeqSelected");
    geq->setNamedAddress(peqSelection);
    peq->setNamedAddress(peqSelection);
    geq_on_off_switch->setNamedAddress(latin1("FEkGEQ/kGEQOn"));
    for (COnOffButton_orbix *limit : {b_15, b_12, b_6, b_24})
        limit->setNamedAddress(latin1("FEkGEQ/kGEQLimitType"));
    the_curve->setNamedAddress(latin1("FEkGEQ/kGEQGain1"));
    eqType1->setNamedAddress(latin1("FEkPEQ/kEQType"));
    eqType2->setNamedAddress(latin1("FEkPEQ/kEQType"));
    the_eqCurve->setNamedAddress(latin1("FEkPEQ"));
    // The address names count bands from 1 and the arrays from 0, so dialQ[0] is bound to kEQ1Q
    // and dialG[7] to kEQ8G.
    for (int n = 1; n <= kPeqBands; ++n) {
        dialQ[n - 1]->setNamedAddress(QStringLiteral("FEkPEQ/kEQ%1Q").arg(n));
        dialF[n - 1]->setNamedAddress(QStringLiteral("FEkPEQ/kEQ%1F").arg(n));
        dialG[n - 1]->setNamedAddress(QStringLiteral("FEkPEQ/kEQ%1G").arg(n));
    }
    // Only bands 1, 4, 5 and 8, the outer ones of each group of four, have type buttons. Both
    // buttons of a band get the same address and are told apart by clip value.
    eqHPF->setNamedAddress(latin1("FEkPEQ/kEQ1Type"));
    eqShelfLow->setNamedAddress(latin1("FEkPEQ/kEQ1Type"));
    eqLPF->setNamedAddress(latin1("FEkPEQ/kEQ4Type"));
    eqShelfHigh->setNamedAddress(latin1("FEkPEQ/kEQ4Type"));
    eqHPF_2->setNamedAddress(latin1("FEkPEQ/kEQ5Type"));
    eqShelfLow_2->setNamedAddress(latin1("FEkPEQ/kEQ5Type"));
    eqLPF_2->setNamedAddress(latin1("FEkPEQ/kEQ8Type"));
    eqShelfHigh_2->setNamedAddress(latin1("FEkPEQ/kEQ8Type"));
}

// Meant to run once, at the end of the constructor: a second call would append another set of
// faders and labels to the lists and connect the flat buttons twice, opening their dialogs twice
// per click.
void GEQ::init()
{
    selectedInsert = -1;
    unitChangeCount = 1;
    gainUpdateCount = 0;
    insertTimerCount = 0;
    // Freezes the size the constructor has just set, so it depends on the earlier resize().
    setFixedSize(size());

    // Both lists hold the +20 to -20 scale at index 0 and the 0 to -40 scale at index 1, so one
    // index selects a matching left and right pair. Keep the two in the same order.
    leftScalePixmaps = {NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_top_left_+20_-20.png")),
                        NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_top_left_0_-40.png"))};
    rightScalePixmaps = {NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_top_right_+20_-20.png")),
                         NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_top_right_0_-40.png"))};

    const QPixmap thumb = NS_Utilities::loadPixmap(latin1("lumo_geq_greq_skb.png"));
    for (int band = 1; band <= kBands; ++band) {
        // Bands are 19 pixels apart: band 1 gives 15 and band 2 gives 34, with the faders starting
        // at 25 and 44. A fader is 16 wide, so 3 pixels stay free between neighbours.
        const int x0 = 15 + 19 * (band - 1);
        auto *fader = new CFader_orbix(fader_scale_bgnd);
        fader->setGeometry(x0 + 10, 22, 16, 79);
        fader->setMinimumSize(16, 79);
        fader->setMaximumSize(16, 79);
        fader->setnSubImages(2);
        fader->setThumbImage(thumb);
        // The fader already shows its highest gain at the top, where the band's curve
        // rises: flipping its values would turn the faders against the curve.
        fader->setFlipValues(false);
        fader->setTableId(-7);
        fader->setFocusPolicy(Qt::ClickFocus);
        fader->setNamedAddress(QString::asprintf("FEkGEQ/kGEQGain%d", band));
        // A label is 32 wide but bands are 19 apart, so neighbours would overlap in one row. Odd
        // bands go to y 156 and even ones to 172; within a row the distance is 38, leaving a gap
        // of 6.
        CLabelDisplay_orbix *label = valueLabel(geqFrame, QString(), QRect(x0, band % 2 ? 156 : 172, 32, 11));
        connect(fader, &CValueControl_orbix::textualValueChange, label, &CLabelDisplay_orbix::setText);
        connect(label, &CLabelDisplay_orbix::valueChanged, fader, &CValueControl_orbix::acceptNum);
        // Appended in band order, so in both lists the index is the band number minus 1.
        gainFaders.append(fader);
        gainLabels.append(label);
    }

    connect(eqflat, &QAbstractButton::clicked, this, &GEQ::doEQFlatDialog);
    libraryHelper = nullptr;
    connect(peqflat, &QAbstractButton::clicked, this, &GEQ::doPEQFlatDialog);
    for (CLabelDisplay_orbix *label : labelF)
        label->setEditTextPreprocessor(new EqFreqEditTextPreprocessor);
}

IMemAPI *GEQ::getMemAPI() const
{
    // A plain GEQ has no memory interface to offer, so callers must be ready for null.
    return nullptr;
}

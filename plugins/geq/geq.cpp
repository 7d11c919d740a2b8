#include "geq.h"

#include "geqconfirm.h"

#include <ceqcurve_orbix.h>
#include <cguithreadhop_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csearchablepopup.h>
#include <csimplenotifier.h>
#include <cvaluecontrol_orbix.h>
#include <cvaluerangeproxy.h>
#include <iconsolememapi.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <libhelper.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>
#include <tnameobserver.h>

#include <QDataStream>
#include <QFrame>
#include <QIODevice>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>

using namespace NSFormCommon;

namespace {

const QSize kPageSize(701, 389);
const QColor kValueText(165, 207, 211);
const QColor kValueGround(20, 30, 49);
const QColor kPatchGround(30, 20, 49);
constexpr int kUnitChangeDelay = 100;
constexpr int kGainUpdateDelay = 100;
constexpr int kInsertDelay = 150;

// Modules read by number.
constexpr int kGeqPeqModule = 114;
constexpr int kPeqModule = 116;
constexpr int kActiveFxModule = 117;
constexpr int kPeqMode = 1;
constexpr int kPeqFlatParameter = 0;

// Limit types 0-3 (+-15, 12, 6, 24 dB); from 3 on the curve's scale reads 0 to -40.
constexpr int kLastLimitType = 3;
constexpr int kWideScaleLimit = 3;

// Insert points: input channels, then the 36 outputs; the names of outputs sit behind the
// 64 input names.
constexpr int kLastInputInsert = 56;
constexpr int kLastOutputInsert = 92;
constexpr int kOutputNameShift = 7;
constexpr int kLastInputName = 63;
// Table 18's monitor points, which a GEQ unit cannot take.
constexpr int kFirstUnofferedInsert = 93;
constexpr int kLastUnofferedInsert = 95;
const QColor kInputInsertText(165, 207, 211);
const QColor kOutputInsertText(255, 150, 0);
const QColor kOtherInsertText(255, 255, 255);
const QColor kInputNameText(0, 255, 0);
const QColor kOutputNameText(255, 165, 165);

// Library pages of the two modes.
constexpr unsigned char kGeqLibraryPage = 10;
constexpr unsigned char kPeqLibraryPage = 6;
constexpr int kConsoleLibrary = 1;

// The PEQ bands with a type, and the filter their gain dial switches in filter mode.
constexpr int kTypedBands[] = {1, 4, 5, 8};
enum TBandType { kPeaking = 0, kShelf = 1, kFilter = 2 };

QString latin1(const char *text)
{
    // Made at run time: Qt's font cache may keep the text beyond the plug-in's life.
    return QString::fromLatin1(text);
}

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
    auto *label = new CLabelDisplay_orbix(parent, name.isEmpty() ? nullptr : name.toLatin1().constData());
    label->setGeometry(geometry);
    label->setMinimumSize(geometry.size());
    label->setMaximumSize(geometry.size());
    label->setLineWidth(0);
    label->setAlignment(Qt::AlignCenter);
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
    dial->setDisabledImageIndex(61);
    dial->setCombinedImage(NS_Utilities::loadPixmap(latin1(picture)));
    dial->setTableId(table);
    return dial;
}

// The label column of a PEQ band (1-8).
int bandColumn(int band)
{
    return band <= 4 ? 110 + 54 * (band - 1) : 359 + 54 * (band - 5);
}

void coupleDialAndLabel(CDial_orbix *dial, CLabelDisplay_orbix *label)
{
    QObject::connect(dial, &CValueControl_orbix::textualValueChange, label, &CLabelDisplay_orbix::setText);
    QObject::connect(label, &CLabelDisplay_orbix::valueChanged, dial, &CValueControl_orbix::acceptNum);
}

} // namespace

GEQ::GEQ(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_bandTypeHops{TValueHop_orbix<int>([this](int type) { showBandType(0, type); }),
                     TValueHop_orbix<int>([this](int type) { showBandType(1, type); }),
                     TValueHop_orbix<int>([this](int type) { showBandType(2, type); }),
                     TValueHop_orbix<int>([this](int type) { showBandType(3, type); })}
{
    static_assert(std::size(kTypedBands) == kTypedBandCount);
    setObjectName(name ? latin1(name) : latin1("GEQ"));
    setMinimumSize(kPageSize);
    setMaximumSize(kPageSize);
    setFontFamily(this, "Tarnhold Dot Font 1");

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
        const int column = (k - 1) % 10;
        const QRect geometry(82 + 19 * column, k <= 10 ? 9 : 29, 16, 16);
        const bool effectsMayTakeIt = k > 12;
        COnOffButton_orbix *button
            = pictureButton(main_frame, QStringLiteral("module_%1").arg(k).toLatin1().constData(), geometry,
                            QStringLiteral("lumo_geq_nsw_%1.png").arg(k), effectsMayTakeIt ? 4 : 3);
        button->setBoolClipValue(k - 1);
        if (effectsMayTakeIt)
            button->setHasDisableImage(true);
        if (k == 14)
            button->setDisableAutoHide(false);
        module[k - 1] = button;
    }
    geq = pictureButton(main_frame, "geq", QRect(279, 11, 41, 11), latin1("lumo_geq_nsw_geq.png"));
    geq->setBoolClipValue(0);
    // The active type's button changes nothing.
    geq->setOnStateTrigger(kOnOffTriggerNone);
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
    page_geq->setObjectName(latin1("page_geq"));
    top_right_scale
        = stateDisplay(page_geq, "top_right_scale", QRect(609, 5, 65, 99), "lumo_geq_greq_bak_top_right_+20_-20.png");
    top_left_scale
        = stateDisplay(page_geq, "top_left_scale", QRect(5, 5, 24, 99), "lumo_geq_greq_bak_top_left_+20_-20.png");
    geqFrame = pictureFrame(page_geq, "geqFrame", QRect(5, 109, 671, 205), "lumo_geq_greq_bak.png");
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
    for (int n = 1; n <= kPeqBands; ++n) {
        const int x = bandColumn(n);
        labelQ[n - 1] = valueLabel(peqFrame, QStringLiteral("labelQ%1").arg(n), QRect(x, 29, 37, 9));
        dialQ[n - 1]
            = peqDial(peqFrame, QStringLiteral("dialQ%1").arg(n), QPoint(x + 2, 42), "lumo_peq_knb_m_gr_noled.png", 9);
        labelF[n - 1] = valueLabel(peqFrame, QStringLiteral("labelF%1").arg(n), QRect(x, 87, 37, 9));
        dialF[n - 1] = peqDial(peqFrame, QStringLiteral("dialF%1").arg(n), QPoint(x + 2, 100),
                               "lumo_peq_knb_m_gr_noled.png", 10);
        labelG[n - 1] = valueLabel(peqFrame, QStringLiteral("labelG%1").arg(n), QRect(x, 145, 37, 9));
        dialG[n - 1] = peqDial(peqFrame, QStringLiteral("dialG%1").arg(n),
                               QPoint(n == 1 ? 110 : x + 2, n <= 4 ? 158 : 157), "lumo_peq_knb_m_gr_center.png", -5);
    }
    struct BandTypeButton
    {
        COnOffButton_orbix **button;
        const char *name;
        QPoint at;
        const char *picture;
        int clipValue;
        bool disabledLook;
    };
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

    pages->addWidget(page_geq);
    pages->addWidget(page_peq);

    languageChange();
    resize(minimumSizeHint().expandedTo(kPageSize));

    for (COnOffButton_orbix *limit : {b_15, b_12, b_6, b_24}) {
        // A choice: the active limit's button changes nothing. The window records the
        // limit change as one step with the gains it clamps.
        limit->setOnStateTrigger(kOnOffTriggerNone);
        limit->setRecordsUndo(false);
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
    for (int n = 1; n <= kPeqBands; ++n) {
        dialQ[n - 1]->setNamedAddress(QStringLiteral("FEkPEQ/kEQ%1Q").arg(n));
        dialF[n - 1]->setNamedAddress(QStringLiteral("FEkPEQ/kEQ%1F").arg(n));
        dialG[n - 1]->setNamedAddress(QStringLiteral("FEkPEQ/kEQ%1G").arg(n));
    }
    eqHPF->setNamedAddress(latin1("FEkPEQ/kEQ1Type"));
    eqShelfLow->setNamedAddress(latin1("FEkPEQ/kEQ1Type"));
    eqLPF->setNamedAddress(latin1("FEkPEQ/kEQ4Type"));
    eqShelfHigh->setNamedAddress(latin1("FEkPEQ/kEQ4Type"));
    eqHPF_2->setNamedAddress(latin1("FEkPEQ/kEQ5Type"));
    eqShelfLow_2->setNamedAddress(latin1("FEkPEQ/kEQ5Type"));
    eqLPF_2->setNamedAddress(latin1("FEkPEQ/kEQ8Type"));
    eqShelfHigh_2->setNamedAddress(latin1("FEkPEQ/kEQ8Type"));
}

void GEQ::init()
{
    selectedInsert = -1;
    unitChangeCount = 1;
    gainUpdateCount = 0;
    insertTimerCount = 0;
    setFixedSize(size());

    leftScalePixmaps = {NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_top_left_+20_-20.png")),
                        NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_top_left_0_-40.png"))};
    rightScalePixmaps = {NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_top_right_+20_-20.png")),
                         NS_Utilities::loadPixmap(latin1("lumo_geq_greq_bak_top_right_0_-40.png"))};

    const QPixmap thumb = NS_Utilities::loadPixmap(latin1("lumo_geq_greq_skb.png"));
    for (int band = 1; band <= kBands; ++band) {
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
        CLabelDisplay_orbix *label = valueLabel(geqFrame, QString(), QRect(x0, band % 2 ? 156 : 172, 32, 11));
        connect(fader, &CValueControl_orbix::textualValueChange, label, &CLabelDisplay_orbix::setText);
        connect(label, &CLabelDisplay_orbix::valueChanged, fader, &CValueControl_orbix::acceptNum);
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
    return nullptr;
}

bool GEQ::isLocked() const
{
    return false;
}

IClientServices *GEQ::addOnServices() const
{
    return nullptr;
}

int GEQ::currentUnit() const
{
    return unitSelector ? unitSelector->value() : -1;
}

void GEQ::postInitialize(int)
{
    IMemAPI *model = getMemAPI();
    if (!unitSelector && model) {
        const auto watch = [&](const char *address, const char *slot, QObject *object = nullptr, int element = -1) {
            return CSimpleNotifier_orbix::Create(*model, this, latin1(address), element, slot, object, nullptr);
        };
        watch("FEkGEQ/kGEQOn", SLOT(updateGainFaders(int)));
        unitSelector = new CValueRangeProxy_orbix(this);
        unitSelector->setRange(0, kUnits - 1);
        watch("00kBackupKeySelect/kKeySelectGEQ", SLOT(updateUnitChange(int)), unitSelector);
        watch("00kBackupKeySelect/kKeySelectGEQ", SLOT(reportUnitSelection()));
        connect(this, &GEQ::unitChanged, this, &GEQ::closePatchConfirmDialog);
        insertNameObserver = TNameObserver_orbix::CreateAndConnect(
            insertName,
            latin1("FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;08FEkNameMatrixModule/kNameShort;"
                   "04FEkNameStereoOutModule/kNameShort"),
            false);
        limitTypeNotifier = watch("FEkGEQ/kGEQLimitType", SLOT(updateGainFaders(int)));
        flatNotifier = watch("FEkGEQ/kGEQFlat", SLOT(updateGainFaders(int)));
        inPatchNotifier = watch("FEkPatchInGEQSrc/kGEQIn", SLOT(setInsertSelection(int)));
        outPatchNotifier = watch("FEkPatchOutGEQSrc/kGEQIn", SLOT(setInsertSelection(int)));
        connect(insert, qOverload<int>(&CPopup_orbix::rawSelectionChanged), this, &GEQ::setInsertSelectionByUI);
        // It only carries the unit to the insert question; it watches no cells here.
        searchablePopup = new CSearchablePopup(this);
        searchablePopup->setPopup(insert, false);
        searchablePopup->setMemAPI(model);
        searchablePopup->setOffsetProxy(unitSelector);
        insert->setUserConfirmAction(new GEQPatchIConfirmUserAction(model, this, searchablePopup));
        watch("00kSetupPairMode/kPairMode", SLOT(handle_pair_mode_change(int)), nullptr, 0);
        watch("FEkPEQ/kEQ1Type", SLOT(eq1TypeChanged(int)));
        watch("FEkPEQ/kEQ4Type", SLOT(eq4TypeChanged(int)));
        watch("FEkPEQ/kEQ5Type", SLOT(eq5TypeChanged(int)));
        watch("FEkPEQ/kEQ8Type", SLOT(eq8TypeChanged(int)));
        watch("FEkGeqPeq/kPeqSelected", SLOT(peqSelectedChanged(int)));
        watch("00kNumActiveFx/kActiveFx", SLOT(numActiveFxChanged(int)));
        geq->setOnOffConfirm(new EQTypeChangeConfirm(this, false));
        peq->setOnOffConfirm(new EQTypeChangeConfirm(this, true));
    }
    unitChangeCount = 0;
}

void GEQ::connectSelectionProxy()
{
    if (!unitSelector)
        return;
    if (isLocked()) {
        unitSelector->disableActiveMode();
        library->setEnabled(false);
    }
    for (COnOffButton_orbix *button : module) {
        connect(unitSelector, &CSimpleNotifier_orbix::valueChanged, button, &COnOffButton_orbix::setNonBoolValue);
        connect(button, &COnOffButton_orbix::valueChanged, unitSelector, &CValueRangeProxy_orbix::setValue);
        button->setSelectionObject(unitSelector);
        button->setNonBoolValue(unitSelector->value());
    }
}

void GEQ::selectUnit(int unit)
{
    if (unitSelector)
        unitSelector->setValue(unit);
}

void GEQ::updateUnitChange(int)
{
    m_unitChangeHop.request();
}

void GEQ::reportUnitSelection()
{
    // The questions and the linking dialog that close on it are GUI objects.
    m_unitSelectionHop.request();
}

void GEQ::countUnitChange()
{
    if (++unitChangeCount == 1)
        unitChangeTimer->start();
}

void GEQ::performUnitChange()
{
    IMemAPI *model = getMemAPI();
    if (!model || !unitSelector)
        return;
    const int unit = unitSelector->value();
    // Bound again, the selector reports its unit once more: held as counted, so that
    // the rebinding starts no further change of its own.
    unitChangeCount = std::max(unitChangeCount, 1);
    model->bindWidgetTree(this, unit);
    setInsertNameSelection(selectedInsert);
    insert->removeMenuRange(kFirstUnofferedInsert, kLastUnofferedInsert);
    unitChangeCount = 0;
    rebuildLibraryHelper();
    pages->setCurrentWidget(model->getValue(kGeqPeqModule, 0, unit, 0, 0) == kPeqMode ? page_peq : page_geq);
    labelNotAvailable->setVisible(!isUnitAvailable());
}

bool GEQ::isUnitAvailable() const
{
    IMemAPI *model = getMemAPI();
    if (!model || !unitSelector)
        return true;
    const int effects = model->getValue(kActiveFxModule, 0, 0, 0, 0);
    return kUnits - effects > unitSelector->value();
}

void GEQ::numActiveFxChanged(int)
{
    m_availabilityHop.request();
}

void GEQ::showAvailability()
{
    labelNotAvailable->setVisible(!isUnitAvailable());
}

void GEQ::peqSelectedChanged(int)
{
    m_eqModeHop.request();
}

void GEQ::showEqMode()
{
    IMemAPI *model = getMemAPI();
    if (!model || !unitSelector)
        return;
    const int unit = unitSelector->value();
    const bool peqMode = model->getValue(kGeqPeqModule, 0, unit, 0, 0) == kPeqMode;
    pages->setCurrentWidget(peqMode ? page_peq : page_geq);
    geq_on_off_switch->setNamedAddress(latin1(peqMode ? "FEkPEQ/kEQOn" : "FEkGEQ/kGEQOn"));
    model->bindWidgetTree(geq_on_off_switch, unit);
    rebuildLibraryHelper();
    placeNotAvailableLabel(peqMode);
}

void GEQ::placeNotAvailableLabel(bool peqMode)
{
    QWidget *curve = peqMode ? static_cast<QWidget *>(the_eqCurve) : static_cast<QWidget *>(the_curve);
    if (labelNotAvailable->parentWidget() != curve)
        labelNotAvailable->setParent(curve);
    const QRect area = curve->rect();
    const QRect note = labelNotAvailable->rect();
    labelNotAvailable->move((area.width() - note.width()) / 2, (area.height() - note.height()) / 2);
    labelNotAvailable->setVisible(!isUnitAvailable());
}

bool GEQ::askYesNo(QWidget *parent, const QString &caption, const QString &text, void (GEQ::*closer)())
{
    // The closing lives exactly as long as this question: a unit change that comes
    // later reaches nothing, least of all a dialog opened after it.
    NS_Utilities::CPromptCloser_orbix question;
    connect(this, closer, &question, &NS_Utilities::CPromptCloser_orbix::close);
    const QPointer<GEQ> self(this);
    const int answer = NS_Utilities::promptProvider().closableMessage(
        question, parent, NS_Utilities::IPromptProvider_orbix::Question, caption, text, {tr("&Yes"), tr("&No")}, 1, 1);
    return self && answer == 0 && !question.isClosed();
}

// The flat commands.

void GEQ::doEQFlatDialog()
{
    const QPointer<GEQ> self(this);
    const bool yes = askYesNo(qobject_cast<QWidget *>(parent()), tr("Confirmation"), tr("Reset GEQ Gains?"));
    if (!self)
        return;
    if (yes) {
        undoGEQFlat();
        if (flatNotifier)
            flatNotifier->setValue(1);
    }
    eqflat->setOn(false);
}

void GEQ::doPEQFlatDialog()
{
    const QPointer<GEQ> self(this);
    const bool yes = askYesNo(qobject_cast<QWidget *>(parent()), tr("Confirmation"), tr("Reset PEQ Gains?"));
    if (!self)
        return;
    IMemAPI *model = getMemAPI();
    if (yes && model && unitSelector)
        model->setValue(kPeqModule, kPeqFlatParameter, currentUnit(), 1, IMemAPI::editToken(0), 1);
    peqflat->setOn(false);
}

std::unique_ptr<QIODevice> GEQ::gainRecord(bool withLimitType) const
{
    IMemAPI *model = getMemAPI();
    std::unique_ptr<QIODevice> record(model ? model->createUndoRecord() : nullptr);
    if (!record)
        return nullptr;
    if (!record->isOpen())
        record->open(QIODevice::WriteOnly);
    {
        QDataStream stream(record.get());
        // b_24 stands for the limit type, as all four limit buttons are bound to it.
        if (withLimitType)
            b_24->writeUndo(stream);
        for (QObject *child : fader_scale_bgnd->children()) {
            if (auto *fader = qobject_cast<CFader_orbix *>(child))
                fader->writeUndo(stream);
        }
    }
    record->close();
    return record;
}

void GEQ::undoGEQFlat()
{
    if (std::unique_ptr<QIODevice> record = gainRecord(false))
        getMemAPI()->pushUndoRecord(record.release());
}

void GEQ::undoGEQLimit()
{
    m_limitRecord = gainRecord(true);
    m_limitAtPress = limitTypeNotifier ? limitTypeNotifier->readValue() : 0;
}

void GEQ::finishLimitChange()
{
    std::unique_ptr<QIODevice> record = std::move(m_limitRecord);
    IMemAPI *model = getMemAPI();
    if (record && model && limitTypeNotifier && limitTypeNotifier->readValue() != m_limitAtPress)
        model->pushUndoRecord(record.release());
}

// The gain display.

void GEQ::updateGainFaders(int)
{
    m_gainUpdateHop.request();
}

void GEQ::countGainUpdate()
{
    if (++gainUpdateCount == 1)
        gainUpdateTimer->start();
}

void GEQ::doUpdateGainFaders()
{
    const int limitType = limitTypeNotifier ? limitTypeNotifier->readValue() : 0;
    fader_scale_bgnd->setValue(std::clamp(limitType, 0, kLastLimitType));
    eqflat->setOn(flatNotifier && flatNotifier->readValue() != 0);

    IMemAPI *model = getMemAPI();
    if (!gainFaders.isEmpty()) {
        const TParameterKey on = geq_on_off_switch->parameterKey();
        const bool off = !model || model->getValue(on.moduleId, on.parameter, on.index, 0, 0) == 0;
        for (QObject *child : fader_scale_bgnd->children()) {
            auto *fader = qobject_cast<CFader_orbix *>(child);
            if (!fader)
                continue;
            fader->useDisabledImage(off);
            fader->updateErasePixmap(nullptr);
            fader->update();
        }
    }

    const std::size_t scale = limitType >= kWideScaleLimit ? 1 : 0;
    for (auto [display, pictures] :
         {std::pair{top_left_scale, &leftScalePixmaps}, std::pair{top_right_scale, &rightScalePixmaps}}) {
        display->setCombinedImage((*pictures)[scale]);
        display->updateErasePixmap(nullptr);
        display->update();
    }
    gainUpdateCount = 0;
}

// The PEQ band types.

void GEQ::eq1TypeChanged(int type)
{
    m_bandTypeHops[0].report(type);
}

void GEQ::eq4TypeChanged(int type)
{
    m_bandTypeHops[1].report(type);
}

void GEQ::eq5TypeChanged(int type)
{
    m_bandTypeHops[2].report(type);
}

void GEQ::eq8TypeChanged(int type)
{
    m_bandTypeHops[3].report(type);
}

void GEQ::showBandType(int bandIndex, int type)
{
    const int band = kTypedBands[bandIndex];
    applyBandType(type, band, dialQ[band - 1], labelQ[band - 1], dialG[band - 1]);
}

void GEQ::applyBandType(int bandType, int band, QWidget *qDial, QWidget *qLabel, CDial_orbix *gainDial)
{
    QString address;
    switch (bandType) {
    case kPeaking:
    case kShelf:
        qDial->setEnabled(bandType == kPeaking);
        qLabel->setEnabled(bandType == kPeaking);
        address = QString::asprintf("FEkPEQ/kEQ%dG", band);
        gainDial->changeAltAddressMode(false);
        break;
    case kFilter:
        qDial->setEnabled(false);
        qLabel->setEnabled(false);
        address = QString::asprintf("FEkPEQ/kEQ%d%sOn", band, band == 1 || band == 5 ? "HPF" : "LPF");
        gainDial->changeAltAddressMode(true);
        break;
    default:
        break;
    }
    gainDial->setNamedAddress(address);
    if (IMemAPI *model = getMemAPI(); model && unitSelector)
        model->bindProxy(gainDial, currentUnit());
}

// The insert patch.

void GEQ::setInsertSelection(int value)
{
    m_insertHop.report(value);
}

void GEQ::showInsertSelection(int value)
{
    if (inPatchNotifier && outPatchNotifier) {
        const int in = inPatchNotifier->readValue();
        const int out = outPatchNotifier->readValue();
        if (in != out)
            value = out != 0 ? out : in;
    }
    setInsertNameSelection(value);
    if (value == selectedInsert) {
        showInsertColour(value);
        insert->setSelectText(value, false);
        return;
    }
    selectedInsert = value;
    if (++insertTimerCount == 1)
        insertTimer->start();
}

void GEQ::doSetInsertSelection()
{
    insertTimerCount = 0;
    // The colour follows the value shown, also when only one patch parameter reported.
    showInsertColour(selectedInsert);
    insert->setRawSelection(selectedInsert);
}

void GEQ::showInsertColour(int value)
{
    if (value <= kLastInputInsert)
        insert->setButtonTextColor(kInputInsertText);
    else if (value <= kLastOutputInsert)
        insert->setButtonTextColor(kOutputInsertText);
    else
        insert->setButtonTextColor(kOtherInsertText);
}

void GEQ::setInsertSelectionByUI(int value)
{
    showInsertColour(value);
    if (value <= 0) {
        for (CSimpleNotifier_orbix *patch : {inPatchNotifier, outPatchNotifier}) {
            if (patch)
                patch->setValue(0);
        }
    } else if (value <= kLastInputInsert) {
        if (inPatchNotifier)
            inPatchNotifier->setValue(value);
    } else if (outPatchNotifier) {
        outPatchNotifier->setValue(value);
    }
}

void GEQ::setInsertNameSelection(int value)
{
    if (!insertNameObserver || !insertName)
        return;
    int nameIndex = -1;
    if (value >= 1 && value <= kLastInputInsert)
        nameIndex = value - 1;
    else if (value > kLastInputInsert && value <= kLastOutputInsert)
        nameIndex = value + kOutputNameShift;
    if (nameIndex < 0) {
        insertName->hide();
        return;
    }
    if (IMemAPI *model = getMemAPI())
        model->bindProxy(insertNameObserver, nameIndex);
    insertName->show();
    insertName->setColours(nameIndex > kLastInputName ? kOutputNameText : kInputNameText, kPatchGround);
}

void GEQ::handle_pair_mode_change(int mode)
{
    m_pairModeHop.report(mode);
}

void GEQ::rebuildInsertList(int pairMode)
{
    // The channel names in the list follow the pair mode.
    insert->forceDynamicListRecreation(pairMode);
    insert->removeMenuRange(kFirstUnofferedInsert, kLastUnofferedInsert);
}

// The library button.

void GEQ::rebuildLibraryHelper()
{
    if (libraryHelper) {
        // The old helper must not take the next click while it waits to go.
        disconnect(library, nullptr, libraryHelper, nullptr);
        libraryHelper->deleteLater();
        libraryHelper = nullptr;
    }
    IMemAPI *model = getMemAPI();
    const bool peqMode = model && unitSelector && model->getValue(kGeqPeqModule, 0, currentUnit(), 0, 0) == kPeqMode;
    // Before the first helper: the window's slot runs first on every click.
    if (!m_libraryConnected) {
        connect(library, &QAbstractButton::clicked, this, &GEQ::libraryClicked);
        m_libraryConnected = true;
    }
    libraryHelper = NSLibraryCommon::libHelper::create(this, addOnServices(), library,
                                                       peqMode ? kPeqLibraryPage : kGeqLibraryPage);
}

void GEQ::libraryClicked()
{
    IMemAPI *model = getMemAPI();
    if (!model || !unitSelector || model->getValue(kGeqPeqModule, 0, currentUnit(), 0, 0) != kPeqMode)
        return;
    if (IConsoleMemAPI *console = model->consoleMemAPI(0))
        console->openLibrary(kConsoleLibrary);
}

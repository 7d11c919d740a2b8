#include "surround.h"

#include "surroundconfirm.h"

#include <cguithreadhop_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <csurround_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <cvaluerangeproxy.h>
#include <formcontrols.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>
#include <tnameobserver.h>

#include <QFrame>
#include <QLabel>
#include <QTimer>

using namespace NSFormCommon;
using namespace NSFormControls;

namespace {

const QSize kPageSize(708, 423);
const QColor kForeground(165, 207, 211);
const QColor kIdGround(30, 20, 49);
const QColor kNameText(85, 255, 0);
const QColor kNameGround(20, 30, 49);

constexpr int kChannelTable = 23;
constexpr int kSurroundModeTable = 1;
constexpr int kLfeTable = 3;
// Entries of the channel table past the input channels.
constexpr int kFirstNonInput = 64;
constexpr int kLastNonInput = 110;
// A position with no role in a mode.
constexpr int kNoRole = 255;
constexpr int kSurroundBuses = 8;
constexpr int kSecondBusGroup = 8;

// The console's parameters this window reads by number, resolved once.
TParamNameEntry surroundParamNames[] = {
    {"kBackupSurrBusAssign/kSurr31BusAssign", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kBackupSurrBusAssign/kSurr51BusAssign", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kBackupSurrBusAssign/kSurr61BusAssign", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSceneSurroundMode/kSurroundMode", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupSurrBusAssign/kSurr31BusAssign", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kNameInputChannel", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupSurrBusGroup/kSurrBusGroup", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupPairMode/kPairMode", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {nullptr, 0, 0},
};
enum SurroundName {
    kBackup31Assign,
    kBackup51Assign,
    kBackup61Assign,
    kSurroundModeName,
    kSetup31Assign,
    kInputChannelNames,
    kBusGroupName,
    kPairModeName,
};
const TParamNameEntry &surroundName(SurroundName name)
{
    return surroundParamNames[name];
}

// clang-format off
// The role each position plays in a mode.
constexpr int kSpeakerRoleTable[Surround::kModes][Surround::kPositions] = {
    {kNoRole, kNoRole, kNoRole, kNoRole, kNoRole, kNoRole, kNoRole},
    {0, 2, 1, kNoRole, 3, kNoRole, kNoRole},
    {0, 4, 1, 2, kNoRole, 3, 5},
    {0, 4, 1, 2, 5, 3, 6},
};
// Whether the bus button of a position is usable in a mode.
constexpr bool kSpeakerPresenceTable[Surround::kModes][Surround::kSpeakers] = {
    {false, false, false, false, false, false},
    {true, true, true, false, true, false},
    {true, true, true, true, false, true},
    {true, true, true, true, true, true},
};
// The picture a position button shows, by mode and label id.
constexpr const char *kSpeakerLabelImages[Surround::kModes][Surround::kPositions] = {
    {"--", "--", "--", "--", "--", "--", "--"},
    {"l", "r", "c", "s", "--", "--", "--"},
    {"l", "r", "ls", "rs", "c", "--", "--"},
    {"l", "r", "ls", "rs", "c", "bs", "--"},
};
constexpr const char *kDivFrameImages[Surround::kModes] = {
    "brev_srnd_bak_knob_stereo.png", "brev_srnd_bak_knob_3-1.png", "brev_srnd_bak_knob_5-1.png",
    "brev_srnd_bak_knob_6-1.png"};
// The label id of each position (tl, tc, tr, bl, bc, br) by mode, and the order in which
// the positions are labelled.
constexpr int kPositionLabelIds[Surround::kModes][Surround::kSpeakers] = {
    {0, 4, 1, 2, 5, 3},
    {0, 2, 1, 4, 3, 5},
    {0, 4, 1, 2, 6, 3},
    {0, 4, 1, 2, 5, 3},
};
constexpr int kPositionLabelOrder[Surround::kModes][Surround::kSpeakers] = {
    {0, 1, 2, 3, 4, 5},
    {0, 1, 2, 4, 3, 5},
    {0, 1, 2, 3, 5, 4},
    {0, 1, 2, 3, 4, 5},
};
// The highest role of a mode.
constexpr int kLastRole[Surround::kModes] = {-1, 3, 5, 6};
// clang-format on

// Where the position buttons move a panner: its corners and the middles of its front and
// rear edges.
constexpr QPoint kPresets[Surround::kSpeakers] = {
    {-CSurround_orbix::kLimit, -CSurround_orbix::kLimit},
    {0, -CSurround_orbix::kLimit},
    {CSurround_orbix::kLimit, -CSurround_orbix::kLimit},
    {-CSurround_orbix::kLimit, CSurround_orbix::kLimit},
    {0, CSurround_orbix::kLimit},
    {CSurround_orbix::kLimit, CSurround_orbix::kLimit},
};

constexpr const char *kPositionSuffixes[Surround::kSpeakers] = {"tl", "tc", "tr", "bl", "bc", "br"};
constexpr const char *kPositionButtonNames[Surround::kSpeakers]
    = {"topleft", "topcenter", "topright", "bottomleft", "bottomcenter", "bottomright"};

QString latin1(const char *text)
{
    // Made at run time: Qt's caches may keep a text beyond the plug-in's life.
    return QString::fromLatin1(text);
}

QLabel *textLabel(QWidget *parent, const QString &name, const QRect &geometry, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(alignment);
    setFontFamily(label, "Tarnhold Big Font");
    return label;
}

CLabelDisplay_orbix *valueDisplay(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *display = new CLabelDisplay_orbix(parent, name.toLatin1().constData());
    display->setGeometry(geometry);
    display->setLineWidth(0);
    display->setAlignment(Qt::AlignCenter);
    display->setEditable(true);
    display->setnSubImages(2);
    display->setCombinedImage(NS_Utilities::loadPixmap(latin1("brev_srnd_srnd_bak_txtbox_knob.png")));
    setColours(display, kForeground, kIdGround);
    return display;
}

CDial_orbix *dial(QWidget *parent, const QString &name, const QRect &geometry, const char *picture)
{
    auto *control = new CDial_orbix(parent, name.toLatin1().constData());
    control->setGeometry(geometry);
    control->setFocusPolicy(Qt::ClickFocus);
    control->setnSubImages(62);
    control->setDisabledImageIndex(61);
    control->setCombinedImage(NS_Utilities::loadPixmap(latin1(picture)));
    return control;
}

void coupleDialAndDisplay(CDial_orbix *control, CLabelDisplay_orbix *display)
{
    QObject::connect(control, &CValueControl_orbix::textualValueChange, display, &CLabelDisplay_orbix::setText);
    QObject::connect(display, &CLabelDisplay_orbix::valueChanged, control, &CValueControl_orbix::acceptNum);
}

// The address of channel's send to mix bus bus (0-based).
QString sendAddress(IMemAPI::TMemChannel channel, int bus)
{
    return QString::asprintf("%02XkInputToMix/kMix%dOn", unsigned(channel) & 0xFFu, bus + 1);
}

// Binds button to channel's send to bus; a button whose role no bus carries (no bus)
// switches nothing.
void bindSendButton(IMemAPI *model, IMemAPI::TMemChannel channel, int bus, COnOffButton_orbix *button)
{
    if (bus < 0) {
        button->setNamedAddress(QString());
        model->bindProxy(button, 0);
        button->setOn(false);
        return;
    }
    button->setNamedAddress(sendAddress(channel, bus));
    model->bindWidgetTree(button, 0);
}

} // namespace

Surround::Surround(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? latin1(name) : latin1("Surround"));
    setFontFamily(this, "Tarnhold Dot Font 1");

    channelChangeRetry = new QTimer(this);
    channelChangeRetry->setSingleShot(true);
    channelChangeRetry->setInterval(kDragRetryDelay);
    connect(channelChangeRetry, &QTimer::timeout, this, &Surround::perform_channelChange);

    main_frame = pictureFrame(this, "main_frame", QRect(QPoint(0, 0), kPageSize), "brev_srnd_srnd_bak.png");
    setForegroundColour(main_frame, kForeground);

    // The top strip: channel selection and names, pair state.
    prev_channel_button = pictureButton(main_frame, latin1("prev_channel_button"), QRect(95, 6, 13, 16),
                                        latin1("brev_srnd_srnd_nsw_select_arrow_left.png"), 2);
    channel_select_popup = new CPopup_orbix(main_frame, "channel_select_popup");
    channel_select_popup->setGeometry(110, 6, 67, 16);
    channel_select_popup->setTableId(kChannelTable);
    channel_select_popup->setColumnsCount(8);
    channel_select_popup->setLabelSize(QSize(55, 16));
    channel_select_popup->setButtonTextColor(kNameText);
    setColours(channel_select_popup, kNameText, kNameGround);
    next_channel_button = pictureButton(main_frame, latin1("next_channel_button"), QRect(179, 6, 13, 16),
                                        latin1("brev_srnd_srnd_nsw_select_arrow_right.png"), 2);
    for (COnOffButton_orbix *arrow : {prev_channel_button, next_channel_button}) {
        arrow->setImagesSwapped(true);
        arrow->setLatching(false);
        arrow->setAutoRepeat(true);
    }

    left_ch_id = textLabel(main_frame, latin1("left_ch_id"), QRect(95, 28, 34, 16), Qt::AlignLeft | Qt::AlignVCenter);
    right_ch_id
        = textLabel(main_frame, latin1("right_ch_id"), QRect(379, 28, 34, 16), Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel *id : {left_ch_id, right_ch_id})
        setColours(id, kForeground, kIdGround), id->setAutoFillBackground(true);
    left_ch_name_edit = new CNameEditor_orbix(main_frame, "left_ch_name_edit");
    left_ch_name_edit->setGeometry(131, 28, 64, 16);
    right_ch_name_edit = new CNameEditor_orbix(main_frame, "right_ch_name_edit");
    right_ch_name_edit->setGeometry(415, 28, 64, 16);
    for (CNameEditor_orbix *editor : {left_ch_name_edit, right_ch_name_edit}) {
        setFontFamily(editor, "Tarnhold Big Font");
        editor->setColours(kNameText, kNameGround);
        editor->setFocusPolicy(Qt::ClickFocus);
    }
    pair_button = pictureButton(main_frame, latin1("pair_button"), QRect(333, 30, 41, 11),
                                latin1("brev_srnd_srnd_nsw_pair.png"), 2);
    pair_button->setOn(true);

    // The top strip, right: surround link, pattern link, surround mode.
    link_button = pictureButton(main_frame, latin1("link_button"), QRect(379, 8, 41, 11),
                                latin1("brev_srnd_srnd_nsw_link.png"), 3);
    patt_link_display = stateDisplay(main_frame, latin1("patt_link_display"), QRect(424, 6, 22, 16),
                                     latin1("brev_srnd_srnd_box_arrow.png"), 8);
    for (int k = 1; k <= int(patt_link_buttons.size()); ++k) {
        COnOffButton_orbix *button = pictureButton(main_frame, QStringLiteral("patt_link_button_%1").arg(k),
                                                   QRect(450 + 17 * (k - 1), 6, 16, 16),
                                                   QStringLiteral("brev_srnd_srnd_nsw_%1_orange.png").arg(k), 4);
        button->setHasDisableImage(true);
        button->setBoolClipValue(k);
        patt_link_buttons[std::size_t(k - 1)] = button;
    }
    surround_mode_popup = new CPopup_orbix(main_frame, "surround_mode_popup");
    surround_mode_popup->setGeometry(620, 6, 78, 16);
    surround_mode_popup->setTableId(kSurroundModeTable);
    surround_mode_popup->setColumnsCount(2);
    surround_mode_popup->setLabelSize(QSize(63, 16));
    setFontFamily(surround_mode_popup, "Tarnhold Big Font");
    surround_mode_popup->setButtonTextColor(kForeground);
    setColours(surround_mode_popup, kForeground, kNameGround);

    // The panners with their speaker signs, position and bus buttons and readouts.
    const auto buildSide
        = [this](const char *side, int left, std::array<StateDisplayWidget_orbix *, kSpeakers> &speakers,
                 std::array<COnOffButton_orbix *, kSpeakers> &positions,
                 std::array<COnOffButton_orbix *, kSpeakers> &buses) -> CSurround_orbix * {
        const QString prefix = latin1(side);
        auto *panner = new CSurround_orbix(main_frame, (prefix + QStringLiteral("surround")).toLatin1().constData());
        panner->setObjectName(QStringLiteral("surround_%1").arg(prefix.chopped(1)));
        panner->setGeometry(left, 105, 232, 232);
        panner->setBackgroundImage(NS_Utilities::loadPixmap(latin1("brev_srnd_srnd_bak_graph.png")));
        panner->setnSubImages(2);
        panner->setBallImage(NS_Utilities::loadPixmap(latin1("brev_srnd_srnd_bal_green.png")));
        for (int position = 0; position < kSpeakers; ++position) {
            const bool front = position < 3;
            const int column = left + (position % 3) * 94 - (position % 3 == 2 ? 1 : 0);
            const int buttonTop = front ? 84 : 344;
            const int signTop = front ? 64 : 362;
            const auto p = std::size_t(position);
            speakers[p]
                = stateDisplay(main_frame, prefix + QStringLiteral("speaker_") + latin1(kPositionSuffixes[p]),
                               QRect(column + 1, signTop, 24, 12), latin1("brev_srnd_srnd_sin_speakersign.png"), 4);
            positions[p] = pictureButton(main_frame, prefix + latin1(kPositionButtonNames[p]) + latin1("_macro"),
                                         QRect(column, buttonTop, 27, 11), latin1("brev_srnd_srnd_nsw_--.png"), 4);
            positions[p]->setLatching(false);
            buses[p] = pictureButton(main_frame, prefix + QStringLiteral("bus_") + latin1(kPositionSuffixes[p]),
                                     QRect(column + 29, buttonTop, 16, 11), latin1("brev_srnd_srnd_nsw_on.png"), 4);
            buses[p]->setHasDisableImage(true);
        }
        return panner;
    };
    surround_left = buildSide("left_", 95, left_speakers, left_position_buttons, left_bus_buttons);
    surround_right = buildSide("right_", 379, right_speakers, right_position_buttons, right_bus_buttons);

    const auto readout = [this](const char *name, int left) {
        auto *display = new CLabelDisplay_orbix(main_frame, name);
        display->setGeometry(left + 56, 384, 120, 16);
        display->setLineWidth(0);
        display->setAlignment(Qt::AlignCenter);
        display->setnSubImages(2);
        display->setCombinedImage(NS_Utilities::loadPixmap(latin1("brev_srnd_srnd_bak_txtbox_panposition.png")));
        setFontFamily(display, "Tarnhold Dot Font 3");
        setColours(display, kForeground, kIdGround);
        return display;
    };
    left_surr_display = readout("left_surr_display", 95);
    right_surr_display = readout("right_surr_display", 379);

    // The divergence columns at the window's edges.
    const auto buildColumn = [this](const char *side, int left, QFrame *&frame, QLabel *&label,
                                    CLabelDisplay_orbix *&divDisplay, CDial_orbix *&divDial, COnOffButton_orbix *&link,
                                    CLabelDisplay_orbix *&rearDisplay, CDial_orbix *&rearDial,
                                    CLabelDisplay_orbix *&lfeDisplay, CDial_orbix *&lfeDial, COnOffButton_orbix *&lfe) {
        const QString prefix = latin1(side);
        frame = pictureFrame(this, prefix == latin1("left_") ? "div_left_frame" : "div_right_frame",
                             QRect(left, 80, 54, 326), kDivFrameImages[kStereo]);
        label = textLabel(frame, prefix + latin1("ch_label"), QRect(2, 4, 50, 16), Qt::AlignCenter);
        setBackgroundPicture(label, "brev_srnd_srnd_bak_txtbox_ch.png");
        setForegroundColour(label, kForeground);
        divDisplay = valueDisplay(frame, prefix + latin1("div_display"), QRect(6, 30, 42, 14));
        divDial = dial(frame, prefix + latin1("dial_div"), QRect(6, 46, 42, 40), "brev_srnd_srnd_knb_left.png");
        divDial->setInverted(true);
        link = pictureButton(frame, prefix + latin1("link_button"), QRect(6, 92, 41, 11),
                             latin1("brev_srnd_srnd_nsw_link_s.png"), 4);
        link->setHasDisableImage(true);
        rearDisplay = valueDisplay(frame, prefix + latin1("divr_display"), QRect(6, 122, 42, 14));
        rearDial = dial(frame, prefix + latin1("dial_div_rear"), QRect(6, 138, 42, 40), "brev_srnd_srnd_knb_left.png");
        rearDial->setInverted(true);
        lfeDisplay = valueDisplay(frame, prefix + latin1("lfe_display"), QRect(6, 204, 42, 14));
        lfeDial
            = dial(frame, prefix + latin1("dial_div_lfe"), QRect(6, 220, 42, 40), "brev_srnd_srnd_knb_right_45.png");
        lfeDial->setTableId(kLfeTable);
        lfe = pictureButton(frame, prefix + latin1("lfe_button"), QRect(6, 268, 41, 11),
                            latin1("brev_srnd_srnd_nsw_on_l.png"), 4);
        lfe->setHasDisableImage(true);
        coupleDialAndDisplay(divDial, divDisplay);
        coupleDialAndDisplay(rearDial, rearDisplay);
        coupleDialAndDisplay(lfeDial, lfeDisplay);
    };
    buildColumn("left_", 20, div_left_frame, left_ch_label, left_div_display, left_dial_div, left_link_button,
                left_divr_display, left_dial_div_rear, left_lfe_display, left_dial_div_lfe, left_lfe_button);
    buildColumn("right_", 634, div_right_frame, right_ch_label, right_div_display, right_dial_div, right_link_button,
                right_divr_display, right_dial_div_rear, right_lfe_display, right_dial_div_lfe, right_lfe_button);

    languageChange();
    resize(kPageSize.expandedTo(minimumSizeHint()));

    connect(surround_left, &CSurround_orbix::textualPositionChange, left_surr_display, &CLabelDisplay_orbix::setText);
    connect(surround_right, &CSurround_orbix::textualPositionChange, right_surr_display, &CLabelDisplay_orbix::setText);
    // The panners report only changes: the readouts start with the centre they show.
    left_surr_display->setText(CSurround_orbix::positionText(surround_left->x(), surround_left->y()));
    right_surr_display->setText(CSurround_orbix::positionText(surround_right->x(), surround_right->y()));
    using Slot = void (Surround::*)();
    constexpr Slot leftSlots[kSpeakers] = {&Surround::left_set_tl, &Surround::left_set_tc, &Surround::left_set_tr,
                                           &Surround::left_set_bl, &Surround::left_set_bc, &Surround::left_set_br};
    constexpr Slot rightSlots[kSpeakers] = {&Surround::right_set_tl, &Surround::right_set_tc, &Surround::right_set_tr,
                                            &Surround::right_set_bl, &Surround::right_set_bc, &Surround::right_set_br};
    for (std::size_t p = 0; p < kSpeakers; ++p) {
        connect(left_position_buttons[p], &QAbstractButton::clicked, this, leftSlots[p]);
        connect(right_position_buttons[p], &QAbstractButton::clicked, this, rightSlots[p]);
    }

    init();
}

Surround::~Surround() = default;

void Surround::init()
{
    selectionProxy = nullptr;
    pendingChannelChanges.store(0);
    pairNotifier = nullptr;
    setFixedSize(size());
}

IMemAPI *Surround::getMemAPI() const
{
    return nullptr;
}

void Surround::languageChange()
{
    setWindowTitle(tr("Surround Editor"));
    const QList<QAbstractButton *> buttons = findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons)
        button->setText(QString());

    const QString pattLink = latin1("FEkInputSurround/kSurroundPattLink");
    patt_link_display->setNamedAddress(pattLink);
    for (COnOffButton_orbix *button : patt_link_buttons)
        button->setNamedAddress(pattLink);
    link_button->setNamedAddress(latin1("FEkInputSurround/kSurroundLink"));
    surround_mode_popup->setNamedAddress(latin1("00kSceneSurroundMode/kSurroundMode"));
    surround_mode_popup->setGroupOverride(latin1("4"));
    surround_left->setNamedAddress(latin1("FEkInputSurround"));
    surround_right->setNamedAddress(latin1("FDkInputSurround"));
    left_link_button->setNamedAddress(latin1("FEkInputSurround/kSurroundDivLink"));
    right_link_button->setNamedAddress(latin1("FDkInputSurround/kSurroundDivLink"));
    left_dial_div->setNamedAddress(latin1("FEkInputSurround/kSurroundDiv"));
    right_dial_div->setNamedAddress(latin1("FDkInputSurround/kSurroundDiv"));
    left_dial_div_rear->setNamedAddress(latin1("FEkInputSurround/kSurroundDivRear"));
    right_dial_div_rear->setNamedAddress(latin1("FDkInputSurround/kSurroundDivRear"));
    left_dial_div_lfe->setNamedAddress(latin1("FEkInputSurround/kSurroundLFE"));
    right_dial_div_lfe->setNamedAddress(latin1("FDkInputSurround/kSurroundLFE"));
    left_lfe_button->setNamedAddress(latin1("00kMixOn/kChannelOn"));
    right_lfe_button->setNamedAddress(latin1("00kMixOn/kChannelOn"));
    for (CLabelDisplay_orbix *display : {left_div_display, left_divr_display, right_div_display, right_divr_display})
        display->setDisplayFormat(latin1("%.0f"));
    for (CLabelDisplay_orbix *display : {left_lfe_display, right_lfe_display})
        display->setDisplayFormat(latin1("%.2f"));
}

void Surround::resolveNames(IMemAPI &model)
{
    if (surroundParamNames[0].moduleId == TParamNameEntry::kUnresolved)
        model.resolveNames(surroundParamNames);
}

void Surround::postInitialize(int index)
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    resolveNames(*model);

    // Known before the watcher's first report, which may carry out the change at once.
    auto *proxy = new CValueRangeProxy_orbix(this);
    selectionProxy = proxy;
    selectionProxy = qobject_cast<CValueRangeProxy_orbix *>(
        CSimpleNotifier_orbix::Create(*model, nullptr, latin1("00kBackupKeySelect/kKeySelectIn"), 0,
                                      SLOT(handle_channelChanged(int)), proxy, nullptr));
    if (selectionProxy) {
        // The proxy's values are the input channels: the next arrow stops at the last one.
        const short channels = model->elementCount(surroundName(kInputChannelNames).moduleId, 0);
        selectionProxy->setRange(0, channels > 0 ? channels - 1 : 0);
        connect(channel_select_popup, &CPopup_orbix::selectionChanged, selectionProxy,
                &CValueRangeProxy_orbix::setValue);
        connect(selectionProxy, &CSimpleNotifier_orbix::valueChanged, this, &Surround::selectedChannelShown,
                Qt::DirectConnection);
        connect(prev_channel_button, &QAbstractButton::pressed, selectionProxy, &CValueRangeProxy_orbix::decValue);
        connect(next_channel_button, &QAbstractButton::pressed, selectionProxy, &CValueRangeProxy_orbix::incValue);
        // The proxy reported the console's channel before the selector listened.
        showSelectedChannel();
    }

    // Editable: a name typed here is stored as the channel's short name.
    TNameObserver_orbix::CreateAndConnect(left_ch_name_edit, latin1("FEkNameInputChannel/kNameShort"), true);
    TNameObserver_orbix::CreateAndConnect(right_ch_name_edit, latin1("FDkNameInputChannel/kNameShort"), true);

    for (const char *assignment : {"kSetupSurrBusAssign/kSurr31BusAssign", "kSetupSurrBusAssign/kSurr51BusAssign",
                                   "kSetupSurrBusAssign/kSurr61BusAssign"}) {
        for (int bus = 0; bus < kSurroundBuses; ++bus) {
            CSimpleNotifier_orbix::Create(*model, this, QString::asprintf("%02X", bus) + latin1(assignment), 0,
                                          SLOT(handle_surroundModeChange(int)), nullptr, nullptr);
        }
    }
    CSimpleNotifier_orbix::Create(*model, this, latin1("00kSceneSurroundMode/kSurroundMode"), index,
                                  SLOT(stereoModeChange(int)), nullptr, nullptr);

    surround_mode_popup->setUserConfirmAction(new PopupIConfirmUserAction(this));
    connect(channel_select_popup, &CPopup_orbix::dynamicListCreated, this, &Surround::handle_dynamicListCreated);

    pairNotifier = CSimpleNotifier_orbix::Create(*model, this, latin1("FEkInputPair/kPair"), -1,
                                                 SLOT(handle_pairModeChange(int)), nullptr, nullptr);
    pairModeNotifier = CSimpleNotifier_orbix::Create(*model, this, latin1("00kSetupPairMode/kPairMode"), 0,
                                                     SLOT(handle_pairListChange(int)), nullptr, nullptr);
    CSimpleNotifier_orbix::Create(*model, this, latin1("00kSetupSurrBusGroup/kSurrBusGroup"), 0,
                                  SLOT(handle_surroundModeChange(int)), nullptr, nullptr);
}

void Surround::handle_pairModeChange(int value)
{
    m_pairHop.report(value);
}

void Surround::showPairState(int value)
{
    pair_button->setOn(value == 1);
}

void Surround::handle_pairListChange(int)
{
    m_pairListHop.request();
}

void Surround::showPairList()
{
    // The selector names the channels as the pair mode does.
    if (pairModeNotifier)
        channel_select_popup->forceDynamicListRecreation(pairModeNotifier->currentValue());
    showChannelLabels();
}

void Surround::handle_dynamicListCreated(CPopup *popup)
{
    if (popup == channel_select_popup)
        popup->removeMenuRange(kFirstNonInput, kLastNonInput);
}

void Surround::selectedChannelShown(int)
{
    m_selectedChannelHop.request();
}

void Surround::showSelectedChannel()
{
    if (selectionProxy)
        channel_select_popup->setSelection(selectionProxy->value());
}

void Surround::handle_channelChanged(int)
{
    // Touches no widget: counts, and the first change of a burst posts the rebinding.
    if (pendingChannelChanges.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    if (m_channelChangeHop.requestDeferred())
        return;
    // No GUI thread to reach through the server (it does not run): carried out here when
    // this is the GUI thread, else left to the next change.
    pendingChannelChanges.store(0, std::memory_order_release);
    if (NS_Utilities::mainThreadRunning())
        perform_channelChange();
}

void Surround::perform_channelChange()
{
    pendingChannelChanges.store(0, std::memory_order_release);
    IMemAPI *model = getMemAPI();
    if (!model || !selectionProxy)
        return;
    left_ch_name_edit->clearFocus();
    right_ch_name_edit->clearFocus();
    if (surround_left->userInteractionActive() || surround_right->userInteractionActive()) {
        // Tried again while the drag lasts; one retry armed at a time.
        if (!channelChangeRetry->isActive())
            channelChangeRetry->start();
        return;
    }
    channelChangeRetry->stop();
    const int channel = selectionProxy->value();
    const int even = channel & ~1;
    model->bindWidgetTree(this, even);
    if (channel & 1) {
        // The surround link and the pattern link act on the channel actually selected.
        model->bindWidgetTree(link_button, even + 1);
        for (COnOffButton_orbix *button : patt_link_buttons)
            model->bindWidgetTree(button, even + 1);
    }
    showChannelLabels();
}

void Surround::setCoordinate(CSurround &panner, int x, int y)
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    model->recordProxyUndo(&panner);
    panner.setXY(x, y);
}

void Surround::setPreset(CSurround &panner, int position)
{
    setCoordinate(panner, kPresets[position].x(), kPresets[position].y());
}

void Surround::left_set_tl()
{
    setPreset(*surround_left, kFrontLeft);
}

void Surround::left_set_tc()
{
    setPreset(*surround_left, kFrontCentre);
}

void Surround::left_set_tr()
{
    setPreset(*surround_left, kFrontRight);
}

void Surround::left_set_bl()
{
    setPreset(*surround_left, kRearLeft);
}

void Surround::left_set_bc()
{
    setPreset(*surround_left, kRearCentre);
}

void Surround::left_set_br()
{
    setPreset(*surround_left, kRearRight);
}

void Surround::right_set_tl()
{
    setPreset(*surround_right, kFrontLeft);
}

void Surround::right_set_tc()
{
    setPreset(*surround_right, kFrontCentre);
}

void Surround::right_set_tr()
{
    setPreset(*surround_right, kFrontRight);
}

void Surround::right_set_bl()
{
    setPreset(*surround_right, kRearLeft);
}

void Surround::right_set_bc()
{
    setPreset(*surround_right, kRearCentre);
}

void Surround::right_set_br()
{
    setPreset(*surround_right, kRearRight);
}

void Surround::handle_surroundModeChange(int)
{
    m_labelsHop.request();
}

void Surround::showChannelLabels()
{
    IMemAPI *model = getMemAPI();
    if (!isVisible() || !model || !selectionProxy)
        return;
    const int even = selectionProxy->value() & ~1;
    const auto showName = [model](int channel, QLabel *label, QLabel *id) {
        QString text;
        model->valueText(0, kChannelTable, &text, 0, channel, 0, 0, 0);
        label->setText(text);
        id->setText(text);
    };
    showName(even, left_ch_label, left_ch_id);
    showName(even + 1, right_ch_label, right_ch_id);
    showStereoMode(-1);
}

int Surround::clampedMode(int mode)
{
    return mode >= 0 && mode < kModes ? mode : kStereo;
}

int Surround::consoleMode() const
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return kStereo;
    const TParamNameEntry &mode = surroundName(kSurroundModeName);
    return clampedMode(model->getValue(mode.moduleId, mode.parameterId, 0, 0, 0));
}

void Surround::stereoModeChange(int mode)
{
    m_modeHop.report(mode);
}

void Surround::showStereoMode(int mode)
{
    IMemAPI *model = getMemAPI();
    if (!model || !selectionProxy)
        return;
    const auto even = IMemAPI::TMemChannel(selectionProxy->value() & 0x7FE);
    const auto odd = IMemAPI::TMemChannel(even + 1);
    mode = mode < 0 ? consoleMode() : clampedMode(mode);

    const bool surround = mode > kStereo;
    link_button->setEnabled(surround);
    link_button->setVisible(surround);
    patt_link_display->setVisible(surround);
    for (COnOffButton_orbix *button : patt_link_buttons)
        button->setEnabled(surround);

    const auto column = [mode](CDial_orbix *divDial, CLabelDisplay_orbix *divDisplay, CDial_orbix *rearDial,
                               CLabelDisplay_orbix *rearDisplay, COnOffButton_orbix *link, CDial_orbix *lfeDial,
                               CLabelDisplay_orbix *lfeDisplay, COnOffButton_orbix *lfe) {
        divDial->setEnabled(mode > kStereo);
        divDisplay->setEnabled(mode > kStereo);
        rearDial->setEnabled(mode > k51);
        rearDisplay->setEnabled(mode > k51);
        link->setEnabled(mode > k51);
        lfeDial->setEnabled(mode > k31);
        lfeDisplay->setEnabled(mode > k31);
        lfe->setEnabled(mode > k31);
    };
    column(left_dial_div, left_div_display, left_dial_div_rear, left_divr_display, left_link_button, left_dial_div_lfe,
           left_lfe_display, left_lfe_button);
    setLFEonOff(kLfe, even, left_lfe_button);
    column(right_dial_div, right_div_display, right_dial_div_rear, right_divr_display, right_link_button,
           right_dial_div_lfe, right_lfe_display, right_lfe_button);
    setLFEonOff(kLfe, odd, right_lfe_button);

    surround_left->setEnabled(surround);
    surround_right->setEnabled(surround);

    const QPixmap frame = NS_Utilities::loadPixmap(latin1(kDivFrameImages[mode]));
    if (!frame.isNull()) {
        for (QFrame *divFrame : {div_left_frame, div_right_frame}) {
            QPalette pal = divFrame->palette();
            pal.setBrush(QPalette::Window, QBrush(frame));
            divFrame->setPalette(pal);
        }
    }

    for (std::size_t p = 0; p < kSpeakers; ++p) {
        busButtons[p] = left_bus_buttons[p];
        busButtons[kSpeakers + p] = right_bus_buttons[p];
    }
    for (int position = 0; position < kSpeakers; ++position)
        bindBusButton(position, model, even, left_bus_buttons[std::size_t(position)]);
    for (int position = 0; position < kSpeakers; ++position)
        bindBusButton(position, model, odd, right_bus_buttons[std::size_t(position)]);

    const auto labelSide = [this, mode](std::array<COnOffButton_orbix *, kSpeakers> &buttons,
                                        std::array<StateDisplayWidget_orbix *, kSpeakers> &speakers) {
        for (int position : kPositionLabelOrder[mode]) {
            const auto p = std::size_t(position);
            setLabels(*buttons[p], kPositionLabelIds[mode][p], *speakers[p], position < 3 ? 0 : 1);
        }
    };
    labelSide(left_position_buttons, left_speakers);
    labelSide(right_position_buttons, right_speakers);
}

void Surround::setLabels(COnOffButton &button, int id, StateDisplayWidget &speaker, int speakerOnValue)
{
    IMemAPI *model = getMemAPI();
    int mode = kStereo;
    int k = -id - 1;
    if (model) {
        const TParamNameEntry &group = surroundName(kBusGroupName);
        const int offset = model->getValue(group.moduleId, group.parameterId, 0, 0, 0) != 0 ? kSecondBusGroup : 0;
        mode = consoleMode();
        if (mode > kStereo) {
            k = id <= kLastRole[mode] ? id : -id;
            if (k >= 0) {
                const TParamNameEntry &assign = surroundName(SurroundName(kBackup31Assign + mode - 1));
                k = model->getValue(surroundName(kSetup31Assign).moduleId, assign.parameterId, k, 0, 0) + offset;
            }
        }
    }
    button.setCombinedImage(NS_Utilities::loadPixmap(
        QStringLiteral("brev_srnd_srnd_nsw_%1.png").arg(latin1(kSpeakerLabelImages[mode][id & 7]))));
    button.reloadImage();
    button.setEnabled(mode > kStereo);
    speaker.setValue(k >= 0 ? speakerOnValue : speakerOnValue + 2);
}

int Surround::busIndexOfSpeaker(int position, IMemAPI *model, int *mode) const
{
    if (mode)
        *mode = kStereo;
    if (position < 0 || position >= kPositions || !model)
        return -1;
    const TParamNameEntry &group = surroundName(kBusGroupName);
    const int offset = model->getValue(group.moduleId, group.parameterId, 0, 0, 0) != 0 ? kSecondBusGroup : 0;
    const int consoleMode = this->consoleMode();
    if (mode)
        *mode = consoleMode;
    if (consoleMode == kStereo)
        return -1;
    const int role = kSpeakerRoleTable[consoleMode][position];
    const TParamNameEntry &assign = surroundName(SurroundName(kBackup31Assign + consoleMode - 1));
    for (int bus = 0; bus < kSurroundBuses; ++bus) {
        if (model->getValue(surroundName(kSetup31Assign).moduleId, assign.parameterId, bus, 0, 0) == role)
            return offset + bus;
    }
    return -1;
}

void Surround::bindBusButton(int position, IMemAPI *model, IMemAPI::TMemChannel channel, COnOffButton_orbix *button)
{
    int mode = kStereo;
    const int bus = busIndexOfSpeaker(position, model, &mode);
    const bool usable = kSpeakerPresenceTable[mode][position % kSpeakers];
    button->setEnabled(usable && bus >= 0);
    if (model)
        bindSendButton(model, channel, bus, button);
}

void Surround::setLFEonOff(int position, IMemAPI::TMemChannel channel, COnOffButton *button)
{
    IMemAPI *model = getMemAPI();
    const int bus = busIndexOfSpeaker(position, model, nullptr);
    button->setEnabled(bus >= 0);
    if (model)
        bindSendButton(model, channel, bus, button);
}

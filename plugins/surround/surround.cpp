// The surround form: its widgets, their pictures and addresses.
#include "surround.h"

#include "surround_parts.h"

#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csurround_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <formcontrols.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QLabel>
#include <QTimer>

using namespace NSFormCommon;
using namespace NSFormControls;
using namespace SurroundParts;

namespace {

const QSize kPageSize(708, 423);
const QColor kForeground(165, 207, 211);
const QColor kIdGround(30, 20, 49);
const QColor kNameText(85, 255, 0);
const QColor kNameGround(20, 30, 49);

constexpr int kSurroundModeTable = 1;
constexpr int kLfeTable = 3;

// Both tables follow the order of Position, 0 to 5, because buildSide uses one index for names,
// places and widget arrays. Position 3 on the left gives left_speaker_bl, left_bottomleft_macro
// and left_bus_bl.
constexpr const char *kPositionSuffixes[Surround::kSpeakers] = {"tl", "tc", "tr", "bl", "bc", "br"};
constexpr const char *kPositionButtonNames[Surround::kSpeakers]
    = {"topleft", "topcenter", "topright", "bottomleft", "bottomcenter", "bottomright"};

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
    // The Latin-1 buffer lives only until the end of this statement, so the name pointer is good
    // for the constructor call and no longer.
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
    // Counted from zero, 61 is the last of the 62 pictures, which leaves 0 to 60 for an enabled
    // dial.
    control->setDisabledImageIndex(61);
    control->setCombinedImage(NS_Utilities::loadPixmap(latin1(picture)));
    return control;
}

// Joins the two both ways: the dial's text goes to the display, and a value entered in the display
// goes back through acceptNum. languageChange() gives an address to the dial but none to the
// display, so an edit has to pass through the dial.
void coupleDialAndDisplay(CDial_orbix *control, CLabelDisplay_orbix *display)
{
    QObject::connect(control, &CValueControl_orbix::textualValueChange, display, &CLabelDisplay_orbix::setText);
    QObject::connect(display, &CLabelDisplay_orbix::valueChanged, control, &CValueControl_orbix::acceptNum);
}

} // namespace

// The order of the steps matters: the main frame first, as parent of most widgets, then the
// divergence columns beside it, then languageChange(), which dereferences the finished members,
// then the connections, and init() last to freeze the size.
Surround::Surround(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(name ? latin1(name) : latin1("Surround"));
    setFontFamily(this, "Tarnhold Dot Font 1");

    // Being single-shot, the timer gives one retry per start, after 100 ms. Although the
    // connection names Surround's member, the call is virtual and reaches an override in a derived
    // class.
    channelChangeRetry = new QTimer(this);
    channelChangeRetry->setSingleShot(true);
    channelChangeRetry->setInterval(kDragRetryDelay);
    connect(channelChangeRetry, &QTimer::timeout, this, &Surround::perform_channelChange);

    // This frame covers the whole page. Qt stacks later children of the same parent above earlier
    // ones, so the divergence frames have to be created after it or they would be hidden beneath.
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
        // The arrows don't stay down when pressed, and auto-repeat lets a held arrow go on
        // clicking.
        arrow->setLatching(false);
        arrow->setAutoRepeat(true);
    }

    left_ch_id = textLabel(main_frame, latin1("left_ch_id"), QRect(95, 28, 34, 16), Qt::AlignLeft | Qt::AlignVCenter);
    right_ch_id
        = textLabel(main_frame, latin1("right_ch_id"), QRect(379, 28, 34, 16), Qt::AlignLeft | Qt::AlignVCenter);
    // A QLabel doesn't fill its background by default, so the ground colour needs
    // autoFillBackground to show.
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
    // The buttons are numbered from 1 but stored from 0. At 17 pixels a step, button 1 stands at x
    // 450 and button 8 at 569, ending at 585, clear of the mode popup at 620.
    for (int k = 1; k <= int(patt_link_buttons.size()); ++k) {
        COnOffButton_orbix *button = pictureButton(main_frame, QStringLiteral("patt_link_button_%1").arg(k),
                                                   QRect(450 + 17 * (k - 1), 6, 16, 16),
                                                   QStringLiteral("brev_srnd_srnd_nsw_%1_orange.png").arg(k), 4);
        button->setHasDisableImage(true);
        // languageChange() gives all eight buttons one address, so this number is what sets one
        // apart from the next.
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
        // The prefix ends in an underscore, which chopped(1) drops: "left_" makes the final object
        // name surround_left, whatever the constructor did with left_surround.
        panner->setObjectName(QStringLiteral("surround_%1").arg(prefix.chopped(1)));
        panner->setGeometry(left, 105, 232, 232);
        panner->setBackgroundImage(NS_Utilities::loadPixmap(latin1("brev_srnd_srnd_bak_graph.png")));
        panner->setnSubImages(2);
        panner->setBallImage(NS_Utilities::loadPixmap(latin1("brev_srnd_srnd_bal_green.png")));
        for (int position = 0; position < kSpeakers; ++position) {
            // Positions 0 to 2 form the row above the panner, 3 to 5 the row below it. The panner
            // spans y 105 to 337, so the buttons sit at 84 or 344 and the speaker signs further
            // out, at 64 or 362.
            const bool front = position < 3;
            // The columns are 94 pixels apart, the last pulled in by one so that its bus button
            // ends flush with the panner. On the left side they start at 95, 189 and 282, and 282
            // + 29 + 16 = 327 = 95 + 232.
            const int column = left + (position % 3) * 94 - (position % 3 == 2 ? 1 : 0);
            const int buttonTop = front ? 84 : 344;
            const int signTop = front ? 64 : 362;
            const auto p = std::size_t(position);
            speakers[p]
                = stateDisplay(main_frame, prefix + QStringLiteral("speaker_") + latin1(kPositionSuffixes[p]),
                               QRect(column + 1, signTop, 24, 12), latin1("brev_srnd_srnd_sin_speakersign.png"), 4);
            positions[p] = pictureButton(main_frame, prefix + latin1(kPositionButtonNames[p]) + latin1("_macro"),
                                         QRect(column, buttonTop, 27, 11), latin1("brev_srnd_srnd_nsw_--.png"), 4);
            // A position button triggers a move and holds no state, so it must not latch. Its
            // click is connected at the end of the constructor.
            positions[p]->setLatching(false);
            buses[p] = pictureButton(main_frame, prefix + QStringLiteral("bus_") + latin1(kPositionSuffixes[p]),
                                     QRect(column + 29, buttonTop, 16, 11), latin1("brev_srnd_srnd_nsw_on.png"), 4);
            // A bus button is disabled when no bus carries its role in the current mode, so it
            // needs a picture for that state.
            buses[p]->setHasDisableImage(true);
        }
        return panner;
    };
    // The sides differ only in prefix, left edge and the arrays they fill. The right half lies 284
    // pixels further on.
    surround_left = buildSide("left_", 95, left_speakers, left_position_buttons, left_bus_buttons);
    surround_right = buildSide("right_", 379, right_speakers, right_position_buttons, right_bus_buttons);

    const auto readout = [this](const char *name, int left) {
        auto *display = new CLabelDisplay_orbix(main_frame, name);
        // The readout is centred under its panner: for left 95 it runs from 151 to 271, and the
        // middle, 211, is also 95 + 116.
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
        // The widget pointers are taken by reference, so this call is what fills the form's
        // members. Places of the inner widgets count from the frame's corner, not the page's.
        const QString prefix = latin1(side);
        // The frame's name has the side in the middle, so it can't be put together from the prefix
        // like the other names. Its parent is the form itself, and it starts with the stereo
        // picture.
        frame = pictureFrame(this, prefix == latin1("left_") ? "div_left_frame" : "div_right_frame",
                             QRect(left, 80, 54, 326), kDivFrameImages[kStereo]);
        label = textLabel(frame, prefix + latin1("ch_label"), QRect(2, 4, 50, 16), Qt::AlignCenter);
        setBackgroundPicture(label, "brev_srnd_srnd_bak_txtbox_ch.png");
        setForegroundColour(label, kForeground);
        divDisplay = valueDisplay(frame, prefix + latin1("div_display"), QRect(6, 30, 42, 14));
        divDial = dial(frame, prefix + latin1("dial_div"), QRect(6, 46, 42, 40), "brev_srnd_srnd_knb_left.png");
        // This dial and the rear one are inverted, while the LFE dial keeps its normal direction
        // and gets a table instead.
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
    // The displays share one type and the dials another, so the compiler doesn't notice two
    // exchanged arguments. The order is divergence, link, rear, LFE, with each display before its
    // dial.
    buildColumn("left_", 20, div_left_frame, left_ch_label, left_div_display, left_dial_div, left_link_button,
                left_divr_display, left_dial_div_rear, left_lfe_display, left_dial_div_lfe, left_lfe_button);
    buildColumn("right_", 634, div_right_frame, right_ch_label, right_div_display, right_dial_div, right_link_button,
                right_divr_display, right_dial_div_rear, right_lfe_display, right_dial_div_lfe, right_lfe_button);

    // A virtual call from a constructor runs Surround's own version, so an override in a derived
    // class isn't reached here.
    languageChange();
    // With no layout, minimumSizeHint() has negative sides and expandedTo() leaves 708 x 423.
    // init() freezes the size it finds, so this has to come first.
    resize(kPageSize.expandedTo(minimumSizeHint()));

    // The text flows one way, from panner to readout, unlike the two-way link between a dial and
    // its display.
    connect(surround_left, &CSurround_orbix::textualPositionChange, left_surr_display, &CLabelDisplay_orbix::setText);
    connect(surround_right, &CSurround_orbix::textualPositionChange, right_surr_display, &CLabelDisplay_orbix::setText);
    // The panners report only changes: the readouts start with the centre they show.
    left_surr_display->setText(CSurround_orbix::positionText(surround_left->x(), surround_left->y()));
    right_surr_display->setText(CSurround_orbix::positionText(surround_right->x(), surround_right->y()));
    using Slot = void (Surround::*)();
    // Entry p has to serve Position p, since the loop below pairs these tables with the button
    // arrays by index. The slots are virtual, so a click reaches an override in a derived class.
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
    // This makes the present size both minimum and maximum, so the user can't resize the window.
    setFixedSize(size());
}

// Called on a plain Surround this gives null, so callers have to be ready for that. A derived
// window supplies its model by overriding it.
IMemAPI *Surround::getMemAPI() const
{
    return nullptr;
}

// Needs every widget to exist, but creates none, so it can run again after construction. Bus
// buttons, name editors and speaker signs get no address here. The bus behind a button depends on
// the surround mode, which is why bindBusButton() does that part.
void Surround::languageChange()
{
    setWindowTitle(tr("Surround Editor"));
    // findChildren() searches all levels, so the buttons inside the divergence frames are emptied
    // too. These buttons get their look from pictures, not from text.
    const QList<QAbstractButton *> buttons = findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons)
        button->setText(QString());

    const QString pattLink = latin1("FEkInputSurround/kSurroundPattLink");
    // The display and the eight buttons share one address, so they all refer to the same pattern
    // link parameter.
    patt_link_display->setNamedAddress(pattLink);
    for (COnOffButton_orbix *button : patt_link_buttons)
        button->setNamedAddress(pattLink);
    link_button->setNamedAddress(latin1("FEkInputSurround/kSurroundLink"));
    surround_mode_popup->setNamedAddress(latin1("00kSceneSurroundMode/kSurroundMode"));
    surround_mode_popup->setGroupOverride(latin1("4"));
    // A panner gets the element's name alone, while the dials and link buttons add the one
    // parameter they handle after the slash.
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
    // Both LFE buttons get the same address, without the FE or FD that marks a side elsewhere, so
    // the address alone doesn't tell left from right.
    left_lfe_button->setNamedAddress(latin1("00kMixOn/kChannelOn"));
    right_lfe_button->setNamedAddress(latin1("00kMixOn/kChannelOn"));
    // Divergence is shown in whole numbers and LFE with two decimals: 12.6 reads 13 in the first
    // format and 12.60 in the second.
    for (CLabelDisplay_orbix *display : {left_div_display, left_divr_display, right_div_display, right_divr_display})
        display->setDisplayFormat(latin1("%.0f"));
    for (CLabelDisplay_orbix *display : {left_lfe_display, right_lfe_display})
        display->setDisplayFormat(latin1("%.2f"));
}

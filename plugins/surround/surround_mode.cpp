// The surround form's mode: the controls each mode enables, the speaker labels and the
// bus buttons of the positions.
#include "surround.h"

#include "surround_parts.h"

#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <csurround_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <cvaluerangeproxy.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QLabel>

using namespace SurroundParts;

namespace {

// A position with no role in a mode.
constexpr int kNoRole = 255;
// Added to a bus index when the bus group parameter is non-zero, so index 2 becomes 10 in the
// second group and addresses kMix11On.
constexpr int kSecondBusGroup = 8;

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

// The address of channel's send to mix bus bus (0-based).
QString sendAddress(IMemAPI::TMemChannel channel, int bus)
{
    // The mask keeps the channel at two hex digits, and the mix number counts from 1: channel 31
    // with bus 0 gives 1FkInputToMix/kMix1On.
    return QString::asprintf("%02XkInputToMix/kMix%dOn", unsigned(channel) & 0xFFu, bus + 1);
}

// Binds button to channel's send to bus; a button whose role no bus carries (no bus)
// switches nothing.
void bindSendButton(IMemAPI *model, IMemAPI::TMemChannel channel, int bus, COnOffButton_orbix *button)
{
    // Address and binding are both cleared, so that a button used in an earlier mode doesn't keep
    // the send it had then.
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

int Surround::clampedMode(int mode)
{
    // The mode tables are indexed without a further check, so a value outside them, such as -1 or
    // 7, has to become kStereo here.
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

// A negative mode, as showChannelLabels passes, asks for the console's current one. The bus lookup
// and setLabels read the console themselves rather than take this value.
void Surround::showStereoMode(int mode)
{
    IMemAPI *model = getMemAPI();
    if (!model || !selectionProxy)
        return;
    // Clearing the lowest bit gives the left channel of the pair: 13 becomes 12 on the left and 13
    // on the right.
    const auto even = IMemAPI::TMemChannel(selectionProxy->value() & 0x7FE);
    const auto odd = IMemAPI::TMemChannel(even + 1);
    mode = mode < 0 ? consoleMode() : clampedMode(mode);

    const bool surround = mode > kStereo;
    link_button->setEnabled(surround);
    link_button->setVisible(surround);
    patt_link_display->setVisible(surround);
    for (COnOffButton_orbix *button : patt_link_buttons)
        button->setEnabled(surround);

    // The front div controls work in every surround mode, the LFE controls from 5.1 up, and the
    // rear ones with the link only in 6.1. In k51, for example, the LFE dial is enabled and the
    // rear dial isn't.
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
    // Has to follow column, which enables this button by mode alone; here the state is set again
    // by whether a bus carries the role.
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
        // Positions 0 to 2 are the front row and pass 0 to setLabels, the rear row passes 1, which
        // keeps the two rows apart in the speaker's value.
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
    // Negative for each id from 0 up, so without a model or in stereo the speaker counts as
    // unassigned; plain -id would let id 0 pass as assigned.
    int k = -id - 1;
    if (model) {
        const TParamNameEntry &group = surroundName(kBusGroupName);
        const int offset = model->getValue(group.moduleId, group.parameterId, 0, 0, 0) != 0 ? kSecondBusGroup : 0;
        mode = consoleMode();
        if (mode > kStereo) {
            // An id above the mode's last role turns negative and skips the lookup: in 3-1 mode,
            // id 4 exceeds 3 and becomes -4.
            k = id <= kLastRole[mode] ? id : -id;
            if (k >= 0) {
                // Relies on the three assignment names standing in mode order; stereo would give
                // an index of -1, hence the test above.
                const TParamNameEntry &assign = surroundName(SurroundName(kBackup31Assign + mode - 1));
                k = model->getValue(surroundName(kSetup31Assign).moduleId, assign.parameterId, k, 0, 0) + offset;
            }
        }
    }
    // In 5.1, id 4 picks c; the rear centre has id 6 there and shows --.
    button.setCombinedImage(NS_Utilities::loadPixmap(
        QStringLiteral("brev_srnd_srnd_nsw_%1.png").arg(latin1(kSpeakerLabelImages[mode][id & 7]))));
    button.reloadImage();
    button.setEnabled(mode > kStereo);
    // Four states: 0 or 1 for an assigned front or rear speaker, 2 or 3 for an unassigned one.
    speaker.setValue(k >= 0 ? speakerOnValue : speakerOnValue + 2);
}

// Searches from role to bus: position 1 in 5.1 has role 4, and if bus 3 holds 4 the result is 3,
// or 11 in the second group.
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
        // The first match wins, so if two buses hold the same role the lower one is used.
        if (model->getValue(surroundName(kSetup31Assign).moduleId, assign.parameterId, bus, 0, 0) == role)
            return offset + bus;
    }
    return -1;
}

// The button is enabled only if the mode table allows the position and a bus was found; the
// binding depends on the bus alone.
void Surround::bindBusButton(int position, IMemAPI *model, IMemAPI::TMemChannel channel, COnOffButton_orbix *button)
{
    int mode = kStereo;
    const int bus = busIndexOfSpeaker(position, model, &mode);
    const bool usable = kSpeakerPresenceTable[mode][position % kSpeakers];
    button->setEnabled(usable && bus >= 0);
    if (model)
        bindSendButton(model, channel, bus, button);
}

// The presence table has no LFE column, so the bus alone decides; without a model the button is
// disabled and its binding is left as it was.
void Surround::setLFEonOff(int position, IMemAPI::TMemChannel channel, COnOffButton *button)
{
    IMemAPI *model = getMemAPI();
    const int bus = busIndexOfSpeaker(position, model, nullptr);
    button->setEnabled(bus >= 0);
    if (model)
        bindSendButton(model, channel, bus, button);
}

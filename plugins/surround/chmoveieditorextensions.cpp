/*
 * Runs the channel move from start to end: it narrows both popups to the group of the selected
 * channel, shows the dialog, lets the console model judge the chosen pair, asks for confirmation
 * and then moves. The confirmation step may replace the chosen channels by the even ones of their
 * pairs, and the move uses those replaced numbers. The prompts and the dialog run event loops in
 * which the window can be destroyed, so a guarded pointer is tested after them before members are
 * used.
 */
#include "chmoveieditorextensions.h"

#include "surroundchannels.h"

#include <cpopup_orbix.h>
#include <iconsolememapi.h>
#include <ipromptprovider_orbix.h>
#include <nsutilities.h>

#include <QPointer>

#include <span>

namespace {

// The channel groups a move stays in: the mono inputs, the stereo inputs and the effect
// returns (each pair offered by its even channel). Ranges are removed in this order.
struct ChannelGroup
{
    int first;
    int last;
    bool byPairs;
    // Ranges run from the highest down, so taking one out leaves the entries of the later ranges
    // where they were.
    std::span<const std::pair<int, int>> removed;
};

constexpr std::pair<int, int> kMonoRemoved[] = {{48, 99}};
// Of 0 to 99 this leaves 48, 50, 52 and 54, one entry for each stereo pair.
constexpr std::pair<int, int> kStereoRemoved[] = {{56, 99}, {55, 55}, {53, 53}, {51, 51}, {49, 49}, {0, 47}};
constexpr std::pair<int, int> kReturnRemoved[] = {{64, 99}, {63, 63}, {61, 61}, {59, 59}, {57, 57}, {0, 55}};
constexpr ChannelGroup kGroups[] = {
    {0, 47, false, kMonoRemoved},
    {48, 55, true, kStereoRemoved},
    {56, 63, true, kReturnRemoved},
};

// The channel's group; any other channel is offered the mono inputs, from channel 0.
const ChannelGroup &groupOf(int channel, int *selection)
{
    // Channel 51 falls in 48 to 55 and selects 50, because 51 itself is removed from that group's
    // list. Channel 70 matches no group and gets the mono list at 0.
    for (const ChannelGroup &group : kGroups) {
        if (channel >= group.first && channel <= group.last) {
            *selection = group.byPairs ? NSSurroundChannels::evenChannel(channel) : channel;
            return group;
        }
    }
    *selection = 0;
    return kGroups[0];
}

// The console model's answers to a move check; a value outside these three is treated as a
// refusal.
enum MoveCheck { kRetryEven = 0, kSingle = 1, kPair = 2 };

} // namespace

ChMoveIEditorExtensions::ChMoveIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                                                 Qt::WindowFlags flags)
    : TEditorWindow_orbix<ChMove>(TEditorWindowContext_orbix{nullptr, context.windowId, context.entry}, parent, nullptr,
                                  true,
                                  flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{ }

HRESULT ChMoveIEditorExtensions::savePrivateState(QVariant &)
{
    return E_FAIL;
}

HRESULT ChMoveIEditorExtensions::restorePrivateState(const QVariant &)
{
    return E_FAIL;
}

IConsoleMemAPI *ChMoveIEditorExtensions::consoleModel() const
{
    IMemAPI *model = getMemAPI();
    return model ? model->consoleMemAPI(0) : nullptr;
}

void ChMoveIEditorExtensions::prepareChannelLists()
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    model->bindWidgetTree(this, 0);
    int selection = 0;
    const ChannelGroup &group = groupOf(NSSurroundChannels::selectedChannel(*model), &selection);
    // Source and destination start on the same channel and offer the same list, so a move can't be
    // chosen across groups.
    for (CPopup_orbix *popup : {src_popup, dst_popup}) {
        popup->setRawSelection(selection);
        for (const auto &[first, last] : group.removed)
            popup->removeMenuRange(first, last);
    }
}

HRESULT ChMoveIEditorExtensions::runDialog()
{
    const QPointer<ChMoveIEditorExtensions> self(this);
    IConsoleMemAPI *console = consoleModel();
    if (NS_Utilities::mainThreadRunning() && console) {
        prepareChannelLists();
        if (exec() == QDialog::Accepted && self) {
            int source = src_popup->currentRawSelection();
            int destination = dst_popup->currentRawSelection();
            // A popup that shows no channel moves nothing.
            if (source >= 0 && destination >= 0 && confirmChannelMove(source, destination) == S_OK && self
                && FAILED(console->moveChannel(source, destination)) && self) {
                refuseMove();
            }
        }
    }
    // The window serves one run, whether accepted, cancelled or refused; deletion waits for the
    // event loop because this method is still executing on it.
    if (self)
        self->deleteLater();
    return S_OK;
}

HRESULT ChMoveIEditorExtensions::confirmChannelMove(int &source, int &destination)
{
    IConsoleMemAPI *console = consoleModel();
    if (!console || !NS_Utilities::mainThreadRunning())
        return E_FAIL;
    using NSSurroundChannels::evenChannel;
    // Work on copies: the caller's numbers change only when the move is confirmed.
    int from = source;
    int to = destination;
    int check = console->checkChannelMove(from, to);
    // Asked again just once, with even channels: 51 to 55 becomes 50 to 54. A second answer of the
    // same kind ends in the refusal below.
    if (check == kRetryEven) {
        from = evenChannel(from);
        to = evenChannel(to);
        check = console->checkChannelMove(from, to);
    }
    // A pair answer can come from the first check with odd channels, and the question below names
    // each channel and the one after it, so both must be even here.
    if (check == kPair) {
        from = evenChannel(from);
        to = evenChannel(to);
    }
    if (check != kSingle && check != kPair) {
        refuseMove();
        return E_FAIL;
    }

    const auto text = [console](int channel) {
        QString shown;
        console->valueText(0, 23, &shown, 0, channel, 0, 287, 15);
        return shown;
    };
    // The texts go into one arg() call, which fills all places in a single pass, so a percent sign
    // inside a channel's text isn't taken for a place marker.
    const QString question = check == kSingle
        ? QStringLiteral("Move CH Data ? \n\n[ %1 ] --> [ %2 ]").arg(text(from), text(to))
        : QStringLiteral("Move CH Data ? \n\n [%1 ] / [ %2 ] --> [ %3 ] / [ %4 ]")
              .arg(text(from), text(from + 1), text(to), text(to + 1));
    const int answer
        = NS_Utilities::promptProvider().message(parentWidget(), NS_Utilities::IPromptProvider_orbix::Question,
                                                 tr("Ch Move"), question, {tr("OK"), tr("Cancel")}, 1, 1);
    // Only the first button, OK, confirms. From here on no member is touched, as the window may
    // have gone during the prompt.
    if (answer != 0)
        return E_FAIL;
    source = from;
    destination = to;
    return S_OK;
}

void ChMoveIEditorExtensions::refuseMove()
{
    // The parent is used because this dialog is already hidden once exec() has returned.
    NS_Utilities::promptProvider().message(parentWidget(), NS_Utilities::IPromptProvider_orbix::Warning, tr("Ch Move"),
                                           tr("Couldn't move channels"));
}

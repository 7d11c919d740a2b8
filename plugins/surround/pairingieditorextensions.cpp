/*
 * Carries one pairing request from the dialog to the console, on the main thread. runDialog()
 * guards the run and schedules the dialog's deletion, while pairOrBreak() first proves that the
 * pair flag can be bound, then reads the names and the present state and goes one of two ways, a
 * break question or the pairing form. A refusal on either way returns before the first write.
 * runDialog() returns S_OK whatever the user decides, so its result doesn't tell the outcome.
 */
#include "pairingieditorextensions.h"

#include <csimplenotifier.h>
#include <imemapi.h>
#include <nsutilities.h>

#include <QCoreApplication>
#include <QPointer>

namespace {

const CPairForm_orbix::Design kPairingDesign{"Pairing",         "PairingLayout", "Pairing",
                                             "CHANNEL PAIRING", "Make Pair?",    true};

constexpr int kChannelTable = 23;
// The console's naming mode, one element per 48 channels.
constexpr int kNamingModeModule = 148;
constexpr int kChannelsPerNamingMode = 48;

// A watcher of a channel's pair flag, bound to the channel.
struct PairFlag
{
    // Both tests count for bound: the model has to accept the proxy, and the watcher has to hold a
    // model afterwards.
    PairFlag(IMemAPI &model, const QString &address, int channel)
    {
        watcher.setNamedAddress(address);
        bound = model.bindProxy(&watcher, IMemAPI::TMemChannel(channel)) == S_OK && watcher.memAPI();
    }
    CSimpleNotifier_orbix watcher;
    bool bound = false;
};

} // namespace

Pairing::Pairing(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CPairForm_orbix(kPairingDesign, parent, name, flags)
{ }

PairingIEditorExtensions::PairingIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                                                   Qt::WindowFlags flags)
    : TPairDialog_orbix<Pairing>(context, parent, nullptr, flags)
    , m_pairAddress(QStringLiteral("FEkInputPair/kPair"))
{ }

QString PairingIEditorExtensions::channelName(IMemAPI &model, int channel, bool namingMode) const
{
    QString name;
    // The table entry is the dialog's offset plus the channel: with an offset of 100, channel 5
    // reads entry 105.
    const int entry = m_chNameTableOffs + channel;
    model.valueText(short(entry), kChannelTable, &name, 0, entry, namingMode, 0, 0);
    return name;
}

HRESULT PairingIEditorExtensions::runDialog()
{
    const QPointer<PairingIEditorExtensions> self(this);
    IMemAPI *model = getMemAPI();
    if (NS_Utilities::mainThreadRunning() && model)
        pairOrBreak(*model);
    if (self)
        self->deleteLater();
    return S_OK;
}

void PairingIEditorExtensions::pairOrBreak(IMemAPI &model)
{
    // exec() runs a nested event loop in which the dialog can be destroyed. self is then null, and
    // no member may be touched.
    const QPointer<PairingIEditorExtensions> self(this);
    const int channel = m_channel;
    if (!PairFlag(model, m_pairAddress, channel).bound)
        return;

    const bool namingMode = model.getValue(kNamingModeModule, 0, channel / kChannelsPerNamingMode, 0, 0) == 1;
    // The even channel is the left one: channels 6 and 7 both give left 6, right 7.
    const bool odd = channel & 1;
    const int left = odd ? channel - 1 : channel;
    const int right = left + 1;
    const QString leftName = channelName(model, left, namingMode);
    const QString rightName = channelName(model, right, namingMode);
    setPairNames(leftName, rightName);
    const QString caption = QCoreApplication::translate("PairingIEditorExtensions", "CONFIRMATION");
    const QString question = QStringLiteral("Break Pair? (%1-%2)").arg(leftName, rightName);

    PairFlag own(model, m_pairAddress, channel);
    PairFlag partner(model, m_pairAddress, odd ? channel - 1 : channel + 1);
    const bool paired = own.watcher.readValue() == 1;
    if (paired) {
        if (!confirmBreak(parentWidget(), caption, question) || !self)
            return;
    } else if (exec() != QDialog::Accepted || !self) {
        return;
    }

    // own follows the chosen channel, not the side: for channel 7 the left flag is partner's.
    const CSimpleNotifier_orbix &leftFlag = odd ? partner.watcher : own.watcher;
    const CSimpleNotifier_orbix &rightFlag = odd ? own.watcher : partner.watcher;
    const int choice = this->choice();
    // Every choice but RightToLeft makes the left channel the source, ResetBoth included.
    const int source = choice == RightToLeft ? rightFlag.elementIndex() : leftFlag.elementIndex();
    const int destination = choice == RightToLeft ? leftFlag.elementIndex() : rightFlag.elementIndex();
    const auto element = short(own.watcher.elementId());
    if (paired) {
        own.watcher.setValue(0);
        partner.watcher.setValue(0);
        model.breakPair(element, source, destination);
        return;
    }
    if (choice != LeftToRight && choice != RightToLeft && choice != ResetBoth)
        return;
    // A pair is made before its flags are set, whereas a break clears the flags first.
    model.makePair(element, source, destination, choice == ResetBoth);
    own.watcher.setValue(1);
    partner.watcher.setValue(1);
    model.clearUndoHistory();
}

#pragma once

// The model's inside, shared by the files that implement it by concern.

#include "consolememapi.h"
#include "consolesignals.h"
#include "consolesysex.h"
#include "parametermemory.h"
#include "proxyregistry.h"
#include "sessiondocument.h"
#include "tmemproxy.h"

#include <iprefsquery.h>
#include <nsutilities.h>
#include <tmidiproxyinout.h>
#include <vicodec.h>

#include <QLoggingCategory>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

Q_DECLARE_LOGGING_CATEGORY(lcConsoleModel)

namespace ConsoleModel {

// The origin of changes that come from the console: applied, never sent back.
inline constexpr int kConsoleToken = -1;
// Steps kept for undo; the oldest are dropped beyond it.
inline constexpr int kUndoDepth = 100;
// The preference that holds the console's device id (0 to 7 in the system setup).
inline constexpr int kDeviceIdPreference = 0;

class Bracket
{
public:
    void enter(bool on)
    {
        ++m_calls;
        if (on) {
            ++m_depth;
            return;
        }
        int depth = m_depth.load();
        while (depth > 0 && !m_depth.compare_exchange_weak(depth, depth - 1)) { }
        if (depth == 0)
            ++m_imbalance;
    }
    CConsoleMemAPI_orbix::TBracket state() const { return {m_depth.load(), m_calls.load(), m_imbalance.load()}; }

private:
    std::atomic<int> m_depth{0};
    std::atomic<int> m_calls{0};
    std::atomic<int> m_imbalance{0};
};

} // namespace ConsoleModel

struct CConsoleMemAPI_orbix::Private
{
    explicit Private(int portCount)
        : ports(std::size_t(portCount < 0 ? 0 : portCount))
        , signalObject(online)
    { }

    struct Port
    {
        TMIDIProxyInOut_orbix *proxy = nullptr;
        IPrefsQuery *preferences = nullptr;
        IClientServices *services = nullptr;
    };

    // Values and names; a leaf lock, never held while calling out.
    mutable std::mutex memoryLock;
    CParameterMemory_orbix memory;

    // Every change with its reports and its message to the console, binding, the ports
    // and undo. Recursive: a report may write again, bind or unbind on its thread.
    mutable std::recursive_mutex deliveryLock;
    CProxyRegistry registry;
    std::vector<Port> ports;
    QList<QList<TParameterChange>> undoSteps;
    QList<QList<TParameterChange>> redoSteps;
    // What the editor's last write of a parameter changed besides it (a patch partner it
    // cleared), with the values it replaced: an undo record of the parameter takes them
    // along, so that undo restores everything the write changed.
    std::map<std::tuple<int, int, int>, QList<TParameterChange>> sideEffects;
    // The parameters of the last undo record taken before its write: the editor's next
    // write is that one, already recorded.
    QList<TParameterKey> recordedAhead;

    // The answers the console still owes, per block in the order asked (it answers in
    // order): a dump asked for, with the parameters the editor sent to the console since
    // (the dump is older than those edits and must not undo them here), or the
    // acknowledgement of a dump the run sent. An answer is matched to the first one owed
    // for its block and of its kind, so that a run takes only the answers to its own
    // requests.
    struct PendingDump
    {
        std::set<std::tuple<int, int>> newer;
        // A document was read since the request, or the run that asked has ended: the
        // whole dump is older than what the editor holds.
        bool superseded = false;
        // Asked by the synchronisation run under way.
        bool forRun = false;
        // The acknowledgement of a dump the run sent, not a dump.
        bool acknowledgement = false;
        std::chrono::steady_clock::time_point askedAt;
        // The request's bytes and its answer's, which cross the link before it is here.
        qsizetype linkBytes = 0;
    };
    std::map<int, std::deque<PendingDump>> pendingDumps;
    // When the console last answered a block request or dump.
    std::chrono::steady_clock::time_point lastAnswerAt;
    // memoryLock held. The length of a block dump of the memory's copy of the block, as
    // the console would send it.
    static qsizetype blockDumpBytes(const CParameterMemory_orbix &memory, int moduleId)
    {
        TSysexMessage dump;
        dump.command = TSysexMessage::BlockDump;
        dump.key.moduleId = moduleId;
        dump.entries = memory.blockContents(moduleId);
        return CConsoleSysex_orbix::encode(dump).size();
    }
    // deliveryLock held. A request of requestBytes whose answer takes answerBytes.
    void owe(int moduleId, PendingDump pending, qsizetype requestBytes, qsizetype answerBytes)
    {
        pending.askedAt = std::chrono::steady_clock::now();
        pending.linkBytes = requestBytes + answerBytes;
        pendingDumps[moduleId].push_back(std::move(pending));
    }
    // Dumps given up for lost that must not be applied whole should they come after all
    // (older than a document, or than edits sent since), per block: how many, and what
    // of them to keep from; consulted for a dump nobody waits for.
    struct LostDumps
    {
        int count = 0;
        PendingDump kept;
    };
    std::map<int, LostDumps> lostDumps;
    // deliveryLock held. An answer that did not come within the answer time-out (and the
    // time it needs on a cable) after its request, or after the console's last answer,
    // was lost with a console that was off or cut off: it is no longer waited for. A run
    // under way judges its own answers.
    void forgetLostAnswers()
    {
        const auto now = std::chrono::steady_clock::now();
        const std::chrono::milliseconds timeout(syncAnswerTimeoutMs.load());
        const qsizetype rate = syncLinkRate.load();
        for (auto owed = pendingDumps.begin(); owed != pendingDumps.end();) {
            std::erase_if(owed->second, [&](const PendingDump &pending) {
                const std::chrono::milliseconds crossing(pending.linkBytes * 1000 / rate);
                if (pending.forRun || std::max(pending.askedAt, lastAnswerAt) + timeout + crossing > now)
                    return false;
                if (!pending.acknowledgement && (pending.superseded || !pending.newer.empty())) {
                    LostDumps &lost = lostDumps[owed->first];
                    ++lost.count;
                    lost.kept.superseded = lost.kept.superseded || pending.superseded;
                    lost.kept.newer.insert(pending.newer.cbegin(), pending.newer.cend());
                }
                return true;
            });
            owed = owed->second.empty() ? pendingDumps.erase(owed) : std::next(owed);
        }
    }
    // deliveryLock held. A dump of the block that nobody waits for: one given up for
    // lost, when there is one.
    std::optional<PendingDump> takeLostDump(int moduleId)
    {
        const auto lost = lostDumps.find(moduleId);
        if (lost == lostDumps.end())
            return std::nullopt;
        PendingDump kept = lost->second.kept;
        if (--lost->second.count == 0)
            lostDumps.erase(lost);
        return kept;
    }
    // deliveryLock held. Every dump still to come is older than what the editor holds.
    void supersedeOwedDumps()
    {
        for (auto &[moduleId, owed] : pendingDumps) {
            for (PendingDump &pending : owed)
                pending.superseded = true;
        }
        for (auto &[moduleId, lost] : lostDumps)
            lost.kept.superseded = true;
    }
    // deliveryLock held. Whether a dump of the block is still owed.
    bool awaitsDump(int moduleId) const
    {
        const auto owed = pendingDumps.find(moduleId);
        return owed != pendingDumps.end()
            && std::any_of(owed->second.cbegin(), owed->second.cend(),
                           [](const PendingDump &pending) { return !pending.acknowledgement; });
    }
    // deliveryLock held. The edit is newer than every dump of its block still owed.
    void noteNewer(const TParameterChange &change)
    {
        if (const auto lost = lostDumps.find(change.key.moduleId); lost != lostDumps.end())
            lost->second.kept.newer.insert({change.key.parameter, change.key.index});
        const auto owed = pendingDumps.find(change.key.moduleId);
        if (owed == pendingDumps.end())
            return;
        for (PendingDump &pending : owed->second)
            pending.newer.insert({change.key.parameter, change.key.index});
    }
    // What an answer can be the answer to: a dump only to a dump request, an
    // acknowledgement that took or refused a dump only to a dump sent, a busy console's
    // acknowledgement to either.
    enum class AnswerTo { DumpRequest, DumpSent, Either };
    // deliveryLock held. The request owed first for the block that the answer can
    // answer, now taken; none when nothing such was asked of it.
    std::optional<PendingDump> takeOwed(int moduleId, AnswerTo answerTo)
    {
        const auto owed = pendingDumps.find(moduleId);
        if (owed == pendingDumps.end())
            return std::nullopt;
        const auto first = std::find_if(owed->second.begin(), owed->second.end(), [&](const PendingDump &pending) {
            return answerTo == AnswerTo::Either || pending.acknowledgement == (answerTo == AnswerTo::DumpSent);
        });
        if (first == owed->second.end())
            return std::nullopt;
        PendingDump taken = std::move(*first);
        owed->second.erase(first);
        if (owed->second.empty())
            pendingDumps.erase(owed);
        return taken;
    }
    // deliveryLock held. Answers owed, of any block.
    qsizetype owedAnswers() const
    {
        qsizetype count = 0;
        for (const auto &[moduleId, owed] : pendingDumps)
            count += qsizetype(owed.size());
        return count;
    }
    // A run is under way and takes its answers; its status word, when it has one: from
    // the moment that is set (Stop, a failure) no answer is the run's. deliveryLock.
    bool runActive = false;
    int *runStatus = nullptr;
    // The run under way sends the editor's blocks: no dump it did not ask for replaces
    // any of them meanwhile. deliveryLock.
    bool runSends = false;
    // deliveryLock held. Whether an answer to the run's request is the run's.
    bool runTakesAnswers() const { return runActive && (!runStatus || std::atomic_ref<int>(*runStatus).load() == 0); }
    // deliveryLock held. The run is over: its answers still to come are older than
    // what the editor holds, and are worked off as they arrive with nothing applied.
    void endRun()
    {
        runActive = false;
        runStatus = nullptr;
        runSends = false;
        for (auto &[moduleId, owed] : pendingDumps) {
            for (PendingDump &pending : owed) {
                if (pending.forRun) {
                    pending.newer.clear();
                    pending.superseded = true;
                    pending.forRun = false;
                }
            }
        }
    }
    // Edits made while a dump is awaited from a console that has not answered yet: kept
    // from the dump, and sent with the values they hold by then once it is there.
    QList<TParameterChange> heldEdits;

    // Bit 0 online, bit 1 a console answers (IMemAPI::setOnlineState).
    std::atomic<int> online{0};
    // Offline editing was chosen (by the user, or by New and a document read): the
    // console's first answer then leaves the editor offline, so that it never replaces
    // what the editor shows without being asked.
    std::atomic<bool> offlineChosen{false};
    // The model's Qt signals; lives on the thread that made the model.
    CConsoleSignals_orbix signalObject;

    // The channel clipboard: the copied channel's settings, keyed to channel 0.
    QList<TParameterChange> clipboard;
    std::atomic<int> libraryShown{-1};
    // The editor's meter switch: -1 until setMetering, then 0 or 1. Whether the console
    // was asked to stream (deliveryLock for changes).
    std::atomic<int> meteringSwitch{-1};
    std::atomic<bool> meterStreamOn{false};
    std::atomic<bool> fetchReadOnlyScenes{false};
    // The synchronisation run: only one at a time. What the console answered to the
    // blocks of the run, for its worker; a leaf lock.
    std::atomic<bool> synchronising{false};
    struct SyncAnswers
    {
        std::mutex lock;
        std::condition_variable arrived;
        std::map<int, int> acknowledged; // module: TSysexMessage::DumpAnswer
        std::set<int> dumped;            // modules whose dump came, this run
        std::set<int> damaged;           // modules whose packed dump did not decode, this run
        std::set<int> everDumped;        // modules the console has given the model once
        std::uint64_t answerCount = 0; // dumps and acknowledgements so far, of any block
    } syncAnswers;
    std::atomic<int> syncAnswerTimeoutMs{3000};
    std::atomic<int> syncLinkRate{CConsoleSysex_orbix::kMidiCableRate};
    // The fast-sync codec of a run that moves its blocks packed; set only while the run's
    // worker lives, so the input pump may decode with it meanwhile.
    std::atomic<VICodec *> syncCodec{nullptr};
    // A packed dump of the run that did not decode: the block fails, nothing of it applied.
    void noteSyncDamaged(int moduleId)
    {
        {
            std::lock_guard guard(syncAnswers.lock);
            syncAnswers.damaged.insert(moduleId);
        }
        syncAnswers.arrived.notify_all();
    }
    // deliveryLock held. The console answered a request made before the run: it is
    // there and working through what it owes.
    void noteOwedAnswer()
    {
        {
            std::lock_guard guard(syncAnswers.lock);
            ++syncAnswers.answerCount;
        }
        syncAnswers.arrived.notify_all();
    }
    // deliveryLock held. A dump of the block came outside a run.
    void noteDumped(int moduleId)
    {
        std::lock_guard guard(syncAnswers.lock);
        syncAnswers.everDumped.insert(moduleId);
    }
    // deliveryLock held. The console answered for a block of the run.
    void noteSyncAnswer(int moduleId, std::optional<int> acknowledgement)
    {
        {
            std::lock_guard guard(syncAnswers.lock);
            ++syncAnswers.answerCount;
            if (acknowledgement)
                syncAnswers.acknowledged[moduleId] = *acknowledgement;
            else {
                syncAnswers.dumped.insert(moduleId);
                syncAnswers.everDumped.insert(moduleId);
            }
        }
        syncAnswers.arrived.notify_all();
    }
    std::unique_ptr<CSessionDocument_orbix> document;
    int sceneStatusModule = 0;

    ConsoleModel::Bracket busy;
    ConsoleModel::Bracket windowClosing;
    ConsoleModel::Bracket uiRemoval;
    std::atomic<int> editorState{-1};
    std::atomic<int> hostNotifications{0};
    std::atomic<int> syncCancels{0};

    // Settings of the editor's side, all small.
    mutable std::mutex settingsLock;
    QPointer<QWidget> workspace;
    std::map<int, HRESULT> workspaceAnswers;
    std::optional<TSyncOptions> syncAnswer;
    QList<TEditorEntry> entries;
    std::map<std::tuple<int, int, int, int>, TValueEditor> valueEditors;

    TParameterChange current(const TParameterKey &key, bool isName) const
    {
        std::lock_guard lock(memoryLock);
        return isName ? TParameterChange{key, true, 0, memory.name(key)}
                      : TParameterChange{key, false, memory.value(key), {}};
    }

    static void report(TMemProxy_orbix *proxy, const TParameterChange &change)
    {
        if (change.isName)
            proxy->parameterNameChanged(change.key, change.name);
        else
            proxy->parameterChanged(change.key, change.value);
    }

    // deliveryLock held. A watcher unbound by an earlier report is skipped.
    void deliver(const QList<TParameterChange> &changes)
    {
        for (const TParameterChange &change : changes) {
            for (const CProxyRegistry::Target &target : registry.watchers(change.key)) {
                if (registry.isCurrent(target))
                    report(target.proxy, change);
            }
        }
    }

    int deviceId()
    {
        IPrefsQuery *prefs = ports.empty() ? nullptr : ports[0].preferences;
        const int id = prefs ? prefs->getValue(ConsoleModel::kDeviceIdPreference).toInt() : 0;
        return id >= 0 && id <= 0x0F ? id : 0;
    }

    // The first registered port's object of that kind, or null. deliveryLock held.
    template<class T> T *firstOfPorts(T *Port::*member) const
    {
        for (const Port &port : ports) {
            if (port.*member)
                return port.*member;
        }
        return nullptr;
    }

    // Messages to the console wait here, in the order of their changes, and are written
    // once the delivery lock is released (DeliveryGuard): a port that blocks in its write
    // holds up no report. portWriteLock is held while writing and while the port changes.
    std::mutex outboxLock;
    std::deque<QByteArray> outbox;
    std::mutex portWriteLock;
    void flushOutbox();

    // deliveryLock held. Queues a message for the registered console port; false
    // without one.
    bool send(TSysexMessage message)
    {
        if (ports.empty() || !ports[0].proxy)
            return false;
        message.deviceId = deviceId();
        std::lock_guard guard(outboxLock);
        outbox.push_back(CConsoleSysex_orbix::encode(message));
        return true;
    }

    // deliveryLock held. The editor's own changes go to the console while it is there;
    // while a dump is awaited from a console that has not answered yet, they are held.
    void transmit(const QList<TParameterChange> &changes, int count)
    {
        const bool isOnline = online.load() & 1;
        for (int i = 0; i < count && i < changes.size(); ++i) {
            const TParameterChange &change = changes[i];
            if (!isOnline) {
                if (awaitsDump(change.key.moduleId)) {
                    noteNewer(change);
                    heldEdits.append(change);
                }
                continue;
            }
            TSysexMessage message;
            message.command = change.isName ? TSysexMessage::NameChange : TSysexMessage::ValueChange;
            message.key = change.key;
            message.value = change.value;
            message.name = change.name;
            if (send(message))
                noteNewer(change);
        }
    }

    void markEdited()
    {
        // The dirty flag is the user's work, read on the GUI thread: only edits made
        // there set it.
        if (document && NS_Utilities::mainThreadRunning())
            document->m_dirty = true;
    }

    // deliveryLock held. After a write of the model's interface: reports, and the
    // editor's own edits go to the console (which clears a patch partner by itself).
    HRESULT written(HRESULT result, const QList<TParameterChange> &changes, bool editorEdit, bool toConsole)
    {
        if (FAILED(result) || changes.isEmpty())
            return result;
        if (editorEdit)
            markEdited();
        deliver(changes);
        if (editorEdit && toConsole)
            transmit(changes, 1);
        return result;
    }

    // deliveryLock held. The editor's own edits as one undo step (when undoable and
    // something changed): written with the memory's rules, reported, sent while online.
    HRESULT writeStep(const QList<TParameterChange> &edits, bool undoable);
    // Each entry followed by the present values of what the memory's rules change
    // along with a write of it.
    // deliveryLock held; takes the notes of sideEffects it uses.
    QList<TParameterChange> withRuleReach(const QList<TParameterChange> &entries);
    // deliveryLock held. Keeps a step of "before" entries; drops the oldest beyond depth.
    void keepUndoStep(const QList<TParameterChange> &before);
    // Bits 0 and 1 of the online state; announces a change and starts or stops the
    // meter stream with it. deliveryLock held.
    void setOnlineBits(int bits);
    // deliveryLock held. The meter stream runs while the editor wants it and is online
    // with a console; stopping reads every meter 0 once.
    bool meteringWanted() const;
    void updateMeterStream();
    void silenceMeters();
    // deliveryLock held. One meter block from the console.
    HRESULT applyMeters(const TSysexMessage &message);
    // deliveryLock held. A session was loaded or begun: the editor is offline with it,
    // and the dumps already asked for, older than it, replace none of it.
    void keepSessionFromConsole();
    // deliveryLock held, the console has just come online: the held edits go out, each
    // parameter once, with what it holds now.
    void sendHeldEdits();
    // deliveryLock held. After the editor wrote key: what else the write changed, from
    // the values of the write's reach taken before it.
    void noteSideEffects(const TParameterKey &key, const QList<TParameterChange> &before,
                         const QList<TParameterChange> &changes);

    // deliveryLock held.
    HRESULT bind(CConsoleMemAPI_orbix *model, TMemProxy_orbix *proxy, int element, QObject *owner);

    // deliveryLock held. Logs a refused address once per pass: a window that addresses a
    // row of controls alike (a meter page re-addressed to a point it has no name for)
    // logs the first, and again when it starts over with that same address.
    QString lastRefusal;
    QString lastLoggedAddress;
    void noteRefusal(const QString &address, const QString &error)
    {
        const QString refusal = address.mid(2) + u'\n' + error;
        if (refusal == lastRefusal && address != lastLoggedAddress)
            return;
        lastRefusal = refusal;
        lastLoggedAddress = address;
        qCWarning(lcConsoleModel).noquote() << "refused parameter address" << address << "-" << error;
    }
};

namespace ConsoleModel {

// The delivery lock for a change and its reports; the messages the change queued for
// the console are written after the outermost guard of the thread lets go.
class DeliveryGuard
{
public:
    explicit DeliveryGuard(CConsoleMemAPI_orbix::Private &d)
        : m_d(d)
    {
        m_d.deliveryLock.lock();
        ++depth();
    }
    ~DeliveryGuard()
    {
        m_d.deliveryLock.unlock();
        if (--depth() == 0)
            m_d.flushOutbox();
    }
    DeliveryGuard(const DeliveryGuard &) = delete;
    DeliveryGuard &operator=(const DeliveryGuard &) = delete;

private:
    static int &depth()
    {
        thread_local int held = 0;
        return held;
    }
    CConsoleMemAPI_orbix::Private &m_d;
};

} // namespace ConsoleModel

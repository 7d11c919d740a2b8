/*
 * Plays the console's end of the MIDI link: decodes the editor's messages, applies them to a
 * parameter memory and sends encoded replies through the output callback. Messages are collected
 * while the memory lock is held and sent after it is released, so an output may call back into the
 * console. Answers to block messages first pass through answer, which holds them, queues them for
 * the delay thread or lets them go at once. Changes made at the console itself take the same way:
 * change the memory, report, send. Meter frames come from a thread of their own, which setMetering
 * starts and ends.
 */
#include "csimulatedconsole.h"

#include "simulatedmeters.h"

#include <consolecatalogue.h>
#include <consolesysex.h>
#include <memoryrules.h>
#include <parametermemory.h>

#include <fastsynccodec.h>

#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct CSimulatedConsole_orbix::Private
{
    // The blocks are looked up by name. When the catalogue lacks one of the last three, its module
    // id stays -1.
    explicit Private(int id)
        : deviceId(id)
    {
        const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
        if (const TCatalogueBlock *status = catalogue.block(u"kSceneStatus"))
            sceneStatus = {status->moduleId, 0, 0};
        if (const TCatalogueBlock *scenes = catalogue.block(u"kSceneMemory"))
            sceneMemory = scenes->moduleId;
        if (const TCatalogueBlock *library = catalogue.block(u"kBackupLibrary"))
            backupLibrary = library->moduleId;
        if (const TCatalogueBlock *lock = catalogue.block(u"kSetupSyncLock"))
            syncLock = lock->moduleId;
    }

    // stopping is set under delayLock, so the delay thread cannot miss it between testing it and
    // starting to wait. The thread is joined before the members it uses are destroyed; answers
    // still in the queue are dropped.
    ~Private()
    {
        {
            std::lock_guard guard(delayLock);
            stopping = true;
        }
        delayWake.notify_all();
        if (delayThread.joinable())
            delayThread.join();
        setMetering(false);
    }

    const int deviceId;
    // Set to 0 when a scene is stored or recalled and to 1 by markSceneEdited.
    TParameterKey sceneStatus;
    int sceneMemory = -1;
    int backupLibrary = -1;
    int syncLock = -1;
    // The parameter of the scene memory that marks the scene at the same index as read-only when
    // it is not 0.
    static constexpr int kSceneReadOnly = 2;

    // Guards the memory and the output as well as the fields marked below. It is not recursive and
    // is not held while the output is called. Where sendLock is needed too, sendLock is taken
    // first.
    mutable std::mutex lock;
    CParameterMemory_orbix memory;
    // The fast-sync codec's work memory, for the packed dumps it sends; lock held.
    std::vector<std::int32_t> codecTable = std::vector<std::int32_t>(NSFastSyncCodec::kTableEntries);
    Output output;
    // Counts what arrives while the console is powered, before decoding, so damaged messages and
    // those for another device id are included.
    std::atomic<int> received{0};
    // Counts messages that do not decode, damaged packed dumps and messages whose handling failed.
    // A busy or locked answer to a block dump does not count.
    std::atomic<int> refused{0};
    std::atomic<bool> powered{true};
    // lock held for these three.
    Answering answering = Answering::Normal;
    bool holding = false;
    // Answers kept back in their order while holding is set; holdAnswers(false) takes them out.
    QList<QByteArray> held;

    // Delayed answers, sent by the console's own thread in order.
    std::mutex delayLock;
    std::condition_variable delayWake;
    // Sorted by due time without any sorting, because a new entry is never due before the last one
    // in the queue.
    std::deque<std::pair<std::chrono::steady_clock::time_point, QByteArray>> delayed;
    int delayMs = 0;
    int linkRate = 0; // bytes per second; 0: no limit
    bool stopping = false;
    std::thread delayThread;

    // lock held. A block dump to send, as a packed dump when the fast-sync stream is shorter.
    QByteArray packedWhenSmaller(const TSysexMessage &dump)
    {
        const QByteArray raw = CConsoleSysex_orbix::encode(dump);
        QByteArray stream(raw.size() + NSFastSyncCodec::kCompressOverrun, Qt::Uninitialized);
        const int length = NSFastSyncCodec::compress(reinterpret_cast<const unsigned char *>(raw.constData()),
                                                     int(raw.size()), reinterpret_cast<unsigned char *>(stream.data()),
                                                     int(stream.size()), codecTable.data());
        // Without a usable stream the plain dump goes out, so a request for a packed dump can be
        // answered with an ordinary block dump.
        if (length <= 0)
            return raw;
        TSysexMessage packed;
        packed.command = TSysexMessage::PackedDump;
        packed.deviceId = dump.deviceId;
        packed.key.moduleId = dump.key.moduleId;
        // The unpacked length, from which the receiver sizes its buffer and against which it
        // checks the result, as unpack does.
        packed.value = int(raw.size());
        packed.packed = stream.left(length);
        return CConsoleSysex_orbix::encode(packed);
    }

    // The block dump a packed dump stands for; false for a stream that does not decode.
    static bool unpack(TSysexMessage *message)
    {
        // The length is a claim made by the message, so it is compared with the most that the
        // stream could decode to before a buffer of that size is allocated.
        if (message->value > NSFastSyncCodec::maxDecodedLength(message->packed.size()))
            return false;
        QByteArray raw(message->value, Qt::Uninitialized);
        const int produced = NSFastSyncCodec::decompress(
            reinterpret_cast<const unsigned char *>(message->packed.constData()), int(message->packed.size()),
            reinterpret_cast<unsigned char *>(raw.data()), int(raw.size()));
        // The stream must give exactly the announced number of bytes, and these must form a valid
        // dump. After that receive treats the message like a plain block dump.
        return produced == message->value && CConsoleSysex_orbix::unpackedDump(*message, raw, message);
    }

    // Storing or recalling: the scene becomes the scene library's last one, unedited.
    HRESULT makeLastScene(int scene, bool store)
    {
        QList<QByteArray> messages;
        {
            std::lock_guard guard(lock);
            const TParameterKey stored{sceneMemory, 0, scene};
            if (!memory.hasValue(stored))
                return E_INVALIDARG;
            // A scene counts as empty when its value is 0, but a read-only scene can be recalled
            // all the same. With value 0 and no read-only mark a recall fails; with value 0 and
            // the mark set it goes through.
            if (store ? readOnlyScene(stored) : !memory.value(stored) && !readOnlyScene(stored))
                return E_FAIL; // a read-only scene takes no store; an empty one no recall
            QList<TParameterChange> changes;
            if (store)
                memory.setValue(stored, 1, false, &changes);
            memory.setValue({backupLibrary, 1, 0}, scene, false, &changes);
            memory.setValue({backupLibrary, 13, 0}, 0, false, &changes);
            // These changes are reported but not passed to markSceneEdited, which would set the
            // status straight back to 1.
            memory.setValue(sceneStatus, 0, false, &changes);
            report(changes, &messages);
        }
        send(messages);
        return S_OK;
    }

    bool readOnlyScene(const TParameterKey &key) const
    {
        // The key may name any parameter of the scene: for {sceneMemory, 0, 4} the mark is read
        // from {sceneMemory, kSceneReadOnly, 4}. The mark's own key is covered too, so a message
        // from the editor cannot clear it.
        return key.moduleId == sceneMemory && memory.value({sceneMemory, kSceneReadOnly, key.index}) != 0;
    }

    // Answers to block requests and dumps: held, delayed or sent on this thread. The
    // request's bytes and the answer's cross the link before the answer is there.
    void answer(const QByteArray &message, qsizetype requestBytes, QList<QByteArray> *now)
    {
        {
            std::lock_guard guard(lock);
            // A held answer gets no due time yet. When it is released it passes through this
            // method again and takes its delay then.
            if (holding) {
                held.append(message);
                return;
            }
        }
        std::unique_lock delay(delayLock);
        // An empty queue is part of the condition because a new answer would otherwise overtake
        // older ones that still wait after delay and rate were set back to 0. The caller sends
        // what is put into now.
        if (delayMs <= 0 && linkRate <= 0 && delayed.empty()) {
            delay.unlock();
            now->append(message);
            return;
        }
        using namespace std::chrono;
        // At 1000 bytes per second, a request of 20 bytes and an answer of 480 bytes take 500 /
        // 1000 = 0.5 seconds.
        const auto crossing = linkRate > 0
            ? duration_cast<steady_clock::duration>(duration<double>(double(requestBytes + message.size()) / linkRate))
            : steady_clock::duration::zero();
        // Each answer waits its own delay after the one before: one block at a time.
        const auto after = delayed.empty() ? steady_clock::now() : delayed.back().first;
        // With a delay of 100 ms and no link limit, two answers queued at 0 ms are due at 100 and
        // 200 ms. One that finds the queue empty at 500 ms is due at 600 ms, since the later of
        // now and the last due time counts.
        delayed.emplace_back(std::max(after, steady_clock::now()) + milliseconds(delayMs) + crossing, message);
        // The first answer that has to wait starts the thread, which then serves all later ones
        // until the destructor stops it.
        if (!delayThread.joinable())
            delayThread = std::thread([this] { sendDelayed(); });
        delay.unlock();
        delayWake.notify_all();
    }

    // The body of delayThread. delayLock is held throughout, except during the waits and while a
    // message is being sent.
    void sendDelayed()
    {
        std::unique_lock delay(delayLock);
        while (!stopping) {
            if (delayed.empty()) {
                // A wake-up without a new answer does no harm, as the loop tests stopping and the
                // queue again.
                delayWake.wait(delay);
                continue;
            }
            const auto due = delayed.front().first;
            // Woken before the due time, by a new answer or by the destructor: start over, so that
            // stopping is seen. A wake-up at or after the due time goes on to send.
            if (delayWake.wait_until(delay, due) != std::cv_status::timeout && std::chrono::steady_clock::now() < due)
                continue;
            const QByteArray message = delayed.front().second;
            // The message leaves the queue and the lock is released before sending, because the
            // output may call receive, which can come back to answer and need delayLock.
            delayed.pop_front();
            delay.unlock();
            send({message});
            delay.lock();
        }
    }

    // The meter clock: its own thread while the editor asks for meters.
    std::mutex meterLock;
    std::condition_variable meterWake;
    bool metering = false; // meterLock
    int meterGeneration = 0; // meterLock: a clock runs while its generation is current
    std::mutex meterSwitch; // one setMetering at a time; guards meterThread
    std::thread meterThread;
    // One count for both kinds of frame, advanced by the clock and by direct calls of meterFrame
    // alike.
    std::atomic<int> meterFrames{0};
    bool metersFollowSettings = false; // lock

    QList<QByteArray> meterFrame()
    {
        QList<TSysexMessage> blocks;
        {
            // Needed for reading the memory and the chosen kind of frame; the encoding below works
            // on its own copy of the blocks.
            std::lock_guard guard(lock);
            blocks = metersFollowSettings ? SimulatedMeters::frame(memory, meterFrames++, deviceId)
                                          : SimulatedMeters::movingFrame(meterFrames++, deviceId);
        }
        QList<QByteArray> messages;
        for (const TSysexMessage &block : std::as_const(blocks))
            messages.append(CConsoleSysex_orbix::encode(block));
        return messages;
    }

    // The body of meterThread. It sends a first frame at once and then one for each period, until
    // its generation is over.
    void runMeterClock(int generation)
    {
        using namespace std::chrono;
        const auto period = duration_cast<steady_clock::duration>(duration<double>(1.0 / kMeterFramesPerSecond));
        const auto running = [this, generation] {
            // The generation matters for a clock that was detached. Started as generation 1, it
            // sees 2 after the switch-off and 3 after a new switch-on, so it ends although
            // metering is true again.
            return metering && meterGeneration == generation;
        };
        auto due = steady_clock::now();
        std::unique_lock guard(meterLock);
        while (running()) {
            // Not held while sending: the output may answer with a message that switches the
            // meters, and setMetering takes this lock.
            guard.unlock();
            send(meterFrame());
            guard.lock();
            // On the clock, not after the work: a slow frame does not slow the rate.
            due = std::max(due + period, steady_clock::now() - period);
            // The lower limit on due drops missed frames after a stall. With a period of 50 ms, a
            // frame due at 0 and finished at 30 makes the next due at 50; finished at 400, it
            // makes the next due at 350, which is sent at once. Switching off ends the wait early.
            meterWake.wait_until(guard, due, [&] { return !running(); });
        }
    }

    void setMetering(bool on)
    {
        // Held to the end, so that a switch-on that follows a switch-off waits until the old clock
        // has been dealt with.
        std::lock_guard single(meterSwitch);
        std::thread previous;
        int generation;
        {
            std::lock_guard guard(meterLock);
            // A repeated request changes nothing; in particular, a second switch-on starts no
            // second clock.
            if (metering == on)
                return;
            metering = on;
            generation = ++meterGeneration;
            // Moved out for two reasons. The join must happen without meterLock, which the clock
            // needs in order to end, and meterThread must be empty before a new clock is assigned,
            // because assigning to a joinable std::thread terminates the program.
            previous = std::move(meterThread);
        }
        meterWake.notify_all();
        if (previous.joinable()) {
            // Switched off by what its own frame set off: that clock ends after the frame.
            if (previous.get_id() == std::this_thread::get_id())
                previous.detach();
            else
                previous.join();
        }
        if (on)
            meterThread = std::thread([this, generation] { runMeterClock(generation); });
    }

    // lock held. The changes as messages to the editor.
    void report(const QList<TParameterChange> &changes, QList<QByteArray> *out) const
    {
        // Only fills the list; the caller sends it once lock is released.
        for (const TParameterChange &change : changes) {
            TSysexMessage message;
            message.deviceId = deviceId;
            message.command = change.isName ? TSysexMessage::NameChange : TSysexMessage::ValueChange;
            message.key = change.key;
            message.value = change.value;
            message.name = change.name;
            out->append(CConsoleSysex_orbix::encode(message));
        }
    }

    // lock held. Any change of the scene's contents leaves the current scene edited.
    void markSceneEdited(const QList<TParameterChange> &changes, QList<QByteArray> *out)
    {
        // One change that counts is enough, so the loop ends at the first. Leaving out sceneStatus
        // keeps a write to the status itself from marking the scene as edited.
        for (const TParameterChange &change : changes) {
            // The libraries themselves are no part of the current scene.
            if (!(change.key == sceneStatus) && change.key.moduleId != backupLibrary
                && change.key.moduleId != sceneMemory) {
                // A list of its own, because changes is being walked through and only the status
                // is to be reported here.
                QList<TParameterChange> edited;
                memory.setValue(sceneStatus, 1, false, &edited);
                report(edited, out);
                return;
            }
        }
    }

    // Held while the output is called: setOutput waits for a send under way, so that
    // whatever the old output reaches may go once it returns. Recursive: an output may
    // answer on this thread with a message that the console answers in turn.
    std::recursive_mutex sendLock;

    void send(const QList<QByteArray> &messages)
    {
        std::lock_guard sending(sendLock);
        // Tested here as well as in receive, so that answers queued before the power went off are
        // dropped when they fall due.
        if (!powered.load())
            return;
        Output target;
        {
            std::lock_guard guard(lock);
            // Copied, so that the calls below run without lock. An output that calls setOutput
            // replaces only the member; the rest of this batch still goes to the old target.
            target = output;
        }
        // Without an output the messages are lost; they are not kept for a later one.
        if (!target)
            return;
        for (const QByteArray &message : messages)
            target(message);
    }
};

CSimulatedConsole_orbix::CSimulatedConsole_orbix(int deviceId)
    : d(std::make_unique<Private>(deviceId))
{ }

// Defined here because the unique_ptr can delete Private only where the type is complete.
CSimulatedConsole_orbix::~CSimulatedConsole_orbix() = default;

void CSimulatedConsole_orbix::setOutput(Output output)
{
    // The same order as in send, sendLock before lock; the reverse could deadlock with a send on
    // another thread.
    std::lock_guard sending(d->sendLock);
    std::lock_guard guard(d->lock);
    d->output = std::move(output);
}

int CSimulatedConsole_orbix::deviceId() const
{
    return d->deviceId;
}

// Gives S_FALSE for a message that is ignored (power off, another device id, an unknown kind), a
// failure for one that is refused and S_OK otherwise, even when the answer is busy or is left out.
HRESULT CSimulatedConsole_orbix::receive(const QByteArray &bytes)
{
    if (!d->powered.load())
        return S_FALSE;
    ++d->received;
    TSysexMessage message;
    if (!CConsoleSysex_orbix::decode(bytes, &message)) {
        ++d->refused;
        return E_FAIL;
    }
    if (message.deviceId != d->deviceId)
        return S_FALSE;
    // Unpacked ahead of the switch, which has a case for plain block dumps only.
    if (message.command == TSysexMessage::PackedDump && !Private::unpack(&message)) {
        // A block that arrived damaged is refused whole.
        ++d->refused;
        TSysexMessage refusal;
        refusal.command = TSysexMessage::DumpAck;
        refusal.deviceId = d->deviceId;
        refusal.key.moduleId = message.key.moduleId;
        refusal.value = TSysexMessage::DumpRefused;
        QList<QByteArray> answer;
        // A refusal is held or delayed like any other block answer. The local list stays empty in
        // that case and the send below has nothing to do.
        d->answer(CConsoleSysex_orbix::encode(refusal), bytes.size(), &answer);
        d->send(answer);
        return E_FAIL;
    }
    QList<QByteArray> replies;
    // Kept apart from replies because answer takes lock itself and so can be called only after the
    // switch.
    QList<QByteArray> blockAnswers;
    // -1: the message did not concern the meters; 0 switches them off, 1 on.
    int meterSwitch = -1;
    HRESULT result = S_OK;
    {
        std::lock_guard guard(d->lock);
        TSysexMessage reply;
        reply.deviceId = d->deviceId;
        switch (message.command) {
        case TSysexMessage::ValueChange:
        case TSysexMessage::NameChange: {
            const bool isName = message.command == TSysexMessage::NameChange;
            QList<TParameterChange> changes;
            if (d->readOnlyScene(message.key)) {
                result = E_FAIL; // a read-only scene keeps its contents
                break;
            }
            result = isName ? d->memory.setName(message.key, message.name, &changes)
                            : d->memory.setValue(message.key, message.value, true, &changes);
            if (FAILED(result))
                break;
            // The editor made the change: it is not echoed, but the scene is now edited.
            d->markSceneEdited(changes, &replies);
            result = S_OK;
            break;
        }
        case TSysexMessage::Request:
            // A value takes precedence over a name. A key with neither is refused without any
            // reply to the editor.
            if (d->memory.hasValue(message.key)) {
                reply.command = TSysexMessage::ValueChange;
                reply.value = d->memory.value(message.key);
            } else if (d->memory.hasName(message.key)) {
                reply.command = TSysexMessage::NameChange;
                reply.name = d->memory.name(message.key);
            } else {
                result = E_FAIL;
                break;
            }
            reply.key = message.key;
            replies.append(CConsoleSysex_orbix::encode(reply));
            break;
        case TSysexMessage::DumpRequest:
        case TSysexMessage::PackedDumpRequest:
            // A block that the catalogue does not know is refused without an acknowledgement.
            if (!CConsoleCatalogue_orbix::instance().block(message.key.moduleId)) {
                result = E_FAIL;
                break;
            }
            // The result stays S_OK and the request is not counted as refused; the editor simply
            // hears nothing.
            if (d->answering == Answering::Silent)
                break;
            reply.key.moduleId = message.key.moduleId;
            if (d->answering == Answering::Busy) {
                reply.command = TSysexMessage::DumpAck;
                reply.value = TSysexMessage::DumpBusy;
            } else {
                reply.command = TSysexMessage::BlockDump;
                reply.entries = d->memory.blockContents(message.key.moduleId);
                // packedWhenSmaller has already encoded its result, packed or plain, so the
                // encoding after this branch is skipped.
                if (message.command == TSysexMessage::PackedDumpRequest) {
                    blockAnswers.append(d->packedWhenSmaller(reply));
                    break;
                }
            }
            blockAnswers.append(CConsoleSysex_orbix::encode(reply));
            break;
        case TSysexMessage::BlockDump: {
            if (d->answering == Answering::Silent)
                break;
            reply.command = TSysexMessage::DumpAck;
            reply.key.moduleId = message.key.moduleId;
            reply.value = TSysexMessage::DumpTaken;
            if (d->answering == Answering::Busy) {
                reply.value = TSysexMessage::DumpBusy;
            } else if (d->memory.value({d->syncLock, 0, 0})) {
                // Nothing is written, yet the result stays S_OK: the editor learns of the lock
                // from the acknowledgement alone.
                reply.value = TSysexMessage::DumpLocked;
            } else {
                // A whole block or nothing; read-only scenes stay as they are.
                for (const TParameterChange &entry : message.entries) {
                    // All entries are checked before the first is written, so one bad entry leaves
                    // the memory untouched.
                    if (FAILED(CParameterMemory_orbix::check(entry)))
                        reply.value = TSysexMessage::DumpRefused;
                }
                if (reply.value == TSysexMessage::DumpTaken) {
                    QList<TParameterChange> changes;
                    for (const TParameterChange &entry : message.entries) {
                        // Skipped without notice: the acknowledgement still says that the dump was
                        // taken.
                        if (d->readOnlyScene(entry.key))
                            continue;
                        if (entry.isName)
                            d->memory.setName(entry.key, entry.name, &changes);
                        else
                            d->memory.setValue(entry.key, entry.value, false, &changes);
                    }
                    // A gain beyond its unit's limit is kept at the limit, and the editor
                    // told so.
                    QList<TParameterChange> limited;
                    // Runs after the last entry is written, so the limits are applied to the
                    // finished block and not to a half-written state.
                    CMemoryRules_orbix::keepGainsWithinLimits(d->memory, &limited);
                    d->report(limited, &replies);
                    changes.append(limited);
                    d->markSceneEdited(changes, &replies);
                } else {
                    result = E_FAIL;
                }
            }
            blockAnswers.append(CConsoleSysex_orbix::encode(reply));
            break;
        }
        case TSysexMessage::MeterControl:
            // Only noted here. Switching off may join the clock, whose frame needs lock, so doing
            // it inside this scope could deadlock.
            meterSwitch = message.value ? 1 : 0;
            break;
        case TSysexMessage::IdentityRequest:
            reply.command = TSysexMessage::Identity;
            reply.version = CConsoleSysex_orbix::kProtocolVersion;
            reply.text = QString::fromLatin1(kIdentityText);
            replies.append(CConsoleSysex_orbix::encode(reply));
            break;
        default:
            result = S_FALSE; // the console's own kinds of message
            break;
        }
    }
    // S_FALSE is no failure, so unknown kinds of message are not counted as refused.
    if (FAILED(result))
        ++d->refused;
    // Answers that need not wait are added behind the replies, so an acknowledgement follows the
    // gain corrections its dump caused.
    for (const QByteArray &answer : blockAnswers)
        d->answer(answer, bytes.size(), &replies);
    d->send(replies);
    // Outside the console's lock: stopping waits for the clock's last frame.
    if (meterSwitch >= 0)
        d->setMetering(meterSwitch != 0);
    return result;
}

HRESULT CSimulatedConsole_orbix::setValue(int moduleId, int parameter, int index, int value)
{
    QList<QByteArray> messages;
    HRESULT result;
    {
        std::lock_guard guard(d->lock);
        QList<TParameterChange> changes;
        result = d->memory.setValue({moduleId, parameter, index}, value, true, &changes);
        // The console tells the editor what was written; the editor clears a patch
        // partner by the same rule.
        if (!changes.isEmpty())
            d->report(changes.mid(0, 1), &messages);
        // Gets the full list of changes, including those left out of the report.
        d->markSceneEdited(changes, &messages);
    }
    d->send(messages);
    return result;
}

HRESULT CSimulatedConsole_orbix::setName(int moduleId, int parameter, int index, const QString &name)
{
    QList<QByteArray> messages;
    HRESULT result;
    {
        std::lock_guard guard(d->lock);
        QList<TParameterChange> changes;
        result = d->memory.setName({moduleId, parameter, index}, name, &changes);
        // All changes are reported here, whereas setValue reports only the first.
        d->report(changes, &messages);
        d->markSceneEdited(changes, &messages);
    }
    d->send(messages);
    return result;
}

int CSimulatedConsole_orbix::value(int moduleId, int parameter, int index) const
{
    std::lock_guard guard(d->lock);
    return d->memory.value({moduleId, parameter, index});
}

QString CSimulatedConsole_orbix::name(int moduleId, int parameter, int index) const
{
    std::lock_guard guard(d->lock);
    return d->memory.name({moduleId, parameter, index});
}

int CSimulatedConsole_orbix::receivedCount() const
{
    return d->received.load();
}

int CSimulatedConsole_orbix::refusedCount() const
{
    return d->refused.load();
}

void CSimulatedConsole_orbix::setReadOnlyScenes(int count)
{
    QList<QByteArray> messages;
    {
        std::lock_guard guard(d->lock);
        const TCatalogueBlock *scenes = CConsoleCatalogue_orbix::instance().block(d->sceneMemory);
        QList<TParameterChange> changes;
        // A count of 3 marks scenes 0, 1 and 2 and clears the mark of all others. Zero or less
        // clears every mark, and a count beyond the last scene marks them all. Without the
        // catalogue block the loop does not run.
        for (int scene = 0; scenes && scene < scenes->elementCount; ++scene)
            d->memory.setValue({d->sceneMemory, Private::kSceneReadOnly, scene}, scene < count ? 1 : 0, false,
                               &changes);
        d->report(changes, &messages);
    }
    d->send(messages);
}

HRESULT CSimulatedConsole_orbix::storeScene(int scene)
{
    return d->makeLastScene(scene, true);
}

HRESULT CSimulatedConsole_orbix::recallScene(int scene)
{
    return d->makeLastScene(scene, false);
}

void CSimulatedConsole_orbix::setSyncLock(bool locked)
{
    // Goes through the public setValue, so the editor is told of the change. While the value is
    // not 0, receive answers block dumps with DumpLocked.
    setValue(d->syncLock, 0, 0, locked ? 1 : 0);
}

void CSimulatedConsole_orbix::setPowered(bool on)
{
    // Neither the meter clock nor the delay queue is stopped: both go on, and send drops what they
    // produce until the power is back.
    d->powered = on;
}

void CSimulatedConsole_orbix::setAnswering(Answering answering)
{
    std::lock_guard guard(d->lock);
    d->answering = answering;
}

void CSimulatedConsole_orbix::holdAnswers(bool hold)
{
    QList<QByteArray> released;
    {
        std::lock_guard guard(d->lock);
        d->holding = hold;
        // Taken out in one step under lock and passed on after it is released, since answer locks
        // again.
        if (!hold)
            released = std::exchange(d->held, {});
    }
    QList<QByteArray> now;
    // The request's bytes are given as 0, so only the answer itself counts against the link rate.
    // Delay and order apply as usual, and if holding was set again meanwhile, the answer returns
    // to the held list.
    for (const QByteArray &answer : released)
        d->answer(answer, 0, &now);
    d->send(now);
}

int CSimulatedConsole_orbix::heldAnswerCount() const
{
    std::lock_guard guard(d->lock);
    return int(d->held.size());
}

void CSimulatedConsole_orbix::setAnswerDelay(int milliseconds)
{
    std::lock_guard guard(d->delayLock);
    // A negative delay counts as none. Answers already in the queue keep their due times.
    d->delayMs = std::max(0, milliseconds);
}

void CSimulatedConsole_orbix::setLinkRate(int bytesPerSecond)
{
    std::lock_guard guard(d->delayLock);
    // Zero or less lifts the limit; as with the delay, only answers queued from now on are
    // affected.
    d->linkRate = std::max(0, bytesPerSecond);
}

int CSimulatedConsole_orbix::meterFrame()
{
    // Works on the caller's thread whether or not the clock runs. The number returned is that of
    // the messages in the frame, even if send drops them because the power is off or no output is
    // set.
    const QList<QByteArray> messages = d->meterFrame();
    d->send(messages);
    return int(messages.size());
}

void CSimulatedConsole_orbix::setMeterReadings(MeterReadings readings)
{
    std::lock_guard guard(d->lock);
    d->metersFollowSettings = readings == MeterReadings::FollowSettings;
}

bool CSimulatedConsole_orbix::isMetering() const
{
    std::lock_guard guard(d->meterLock);
    return d->metering;
}

void CSimulatedConsole_orbix::requestWindow(const V_GUID_orbix &classId, int entry)
{
    TSysexMessage message;
    message.command = TSysexMessage::WindowRequest;
    message.deviceId = d->deviceId;
    message.value = entry;
    // The class id travels as its raw bytes, in the order in which the structure holds them.
    message.packed = QByteArray(reinterpret_cast<const char *>(classId.bytes), sizeof classId.bytes);
    d->send({CConsoleSysex_orbix::encode(message)});
}

void CSimulatedConsole_orbix::requestEffectWindow(int unit)
{
    TSysexMessage message;
    message.command = TSysexMessage::WindowRequest;
    message.deviceId = d->deviceId;
    // The same command as in requestWindow, but with no class id: packed stays empty and value
    // carries the unit instead of an entry.
    message.value = unit;
    d->send({CConsoleSysex_orbix::encode(message)});
}

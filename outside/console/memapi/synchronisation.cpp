// The whole-console synchronisation: a worker moves the memory block by block while
// the GUI thread waits in a nested event loop; and the console's read-only scenes.
#include "consolememapi_p.h"

#include "consoleblocktitles.h"
#include "consolecatalogue.h"

#include <guiduuid.h>
#include <iclientservices.h>
#include <impclientprogresshandler.h>
#include <vicodec.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace ConsoleModel;

namespace {

using namespace std::chrono_literals;

// How often the worker looks at the status word while it waits for the console.
constexpr auto kStopPoll = 5ms;
// Fast synchronisation allowed (system setup) and chosen for the run (sync dialog).
constexpr int kFastSyncAllowedPreference = 14;
constexpr int kFastSyncChosenPreference = 15;

const TCatalogueBlock &blockNamed(QStringView name)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(name);
    Q_ASSERT(block);
    return *block;
}

bool isLibrary(const TCatalogueBlock &block)
{
    return &block == &blockNamed(u"kBackupLibrary") || &block == &blockNamed(u"kSceneMemory");
}

// The scenes from 0 that the console keeps read-only, as the model last heard.
int readOnlyScenes(CConsoleMemAPI_orbix &model)
{
    const TCatalogueBlock &scenes = blockNamed(u"kSceneMemory");
    int count = 0;
    for (int scene = 0; scene < scenes.elementCount; ++scene) {
        if (model.getValue(scenes.moduleId, 2, scene, 0, 0))
            count = scene + 1;
    }
    return count;
}

// The length of the console's acknowledgement of a dump.
qsizetype acknowledgementBytes()
{
    TSysexMessage acknowledgement;
    acknowledgement.command = TSysexMessage::DumpAck;
    return CConsoleSysex_orbix::encode(acknowledgement).size();
}

} // namespace

// One run, on its worker thread.
class CSynchronisationRun_orbix
{
public:
    CSynchronisationRun_orbix(CConsoleMemAPI_orbix &model, CConsoleMemAPI_orbix::Private &d, bool toConsole,
                              bool allLibraries, IMPClientProgressHandler *handler, int *status, VICodec *codec)
        : m_model(model)
        , d(d)
        , m_toConsole(toConsole)
        , m_allLibraries(allLibraries)
        , m_handler(handler)
        , m_status(status)
        , m_codec(codec)
    { }

    HRESULT run();
    // The text shown while the console works off what it owed when the run began.
    static QString waitingText() { return QStringLiteral("Waiting for the console's earlier answers"); }

private:
    enum class Step { Fetch, Send };
    struct Transfer
    {
        const TCatalogueBlock *block;
        Step step;
    };

    bool stopped() const { return m_status && std::atomic_ref<int>(*m_status).load() != 0; }
    bool everFetched(int moduleId) const
    {
        std::lock_guard guard(d.syncAnswers.lock);
        return d.syncAnswers.everDumped.count(moduleId) != 0;
    }
    void progress(int done, int total, const TCatalogueBlock *block);
    void report(int done, int total, const QString &text);
    HRESULT awaitOwedAnswers(int total);
    HRESULT start(const Transfer &transfer);
    HRESULT awaitAnswer(const Transfer &transfer);
    TSysexMessage packedWhenSmaller(TSysexMessage dump) const;

    CConsoleMemAPI_orbix &m_model;
    CConsoleMemAPI_orbix::Private &d;
    const bool m_toConsole;
    const bool m_allLibraries;
    IMPClientProgressHandler *const m_handler;
    int *const m_status;
    // Set: the blocks travel packed both ways.
    VICodec *const m_codec;
    int m_readOnlyScenes = 0;
    // The block's bytes on the link for the transfer under way: its answer may take as
    // long as they need on a MIDI cable.
    qsizetype m_blockBytes = 0;
};

void CSynchronisationRun_orbix::progress(int done, int total, const TCatalogueBlock *block)
{
    report(done, total,
           block ? (m_toConsole ? QStringLiteral("Sending %1") : QStringLiteral("Receiving %1"))
                       .arg(consoleBlockTitle(QLatin1StringView(block->name)))
                 : QString());
}

void CSynchronisationRun_orbix::report(int done, int total, const QString &text)
{
    if (!m_handler)
        return;
    m_handler->reportProgress(0, done, total,
                              text.isNull() ? nullptr : reinterpret_cast<const unsigned short *>(text.utf16()));
}

HRESULT CSynchronisationRun_orbix::awaitOwedAnswers(int total)
{
    // The console answers in order: what it owed when the run began comes before any
    // answer of the run, however long it takes on a slow link. It is worked off first,
    // and the box says so meanwhile; answers a silent console lost are not waited for.
    const auto owed = [this] {
        DeliveryGuard lock(d);
        d.forgetLostAnswers();
        return d.owedAnswers();
    };
    if (owed() == 0)
        return S_OK;
    report(0, total, waitingText());
    // The delivery lock is never taken under the answers' lock: the input takes them the
    // other way round.
    while (owed() > 0) {
        std::unique_lock guard(d.syncAnswers.lock);
        if (stopped())
            return IConsoleMemAPI::kSyncStopped;
        d.syncAnswers.arrived.wait_for(guard, kStopPoll);
    }
    return S_OK;
}

HRESULT CSynchronisationRun_orbix::start(const Transfer &transfer)
{
    const int moduleId = transfer.block->moduleId;
    DeliveryGuard lock(d);
    {
        std::lock_guard guard(d.syncAnswers.lock);
        d.syncAnswers.acknowledged.erase(moduleId);
        d.syncAnswers.dumped.erase(moduleId);
        d.syncAnswers.damaged.erase(moduleId);
    }
    TSysexMessage message;
    message.key.moduleId = moduleId;
    if (transfer.step == Step::Fetch) {
        message.command = m_codec ? TSysexMessage::PackedDumpRequest : TSysexMessage::DumpRequest;
        // Edits the editor sends meanwhile are newer than the dump; when only the
        // read-only scenes are fetched, the editor's other scenes are kept as well.
        std::set<std::tuple<int, int>> keep;
        if (m_toConsole) {
            for (const TCatalogueParameter &parameter : transfer.block->parameters) {
                for (int scene = m_readOnlyScenes; scene < transfer.block->elementCount; ++scene)
                    keep.insert({parameter.number, scene});
            }
        }
        CConsoleMemAPI_orbix::Private::PendingDump asked;
        asked.newer = std::move(keep);
        asked.forRun = true;
        {
            std::lock_guard memory(d.memoryLock);
            m_blockBytes = CConsoleMemAPI_orbix::Private::blockDumpBytes(d.memory, moduleId);
        }
        if (!d.send(message))
            return IConsoleMemAPI::kSyncNotConnected;
        d.owe(moduleId, std::move(asked), CConsoleSysex_orbix::encode(message).size(), m_blockBytes);
        return S_OK;
    } else {
        message.command = TSysexMessage::BlockDump;
        {
            std::lock_guard memory(d.memoryLock);
            message.entries = d.memory.blockContents(moduleId);
        }
        if (transfer.block == &blockNamed(u"kSceneMemory")) {
            // The console refuses its read-only scenes: they are never sent.
            message.entries.removeIf(
                [this](const TParameterChange &entry) { return entry.key.index < m_readOnlyScenes; });
        }
        if (isLibrary(*transfer.block) && !everFetched(moduleId)) {
            // A library the console never gave the model: only the entries the user made
            // here go out, never defaults over the console's own.
            std::set<int> made;
            {
                std::lock_guard memory(d.memoryLock);
                for (const TParameterChange &change : d.memory.differences()) {
                    if (change.key.moduleId == moduleId)
                        made.insert(change.key.index);
                }
            }
            message.entries.removeIf([&made](const TParameterChange &entry) { return !made.count(entry.key.index); });
        }
        if (m_codec)
            message = packedWhenSmaller(message);
        m_blockBytes = CConsoleSysex_orbix::encode(message).size();
    }
    if (!d.send(message))
        return IConsoleMemAPI::kSyncNotConnected;
    CConsoleMemAPI_orbix::Private::PendingDump acknowledgement;
    acknowledgement.forRun = true;
    acknowledgement.acknowledgement = true;
    d.owe(moduleId, std::move(acknowledgement), m_blockBytes, acknowledgementBytes());
    return S_OK;
}

TSysexMessage CSynchronisationRun_orbix::packedWhenSmaller(TSysexMessage dump) const
{
    dump.deviceId = d.deviceId();
    const QByteArray raw = CConsoleSysex_orbix::encode(dump);
    QByteArray stream(raw.size() + 32, Qt::Uninitialized);
    int length = int(stream.size());
    if (m_codec->compress(reinterpret_cast<const unsigned char *>(raw.constData()), int(raw.size()),
                          reinterpret_cast<unsigned char *>(stream.data()), &length)
        != S_OK)
        return dump; // a block that does not shrink travels as it is
    TSysexMessage packed;
    packed.command = TSysexMessage::PackedDump;
    packed.key.moduleId = dump.key.moduleId;
    packed.value = int(raw.size());
    packed.packed = stream.left(length);
    return packed;
}

HRESULT CSynchronisationRun_orbix::awaitAnswer(const Transfer &transfer)
{
    const int moduleId = transfer.block->moduleId;
    // The console is silent when nothing of it came for the time-out and the time the
    // block needs on a MIDI cable.
    const auto patience = std::chrono::milliseconds(d.syncAnswerTimeoutMs.load())
        + std::chrono::milliseconds(m_blockBytes * 1000 / d.syncLinkRate.load());
    auto deadline = std::chrono::steady_clock::now() + patience;
    std::unique_lock guard(d.syncAnswers.lock);
    std::uint64_t answersSeen = d.syncAnswers.answerCount;
    while (true) {
        if (d.syncAnswers.answerCount != answersSeen) {
            answersSeen = d.syncAnswers.answerCount;
            deadline = std::chrono::steady_clock::now() + patience;
        }
        if (const auto ack = d.syncAnswers.acknowledged.find(moduleId); ack != d.syncAnswers.acknowledged.end()) {
            switch (ack->second) {
            case TSysexMessage::DumpTaken:
                return S_OK;
            case TSysexMessage::DumpBusy:
                return IConsoleMemAPI::kSyncConsoleBusy;
            case TSysexMessage::DumpLocked:
                return IConsoleMemAPI::kSyncLocked;
            default:
                return E_FAIL;
            }
        }
        if (transfer.step == Step::Fetch && d.syncAnswers.dumped.count(moduleId))
            return S_OK;
        if (d.syncAnswers.damaged.count(moduleId))
            return IConsoleMemAPI::kSyncDumpDamaged;
        if (stopped())
            return IConsoleMemAPI::kSyncStopped;
        if (std::chrono::steady_clock::now() >= deadline)
            return IConsoleMemAPI::kSyncNoAnswer;
        d.syncAnswers.arrived.wait_for(guard, kStopPoll);
    }
}

HRESULT CSynchronisationRun_orbix::run()
{
    m_readOnlyScenes = m_toConsole ? readOnlyScenes(m_model) : 0;
    QList<Transfer> transfers;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        if ((isLibrary(block) && !m_allLibraries) || CConsoleCatalogue_orbix::isMeterBlock(block))
            continue;
        const bool scenes = &block == &blockNamed(u"kSceneMemory");
        if (m_toConsole && scenes && m_readOnlyScenes > 0 && d.fetchReadOnlyScenes.load())
            transfers.append({&block, Step::Fetch});
        transfers.append({&block, m_toConsole ? Step::Send : Step::Fetch});
    }
    const int total = int(transfers.size());
    if (const HRESULT owed = awaitOwedAnswers(total); owed != S_OK)
        return owed;
    for (int done = 0; done < total; ++done) {
        const Transfer &transfer = transfers[done];
        if (stopped())
            return IConsoleMemAPI::kSyncStopped;
        progress(done, total, transfer.block);
        HRESULT result = start(transfer);
        if (SUCCEEDED(result))
            result = awaitAnswer(transfer);
        if (result == IConsoleMemAPI::kSyncNoAnswer && m_handler)
            m_handler->reportStatus(0, result); // a lost answer: the caller keeps this status
        if (result != S_OK)
            return result;
    }
    progress(total, total, nullptr);
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::runSynchronization(int mode, bool toConsole, bool withoutAllLibs,
                                                 IMPClientProgressHandler *handler, int *status, QProgressDialog *)
{
    // The run blocks its caller in a nested event loop: only the GUI thread may wait so.
    if (!NS_Utilities::mainThreadRunning())
        return E_FAIL;
    if (d->synchronising.exchange(true))
        return kSyncBusy;
    struct Finished
    {
        std::atomic<bool> &flag;
        ~Finished() { flag = false; }
    } finished{d->synchronising};
    // Partial runs are not offered: refused, never half done.
    if (mode != 0)
        return kSyncModeRefused;
    if (!midiPort(0) || !(d->online.load() & 2))
        return kSyncNotConnected;
    // Answers the console still owes for earlier requests come before this run's. A run
    // that sends keeps what the editor holds: no dump asked for before it replaces any.
    {
        DeliveryGuard lock(*d);
        if (toConsole)
            d->supersedeOwedDumps();
        d->runActive = true;
        d->runStatus = status;
        d->runSends = toConsole;
    }

    // Packed both ways when fast synchronisation is allowed and chosen and a codec answers.
    VICodec *codec = fastSyncCodec();
    d->syncCodec = codec;
    CSynchronisationRun_orbix run(*this, *d, toConsole, !withoutAllLibs, handler, status, codec);
    QEventLoop loop;
    std::atomic<HRESULT> result{E_FAIL};
    std::atomic<bool> workerDone{false};
    // The worker only sets the flag and wakes the GUI thread's dispatcher, which looks at
    // the flag whenever it wakes: nothing of the worker's is handed over through Qt's
    // event queue, whose lock ThreadSanitizer cannot see.
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &loop, [&loop, &workerDone] {
        if (workerDone.load(std::memory_order_acquire))
            loop.quit();
    });
    std::thread worker([&] {
        result = run.run();
        {
            // From here on no answer is the run's (a Stop already ended that): what is
            // still to come is worked off as it arrives, and nothing of it applied. A
            // packed dump still on its way is decoded under the delivery lock: none is now.
            DeliveryGuard lock(*d);
            d->endRun();
            d->syncCodec = nullptr;
        }
        workerDone.store(true, std::memory_order_release);
        dispatcher->wakeUp();
    });
    // Posted events, Qt's timers and (through the application's nested-loop pump) the
    // host's timers go on while the worker moves the blocks.
    if (!workerDone.load(std::memory_order_acquire))
        loop.exec();
    // No call of the handler comes after the return.
    worker.join();
    if (codec)
        codec->Release();
    if (result.load() == S_OK) {
        DeliveryGuard lock(*d);
        d->setOnlineBits(3); // editor and console agree again
    }
    return result.load();
}

VICodec *CConsoleMemAPI_orbix::fastSyncCodec()
{
    IPrefsQuery *prefs = nullptr;
    {
        DeliveryGuard lock(*d);
        prefs = d->firstOfPorts(&Private::Port::preferences);
    }
    IClientServices *services = clientServices();
    if (!prefs || !services || prefs->getValue(kFastSyncAllowedPreference).toInt() == 0
        || prefs->getValue(kFastSyncChosenPreference).toInt() == 0)
        return nullptr;
    const QUuid codecClass = uuidFromGuid(kFastSyncCodecClassId);
    auto *codec = static_cast<VICodec *>(services->createObject(&codecClass));
    unsigned algorithm = kCodecAlgorithmNone;
    if (codec && (codec->getAlgorithmId(&algorithm) != S_OK || algorithm == kCodecAlgorithmNone)) {
        codec->Release();
        codec = nullptr;
    }
    return codec;
}

int CConsoleMemAPI_orbix::readOnlySceneCount()
{
    return readOnlyScenes(*this);
}

bool CConsoleMemAPI_orbix::hasReadOnlyScenes()
{
    return readOnlyScenes(*this) > 0;
}

void CConsoleMemAPI_orbix::setFetchReadOnlyScenes(bool fetch)
{
    d->fetchReadOnlyScenes = fetch;
}

bool CConsoleMemAPI_orbix::syncOptionLocked()
{
    return getValue(blockNamed(u"kSetupSyncLock").moduleId, 0, 0, 0, 0) != 0;
}

void CConsoleMemAPI_orbix::setSyncAnswerTimeout(int milliseconds, int slowestLinkRate)
{
    d->syncAnswerTimeoutMs = milliseconds > 0 ? milliseconds : 1;
    d->syncLinkRate = slowestLinkRate > 0 ? slowestLinkRate : CConsoleSysex_orbix::kMidiCableRate;
}

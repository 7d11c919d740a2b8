// Fast synchronisation: with fast sync allowed and chosen and the codec plug-in answering,
// a run moves its blocks as packed dumps both ways, and editor and console agree after;
// a packed block that does not decode fails the run and nothing of it is applied.
#include "consoletestdoubles.h"

#include <bundleaddon.h>
#include <fakeclientservices.h>

#include <consolememapi.h>
#include <fastsynccodec.h>
#include <consolesysex.h>
#include <csimulatedconsole.h>
#include <guiduuid.h>
#include <iconsolememapi.h>
#include <vicodec.h>

#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

// Runs whole synchronisations between a model and a simulated console and checks both the values
// and the kinds of message exchanged. Link joins the two: what the model writes goes straight to
// the console on the writing thread, and what the console sends waits in a queue until a timer on
// the test's thread hands it over. CodecServices supplies the codec from the loaded plug-in,
// wrapped on request so that its decompress calls are counted. Tests connect first and make the
// two sides differ while the link is muted, so that the run alone can bring them together.
const int kInputFade = moduleOf("kInputFadeTime");
constexpr int kFadeTime = 1;
constexpr int kEdit = IMemAPI::editToken(0);

// The output each decompress was given room for, beyond what its stream can produce.
struct OversizedOutputs
{
    // Atomic, as the codec may be called on a run's worker thread while the counts belong to the
    // test's thread.
    std::atomic<int> calls{0};
    std::atomic<int> oversized{0};
};

// The plug-in's codec, noting the room each decompress is given.
class WatchedCodec final : public VICodec
{
public:
    // Takes over the caller's reference to codec without adding one; it is given back when the
    // wrapper's own count, which starts at 1 for its creator, reaches zero.
    WatchedCodec(VICodec *codec, OversizedOutputs *outputs)
        : m_codec(codec)
        , m_outputs(outputs)
    {
    }
    HRESULT QueryInterface(REFIID iid, void **object) override { return m_codec->QueryInterface(iid, object); }
    ULONG AddRef() override { return ++m_count; }
    // The decremented count is kept in a local, both so that one caller alone sees zero and
    // because no member may be read after the delete.
    ULONG Release() override
    {
        const ULONG left = --m_count;
        if (!left) {
            m_codec->Release();
            delete this;
        }
        return left;
    }
    HRESULT getMaxOutputSize(int inputLength, int *size) override
    {
        return m_codec->getMaxOutputSize(inputLength, size);
    }
    HRESULT getAlgorithmId(unsigned int *id) override { return m_codec->getAlgorithmId(id); }
    HRESULT compress(const unsigned char *input, int inputLength, unsigned char *output, int *outputLength) override
    {
        return m_codec->compress(input, inputLength, output, outputLength);
    }
    // On entry *outputLength is the room the caller set aside. It is compared with the most that
    // inputLength bytes can decode to before the call is forwarded, since the codec may overwrite
    // it.
    HRESULT decompress(const unsigned char *input, int inputLength, unsigned char *output, int *outputLength) override
    {
        ++m_outputs->calls;
        if (*outputLength > NSFastSyncCodec::maxDecodedLength(inputLength))
            ++m_outputs->oversized;
        return m_codec->decompress(input, inputLength, output, outputLength);
    }
    HRESULT releaseWorkMemory() override { return m_codec->releaseWorkMemory(); }

private:
    VICodec *m_codec;
    OversizedOutputs *m_outputs;
    std::atomic<ULONG> m_count{1};
};

// The editor's services with the fast-sync plug-in of the bundle behind createObject.
class CodecServices final : public TestLib::FakeClientServices
{
public:
    // The id arrives as a QUuid, while the add-on's createObject() expects the native byte layout,
    // hence the swap. Without an add-on the result is null, which is how a test plays a missing
    // codec.
    void *createObject(const QUuid *classId) override
    {
        const V_GUID_orbix native = swapGuidByteOrder(guidFromUuid(*classId));
        void *object = addOn ? addOn->createObject(&native) : nullptr;
        // Whatever the add-on returns is taken to be a VICodec. The cast back to VICodec before
        // the conversion to void* keeps the pointer valid for a caller that casts it to that
        // interface.
        if (object && outputs)
            return static_cast<VICodec *>(new WatchedCodec(static_cast<VICodec *>(object), outputs));
        return object;
    }
    IGenericEditorPluginInterface_orbix *addOn = nullptr;
    OversizedOutputs *outputs = nullptr;
};

// Model and console joined: the console answers on the thread that wrote to it (the
// run's worker), and a timer of the GUI thread delivers its messages, as the input pump
// would. Either way a message may be changed on its way (damage) or dropped (mute).
class Link
{
public:
    Link()
    {
        port.onWrite = [this](const QByteArray &bytes) {
            QByteArray message = bytes;
            // Counted before the mute is tested, so messages the console does not receive are in
            // toConsole as well. note() has released m_lock by the time receive() runs; the
            // console may answer within that call, and its output handler takes the same lock.
            note(message, &toConsole);
            if (!muted && (!damageToConsole || damageToConsole(message)))
                console.receive(message);
        };
        console.setOutput([this](const QByteArray &bytes) {
            std::lock_guard guard(m_lock);
            // Muted answers are dropped before they are queued, so unlike the other direction they
            // do not appear in toModel.
            if (!muted)
                m_queue.append(bytes);
        });
        model.registerMidiPort(&port, &preferences, 0, &services);
        model.setSyncAnswerTimeout(2000);
        m_pump.setInterval(1);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { pump(); });
        m_pump.start();
    }
    ~Link() { model.registerMidiPort(nullptr, nullptr, 0, nullptr); }

    // Takes the whole queue under the lock and delivers without it: midiInput() may make the model
    // write, which comes back through onWrite to note() and would deadlock on a held lock. Each
    // message is a copy, so damageToModel can change it.
    void pump()
    {
        QList<QByteArray> messages;
        {
            std::lock_guard guard(m_lock);
            messages.swap(m_queue);
        }
        for (QByteArray message : messages) {
            note(message, &toModel);
            if (damageToModel && !damageToModel(message))
                continue;
            const QByteArray body = message.mid(1);
            model.midiInput(0, body.constData(), int(body.size()), true, false);
        }
    }

    // qWaitFor() keeps the event loop going while it waits, which the pump timer needs to deliver
    // the console's answers. State 3 is the one waited for as connected.
    bool connect()
    {
        model.hostSyncRequest(0, true, 0, 0, 0);
        return QTest::qWaitFor([this] { return model.onlineState() == 3; });
    }

    // The console's answers come in through m_pump, so timer events must still be served on this
    // thread while the run is under way.
    HRESULT run(bool toConsole)
    {
        int status = 0;
        return model.runSynchronization(0, toConsole, false, nullptr, &status, nullptr);
    }

    // Damages a packed dump of the block: its stream cut short, so it cannot decode.
    static bool damagePacked(QByteArray &message, int moduleId, int *damaged)
    {
        TSysexMessage decoded;
        if (CConsoleSysex_orbix::decode(message, &decoded) && decoded.command == TSysexMessage::PackedDump
            && decoded.key.moduleId == moduleId) {
            // Encoding again keeps the message itself well formed, so the receiver accepts it as a
            // packed dump and fails at the shortened stream. The return value is true because the
            // message is to be delivered, not dropped.
            decoded.packed.chop(2);
            message = CConsoleSysex_orbix::encode(decoded);
            ++*damaged;
        }
        return true;
    }

    FakePreferences preferences;
    FakePort port;
    CodecServices services;
    CSimulatedConsole_orbix console;
    CConsoleMemAPI_orbix model;
    std::atomic<bool> muted{false};
    std::function<bool(QByteArray &)> damageToConsole;
    std::function<bool(QByteArray &)> damageToModel;
    // Commands seen each way.
    QMap<int, int> toConsole;
    QMap<int, int> toModel;

private:
    void note(const QByteArray &message, QMap<int, int> *seen)
    {
        std::lock_guard guard(m_lock);
        // The byte at index 3 is the command, the key under which tests look up PackedDump and
        // PackedDumpRequest; shorter messages are not counted.
        if (message.size() > 3)
            ++(*seen)[static_cast<unsigned char>(message[3])];
    }

    std::mutex m_lock;
    QList<QByteArray> m_queue;
    QTimer m_pump;
};

} // namespace

class tst_ConsoleFastSync : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void packedBothWays_data();
    void packedBothWays();
    void damagedBlockFailsWhole_data();
    void damagedBlockFailsWhole();
    void claimBeyondTheStreamIsRefused();
    void stoppedRunsPackedAnswerIsDrained();

private:
    std::unique_ptr<TestLib::BundleAddOn> m_plugIn;
};

void tst_ConsoleFastSync::initTestCase()
{
    m_plugIn = std::make_unique<TestLib::BundleAddOn>("liborbix_fastsync_addon.dylib");
    QString error;
    QVERIFY2(m_plugIn->load(&error), qPrintable(error));
}

void tst_ConsoleFastSync::cleanupTestCase()
{
    // Releases the add-on while m_plugIn, which loaded it, still exists. The checks cover a load
    // that failed and left nothing to release.
    if (m_plugIn && m_plugIn->addOn)
        m_plugIn->addOn->Release();
}

void tst_ConsoleFastSync::packedBothWays_data()
{
    QTest::addColumn<bool>("toConsole");
    QTest::addColumn<int>("allowed");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("codec");
    QTest::addColumn<bool>("packed");
    for (bool toConsole : {false, true}) {
        const char *way = toConsole ? "to the console" : "from the console";
        // Packed transfer needs all three conditions, so each of the other rows takes one away and
        // expects plain messages.
        QTest::addRow("%s, fast", way) << toConsole << 1 << 1 << true << true;
        QTest::addRow("%s, not allowed", way) << toConsole << 0 << 1 << true << false;
        QTest::addRow("%s, not chosen", way) << toConsole << 1 << 0 << true << false;
        QTest::addRow("%s, no codec", way) << toConsole << 1 << 1 << false << false;
    }
}

void tst_ConsoleFastSync::packedBothWays()
{
    QFETCH(bool, toConsole);
    QFETCH(int, allowed);
    QFETCH(int, chosen);
    QFETCH(bool, codec);
    QFETCH(bool, packed);
    Link link;
    link.preferences.values = {{14, allowed}, {15, chosen}};
    link.services.addOn = codec ? m_plugIn->addOn : nullptr;
    QVERIFY(link.connect());
    // The two sides differ before the run.
    link.muted = true;
    if (toConsole)
        QCOMPARE(link.model.setValue(kInputFade, kFadeTime, 3, 1234, kEdit, 1), S_OK);
    else
        QCOMPARE(link.console.setValue(kInputFade, kFadeTime, 3, 4321), S_OK);
    link.muted = false;
    // The edit made while muted was counted on its way to the console, as was the connection's
    // traffic, so the counts start afresh for the run.
    link.toConsole.clear();
    link.toModel.clear();

    QCOMPARE(link.run(toConsole), S_OK);
    const int expected = toConsole ? 1234 : 4321;
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 3, 0, 0), expected);
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 3), expected);
    const auto &carrier = toConsole ? link.toConsole : link.toModel;
    // Rows without packed transfer must show no packed dump at all and still end with equal
    // values. Dump requests are checked in one direction, as the model asks for dumps when it is
    // the receiver.
    QCOMPARE(carrier.value(TSysexMessage::PackedDump) > 0, packed);
    if (!toConsole)
        QCOMPARE(link.toConsole.value(TSysexMessage::PackedDumpRequest) > 0, packed);
}

void tst_ConsoleFastSync::damagedBlockFailsWhole_data()
{
    QTest::addColumn<bool>("toConsole");
    QTest::addColumn<HRESULT>("result");
    QTest::newRow("from the console") << false << HRESULT(IConsoleMemAPI::kSyncDumpDamaged);
    QTest::newRow("to the console") << true << E_FAIL;
}

// The values before the edit are kept for both sides, because the receiver must still hold its old
// one after the failed run: with toConsole the model has 1234 while the console stays at
// consoleBefore.
void tst_ConsoleFastSync::damagedBlockFailsWhole()
{
    QFETCH(bool, toConsole);
    QFETCH(HRESULT, result);
    Link link;
    link.preferences.values = {{14, 1}, {15, 1}};
    link.services.addOn = m_plugIn->addOn;
    QVERIFY(link.connect());
    link.muted = true;
    const int modelBefore = link.model.getValue(kInputFade, kFadeTime, 3, 0, 0);
    const int consoleBefore = link.console.value(kInputFade, kFadeTime, 3);
    if (toConsole)
        QCOMPARE(link.model.setValue(kInputFade, kFadeTime, 3, 1234, kEdit, 1), S_OK);
    else
        QCOMPARE(link.console.setValue(kInputFade, kFadeTime, 3, 4321), S_OK);
    link.muted = false;
    int damaged = 0;
    auto damage = [&](QByteArray &message) {
        return Link::damagePacked(message, kInputFade, &damaged);
    };
    (toConsole ? link.damageToConsole : link.damageToModel) = damage;

    QCOMPARE(link.run(toConsole), result);
    // Exactly one packed dump of the block passed, so the failed block was not sent a second time.
    QCOMPARE(damaged, 1);
    // Nothing of the damaged block was applied on the receiving side.
    if (toConsole)
        QCOMPARE(link.console.value(kInputFade, kFadeTime, 3), consoleBefore);
    else
        QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 3, 0, 0), modelBefore);
    // The text is looked up by the damage code in both rows, although the run towards the console
    // ends with E_FAIL.
    QString text;
    link.model.statusText(IConsoleMemAPI::kSyncDumpDamaged, &text);
    QVERIFY(text.contains(QStringLiteral("damaged")));
}

void tst_ConsoleFastSync::claimBeyondTheStreamIsRefused()
{
    // A packed dump that claims more than its stream can produce is refused before room
    // for the claim is set aside.
    Link link;
    OversizedOutputs outputs;
    link.preferences.values = {{14, 1}, {15, 1}};
    link.services.addOn = m_plugIn->addOn;
    link.services.outputs = &outputs;
    QVERIFY(link.connect());
    const int before = link.model.getValue(kInputFade, kFadeTime, 3, 0, 0);
    link.muted = true;
    QCOMPARE(link.console.setValue(kInputFade, kFadeTime, 3, 4321), S_OK);
    link.muted = false;
    int claimed = 0;
    link.damageToModel = [&claimed](QByteArray &message) {
        TSysexMessage decoded;
        if (CConsoleSysex_orbix::decode(message, &decoded) && decoded.command == TSysexMessage::PackedDump
            && decoded.key.moduleId == kInputFade) {
            // value carries the decoded length the dump claims. The stream itself is left intact,
            // so the refusal can come from the claim alone.
            decoded.value = CConsoleSysex_orbix::kMaxPackedDumpLength;
            message = CConsoleSysex_orbix::encode(decoded);
            ++claimed;
        }
        return true;
    };

    QCOMPARE(link.run(false), HRESULT(IConsoleMemAPI::kSyncDumpDamaged));
    QCOMPARE(claimed, 1);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 3, 0, 0), before);
    // Shows that the watching codec was really in use during the run; without it, an oversized
    // count of 0 would prove nothing.
    QVERIFY(outputs.calls > 0);
    QCOMPARE(outputs.oversized.load(), 0);
}

void tst_ConsoleFastSync::stoppedRunsPackedAnswerIsDrained()
{
    // Stopped while the console still owes its packed answer: the answer comes after the
    // run, without a codec to read it, and is worked off quietly; the next run takes only
    // its own answers.
    Link link;
    link.preferences.values = {{14, 1}, {15, 1}};
    link.services.addOn = m_plugIn->addOn;
    QVERIFY(link.connect());
    link.console.holdAnswers(true);
    int status = 0;
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        // Waits until an answer is really held back, so the stop falls while one is owed. The run
        // watches the variable it was given through its status pointer, possibly on another
        // thread, hence the atomic store.
        if (link.console.heldAnswerCount() > 0)
            std::atomic_ref<int>(status).store(IConsoleMemAPI::kSyncStopped);
    });
    stop.start(1);
    QCOMPARE(link.model.runSynchronization(0, false, false, nullptr, &status, nullptr),
             HRESULT(IConsoleMemAPI::kSyncStopped));
    stop.stop();
    QTest::failOnWarning(QRegularExpression(QStringLiteral("does not decode")));
    // Taken while the answer is still held, so a higher count later means that the late packed
    // dump has arrived after the run ended.
    const int packedBefore = link.toModel.value(TSysexMessage::PackedDump);
    link.console.holdAnswers(false);
    QTRY_VERIFY(link.toModel.value(TSysexMessage::PackedDump) > packedBefore);
    link.muted = true;
    QCOMPARE(link.console.setValue(kInputFade, kFadeTime, 3, 4321), S_OK);
    link.muted = false;
    // The change to 4321 was muted, so the value can reach the model through this run alone, which
    // must not mistake the late answer for its own.
    QCOMPARE(link.run(false), S_OK);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 3, 0, 0), 4321);
}

QTEST_MAIN(tst_ConsoleFastSync)
#include "tst_consolefastsync.moc"

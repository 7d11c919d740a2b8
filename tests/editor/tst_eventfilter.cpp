// The MIDI input pump: which events the filter takes from the host, the ring of 1024,
// the pusher thread that hands them to the model, and what switching off and
// disconnecting leave behind.
#include <fakememapi.h>
#include <scriptedmidihost.h>

#include <chosteventenumerator.h>
#include <compimpeventfilter.h>

#include <QTest>

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace TestLib;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWait = std::chrono::seconds(10);

// A model whose input can be held closed: each message is recorded, then waits for the
// gate. It can also run one piece of work when a drain ends.
class GatedModel : public FakeMemAPI
{
public:
    struct Input
    {
        int port;
        QByteArray bytes;
        bool operator==(const Input &) const = default;
    };

    HRESULT midiInput(int port, const void *data, int length, bool, bool) override
    {
        std::unique_lock lock(m_mutex);
        m_inputs.append({port, QByteArray(static_cast<const char *>(data), length)});
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_closed; });
        return S_OK;
    }

    HRESULT setBusy(bool busy) override
    {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            m_busy += busy ? 1 : -1;
            if (!busy)
                work = std::exchange(m_afterDrain, {});
        }
        if (work)
            work();
        return S_OK;
    }

    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_closed = false;
        m_changed.notify_all();
    }
    void afterNextDrain(std::function<void()> work)
    {
        std::lock_guard lock(m_mutex);
        m_afterDrain = std::move(work);
    }
    bool waitForInputs(int count, std::chrono::milliseconds timeout = kWait)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_inputs.size() >= count; });
    }
    QList<Input> inputs()
    {
        std::lock_guard lock(m_mutex);
        return m_inputs;
    }
    int openBrackets()
    {
        std::lock_guard lock(m_mutex);
        return m_busy;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    QList<Input> m_inputs;
    int m_busy = 0;
    std::function<void()> m_afterDrain;
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

const QByteArray kBody = bytes({0x7D, 0x00, 0x01, 0xF7});

// Body i of a numbered series, so that order and loss show.
QByteArray numbered(int i)
{
    return bytes({0x7D, (i >> 7) & 0x7F, i & 0x7F, 0xF7});
}

// A filter with proxies whose inputs are selected, on a scripted host.
class Pump
{
public:
    explicit Pump(QList<QUuid> inputs = {kInA})
    {
        midi.owner.model = &model;
        filter = new CompIMPEventFilter(&midi.owner);
        filter->resizePortProxies(int(inputs.size()));
        for (int i = 0; i < inputs.size(); ++i) {
            TInputOutput_orbix *proxy = midi.addProxy(&model);
            const QUuid ports[2] = {inputs[i], kOutA};
            proxy->selectPorts(ports, i);
            filter->setPortProxy(i, proxy);
        }
        filter->setEnabled(true);
    }
    ~Pump()
    {
        model.open();
        filter->Release();
    }

    // One batch; returns the filter's answer. handedOut: how many records it took.
    HRESULT send(std::vector<MPEvent> events, bool forEditor = true)
    {
        MPFilterInfo info;
        info.flags = forEditor ? kMPFilterInfoEditorPorts : 0;
        auto *batch = new CHostEventEnumerator_orbix(std::move(events));
        const HRESULT result = filter->MPFilterEvents(batch, &info);
        handedOut = batch->handedOut();
        batch->Release();
        return result;
    }
    HRESULT send(std::uint32_t port, const QByteArray &body)
    {
        return send({CHostEventEnumerator_orbix::sysexEvent(port, body)});
    }
    // Closes the model and has the pusher wait inside it with event 0.
    bool holdPusher()
    {
        model.close();
        return send(kInARef, numbered(0)) == S_OK && model.waitForInputs(1);
    }
    std::vector<MPEvent> series(int first, int count, std::uint32_t port = kInARef)
    {
        std::vector<MPEvent> events;
        for (int i = first; i < first + count; ++i)
            events.push_back(CHostEventEnumerator_orbix::sysexEvent(port, numbered(i)));
        return events;
    }

    ScriptedMidiHost<> midi;
    GatedModel model;
    CompIMPEventFilter *filter = nullptr;
    // Atomic: a batch may be sent from the pusher's thread too (afterNextDrain).
    std::atomic<int> handedOut{0};
};

} // namespace

class tst_EventFilter : public QObject
{
    Q_OBJECT

private slots:
    void acceptsEventTypes_data();
    void acceptsEventTypes();
    void batchesTheFilterLeavesToTheHost();
    void eventsOfUnselectedPortsAreFreed();
    void eventMatchingTwoProxiesReachesBoth();
    void bodyRules_data();
    void bodyRules();
    void fullRingDropsTheNewestAndResumes();
    void switchingOffEmptiesTheRing();
    void batchDuringDrainArrivesPromptly();
    void disconnectDuringBlockedDelivery();
};

void tst_EventFilter::acceptsEventTypes_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<HRESULT>("result");
    QTest::newRow("1") << 1 << S_OK;
    QTest::newRow("2") << 2 << S_OK;
    QTest::newRow("4") << 4 << S_OK;
    QTest::newRow("7") << 7 << S_OK;
    QTest::newRow("8") << 8 << E_FAIL;
    QTest::newRow("0") << 0 << E_FAIL;
    QTest::newRow("9") << 9 << S_OK;
    QTest::newRow("0x70") << 0x70 << E_FAIL;
    QTest::newRow("all bits") << -1 << S_OK;
}

void tst_EventFilter::acceptsEventTypes()
{
    QFETCH(int, mask);
    QFETCH(HRESULT, result);
    auto *filter = new CompIMPEventFilter(nullptr);
    QCOMPARE(filter->MPAcceptsEventTypes(mask), result);
    int a = 0, b = 0, c = 0;
    QCOMPARE(filter->MPGetFilterInfo(&a, &b, &c), S_OK);
    QCOMPARE(QList<int>({a, b, c}), QList<int>({2, 2, 7}));
    filter->Release();
}

void tst_EventFilter::batchesTheFilterLeavesToTheHost()
{
    Pump pump;
    // Not for the editor's ports, or no information record: the batch is not touched.
    QCOMPARE(pump.send(pump.series(0, 3), false), S_OK);
    QCOMPARE(pump.handedOut.load(), 0);
    auto *batch = new CHostEventEnumerator_orbix(pump.series(0, 3));
    QCOMPARE(pump.filter->MPFilterEvents(batch, nullptr), E_INVALIDARG);
    QCOMPARE(pump.filter->MPFilterEvents(nullptr, batch), E_INVALIDARG);
    QCOMPARE(batch->handedOut(), 0);
    batch->Release();

    // Switched off: nothing taken.
    pump.filter->setEnabled(false);
    QCOMPARE(pump.send(pump.series(0, 3)), S_OK);
    QCOMPARE(pump.handedOut.load(), 0);

    // Without a console model the filter refuses the batch.
    MidiOwner noModel;
    auto *lonely = new CompIMPEventFilter(&noModel);
    lonely->setEnabled(true);
    batch = new CHostEventEnumerator_orbix(pump.series(0, 3));
    MPFilterInfo info;
    info.flags = kMPFilterInfoEditorPorts;
    QCOMPARE(lonely->MPFilterEvents(batch, &info), E_FAIL);
    QCOMPARE(batch->handedOut(), 0);
    batch->Release();
    lonely->Release();
}

void tst_EventFilter::eventsOfUnselectedPortsAreFreed()
{
    Pump pump;
    std::vector<MPEvent> events = pump.series(0, 2, kInBRef);
    events.push_back(CHostEventEnumerator_orbix::sysexEvent(0, kBody));
    // The leak checker sees any block that is not freed.
    QCOMPARE(pump.send(std::move(events)), S_OK);
    QCOMPARE(pump.handedOut.load(), 3);
    QCOMPARE(pump.filter->queuedCount(), 0u);
    // A later event of the selected port is the first the model sees.
    QCOMPARE(pump.send(kInARef, kBody), S_OK);
    QVERIFY(pump.model.waitForInputs(1));
    QCOMPARE(pump.model.inputs(), (QList<GatedModel::Input>{{0, kBody}}));
}

void tst_EventFilter::eventMatchingTwoProxiesReachesBoth()
{
    Pump pump({kInA, kInB, kInA});
    QCOMPARE(pump.send(kInARef, kBody), S_OK);
    QVERIFY(pump.model.waitForInputs(2));
    QCOMPARE(pump.model.inputs(), (QList<GatedModel::Input>{{0, kBody}, {2, kBody}}));
}

void tst_EventFilter::bodyRules_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("lone end") << bytes({0xF7}) << kMPEventSysex << true;
    QTest::newRow("whole") << kBody << kMPEventSysex << true;
    QTest::newRow("status byte inside") << bytes({0x7D, 0x80, 0xF7}) << kMPEventSysex << false;
    QTest::newRow("no end") << bytes({0x7D, 0x01}) << kMPEventSysex << false;
    QTest::newRow("empty") << QByteArray() << kMPEventSysex << false;
    QTest::newRow("other type") << kBody << std::uint32_t(0x20000) << false;
}

void tst_EventFilter::bodyRules()
{
    QFETCH(QByteArray, body);
    QFETCH(std::uint32_t, type);
    QFETCH(bool, delivered);
    Pump pump;
    MPEvent event = CHostEventEnumerator_orbix::sysexEvent(kInARef, body);
    event.type = type;
    // A whole message behind it shows when the pusher has passed the first.
    QCOMPARE(pump.send({event, CHostEventEnumerator_orbix::sysexEvent(kInARef, numbered(5))}), S_OK);
    QVERIFY(pump.model.waitForInputs(delivered ? 2 : 1));
    QList<GatedModel::Input> expected{{0, numbered(5)}};
    if (delivered)
        expected.prepend({0, body});
    QCOMPARE(pump.model.inputs(), expected);
}

void tst_EventFilter::fullRingDropsTheNewestAndResumes()
{
    Pump pump;
    QVERIFY(pump.holdPusher());
    QCOMPARE(pump.send(pump.series(1, 1030)), S_OK);
    QCOMPARE(pump.handedOut.load(), 1030);
    QCOMPARE(pump.filter->queuedCount(), CompIMPEventFilter::kRingCapacity);
    QCOMPARE(pump.filter->overflowCount(), 6u);

    pump.model.open();
    QVERIFY(pump.model.waitForInputs(1025));
    QTRY_COMPARE(pump.filter->queuedCount(), 0u);
    QCOMPARE(pump.send(pump.series(2000, 3)), S_OK);
    QVERIFY(pump.model.waitForInputs(1028));
    const QList<GatedModel::Input> inputs = pump.model.inputs();
    QCOMPARE(inputs.size(), 1028);
    for (int i = 0; i < 1025; ++i)
        QCOMPARE(inputs[i].bytes, numbered(i));
    QCOMPARE(inputs.last().bytes, numbered(2002));
    QCOMPARE(pump.filter->overflowCount(), 6u);
}

void tst_EventFilter::switchingOffEmptiesTheRing()
{
    Pump pump;
    QVERIFY(pump.holdPusher());
    QCOMPARE(pump.send(pump.series(1, 10)), S_OK);
    QCOMPARE(pump.filter->queuedCount(), 10u);

    // Switching off returns once the delivery under way has finished.
    std::thread off([&] { pump.filter->setEnabled(false); });
    QTRY_COMPARE(pump.filter->queuedCount(), 0u);
    pump.model.open();
    off.join();
    QCOMPARE(pump.model.inputs().size(), 1);
    QCOMPARE(pump.model.openBrackets(), 0);

    // Switched on again, nothing of before comes back.
    pump.filter->setEnabled(true);
    QCOMPARE(pump.send(kInARef, numbered(99)), S_OK);
    QVERIFY(pump.model.waitForInputs(2));
    QCOMPARE(pump.model.inputs().last().bytes, numbered(99));
}

void tst_EventFilter::batchDuringDrainArrivesPromptly()
{
    Pump pump;
    // The second batch arrives as the pusher ends its drain, before it waits again: the
    // wake-up must not be lost (it would wait for the 5 s time-out).
    pump.model.afterNextDrain([&] { pump.send(kInARef, numbered(2)); });
    QCOMPARE(pump.send(kInARef, numbered(1)), S_OK);
    QVERIFY(pump.model.waitForInputs(1));
    QVERIFY2(pump.model.waitForInputs(2, std::chrono::milliseconds(2500)), "the second batch waited for the time-out");
    QCOMPARE(pump.model.inputs().last().bytes, numbered(2));
}

void tst_EventFilter::disconnectDuringBlockedDelivery()
{
    // Two proxies on one input: the pusher is inside the first when the disconnection
    // switches the filter off, clears its list and releases both proxies.
    Pump pump({kInA, kInA});
    pump.model.close();
    QCOMPARE(pump.send(kInARef, kBody), S_OK);
    QVERIFY(pump.model.waitForInputs(1));

    std::atomic<bool> released{false};
    std::thread disconnect([&] {
        pump.filter->setEnabled(false);
        pump.filter->clearPortProxies();
        std::lock_guard lock(pump.midi.owner.mutex);
        for (TInputOutput_orbix *&proxy : pump.midi.owner.proxies)
            std::exchange(proxy, nullptr)->Release();
        released = true;
    });
    // Whatever the order, the proxies stay until the delivery has returned.
    QTRY_VERIFY(!pump.filter->isEnabled());
    pump.model.open();
    disconnect.join();
    QVERIFY(released);
    QVERIFY(pump.model.inputs().size() <= 2);
    QCOMPARE(pump.model.openBrackets(), 0);
}

QTEST_GUILESS_MAIN(tst_EventFilter)
#include "tst_eventfilter.moc"

// The host side of the MIDI path: the asynchronous output copies before it returns and
// delivers in order on its own thread; the event enumerator passes each data block on
// exactly once; the MIDI thread offers whole system-exclusive messages in order.
#include <chostasyncoutput.h>
#include <chosteventenumerator.h>
#include <chostmidithread.h>

#include <QTest>

#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

// The longest the tests wait for another thread: a delivery that stalls then fails a QVERIFY
// instead of hanging the run.
constexpr auto kWait = std::chrono::seconds(10);

// Takes ints so that values above 0x7F, such as 0xF7, can be listed without a narrowing error;
// each is cut to one byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// A filter that takes every event of a batch and records port and body.
class RecordingFilter : public IMPEventFilter
{
public:
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++m_count); }
    // Only counts and never deletes, so the filter can live on a test's stack.
    ULONG Release() override { return ULONG(--m_count); }
    HRESULT MPFilterEvents(IMPEventEnumerator *events, const void *info) override
    {
        const auto *record = static_cast<const MPFilterInfo *>(info);
        int got = 0, more = 0;
        MPEvent event;
        // Held for the whole batch, since the test reads the same fields from its own thread.
        std::lock_guard lock(mutex);
        ++batches;
        flags = record->flags;
        // An exhausted batch may still answer S_OK, so got has to be checked as well as the
        // result.
        for (HRESULT r = events->first(&got, &event, &more, kMPEventEnumerationMask); r == S_OK && got;
             r = events->next(&got, &event, &more, kMPEventEnumerationMask)) {
            // The bytes are copied here because the next line gives the block up; event.data must
            // not be read after that.
            received.append({event.port, QByteArray(static_cast<const char *>(event.data), int(event.length))});
            consumeMPEvent(event);
            if (!more)
                break;
        }
        return S_OK;
    }
    HRESULT MPGetFilterInfo(int *, int *, int *) override { return S_OK; }
    HRESULT MPAcceptsEventTypes(int) override { return S_OK; }

    std::mutex mutex;
    QList<QPair<std::uint32_t, QByteArray>> received;
    int batches = 0;
    unsigned char flags = 0;

private:
    std::atomic<int> m_count{1};
};

} // namespace

class tst_HostMidi : public QObject
{
    Q_OBJECT

private slots:
    void outputCopiesAndDeliversInOrder();
    void outputRefuses_data();
    void outputRefuses();
    void enumeratorHandsEachBlockOnOnce();
    void midiThreadOffersWholeMessagesInOrder();
};

void tst_HostMidi::outputCopiesAndDeliversInOrder()
{
    auto *output = new CHostAsyncOutput_orbix;
    QList<CHostAsyncOutput_orbix::Message> delivered;
    std::mutex mutex;
    // Called on the output's delivery thread, hence the lock around the shared list.
    output->setReceiver([&](const CHostAsyncOutput_orbix::Message &message) {
        std::lock_guard lock(mutex);
        delivered.append(message);
    });
    for (int i = 0; i < 100; ++i) {
        // The body goes without a leading 0xF0. The counter ends at 99 (0x63), so it stays a
        // seven-bit data byte.
        unsigned char body[] = {0x7D, static_cast<unsigned char>(i), 0xF7};
        MPEvent event;
        event.type = kMPEventSysex;
        event.port = 3;
        event.sequence = std::uint64_t(i);
        event.length = sizeof body;
        event.data = body;
        QCOMPARE(output->sendEvents(&event, 1), S_OK);
        // The sender's bytes are its own again at once.
        body[1] = 0x55;
    }
    // Waiting comes before the receiver is taken off, so that all 100 messages reach it; after
    // both steps the list is read without the lock.
    QVERIFY(output->waitUntilDelivered(kWait));
    output->setReceiver(nullptr);
    QCOMPARE(delivered.size(), 100);
    for (int i = 0; i < 100; ++i) {
        // For i = 5 this expects 7D 05 F7; a 55 in the middle would mean the output had kept the
        // sender's pointer.
        QCOMPARE(delivered[i].body, bytes({0x7D, i, 0xF7}));
        QCOMPARE(delivered[i].sequence, std::uint64_t(i));
        QCOMPARE(delivered[i].port, 3u);
    }
    output->Release();
}

void tst_HostMidi::outputRefuses_data()
{
    QTest::addColumn<std::uint32_t>("type");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<HRESULT>("result");
    QTest::newRow("channel message") << std::uint32_t(0x20000) << true << E_INVALIDARG;
    QTest::newRow("no data") << kMPEventSysex << false << E_POINTER;
}

void tst_HostMidi::outputRefuses()
{
    QFETCH(std::uint32_t, type);
    QFETCH(bool, withData);
    QFETCH(HRESULT, result);
    // One message may wait; the receiver holds the first until the test lets it go.
    auto *output = new CHostAsyncOutput_orbix(1);
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool release = false;
    // Blocks the delivery thread inside the first message. The wait gives the mutex up meanwhile,
    // so the test can set release; once set it stays true, and the second message passes straight
    // through.
    output->setReceiver([&](const CHostAsyncOutput_orbix::Message &) {
        std::unique_lock lock(mutex);
        holding = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    unsigned char body[] = {0xF7};
    MPEvent good;
    good.type = kMPEventSysex;
    good.length = 1;
    good.data = body;
    MPEvent bad = good;
    bad.type = type;
    bad.data = withData ? body : nullptr;
    // Sent while nothing is queued, so the refusal comes from the event itself and not from a full
    // queue.
    QCOMPARE(output->sendEvents(&bad, 1), result);
    QCOMPARE(output->sendEvents(nullptr, 1), E_POINTER);

    QCOMPARE(output->sendEvents(&good, 1), S_OK);
    {
        // The first message must have left the queue for the receiver; otherwise it could still
        // fill the only place and the next send would fail.
        std::unique_lock lock(mutex);
        QVERIFY(changed.wait_for(lock, kWait, [&] { return holding; }));
    }
    QCOMPARE(output->sendEvents(&good, 1), S_OK);
    // One message is in the receiver and one waits, so the third finds no place. The count of 1
    // below shows that the two bad calls above are not counted.
    QCOMPARE(output->sendEvents(&good, 1), E_FAIL);
    QCOMPARE(output->refusedCount(), 1u);
    {
        // Set under the mutex, so the change cannot slip in between the receiver's check and its
        // sleep, which would lose the wake-up.
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    QVERIFY(output->waitUntilDelivered(kWait));
    QCOMPARE(output->deliveredCount(), 2u);
    output->Release();
}

void tst_HostMidi::enumeratorHandsEachBlockOnOnce()
{
    // A kind the mask leaves out, with bytes it does not own.
    static unsigned char note[] = {0x40, 0x7F};
    MPEvent channel;
    channel.type = 0x400000;
    channel.length = sizeof note;
    channel.data = note;
    auto *batch
        = new CHostEventEnumerator_orbix({CHostEventEnumerator_orbix::sysexEvent(1, bytes({0x01, 0xF7})), channel,
                                          CHostEventEnumerator_orbix::sysexEvent(2, bytes({0x02, 0xF7}))});
    int got = 0, more = 0;
    MPEvent event;
    QCOMPARE(batch->first(&got, &event, &more, kMPEventEnumerationMask), S_OK);
    QVERIFY(got && more);
    QCOMPARE(event.port, 1u);
    // The taker owns this block now; the leak checker and the double-free check both see
    // it.
    consumeMPEvent(event);
    // Goes from port 1 to port 2, passing over the channel event between them.
    QCOMPARE(batch->next(&got, &event, &more, kMPEventEnumerationMask), S_OK);
    QVERIFY(got && !more);
    QCOMPARE(event.port, 2u);
    consumeMPEvent(event);
    // The end of the batch is S_OK with got at 0, not an error code.
    QCOMPARE(batch->next(&got, &event, &more, kMPEventEnumerationMask), S_OK);
    QVERIFY(!got && !more);
    // Taken records are not offered again; the left-out one stays the host's.
    QCOMPARE(batch->first(&got, &event, &more, kMPEventEnumerationMask), S_OK);
    QVERIFY(!got);
    QCOMPARE(batch->handedOut(), 2);
    batch->Release();
}

void tst_HostMidi::midiThreadOffersWholeMessagesInOrder()
{
    // Declared before the input, so it is destroyed after it.
    RecordingFilter filter;
    CHostMidiThread_orbix input(64, 8);
    QVERIFY(!input.receive(1, bytes({0x90, 0x40, 0x7F})));
    QVERIFY(!input.receive(1, bytes({0xF0, 0x7D})));
    QVERIFY(input.receive(1, bytes({0xF0, 0x7D, 0xF7}))); // no filter yet: dropped when offered
    QVERIFY(input.waitUntilOffered(kWait));
    // Two refused by receive, one without its 0xF0 start and one without its 0xF7 end, plus the
    // whole one that met no filter.
    QCOMPARE(input.droppedCount(), 3u);

    input.setFilter(&filter);
    // The ports take turns, so the check below also covers the order between ports.
    for (int i = 0; i < 40; ++i)
        QVERIFY(input.receive(std::uint32_t(i % 3), bytes({0xF0, i, 0xF7})));
    QVERIFY(input.waitUntilOffered(kWait));
    input.setFilter(nullptr);
    QCOMPARE(input.offeredCount(), 40u);
    std::lock_guard lock(filter.mutex);
    QCOMPARE(filter.received.size(), 40);
    // The filter gets the body without its 0xF0: message 5, sent as F0 05 F7, arrives as 05 F7 on
    // port 2.
    for (int i = 0; i < 40; ++i)
        QCOMPARE(filter.received[i], qMakePair(std::uint32_t(i % 3), bytes({i, 0xF7})));
    // 40 messages at 8 a batch need at least 5; there may be more when the thread picks some up
    // before a batch is full.
    QVERIFY(filter.batches >= 5); // at most 8 a batch
    QCOMPARE(filter.flags, kMPFilterInfoEditorPorts);
}

QTEST_GUILESS_MAIN(tst_HostMidi)
#include "tst_hostmidi.moc"

// System-exclusive events from the event filter (MPFilterEvents, on a host thread) to
// the console model's midiInput (on the event pusher thread), through the ring of 1024.
//  - sustained: 2,000,000 events offered as fast as the ring takes them (the host waits
//    while the ring is more than half full), counted at the model;
//  - paced: 200,000 events/s for 2 s, with the latency from the filter to the model;
//  - single: one event at a time, the wake-up latency of an idle pusher;
//  - burst: 1,000,000 events at once while the model is held, with the overflow and the
//    process's resident memory.
// Figures: release preset.
#include <chosteventenumerator.h>
#include <chostobject.h>
#include <compimpeventfilter.h>
#include <fakememapi.h>
#include <imidiowner_orbix.h>
#include <tinputoutput_orbix.h>

#include <QUuid>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

// Ties the two ends together: main registers the host's input port under this id, and offer() puts
// the same id on each event.
constexpr std::uint32_t kPort = 7;
const QUuid kInput{QStringLiteral("{0b6c1f2e-4d5a-4e6b-9c7d-8e9f0a1b2c3d}")};

// Send and arrival stamps both come from this steady clock, so their difference is unaffected by
// changes to the system time.
long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Event i carries its number in four 7-bit groups.
QByteArray body(std::uint32_t i)
{
    // Masking each group to 7 bits keeps the number's bytes below 0x80, apart from the closing
    // 0xF7. For i = 300 the groups are 0, 0, 2 and 44, and number() gets back (2 << 7) | 44 = 300.
    // Four groups hold 28 bits, enough for the largest run of 2,000,000.
    const char bytes[]
        = {0x7D, char((i >> 21) & 0x7F), char((i >> 14) & 0x7F), char((i >> 7) & 0x7F), char(i & 0x7F), char(0xF7)};
    return QByteArray(bytes, sizeof bytes);
}

std::uint32_t number(const void *data)
{
    // Reads bytes 1 to 4 with no length check, so it must only be given messages built by body().
    const auto *b = static_cast<const unsigned char *>(data);
    return (std::uint32_t(b[1]) << 21) | (std::uint32_t(b[2]) << 14) | (std::uint32_t(b[3]) << 7) | b[4];
}

// The model's input: counts, stamps arrival against the send stamps, can be held.
class Model
{
public:
    std::atomic<long> received{0};
    // Indexed by event number: offer() writes the send stamp and input() reads it on the pusher
    // thread. It is sized before measuring is switched on, so that it is not reallocated while
    // events are under way.
    std::vector<long long> sentAt;
    std::vector<long long> latencyNs;
    bool measuring = false;

    void hold(bool on)
    {
        // The flag is atomic, yet it is changed under the mutex: otherwise a waiter could test it,
        // miss the notification and then sleep with nothing left to wake it.
        std::lock_guard lock(m_mutex);
        m_held = on;
        m_changed.notify_all();
    }
    void input(const void *data)
    {
        // The lock is taken only while the model is held, so the timed runs pay for just one
        // atomic load here.
        if (m_held.load()) {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_held.load(); });
        }
        if (measuring) {
            const std::uint32_t i = number(data);
            if (i < sentAt.size())
                latencyNs.push_back(nowNs() - sentAt[i]);
        }
        // Counted last and with release order: a thread that sees this count through the acquire
        // load in waitFor() also sees the latency appended above.
        received.fetch_add(1, std::memory_order_release);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<bool> m_held{false};
};

class BenchModel final : public TestLib::FakeMemAPI
{
public:
    explicit BenchModel(Model &model)
        : m_model(model)
    { }
    HRESULT midiInput(int, const void *data, int, bool, bool) override
    {
        m_model.input(data);
        return S_OK;
    }

private:
    Model &m_model;
};

// Holds plain pointers and owns neither object; host must be set before midiQueryHost() is called,
// as it is used without a check.
class Owner final : public IMIDIOwner_orbix
{
public:
    HRESULT midiQueryHost(REFIID iid, void **out) override { return host->QueryInterface(iid, out); }
    IMemAPI *midiConsoleModel() override { return model; }
    void visitPortProxies(const std::function<void(const std::vector<TInputOutput_orbix *> &)> &) override { }
    CHostObject_orbix *host = nullptr;
    IMemAPI *model = nullptr;
};

// Offers events first..first+count-1 in one batch.
void offer(CompIMPEventFilter *filter, std::uint32_t first, std::uint32_t count, Model *stamps = nullptr)
{
    std::vector<MPEvent> events;
    events.reserve(count);
    for (std::uint32_t i = first; i < first + count; ++i)
        events.push_back(CHostEventEnumerator_orbix::sysexEvent(kPort, body(i)));
    MPFilterInfo info;
    info.flags = kMPFilterInfoEditorPorts;
    auto *batch = new CHostEventEnumerator_orbix(std::move(events));
    if (stamps) {
        // One stamp serves the whole batch, taken after the events are built. The latency
        // therefore leaves out building them, but for later events includes the time spent on
        // those before them in the batch.
        const long long now = nowNs();
        for (std::uint32_t i = first; i < first + count; ++i)
            stamps->sentAt[i] = now;
    }
    filter->MPFilterEvents(batch, &info);
    batch->Release();
}

// Returns true once at least count events have been received, or false after the timeout, so an
// event that was lost costs the full 30 seconds rather than hanging the run.
bool waitFor(const Model &model, long count, std::chrono::seconds timeout = std::chrono::seconds(30))
{
    const auto end = Clock::now() + timeout;
    while (model.received.load(std::memory_order_acquire) < count) {
        if (Clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Takes a copy because it sorts, leaving the caller's samples in arrival order. With 10,000
// samples, p = 0.5 picks index 5,000; p = 1.0 would give an index one past the end, which the min
// turns into the largest sample.
double percentileUs(std::vector<long long> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return double(v[std::min(v.size() - 1, std::size_t(p * double(v.size())))]) / 1000.0;
}

long residentKiB()
{
    // The second field of statm is the resident size in pages, and the factor 4 below takes pages
    // of 4 KiB. If the file can't be read the result is 0.
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4;
}

} // namespace

int main()
{
    Model model;
    BenchModel memApi(model);
    Owner owner;
    owner.host = new CHostObject_orbix;
    owner.host->setPorts(false, {{kPort, kInput, QStringLiteral("Console")}});
    owner.model = &memApi;
    auto *proxy = new TInputOutput_orbix(&owner, nullptr, 0);
    proxy->connect(memApi);
    const QUuid ports[2] = {kInput, QUuid()};
    proxy->selectPorts(ports, 0);
    auto *filter = new CompIMPEventFilter(&owner);
    filter->resizePortProxies(1);
    filter->setPortProxy(0, proxy);
    filter->setEnabled(true);

    // Sustained.
    constexpr std::uint32_t kSustained = 2'000'000;
    constexpr std::uint32_t kBatch = 32;
    auto start = Clock::now();
    for (std::uint32_t i = 0; i < kSustained; i += kBatch) {
        // Waiting until at most 512 of the 1024 places are taken means a batch of 32 brings the
        // queue to 544 at the most, so this run does not overflow the ring.
        while (filter->queuedCount() > CompIMPEventFilter::kRingCapacity / 2)
            std::this_thread::yield();
        offer(filter, i, kBatch);
    }
    const bool allArrived = waitFor(model, kSustained);
    // Taken after the wait, so the rate covers delivery to the model and not just the offering.
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("sustained: %u events in %.3f s = %.0f events/s, lost %llu%s\n", kSustained, seconds,
                double(kSustained) / seconds, static_cast<unsigned long long>(filter->overflowCount()),
                allArrived ? "" : " (not all arrived)");

    // Paced at 200,000 events/s: 20 events every 100 us for 2 s.
    constexpr std::uint32_t kPaced = 400'000;
    constexpr std::uint32_t kStep = 20;
    model.received = 0;
    model.sentAt.assign(kPaced, 0);
    // Reserved up front so that no reallocation on the pusher thread shows up as latency.
    model.latencyNs.reserve(kPaced);
    model.measuring = true;
    // The filter's overflow count runs on across the phases, so each later phase subtracts its
    // value at the start.
    const std::uint64_t overflowBefore = filter->overflowCount();
    start = Clock::now();
    for (std::uint32_t i = 0; i < kPaced; i += kStep) {
        // Due times are counted from the start, not from the previous batch, so one late batch
        // doesn't shift the rest: i = 40 is due at 200 us whatever happened before.
        const auto due = start + std::chrono::microseconds(100) * (i / kStep);
        while (Clock::now() < due)
            std::this_thread::yield();
        offer(filter, i, kStep, &model);
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Every event either arrives or was counted as lost.
    waitFor(model, long(kPaced - (filter->overflowCount() - overflowBefore)));
    model.measuring = false;
    std::printf("paced 200k/s: %ld of %u arrived, offered in %.3f s, lost %llu; latency p50 %.1f us, p99 %.1f us, max "
                "%.1f us\n",
                model.received.load(), kPaced, seconds,
                static_cast<unsigned long long>(filter->overflowCount() - overflowBefore),
                percentileUs(model.latencyNs, 0.5), percentileUs(model.latencyNs, 0.99),
                percentileUs(model.latencyNs, 1.0));

    // Single events: the pusher is idle each time.
    constexpr std::uint32_t kSingles = 10'000;
    model.received = 0;
    model.sentAt.assign(kSingles, 0);
    model.latencyNs.clear();
    model.measuring = true;
    for (std::uint32_t i = 0; i < kSingles; ++i) {
        offer(filter, i, 1, &model);
        // The next event is offered only after this one has been counted, so no event queues
        // behind another.
        waitFor(model, long(i) + 1);
    }
    model.measuring = false;
    std::printf("single events: wake-up latency p50 %.1f us, p99 %.1f us\n", percentileUs(model.latencyNs, 0.5),
                percentileUs(model.latencyNs, 0.99));

    // Burst of 1,000,000 while the model is held.
    constexpr std::uint32_t kBurst = 1'000'000;
    model.received = 0;
    const long residentBefore = residentKiB();
    const std::uint64_t overflowBeforeBurst = filter->overflowCount();
    // Must come before the first offer: with the pusher stuck in input(), the ring fills and the
    // remaining events are counted as overflow.
    model.hold(true);
    start = Clock::now();
    for (std::uint32_t i = 0; i < kBurst; i += 1000)
        offer(filter, i, 1000);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The queue length and the memory are read before the hold is lifted, since the pusher starts
    // emptying the ring as soon as it is.
    const unsigned int queued = filter->queuedCount();
    const long residentPeak = residentKiB();
    model.hold(false);
    waitFor(model, long(queued));
    std::printf("burst: %u events offered in %.3f s (%.0f events/s on the host thread); queued %u, overflow %llu; "
                "resident memory %ld KiB before, %ld KiB at the peak\n",
                kBurst, seconds, double(kBurst) / seconds, queued,
                static_cast<unsigned long long>(filter->overflowCount() - overflowBeforeBurst), residentBefore,
                residentPeak);

    // The filter is stopped and lets go of the proxy before either is released. The host goes
    // last, because owner hands out its pointer without holding a reference.
    filter->setEnabled(false);
    filter->clearPortProxies();
    filter->Release();
    proxy->Release();
    owner.host->Release();
    return 0;
}

// Marshalling from worker threads to the GUI thread, beside Qt's own loop as the anchor.
//  - latency: one worker posts one event at a time, at random phases of the host's 1 ms
//    tick; p50 / p99 from the post to the callback;
//  - throughput: THREADS workers post as fast as they can while the GUI thread delivers.
// The editor's side: the server's own application driven only by the host loop, events
// posted with postMarshallEvent. The anchor: a plain QApplication whose GUI thread waits
// in Qt's own loop (processEvents with WaitForMoreEvents), plain events posted with
// QCoreApplication::postEvent, the same number of workers. The two alternate for ROUNDS
// rounds in one process; min / median / max per figure and the ratio of the medians.
// Run with QT_QPA_PLATFORM=offscreen. Figures: release preset.
//
//   bench_marshalling [ROUNDS [THREADS]]     5 rounds and 4 threads unless given
#include "benchload.h"
#include <appserver.h>
#include <hostloop.h>

#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLatencySamples = 2000;
constexpr long kPostsPerThread = 100000;

std::vector<double> latenciesUs;
std::atomic<long> delivered{0};
std::atomic<long long> postedAtNs{0};
bool timing = false; // GUI thread only: the latency run stamps its deliveries

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void onDelivery()
{
    if (timing)
        latenciesUs.push_back(double(nowNs() - postedAtNs.load()) / 1e3);
    delivered.fetch_add(1, std::memory_order_release);
}

void marshalled(QObject *)
{
    onDelivery();
}

// The anchor's receiver.
class Counter : public QObject
{
public:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        onDelivery();
        return true;
    }
};

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

struct Figures
{
    double p50Us = 0;
    double p99Us = 0;
    double eventsPerSecond = 0;
};

// post() hands one event to the GUI thread; runUntil(done) runs the GUI thread's loop.
Figures measure(const std::function<void()> &post, const std::function<void(const std::function<bool()> &)> &runUntil,
                int threads)
{
    Figures figures;
    latenciesUs.clear();
    latenciesUs.reserve(kLatencySamples);
    delivered = 0;
    timing = true;
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        for (int i = 0; i < kLatencySamples && !stop; ++i) {
            const long before = delivered.load(std::memory_order_acquire);
            postedAtNs = nowNs();
            post();
            while (delivered.load(std::memory_order_acquire) == before && !stop)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(137 * (i % 7)));
        }
    });
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    runUntil([&] { return delivered.load() >= kLatencySamples || Clock::now() > deadline; });
    stop = true;
    poster.join();
    timing = false;
    figures.p50Us = percentile(latenciesUs, 0.5);
    figures.p99Us = percentile(latenciesUs, 0.99);

    delivered = 0;
    const long total = threads * kPostsPerThread;
    const auto start = Clock::now();
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&post] {
            for (long i = 0; i < kPostsPerThread; ++i)
                post();
        });
    }
    runUntil([total] { return delivered.load() >= total; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto &t : posters)
        t.join();
    figures.eventsPerSecond = double(delivered.load()) / seconds;
    return figures;
}

Figures editorRound(int threads)
{
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    const Figures figures = measure(
        [] { CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, marshalled)); },
        [](const std::function<bool()> &done) { NS_Platform::RunEventLoopUntil(done, 120000); }, threads);
    server->release();
    NS_Platform::RunEventLoopUntil([] { return qApp == nullptr; }, 10000);
    return figures;
}

Figures anchorRound(int threads)
{
    static int argc = 1;
    static char arg0[] = "bench_marshalling";
    static char *argv[] = {arg0, nullptr};
    QApplication app(argc, argv);
    Counter counter;
    return measure([&counter] { QCoreApplication::postEvent(&counter, new QEvent(QEvent::User)); },
                   [](const std::function<bool()> &done) {
                       while (!done())
                           QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                   },
                   threads);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void row(const char *what, const std::vector<double> &editor, const std::vector<double> &anchor)
{
    auto minMax = [](const std::vector<double> &v, const char *unit) {
        std::printf(" %10.1f %10.1f %10.1f %s |", *std::min_element(v.begin(), v.end()), median(v),
                    *std::max_element(v.begin(), v.end()), unit);
    };
    std::printf("%-22s", what);
    minMax(editor, "");
    minMax(anchor, "");
    std::printf(" %6.2f\n", median(editor) / median(anchor));
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    std::printf("%d rounds, %d posting threads, load at start %s\n", rounds, threads, loadAverage().c_str());
    std::vector<double> p50[2], p99[2], rate[2]; // 0 the editor, 1 the anchor
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const int which = (round + side) % 2;
            const Figures f = which == 0 ? editorRound(threads) : anchorRound(threads);
            std::printf("round %d %-6s p50 %8.1f us  p99 %8.1f us  %10.0f events/s\n", round + 1,
                        which == 0 ? "editor" : "anchor", f.p50Us, f.p99Us, f.eventsPerSecond);
            p50[which].push_back(f.p50Us);
            p99[which].push_back(f.p99Us);
            rate[which].push_back(f.eventsPerSecond);
        }
    }
    std::printf("\n%-22s %32s | %32s | %6s\n", "", "editor: min median max", "Qt's loop (anchor): min median max",
                "ratio");
    row("latency p50 (us)", p50[0], p50[1]);
    row("latency p99 (us)", p99[0], p99[1]);
    row("throughput (events/s)", rate[0], rate[1]);
    std::printf("load at end %s\n", loadAverage().c_str());
    std::printf("Goals: p50 at most 100 us, p99 at most 1000 us; throughput at least the anchor's.\n");
    return 0;
}

// Latency from a worker thread's post to the callback on the GUI thread, with the GUI
// thread driven only by the host loop's 1 ms tick; then delivery throughput.
// Run with QT_QPA_PLATFORM=offscreen. Figures: release preset.
#include <appserver.h>
#include <hostloop.h>

#include <QApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

std::vector<double> latenciesMs;
std::atomic<long> delivered{0};
std::atomic<long long> postedAtNs{0};

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void measure(QObject *)
{
    latenciesMs.push_back(double(nowNs() - postedAtNs.load()) / 1e6);
    ++delivered;
}

void count(QObject *)
{
    ++delivered;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace

int main()
{
    CAppServer_orbix *server = CAppServer_orbix::Instance();

    // Latency: one event at a time, posted at random phases of the tick.
    constexpr int samples = 2000;
    std::atomic<bool> stop{false};
    std::thread poster([&stop] {
        for (int i = 0; i < samples && !stop; ++i) {
            const long before = delivered.load();
            postedAtNs = nowNs();
            CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, measure));
            while (delivered.load() == before && !stop)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(137 * (i % 7)));
        }
    });
    NS_Platform::RunEventLoopUntil([] { return delivered.load() >= samples; }, 60000);
    stop = true;
    poster.join();
    std::printf("post-to-callback latency over %zu events: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                latenciesMs.size(), percentile(latenciesMs, 0.5), percentile(latenciesMs, 0.99),
                percentile(latenciesMs, 1.0));

    // Throughput: four threads post as fast as they can; the host loop delivers.
    constexpr long perThread = 250000;
    delivered = 0;
    const auto start = Clock::now();
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([] {
            for (long i = 0; i < perThread; ++i)
                CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, count));
        });
    }
    NS_Platform::RunEventLoopUntil([] { return delivered.load() >= 4 * perThread; }, 120000);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto &t : posters)
        t.join();
    std::printf("delivery throughput: %ld events in %.3f s = %.0f events/s\n", delivered.load(), seconds,
                double(delivered.load()) / seconds);

    server->release();
    NS_Platform::RunEventLoopUntil([] { return qApp == nullptr; }, 10000);
    return 0;
}

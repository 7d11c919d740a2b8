// Every meter of the console at its meter rate, end to end: the simulated console streams
// every meter block 30 times a second from its own clock thread into the host's MIDI
// input thread, through the editor's event filter and its event pusher thread to the
// console model, which reports each meter block as one batch to a watcher bound to
// every meter; what the model sends goes out through the editor's port proxy and the
// host's asynchronous output back to the console, as in the host program.
//
// Reports the delay from the console sending a meter block to the report that carries a
// reading of it (p50, p99, max), the frames and reports a second, and the process's CPU
// (all threads) per second of metering, beside the same process idle with the meters off.
// Figures from the release preset:
//   build/release/bench/bench_metering [seconds, 60 unless given]
#include <chostasyncoutput.h>
#include <chostmidithread.h>
#include <chostobject.h>
#include <compimpeventfilter.h>
#include <consolecatalogue.h>
#include <consolememapi.h>
#include <consolesysex.h>
#include <consoletestdoubles.h>
#include <csimulatedconsole.h>
#include <imidiowner_orbix.h>
#include <tinputoutput_orbix.h>
#include <tmemproxy.h>

#include "meterbenchsupport.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

using MeterBench::Clock;
using MeterBench::nowNs;

namespace {

constexpr std::uint32_t kInputRef = 1;
constexpr std::uint32_t kOutputRef = 2;
const QUuid kInputPort{QStringLiteral("{3d2c1b0a-5f4e-4d3c-8b2a-1f0e9d8c7b01}")};
const QUuid kOutputPort{QStringLiteral("{3d2c1b0a-5f4e-4d3c-8b2a-1f0e9d8c7b02}")};
// Where the command and the module of a message sit: F0 7D device command module(3).
constexpr int kCommandByte = 3;
constexpr int kModuleByte = 4;

double processCpuSeconds()
{
    return MeterBench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

// When the console last sent each meter block, by module id.
std::array<std::atomic<long long>, 0x10000> g_sentAt{};

// The delays the watchers saw; reports come on the pusher thread only.
struct Delays
{
    std::atomic<bool> measuring{false};
    std::vector<long long> ns;
    long long reports = 0;
};

// A watcher of one meter: notes how long after its block was sent each report comes.
class MeterWatcher final : public QObject, public TMemProxy_orbix
{
public:
    MeterWatcher(const QString &address, Delays &delays)
        : m_delays(delays)
    {
        setNamedAddress(address);
    }
    ~MeterWatcher() override { unbind(); }

    void parameterChanged(const TParameterKey &key, int) override
    {
        if (!m_delays.measuring.load(std::memory_order_relaxed))
            return;
        ++m_delays.reports;
        m_delays.ns.push_back(nowNs() - g_sentAt[std::size_t(key.moduleId)].load(std::memory_order_relaxed));
    }

private:
    Delays &m_delays;
};

class Owner final : public IMIDIOwner_orbix
{
public:
    HRESULT midiQueryHost(REFIID iid, void **out) override { return host->QueryInterface(iid, out); }
    IMemAPI *midiConsoleModel() override { return model; }
    void visitPortProxies(const std::function<void(const std::vector<TInputOutput_orbix *> &)> &) override { }
    CHostObject_orbix *host = nullptr;
    IMemAPI *model = nullptr;
};

double percentileMs(const std::vector<long long> &sorted, double p)
{
    if (sorted.empty())
        return 0;
    return double(sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size() - 1)))]) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;

    auto *host = new CHostObject_orbix;
    host->setPorts(false, {{kInputRef, kInputPort, QStringLiteral("Console")}});
    host->setPorts(true, {{kOutputRef, kOutputPort, QStringLiteral("Console")}});
    auto *output = new CHostAsyncOutput_orbix;
    auto input = std::make_unique<CHostMidiThread_orbix>();
    CSimulatedConsole_orbix console;
    std::atomic<long long> meterMessages{0};
    // The host's link to the console, with the time each meter block leaves it.
    console.setOutput([&](const QByteArray &message) {
        if (message.size() > kModuleByte + 2
            && static_cast<unsigned char>(message[kCommandByte]) == TSysexMessage::MeterBlock) {
            const int module = (int(message[kModuleByte]) << 14) | (int(message[kModuleByte + 1]) << 7)
                | int(message[kModuleByte + 2]);
            g_sentAt[std::size_t(module & 0xFFFF)].store(nowNs(), std::memory_order_relaxed);
            meterMessages.fetch_add(1, std::memory_order_relaxed);
        }
        input->receive(kInputRef, message);
    });
    output->setReceiver([&console](const CHostAsyncOutput_orbix::Message &message) {
        if (message.port == kOutputRef)
            console.receive(message.body);
    });

    int result = 0;
    {
        CConsoleMemAPI_orbix model;
        Owner owner;
        owner.host = host;
        owner.model = &model;
        auto *proxy = new TInputOutput_orbix(&owner, output, 0);
        proxy->connect(model);
        const QUuid ports[2] = {kInputPort, kOutputPort};
        proxy->selectPorts(ports, 0);
        auto *filter = new CompIMPEventFilter(&owner);
        filter->resizePortProxies(1);
        filter->setPortProxy(0, proxy);
        filter->setEnabled(true);
        input->setFilter(filter);
        FakePreferences preferences;
        model.registerMidiPort(proxy, &preferences, 0, nullptr);

        // A watcher on every meter of every meter block.
        Delays delays;
        delays.ns.reserve(std::size_t(seconds) * 30 * 4096);
        std::vector<std::unique_ptr<MeterWatcher>> watchers;
        int meterBlocks = 0;
        for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
            if (!CConsoleCatalogue_orbix::isMeterBlock(block))
                continue;
            ++meterBlocks;
            for (const TCatalogueParameter &parameter : block.parameters) {
                for (int e = 0; e < block.elementCount; ++e) {
                    const QString address = QString::asprintf("%02X", e) + QLatin1String(block.name) + u'/'
                        + QLatin1String(parameter.name);
                    auto watcher = std::make_unique<MeterWatcher>(address, delays);
                    if (model.bindProxy(watcher.get(), 0) != S_OK) {
                        std::fprintf(stderr, "cannot bind %s\n", qPrintable(address));
                        return 1;
                    }
                    watchers.push_back(std::move(watcher));
                }
            }
        }

        // The console answers, the model goes online; every meter moves.
        model.hostSyncRequest(0, true, 0, 0, 0);
        const auto until = [](const std::function<bool()> &done, std::chrono::milliseconds timeout) {
            const auto end = Clock::now() + timeout;
            while (!done() && Clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return done();
        };
        if (!until([&] { return (model.onlineState() & 3) == 3; }, std::chrono::seconds(10))) {
            std::fprintf(stderr, "the console does not answer\n");
            result = 1;
        }

        // Idle first: the same process with the meters off.
        model.setMetering(false);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double cpuStart = processCpuSeconds();
        auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const double idleCpu = (processCpuSeconds() - cpuStart) / std::chrono::duration<double>(Clock::now() - start).count();

        model.setMetering(true);
        if (result == 0 && !until([&] { return meterMessages.load() > 0; }, std::chrono::seconds(5))) {
            std::fprintf(stderr, "the console streams no meters\n");
            result = 1;
        }
        if (result == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const long long messagesStart = meterMessages.load();
            cpuStart = processCpuSeconds();
            start = Clock::now();
            delays.measuring = true;
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            delays.measuring = false;
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            const double cpu = processCpuSeconds() - cpuStart;
            const long long messages = meterMessages.load() - messagesStart;
            model.setMetering(false);
            // The pusher may still hold a last report: wait for the filter to be empty.
            filter->drain();

            std::sort(delays.ns.begin(), delays.ns.end());
            std::printf("%zu meters in %d meter blocks; %lld meter messages in %.1f s (%.1f frames a second)\n",
                        watchers.size(), meterBlocks, messages, wall, double(messages) / wall / meterBlocks);
            std::printf("reports: %.0f a second\n", double(delays.reports) / wall);
            std::printf("console to report: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentileMs(delays.ns, 0.5),
                        percentileMs(delays.ns, 0.99), percentileMs(delays.ns, 1.0));
            std::printf("CPU (all threads): %.2f ms a second metering, %.2f ms a second idle, so %.2f ms a second "
                        "for the meters\n",
                        1000 * cpu / wall, 1000 * idleCpu, 1000 * (cpu / wall - idleCpu));
            if (filter->overflowCount())
                std::printf("lost in the event filter: %llu\n", static_cast<unsigned long long>(filter->overflowCount()));
        }

        input->setFilter(nullptr);
        filter->setEnabled(false);
        filter->clearPortProxies();
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);
        watchers.clear();
        filter->Release();
        proxy->Release();
    }
    output->setReceiver(nullptr);
    console.setOutput(nullptr);
    input.reset();
    output->Release();
    host->Release();
    return result;
}

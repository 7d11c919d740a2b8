// The meter window opened on each of its four entries, as Windows > Meter opens it, with
// its pages attached to the console model, while the simulated console streams every
// meter at its meter rate (30 frames a second). The whole MIDI path of the host runs: the
// console's clock thread, the host's MIDI input thread, the editor's event filter and its
// event pusher thread (the pump, on which the model reports), the marshalled meter updates
// and the host loop's 1 ms tick on the GUI thread.
//
// First without a window, then for each page: the CPU of the process, of the GUI thread
// and of the pump thread, the paints per meter per second and the delay from the console
// sending a meter message to each paint after the model took it (p50, p99). A fresh
// window for each entry holds the INPUT METER page too, hidden, as the window always
// makes its first page.
// Run with QT_QPA_PLATFORM=offscreen; figures from the release preset:
//   build/release/bench/bench_meterwindow [seconds per page, 60 unless given]
#include "meterbenchsupport.h"

#include <appserver.h>
#include <chostasyncoutput.h>
#include <chostconsolelink.h>
#include <chostmidithread.h>
#include <chostobject.h>
#include <cmeter_orbix.h>
#include <compimpeventfilter.h>
#include <consolememapi.h>
#include <consoletestdoubles.h>
#include <csimulatedconsole.h>
#include <fakememapi.h>
#include <guiduuid.h>
#include <hostloop.h>
#include <iaddonowner_orbix.h>
#include <imidiowner_orbix.h>
#include <picturerepository.h>
#include <tabpageservices.h>
#include <tinputoutput_orbix.h>

#include <inputgrmeter.h>
#include <inputgrmeterieditorextensions.h>
#include <inputmeterieditorextensions.h>
#include <meteraddon.h>
#include <meterieditorextensions.h>
#include <outputmeterieditorextensions.h>

#include <QApplication>
#include <QStackedWidget>

#include <pthread.h>

#include <array>
#include <cstdio>
#include <memory>

using namespace MeterBench;

namespace {

constexpr int kLevelMeterPreference = 22;
constexpr unsigned char kMeterBlockCommand = 0x0C;
constexpr std::uint32_t kInputRef = 1;
constexpr std::uint32_t kOutputRef = 2;
const QUuid kInputPort{QStringLiteral("{3c1d7a52-9e0b-4f61-8a2d-6b5e4c3f2a11}")};
const QUuid kOutputPort{QStringLiteral("{3c1d7a52-9e0b-4f61-8a2d-6b5e4c3f2a12}")};

// Send stamps of the console's meter messages by their number, as many as a few seconds
// of frames can leave waiting.
constexpr std::size_t kStampRing = 1 << 16;

struct MeterStamps
{
    std::array<std::atomic<long long>, kStampRing> sentNs{};
    std::atomic<std::uint64_t> sent{0};
    std::uint64_t taken = 0; // pump thread only
    std::atomic<long long> takenFrameNs{0}; // the send stamp of the message the model took last
};

// The console model as the port proxy hands it messages, on the pump thread: notes that
// thread's CPU clock and which meter message the model takes.
class PumpWatch final : public TestLib::FakeMemAPI
{
public:
    PumpWatch(IMemAPI &model, MeterStamps &stamps)
        : m_model(model)
        , m_stamps(stamps)
    { }

    HRESULT midiInput(int port, const void *data, int length, bool first, bool second) override
    {
        if (!m_known.load(std::memory_order_acquire)) {
            pthread_getcpuclockid(pthread_self(), &m_clock);
            m_known.store(true, std::memory_order_release);
        }
        const HRESULT result = m_model.midiInput(port, data, length, first, second);
        const auto *bytes = static_cast<const unsigned char *>(data);
        if (length > 2 && bytes[2] == kMeterBlockCommand) {
            const std::uint64_t n = m_stamps.taken++;
            m_stamps.takenFrameNs.store(m_stamps.sentNs[n % kStampRing].load());
        }
        return result;
    }

    // CPU seconds of the pump thread; 0 before it delivered anything.
    double cpu() const { return m_known.load(std::memory_order_acquire) ? cpuSeconds(m_clock) : 0.0; }

private:
    IMemAPI &m_model;
    MeterStamps &m_stamps;
    std::atomic<bool> m_known{false};
    clockid_t m_clock{};
};

class MidiOwner final : public IMIDIOwner_orbix
{
public:
    HRESULT midiQueryHost(REFIID iid, void **out) override { return host->QueryInterface(iid, out); }
    IMemAPI *midiConsoleModel() override { return model; }
    void visitPortProxies(const std::function<void(const std::vector<TInputOutput_orbix *> &)> &) override { }
    CHostObject_orbix *host = nullptr;
    IMemAPI *model = nullptr;
};

class PageOwner final : public IAddOnOwner_orbix
{
public:
    IGenericEditorPluginInterface_orbix *addOnInterface() override { return nullptr; }
    IClientServices *clientServices() const override { return nullptr; }
};

// The editor opening the meter pages for the tab window: each page plug-in's window,
// attached to the model. OUTPUT GR has no plug-in.
class PageServices final : public TestLib::TabPageServices
{
public:
    explicit PageServices(IMemAPI *model)
        : m_model(model)
    { }

    HRESULT openEditorWindow(const QUuid *classId, int, QWidget **out, const QRect *, bool) override
    {
        if (!classId || !out)
            return E_FAIL;
        *out = nullptr;
        QWidget *page = nullptr;
        if (*classId == uuidFromGuid(kInputMeterClassId))
            page = open<inputMeterIEditorExtensions>();
        else if (*classId == uuidFromGuid(kOutputMeterClassId))
            page = open<outputMeterIEditorExtensions>();
        else if (*classId == uuidFromGuid(kInputGRMeterClassId))
            page = open<inputGRMeterIEditorExtensions>();
        if (!page)
            return E_FAIL;
        *out = page;
        return S_OK;
    }

private:
    template<class Window> QWidget *open()
    {
        auto *window = newEditorWindow<Window>(TEditorWindowContext_orbix{&m_owner, 1, nullptr});
        window->setMemAPI(m_model);
        return window;
    }

    IMemAPI *m_model;
    PageOwner m_owner;
};

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    for (const char *folder : {"meter", "inputMeter", "outputMeter", "inputGRMeter"})
        NS_Utilities::registerPictureFolder(QStringLiteral(":/orbix/%1/pictures").arg(QLatin1String(folder)));
    int status = 0;
    {
        CConsoleMemAPI_orbix model;
        MeterStamps stamps;
        PumpWatch pumpWatch(model, stamps);

        // The host's side, as the host program builds it.
        auto *host = new CHostObject_orbix;
        host->setPorts(false, {{kInputRef, kInputPort, QStringLiteral("Console")}});
        host->setPorts(true, {{kOutputRef, kOutputPort, QStringLiteral("Console")}});
        auto *output = new CHostAsyncOutput_orbix;
        auto input = std::make_unique<CHostMidiThread_orbix>();
        auto console = std::make_unique<CSimulatedConsole_orbix>();
        auto link = std::make_unique<CHostConsoleLink_orbix>(*console, *output, kOutputRef, *input, kInputRef);
        // The link's way to the host's input, with each meter message stamped as it leaves.
        console->setOutput([&stamps, in = input.get()](const QByteArray &message) {
            if (message.size() > 3 && static_cast<unsigned char>(message.at(3)) == kMeterBlockCommand)
                stamps.sentNs[stamps.sent.fetch_add(1) % kStampRing].store(nowNs());
            in->receive(kInputRef, message);
        });

        // The editor's side: the port proxy and the event filter with its pusher thread.
        MidiOwner owner;
        owner.host = host;
        owner.model = &model;
        auto *proxy = new TInputOutput_orbix(&owner, output, 0);
        proxy->connect(pumpWatch);
        const QUuid ports[2] = {kInputPort, kOutputPort};
        proxy->selectPorts(ports, 0);
        auto *filter = new CompIMPEventFilter(&owner);
        filter->resizePortProxies(1);
        filter->setPortProxy(0, proxy);
        filter->setEnabled(true);
        input->setFilter(filter);
        FakePreferences preferences;
        preferences.values[kLevelMeterPreference] = 1;
        model.registerMidiPort(proxy, &preferences, 0, nullptr);
        model.hostSyncRequest(0, true, 0, 0, 0);
        raiseEveryFader(*console);
        compressEveryChannel(*console);
        // INPUT GR in COMP, where every meter moves with its channel.
        inputGRMeter::s_compGRMode = true;
        model.setMetering(true);
        NS_Platform::RunEventLoopUntil([&] { return stamps.takenFrameNs.load() != 0; }, 10000);
        if (stamps.takenFrameNs.load() == 0) {
            std::fprintf(stderr, "the console streams no meters to the model\n");
            status = 1;
        }

        // Runs the loop for the given seconds and reports, with the meters on show.
        const auto measure = [&](const char *title, const QList<CMeter_orbix *> &meters) {
            PaintWatch watch(&stamps.takenFrameNs);
            for (CMeter_orbix *meter : meters)
                meter->installEventFilter(&watch);
            const std::uint64_t sentBefore = stamps.sent.load();
            const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double guiStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            const double pumpStart = pumpWatch.cpu();
            const auto start = Clock::now();
            watch.measuring = true;
            NS_Platform::RunEventLoopUntil([] { return false; }, seconds * 1000);
            watch.measuring = false;
            const double wall = std::chrono::duration<double>(Clock::now() - start).count();
            const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
            const double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - guiStart;
            const double pump = pumpWatch.cpu() - pumpStart;
            const std::uint64_t sent = stamps.sent.load() - sentBefore;
            for (CMeter_orbix *meter : meters)
                meter->removeEventFilter(&watch);

            std::printf("%s: %lld meters shown, %llu meter messages in %.1f s\n", title,
                        static_cast<long long>(meters.size()), static_cast<unsigned long long>(sent), wall);
            std::printf("  CPU: process %.1f %% of one core, GUI thread %.1f %%, pump thread %.1f %%\n",
                        100 * cpu / wall, 100 * gui / wall, 100 * pump / wall);
            if (!meters.isEmpty()) {
                std::printf("  paints: %.2f per meter a second\n", double(watch.paints) / double(meters.size()) / wall);
                std::printf("  console to paint: p50 %.2f ms, p99 %.2f ms (two frames: %.1f ms)\n",
                            watch.percentileMs(0.5), watch.percentileMs(0.99),
                            2000.0 / CSimulatedConsole_orbix::kMeterFramesPerSecond);
            }
            std::fflush(stdout);
        };
        // What the stream and the host loop cost without a window.
        if (status == 0)
            measure("no window", {});

        PageServices services(&model);
        IGenericEditorPluginInterface_orbix *addOn = orbix_factory();
        addOn->initialise(nullptr, &services);
        for (int entry = 1; status == 0 && entry <= MeterAddOn::kEntryCount; ++entry) {
            HRESULT result = E_UNEXPECTED;
            auto *window = dynamic_cast<MeterIEditorExtensions *>(addOn->createEditor(1, &result));
            if (!window || addOn->showEditorPage(window, entry) != S_OK) {
                std::fprintf(stderr, "entry %d opens no meter window\n", entry);
                status = 1;
                break;
            }
            window->show();
            NS_Platform::RunEventLoopUntil([&] { return window->pendingPageRequests() == 0; }, 5000);
            NS_Platform::RunEventLoopUntil([] { return false; }, 500);
            QWidget *page = window->pageStack()->currentWidget();
            measure(kMeterWindowPages[std::size_t(entry - 1)].title, page->findChildren<CMeter_orbix *>());
            delete window;
            NS_Platform::RunEventLoopUntil([] { return false; }, 200);
        }
        addOn->Release();
        // A lost message would shift the stamps against the messages taken.
        std::printf("lost: %llu in the host's input, %llu in the editor's ring\n",
                    static_cast<unsigned long long>(input->droppedCount()),
                    static_cast<unsigned long long>(filter->overflowCount()));

        model.setMetering(false);
        input->setFilter(nullptr);
        filter->setEnabled(false);
        filter->clearPortProxies();
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);
        link.reset();
        console.reset();
        input.reset();
        output->Release();
        filter->Release();
        proxy->Release();
        host->Release();
    }
    server->release();
    return status;
}

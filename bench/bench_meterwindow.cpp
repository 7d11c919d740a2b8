// The meter window opened on each of its four entries, as Windows > Meter opens it, with
// its pages attached to the console model, while the simulated console streams every
// meter at its meter rate (30 frames a second, every meter moving every frame). The whole
// MIDI path of the host runs: the console's clock thread, the host's MIDI input thread,
// the editor's event filter and its event pusher thread (the pump, on which the model
// reports), the marshalled meter updates and the host loop's 1 ms tick on the GUI thread.
//
// First without a window; then runs, each of which opens every entry in turn after its
// anchor: a plain Qt window of as many bars in the same places as the page's meters, each
// repainted every frame by a timer at the meter rate. Each side is measured with its
// meters moving and idle, its window shown with nothing moving (the editor's with the
// console's meter stream stopped, the anchor's with its timer stopped): the meters' own
// cost is the one less the other. Per page and run, and as min / median / max over the
// runs: the editor's CPU (its GUI thread and its pump thread; not the console's clock
// thread nor the host's MIDI thread, which are outside the editor), the anchor's (its GUI
// thread), the ratio of the meters' own costs and of the whole figures, the paints per
// meter a second (which should be the meter rate), and the delay from the console sending
// the frame a paint shows to that paint (p50, p99, worst). A fresh window for each entry
// holds the INPUT METER page too, hidden, as the window always makes its first page, and
// the window binds every page it holds: the hidden page's meters take the stream's values
// (never painted), so they cost in the "moving" figures and not in "idle" (each run counts
// those that took new values). The meters' own cost of OUTPUT METER and INPUT GR therefore
// includes the hidden page's, and OUTPUT GR, which has no meters of its own, shows the
// hidden page's alone: for those two pages the figures also give their own cost less
// OUTPUT GR's of the same run, against the anchor, whose window holds only the shown bars.
// Run with QT_QPA_PLATFORM=offscreen; figures from the release preset:
//   build/release/bench/bench_meterwindow [seconds a page, 10 unless given] [runs, 5 unless given]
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

// The console model as the port proxy hands it messages, on the pump thread: notes that
// thread's CPU clock.
class PumpWatch final : public TestLib::FakeMemAPI
{
public:
    explicit PumpWatch(IMemAPI &model)
        : m_model(model)
    { }

    HRESULT midiInput(int port, const void *data, int length, bool first, bool second) override
    {
        if (!m_known.load(std::memory_order_acquire)) {
            m_clock = currentThreadClock();
            m_known.store(true, std::memory_order_release);
        }
        const HRESULT result = m_model.midiInput(port, data, length, first, second);
        const auto *bytes = static_cast<const unsigned char *>(data);
        if (length > 2 && bytes[2] == kMeterBlockCommand)
            taken.fetch_add(1);
        return result;
    }

    // CPU seconds of the pump thread; 0 before it delivered anything.
    double cpu() const { return m_known.load(std::memory_order_acquire) ? cpuSeconds(m_clock) : 0.0; }

    std::atomic<long long> taken{0};

private:
    IMemAPI &m_model;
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

void run(int milliseconds)
{
    NS_Platform::RunEventLoopUntil([] { return false; }, milliseconds);
}

int meterValue(const QWidget *meter)
{
    return static_cast<const CMeter_orbix *>(meter)->value();
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    for (const char *folder : {"meter", "inputMeter", "outputMeter", "inputGRMeter"})
        NS_Utilities::registerPictureFolder(QStringLiteral(":/orbix/%1/pictures").arg(QLatin1String(folder)));
    int status = 0;
    {
        CConsoleMemAPI_orbix model;
        PumpWatch pumpWatch(model);
        FrameHistory history;
        std::atomic<long long> sent{0};

        // The host's side, as the host program builds it.
        auto *host = new CHostObject_orbix;
        host->setPorts(false, {{kInputRef, kInputPort, QStringLiteral("Console")}});
        host->setPorts(true, {{kOutputRef, kOutputPort, QStringLiteral("Console")}});
        auto *output = new CHostAsyncOutput_orbix;
        auto input = std::make_unique<CHostMidiThread_orbix>();
        auto console = std::make_unique<CSimulatedConsole_orbix>();
        auto link = std::make_unique<CHostConsoleLink_orbix>(*console, *output, kOutputRef, *input, kInputRef);
        // The link's way to the host's input, with each meter message noted as it leaves.
        console->setOutput([&history, &sent, in = input.get()](const QByteArray &message) {
            if (message.size() > 3 && static_cast<unsigned char>(message.at(3)) == kMeterBlockCommand) {
                history.record(message, nowNs());
                ++sent;
            }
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
        // INPUT GR in COMP.
        inputGRMeter::s_compGRMode = true;
        model.setMetering(true);
        NS_Platform::RunEventLoopUntil([&] { return pumpWatch.taken.load() != 0; }, 10000);
        if (pumpWatch.taken.load() == 0) {
            std::fprintf(stderr, "the console streams no meters to the model\n");
            status = 1;
        }
        const std::string loadBefore = loadAverage();
        std::printf("meter rate %d frames a second, %d runs of %d s a page, load %s\n", kFramesPerSecond, runs,
                    seconds, loadBefore.c_str());

        // The editor's CPU for the given seconds, with the meters on show.
        struct Figures
        {
            Series editor, anchor, ratio, paints, p50, p99;
            Series editorIdle, anchorIdle, editorOwn, anchorOwn, ownRatio;
            std::vector<double> ownByRun, anchorOwnByRun;
        };
        // The editor's CPU (GUI thread and pump) for the given seconds with the stream
        // stopped, the window as it is.
        const auto measureIdle = [&](const QList<QWidget *> &meters) {
            model.setMetering(false);
            run(300);
            PaintWatch still(meters, meterValue);
            const double pumpStart = pumpWatch.cpu();
            const auto [wall, gui, process] = runCounting(still, seconds, run);
            const double idle = gui + 100 * (pumpWatch.cpu() - pumpStart) / wall;
            const long long before = pumpWatch.taken.load();
            model.setMetering(true);
            NS_Platform::RunEventLoopUntil([&] { return pumpWatch.taken.load() != before; }, 5000);
            return idle;
        };
        const auto measure = [&](const char *title, const QList<QWidget *> &meters, const QList<QWidget *> &hidden,
                                 double anchor, double anchorIdle, Figures *figures) {
            QList<TParameterKey> keys;
            for (QWidget *meter : meters)
                keys.append(static_cast<CMeter_orbix *>(meter)->parameterKey());
            history.watch(keys);
            run(300);
            PaintWatch watch(meters, meterValue);
            PaintWatch hiddenWatch(hidden, meterValue);
            hiddenWatch.start();
            QList<int> hiddenBefore;
            for (const QWidget *meter : hidden)
                hiddenBefore.append(meterValue(meter));
            const long long sentBefore = sent.load();
            const double pumpStart = pumpWatch.cpu();
            const auto [wall, gui, process] = runCounting(watch, seconds, run);
            const double pump = 100 * (pumpWatch.cpu() - pumpStart) / wall;
            std::printf("%s: %lld meters, %.1f meter messages a second\n", title,
                        static_cast<long long>(meters.size()), double(sent.load() - sentBefore) / wall);
            if (!hidden.isEmpty()) {
                int moved = 0;
                for (qsizetype i = 0; i < hidden.size(); ++i)
                    moved += meterValue(hidden[i]) != hiddenBefore[i] ? 1 : 0;
                std::printf("  the hidden INPUT METER page: %lld meters bound, %d of them took new values, "
                            "%.2f paints a meter a second\n",
                            static_cast<long long>(hidden.size()), moved, hiddenWatch.paintsPerWidgetSecond(wall));
            }
            std::printf("  editor %.2f %% of one core (GUI thread %.2f, pump thread %.2f); process %.2f, of which "
                        "the console's clock and the host's MIDI thread %.2f\n",
                        gui + pump, gui, pump, process, process - gui - pump);
            if (figures) {
                const PaintWatch::Delays delays = watch.delays(history, keys);
                const double idle = measureIdle(meters);
                std::printf("  editor idle %.2f %%, anchor idle %.2f %%\n", idle, anchorIdle);
                figures->editor.add(gui + pump);
                figures->anchor.add(anchor);
                figures->editorIdle.add(idle);
                figures->anchorIdle.add(anchorIdle);
                figures->editorOwn.add(gui + pump - idle);
                figures->anchorOwn.add(anchor - anchorIdle);
                figures->ownByRun.push_back(gui + pump - idle);
                figures->anchorOwnByRun.push_back(anchor - anchorIdle);
                if (meters.isEmpty()) {
                    std::printf("  no meters on this page\n");
                    std::fflush(stdout);
                    return;
                }
                figures->ratio.add(anchor > 0 ? (gui + pump) / anchor : 0);
                figures->ownRatio.add(anchor - anchorIdle > 0 ? (gui + pump - idle) / (anchor - anchorIdle) : 0);
                figures->paints.add(watch.paintsPerWidgetSecond(wall));
                figures->p50.add(delays.p50);
                figures->p99.add(delays.p99);
                std::printf("  anchor %.2f %%, editor / anchor %.2f\n", anchor, anchor > 0 ? (gui + pump) / anchor : 0);
                std::printf("  paints per meter %s\n", watch.paintRates(wall).c_str());
                std::printf("  frame shown to paint: p50 %.2f ms, p99 %.2f ms, worst %.2f ms (%lld paints of no "
                            "frame sent)\n",
                            delays.p50, delays.p99, delays.worst, delays.unmatched);
            }
            std::fflush(stdout);
        };
        // What the stream and the host loop cost without a window.
        if (status == 0)
            measure("no window", {}, {}, 0, 0, nullptr);

        PageServices services(&model);
        IGenericEditorPluginInterface_orbix *addOn = orbix_factory();
        addOn->initialise(nullptr, &services);
        // The window on one entry, its page's meters and the hidden pages' ones, or null.
        const auto open = [&](int entry, QList<QWidget *> *meters,
                              QList<QWidget *> *hidden = nullptr) -> MeterIEditorExtensions * {
            HRESULT result = E_UNEXPECTED;
            auto *window = dynamic_cast<MeterIEditorExtensions *>(addOn->createEditor(1, &result));
            if (!window || addOn->showEditorPage(window, entry) != S_OK) {
                std::fprintf(stderr, "entry %d opens no meter window\n", entry);
                delete window;
                return nullptr;
            }
            window->show();
            NS_Platform::RunEventLoopUntil([&] { return window->pendingPageRequests() == 0; }, 5000);
            run(200);
            meters->clear();
            for (CMeter_orbix *meter : window->pageStack()->currentWidget()->findChildren<CMeter_orbix *>())
                meters->append(meter);
            if (hidden) {
                hidden->clear();
                for (int i = 0; i < window->pageStack()->count(); ++i) {
                    QWidget *page = window->pageStack()->widget(i);
                    if (page == window->pageStack()->currentWidget())
                        continue;
                    for (CMeter_orbix *meter : page->findChildren<CMeter_orbix *>())
                        hidden->append(meter);
                }
            }
            return window;
        };
        constexpr int kEntries = MeterAddOn::kEntryCount;
        std::array<QList<QRect>, kEntries> places;
        for (int entry = 1; status == 0 && entry <= kEntries; ++entry) {
            QList<QWidget *> meters;
            MeterIEditorExtensions *window = open(entry, &meters);
            if (!window) {
                status = 1;
                break;
            }
            places[std::size_t(entry - 1)] = placesOf(meters);
            delete window;
            run(100);
        }
        std::array<Figures, kEntries> figures;
        for (int r = 1; status == 0 && r <= runs; ++r) {
            for (int entry = 1; status == 0 && entry <= kEntries; ++entry) {
                const char *title = kMeterWindowPages[std::size_t(entry - 1)].title;
                std::printf("run %d, %s\n", r, title);
                const AnchorFigures anchor = measureAnchor(places[std::size_t(entry - 1)], seconds, run);
                std::printf("anchor: %.2f %% of one core; paints per bar %s\n", anchor.cpu, anchor.rates.c_str());
                const AnchorFigures stillAnchor = measureAnchor(places[std::size_t(entry - 1)], seconds, run, false);
                QList<QWidget *> meters;
                QList<QWidget *> hidden;
                MeterIEditorExtensions *window = open(entry, &meters, &hidden);
                if (!window) {
                    status = 1;
                    break;
                }
                measure(title, meters, hidden, anchor.cpu, stillAnchor.cpu, &figures[std::size_t(entry - 1)]);
                delete window;
                run(100);
            }
        }
        addOn->Release();
        std::printf("\nmin / median / max over %d runs (load before %s, after %s)\n", runs, loadBefore.c_str(),
                    loadAverage().c_str());
        for (int entry = 1; status == 0 && entry <= kEntries; ++entry) {
            const Figures &f = figures[std::size_t(entry - 1)];
            const qsizetype count = places[std::size_t(entry - 1)].size();
            const char *window = entry == 1 ? "the window with this page"
                                            : "the window with this page and the hidden INPUT METER page";
            std::printf("%s (%lld meters)\n", kMeterWindowPages[std::size_t(entry - 1)].title,
                        static_cast<long long>(count));
            if (count == 0) {
                std::printf("  CPU %% of one core of %s, stream on: %s; stream stopped: %s\n", window,
                            f.editor.text().c_str(), f.editorIdle.text().c_str());
                continue;
            }
            std::printf("  CPU %% of one core:   meters moving       idle (nothing moves)  the meters' own cost\n");
            std::printf("    editor            %-19s %-21s %s  (%s)\n", f.editor.text().c_str(),
                        f.editorIdle.text().c_str(), f.editorOwn.text().c_str(), window);
            std::printf("    anchor            %-19s %-21s %s\n", f.anchor.text().c_str(), f.anchorIdle.text().c_str(),
                        f.anchorOwn.text().c_str());
            std::printf("  editor / anchor, the meters' own cost: %s\n", f.ownRatio.text().c_str());
            const Figures &hiddenOnly = figures[std::size_t(kEntries - 1)];
            if (entry > 1 && entry < kEntries && hiddenOnly.ownByRun.size() == f.ownByRun.size()) {
                Series shown, shownRatio;
                for (std::size_t r = 0; r < f.ownByRun.size(); ++r) {
                    const double own = f.ownByRun[r] - hiddenOnly.ownByRun[r];
                    shown.add(own);
                    shownRatio.add(f.anchorOwnByRun[r] > 0 ? own / f.anchorOwnByRun[r] : 0);
                }
                std::printf("  the meters' own cost less the hidden page's (%s's of the same run): %s; "
                            "editor / anchor: %s\n",
                            kMeterWindowPages[std::size_t(kEntries - 1)].title, shown.text().c_str(),
                            shownRatio.text().c_str());
            }
            std::printf("  editor / anchor, whole windows:        %s\n", f.ratio.text().c_str());
            std::printf("  paints per meter a second: %s (meter rate %d)\n", f.paints.text().c_str(),
                        kFramesPerSecond);
            std::printf("  frame shown to paint, ms: p50 %s, p99 %s\n", f.p50.text().c_str(), f.p99.text().c_str());
        }
        // A lost message would show as a late or unmatched paint.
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

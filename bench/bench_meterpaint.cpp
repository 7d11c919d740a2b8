// Every meter of the three meter pages (input: 64 levels and 64 clips; output: 36 levels,
// 36 clips, 2 cues; input gain reduction: 56) in one window, bound to the console model,
// while the simulated console streams its meters at its meter rate (30 frames a second,
// every meter moving every frame) from its own clock thread: each meter message goes to
// the model's input on that thread, as the pusher thread hands it over, and the model
// reports each meter to its widget. The MIDI transport in between is left out
// (bench_midipump and bench_metering measure it). The GUI thread is driven by the host
// loop's 1 ms tick only.
//
// Runs alternate with the anchor: a plain Qt window of as many bars in the same places,
// each repainted every frame by a timer at the meter rate. Each side is also measured
// idle, its window shown with nothing moving (the editor's with the stream stopped, the
// anchor's with its timer stopped), so that the meters' own cost is each side's CPU less
// its idle window's. Reports, per run and as min / median / max over the runs: the
// editor's CPU (the GUI thread, and the model's work on the thread that hands it the
// messages; not the console's own work) and the anchor's (its GUI thread), each whole and
// idle, the ratio of the whole figures and of the meters' own costs, paints per meter a
// second (which should be the meter rate), and the delay from the console sending the
// frame a paint shows to that paint (p50, p99, worst). Run with QT_QPA_PLATFORM=offscreen;
// figures from the release preset:
//   build/release/bench/bench_meterpaint [seconds a run, 10 unless given] [runs, 5 unless given]
#include <appserver.h>
#include <cmeter_orbix.h>
#include <consolecatalogue.h>
#include <consolememapi.h>
#include <consolesysex.h>
#include <consoletestdoubles.h>
#include <csimulatedconsole.h>
#include <hostloop.h>

#include "meterbenchsupport.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace MeterBench;

namespace {

constexpr int kLevelMeterPreference = 22;

// The model's port to the simulated console: what the model sends, the console receives.
class ConsolePort : public FakePort
{
public:
    explicit ConsolePort(CSimulatedConsole_orbix *console)
    {
        connected = true;
        onWrite = [console](const QByteArray &bytes) {
            console->receive(bytes);
        };
    }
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
    {
        CConsoleMemAPI_orbix model;
        QWidget window;
        window.resize(1620, 460);
        QList<QWidget *> meters;
        QList<TParameterKey> keys;
        const QPixmap levelLit = bar({11, 121}, true), levelBack = bar({11, 121}, false);
        const QPixmap clipLit = bar({11, 3}, true), clipBack = bar({11, 3}, false);
        const QPixmap grLit = bar({11, 111}, true), grBack = bar({11, 111}, false);
        const auto cell = [&](int x, int y, const QString &level, const QString &clip, int selector) {
            auto *meter = new CMeter_orbix(&window);
            meter->setGeometry(x, y + 6, 11, selector == CMeter_orbix::kSelectorGainReduction ? 111 : 121);
            meter->setMeterSelector(selector);
            const bool gr = selector == CMeter_orbix::kSelectorGainReduction;
            meter->setMeterImage(gr ? grLit : levelLit);
            meter->setMeterBgndImage(gr ? grBack : levelBack);
            meter->setNamedAddress(level);
            meters.push_back(meter);
            if (clip.isEmpty())
                return;
            auto *lamp = new CMeter_orbix(&window);
            lamp->setGeometry(x, y, 11, 3);
            lamp->setMeterSelector(CMeter_orbix::kSelectorClip);
            lamp->setMeterImage(clipLit);
            lamp->setMeterBgndImage(clipBack);
            lamp->setNamedAddress(clip);
            meters.push_back(lamp);
        };
        // The input page: 64 cells at its post-fader point.
        for (int i = 0; i < 64; ++i) {
            const QString clip = i < 24 ? QString::asprintf("%02xkMeterSigmaClip/kMeterInput1_24", i)
                : i < 48                ? QString::asprintf("%02xkMeterSigmaClip/kMeterInput25_48", i - 24)
                                        : QString::asprintf("%02xkMeterSigmaClip/kMeterStIn_FxRtn", i - 48);
            cell(5 + 25 * i, 0, QString::asprintf("%02xkMeterInputRaw/kMeterInPreFader", i), clip, -1);
        }
        // The output page: 24 mix, 8 matrix, 4 stereo cells and 2 cues.
        for (int i = 0; i < 38; ++i) {
            QString level;
            QString clip;
            if (i < 24) {
                level = QString::asprintf("%02xkMeterMixRaw/kMeterOutPostFader", i);
                clip = QString::asprintf("%02xkMeterSigmaClip/kMeterMix", i);
            } else if (i < 32) {
                level = QString::asprintf("%02xkMeterMatrixRaw/kMeterOutPostFader", i - 24);
                clip = QString::asprintf("%02xkMeterSigmaClip/kMeterMatrix_Stereo", i - 24);
            } else if (i < 36) {
                level = QString::asprintf("%02xkMeterStereoRaw/kMeterOutPostFader", i - 32);
                clip = QString::asprintf("%02xkMeterSigmaClip/kMeterMatrix_Stereo", i - 24);
            } else {
                level = QString::asprintf("%02xkMeterCueRaw/kMeterCuePostDelay", i - 36);
            }
            cell(5 + 25 * i, 150, level, clip, -1);
        }
        // The input gain-reduction page: 56 compressor meters.
        for (int i = 0; i < 56; ++i)
            cell(5 + 25 * i, 300, QString::asprintf("%02xkMeterInputRaw/kMeterInCompGR", i), QString(),
                 CMeter_orbix::kSelectorGainReduction);
        model.bindWidgetTree(&window, 0);
        for (QWidget *widget : std::as_const(meters)) {
            auto *meter = static_cast<CMeter_orbix *>(widget);
            if (!meter->isBound()) {
                std::fprintf(stderr, "unbound meter: %s\n", qPrintable(meter->namedAddress()));
                return 1;
            }
            keys.append(meter->parameterKey());
        }
        window.show();
        run(100);

        // The console: its answers go to the model on the thread that makes them. A meter
        // message is noted with its send stamp before the model takes it; the model's work
        // on that thread is the editor's.
        CSimulatedConsole_orbix console;
        ConsolePort port(&console);
        FakePreferences preferences;
        preferences.values[kLevelMeterPreference] = 1;
        FrameHistory history;
        history.watch(keys);
        std::atomic<long long> meterMessages{0};
        std::atomic<long long> modelCpuNs{0};
        console.setOutput([&](const QByteArray &bytes) {
            if (bytes.size() > 3 && static_cast<unsigned char>(bytes.at(3)) == 0x0C) {
                history.record(bytes, nowNs());
                ++meterMessages;
            }
            const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            model.midiInput(0, bytes.constData() + 1, int(bytes.size()) - 1, true, false);
            modelCpuNs += (long long)((cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before) * 1e9);
        });
        model.registerMidiPort(&port, &preferences, 0, nullptr);
        TSysexMessage identity;
        identity.command = TSysexMessage::IdentityRequest;
        console.receive(CConsoleSysex_orbix::encode(identity));

        const QList<QRect> places = placesOf(meters);
        Series editorCpu, anchorCpu, ratio, editorPaints, anchorPaints, p50, p99;
        Series editorIdle, anchorIdle, editorOwn, anchorOwn, ownRatio;
        const std::string loadBefore = loadAverage();
        std::printf("%lld meters, meter rate %d frames a second, %d runs of %d s, load %s\n",
                    static_cast<long long>(meters.size()), kFramesPerSecond, runs, seconds, loadBefore.c_str());
        for (int r = 1; r <= runs; ++r) {
            // The anchor, with the stream stopped.
            model.setMetering(false);
            const AnchorFigures anchor = measureAnchor(places, seconds, run);
            anchorCpu.add(anchor.cpu);
            anchorPaints.add(anchor.paints);
            std::printf("run %d anchor: GUI thread %.2f %% of one core; paints per bar %s\n", r, anchor.cpu,
                        anchor.rates.c_str());
            const AnchorFigures stillAnchor = measureAnchor(places, seconds, run, false);
            anchorIdle.add(stillAnchor.cpu);
            std::printf("run %d anchor idle: GUI thread %.2f %% of one core\n", r, stillAnchor.cpu);

            // The editor's window with the stream stopped.
            double idle = 0;
            {
                run(300);
                PaintWatch still(meters, meterValue);
                const long long modelStart = modelCpuNs.load();
                const auto [wall, gui, process] = runCounting(still, seconds, run);
                idle = gui + 100 * double(modelCpuNs.load() - modelStart) / 1e9 / wall;
                editorIdle.add(idle);
                std::printf("run %d editor idle: %.2f %% of one core (process %.2f)\n", r, idle, process);
            }

            // The editor's meters.
            const long long messagesBefore = meterMessages.load();
            model.setMetering(true);
            NS_Platform::RunEventLoopUntil([&] { return meterMessages.load() > messagesBefore; }, 5000);
            if (meterMessages.load() == messagesBefore) {
                std::fprintf(stderr, "the console streams no meters\n");
                return 1;
            }
            history.clear();
            run(300);
            PaintWatch watch(meters, meterValue);
            const long long messagesStart = meterMessages.load();
            const long long modelStart = modelCpuNs.load();
            const auto [wall, gui, process] = runCounting(watch, seconds, run);
            const double modelShare = 100 * double(modelCpuNs.load() - modelStart) / 1e9 / wall;
            const PaintWatch::Delays delays = watch.delays(history, keys);
            editorCpu.add(gui + modelShare);
            ratio.add(anchor.cpu > 0 ? (gui + modelShare) / anchor.cpu : 0);
            const double ownEditor = gui + modelShare - idle;
            const double ownAnchor = anchor.cpu - stillAnchor.cpu;
            editorOwn.add(ownEditor);
            anchorOwn.add(ownAnchor);
            ownRatio.add(ownAnchor > 0 ? ownEditor / ownAnchor : 0);
            editorPaints.add(watch.paintsPerWidgetSecond(wall));
            p50.add(delays.p50);
            p99.add(delays.p99);
            std::printf("run %d editor: %.2f %% of one core (GUI thread %.2f, the model on the pusher's thread %.2f; "
                        "process %.2f); %.1f messages a second\n",
                        r, gui + modelShare, gui, modelShare, process,
                        double(meterMessages.load() - messagesStart) / wall);
            std::printf("  paints per meter %s\n", watch.paintRates(wall).c_str());
            std::printf("  frame shown to paint: p50 %.2f ms, p99 %.2f ms, worst %.2f ms (%lld paints of no "
                        "frame sent)\n",
                        delays.p50, delays.p99, delays.worst, delays.unmatched);
            std::fflush(stdout);
        }
        model.setMetering(false);
        console.setOutput(nullptr);
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);

        std::printf("\nmin / median / max over %d runs (load before %s, after %s)\n", runs, loadBefore.c_str(),
                    loadAverage().c_str());
        std::printf("CPU in %% of one core, window shown:          meters moving       idle (nothing moves)\n");
        std::printf("  editor                                      %-19s %s\n", editorCpu.text().c_str(),
                    editorIdle.text().c_str());
        std::printf("  anchor                                      %-19s %s\n", anchorCpu.text().c_str(),
                    anchorIdle.text().c_str());
        std::printf("the meters' own cost (moving less idle), %% of one core: editor %s, anchor %s\n",
                    editorOwn.text().c_str(), anchorOwn.text().c_str());
        std::printf("editor / anchor, the meters' own cost:          %s\n", ownRatio.text().c_str());
        std::printf("editor / anchor, whole (idle window included):  %s\n", ratio.text().c_str());
        std::printf("paints per meter a second: editor %s, anchor %s (meter rate %d)\n", editorPaints.text().c_str(),
                    anchorPaints.text().c_str(), kFramesPerSecond);
        std::printf("frame shown to paint, ms: p50 %s, p99 %s\n", p50.text().c_str(), p99.text().c_str());
    }
    server->release();
    return 0;
}

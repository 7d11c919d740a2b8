// Every meter of the three meter pages (input: 64 levels and 64 clips; output: 36 levels,
// 36 clips, 2 cues; input gain reduction: 56) in one window, bound to the console model,
// while the simulated console streams its meters at its meter rate (30 frames a second)
// from its own clock thread: each meter message goes to the model's input on that thread,
// as the pusher thread hands it over, and the model reports each meter to its widget. The
// MIDI transport in between is left out (bench_midipump and bench_metering measure it).
// The GUI thread is driven by the host loop's 1 ms tick only.
//
// Reports the process's and the GUI thread's CPU per second, paints per meter per second
// and the delay from the console sending a frame to the paint that shows it (p50, p99).
// Run with QT_QPA_PLATFORM=offscreen; figures from the release preset:
//   build/release/bench/bench_meterpaint [seconds, 60 unless given]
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
#include <QEvent>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

using namespace MeterBench;

namespace {

constexpr int kFramesPerSecond = CSimulatedConsole_orbix::kMeterFramesPerSecond;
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

QPixmap bar(QSize size, bool lit)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    if (!lit) {
        painter.fillRect(pixmap.rect(), QColor(0x12, 0x13, 0x1a));
        return pixmap;
    }
    QLinearGradient shade(0, size.height(), 0, 0);
    shade.setColorAt(0, QColor(0x3c, 0xd0, 0x64));
    shade.setColorAt(0.75, QColor(0xf0, 0xc8, 0x30));
    shade.setColorAt(1, QColor(0xf0, 0x40, 0x38));
    painter.fillRect(pixmap.rect(), shade);
    return pixmap;
}

} // namespace

int main(int argc, char **argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    {
        CConsoleMemAPI_orbix model;
        QWidget window;
        window.resize(1620, 460);
        std::vector<CMeter_orbix *> meters;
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
        for (CMeter_orbix *meter : meters) {
            if (!meter->isBound()) {
                std::fprintf(stderr, "unbound meter: %s\n", qPrintable(meter->namedAddress()));
                return 1;
            }
        }
        window.show();
        NS_Platform::RunEventLoopUntil([] { return false; }, 100);

        std::atomic<long long> lastFrameNs{0};
        PaintWatch watch(&lastFrameNs);
        for (CMeter_orbix *meter : meters)
            meter->installEventFilter(&watch);

        // The console: its answers go to the model on the thread that makes them; a meter
        // message stamps the frame's time before the model takes it.
        CSimulatedConsole_orbix console;
        ConsolePort port(&console);
        FakePreferences preferences;
        preferences.values[kLevelMeterPreference] = 1;
        std::atomic<long long> meterMessages{0};
        console.setOutput([&](const QByteArray &bytes) {
            TSysexMessage message;
            if (CConsoleSysex_orbix::decode(bytes, &message) && message.command == TSysexMessage::MeterBlock) {
                lastFrameNs.store(nowNs());
                ++meterMessages;
            }
            model.midiInput(0, bytes.constData() + 1, int(bytes.size()) - 1, true, false);
        });
        model.registerMidiPort(&port, &preferences, 0, nullptr);
        TSysexMessage identity;
        identity.command = TSysexMessage::IdentityRequest;
        console.receive(CConsoleSysex_orbix::encode(identity));
        model.setMetering(true);
        raiseEveryFader(console);
        NS_Platform::RunEventLoopUntil([&] { return meterMessages.load() > 0; }, 5000);
        if (meterMessages.load() == 0) {
            std::fprintf(stderr, "the console streams no meters\n");
            return 1;
        }
        const double cpuStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double guiStart = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto start = Clock::now();
        watch.measuring = true;
        NS_Platform::RunEventLoopUntil([] { return false; }, seconds * 1000);
        watch.measuring = false;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        const double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - guiStart;
        model.setMetering(false);
        console.setOutput(nullptr);
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);

        std::printf("%zu meters, %lld meter messages in %.1f s (%.1f a second)\n", meters.size(), meterMessages.load(),
                    wall, double(meterMessages.load()) / wall);
        std::printf("CPU: process %.1f ms a second (%.1f %% of one core), GUI thread %.1f ms a second\n",
                    1000 * cpu / wall, 100 * cpu / wall, 1000 * gui / wall);
        std::printf("paints: %.2f per meter a second\n", double(watch.paints) / double(meters.size()) / wall);
        std::printf("frame to paint: p50 %.2f ms, p99 %.2f ms (two frames: %.1f ms)\n", watch.percentileMs(0.5),
                    watch.percentileMs(0.99), 2000.0 / kFramesPerSecond);
    }
    server->release();
    return 0;
}

#pragma once

// What the meter benchmarks share: CPU clocks, the paints of the meters and their delay
// after the console's frame, and a console with signal on every channel and bus.
#include <consolecatalogue.h>
#include <csimulatedconsole.h>

#include <QEvent>
#include <QObject>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <vector>

namespace MeterBench {

using Clock = std::chrono::steady_clock;

inline long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

inline double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The paints the meters are asked for, each with its delay after the console sent the
// frame that frameNs stamps (0: none yet).
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const std::atomic<long long> *frameNs)
        : m_frameNs(frameNs)
    { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && measuring) {
            ++paints;
            const long long frame = m_frameNs->load();
            if (frame != 0)
                delaysNs.push_back(nowNs() - frame);
        }
        return QObject::eventFilter(watched, event);
    }

    // Milliseconds at fraction p of the sorted delays.
    double percentileMs(double p)
    {
        if (delaysNs.empty())
            return 0.0;
        std::sort(delaysNs.begin(), delaysNs.end());
        return double(delaysNs[std::size_t(p * double(delaysNs.size() - 1))]) / 1e6;
    }

    bool measuring = false;
    long long paints = 0;
    std::vector<long long> delaysNs;

private:
    const std::atomic<long long> *m_frameNs;
};

// Faders up and every input sent to a mix bus, so that the buses have signal too.
inline void raiseEveryFader(CSimulatedConsole_orbix &console)
{
    const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
    const auto number = [&](const char *block, const QString &parameter) {
        return int(CConsoleCatalogue_orbix::parameter(*catalogue.block(QString::fromLatin1(block)), parameter)->number);
    };
    const int toMix = catalogue.block(u"kInputToMix")->moduleId;
    for (int e = 0; e < 64; ++e) {
        console.setValue(catalogue.block(u"kInputFader")->moduleId, 0, e, 56 + e % 10);
        const int bus = e % 24 + 1;
        console.setValue(toMix, number("kInputToMix", QStringLiteral("kMix%1On").arg(bus)), e, 1);
        console.setValue(toMix, number("kInputToMix", QStringLiteral("kMix%1Level").arg(bus)), e, 60);
    }
    for (int e = 0; e < 24; ++e)
        console.setValue(catalogue.block(u"kMixFader")->moduleId, 0, e, 58);
}

// Compressors on, their thresholds in the middle of the channels' signal, so that the
// compressors' gain-reduction meters move too.
inline void compressEveryChannel(CSimulatedConsole_orbix &console)
{
    const int compressor = CConsoleCatalogue_orbix::instance().block(u"kInputComp")->moduleId;
    for (int e = 0; e < 64; ++e) {
        console.setValue(compressor, 0, e, 1);
        console.setValue(compressor, 1, e, 22); // -32 dB
    }
}

} // namespace MeterBench

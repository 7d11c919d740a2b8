#pragma once

// What the meter benchmarks share: CPU clocks per thread, the paints of the meters with
// their delay after the console's frame whose reading they show, a plain Qt window of as
// many meters painting at the meter rate (the anchor), and figures over interleaved runs.
#include "benchload.h"

#include <consolesysex.h>
#include <csimulatedconsole.h>

#include <QEvent>
#include <QHash>
#include <QLinearGradient>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace MeterBench {

using Clock = std::chrono::steady_clock;
constexpr int kFramesPerSecond = CSimulatedConsole_orbix::kMeterFramesPerSecond;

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

// The CPU clock of the calling thread, readable from any thread.
inline clockid_t currentThreadClock()
{
    clockid_t clock{};
    pthread_getcpuclockid(pthread_self(), &clock);
    return clock;
}

// The readings the console sent to the meters watched, each with the send stamp of its
// frame, so that a paint is timed from the frame whose reading it shows: a late frame
// shows as late, whatever came after it.
class FrameHistory
{
public:
    static quint64 id(const TParameterKey &key)
    {
        return (quint64(quint32(key.moduleId)) << 40) | (quint64(quint32(key.parameter)) << 20) | quint32(key.index);
    }

    void watch(const QList<TParameterKey> &keys)
    {
        std::lock_guard guard(m_lock);
        m_readings.clear();
        for (const TParameterKey &key : keys)
            m_readings.insert(id(key), {});
    }

    void clear()
    {
        std::lock_guard guard(m_lock);
        for (auto &readings : m_readings)
            readings.clear();
    }

    // The console's thread: a message as it leaves.
    void record(const QByteArray &bytes, long long sentNs)
    {
        TSysexMessage message;
        if (!CConsoleSysex_orbix::decode(bytes, &message) || message.command != TSysexMessage::MeterBlock)
            return;
        std::lock_guard guard(m_lock);
        for (const TParameterChange &entry : std::as_const(message.entries)) {
            auto it = m_readings.find(id(entry.key));
            if (it != m_readings.end())
                it->push_back({entry.value, sentNs});
        }
    }

    // The send stamp of the newest frame before atNs in which the meter read value; 0: none.
    long long sentOf(const TParameterKey &key, int value, long long atNs) const
    {
        std::lock_guard guard(m_lock);
        const auto it = m_readings.constFind(id(key));
        if (it == m_readings.cend())
            return 0;
        for (auto r = it->crbegin(); r != it->crend(); ++r) {
            if (r->sentNs <= atNs && r->value == value)
                return r->sentNs;
        }
        return 0;
    }

private:
    struct Reading
    {
        int value;
        long long sentNs;
    };
    mutable std::mutex m_lock;
    QHash<quint64, std::vector<Reading>> m_readings;
};

// Paints of the widgets watched, each noted with the value it shows then (valueOf).
class PaintWatch : public QObject
{
public:
    using ValueOf = std::function<int(const QWidget *)>;
    explicit PaintWatch(const QList<QWidget *> &widgets, ValueOf valueOf = {})
        : m_widgets(widgets)
        , m_valueOf(std::move(valueOf))
    {
        m_counts.assign(std::size_t(widgets.size()), 0);
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            m_index.insert(widgets[i], int(i));
            widgets[i]->installEventFilter(this);
        }
        // Touched now, so that noting a paint costs no page fault while measuring.
        m_paints.resize(1 << 18);
        m_paints.clear();
    }
    ~PaintWatch() override
    {
        for (QWidget *widget : std::as_const(m_widgets))
            widget->removeEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && measuring) {
            const int i = m_index.value(watched, -1);
            if (i >= 0) {
                ++m_counts[std::size_t(i)];
                m_paints.push_back({i, m_valueOf ? m_valueOf(m_widgets[i]) : 0, nowNs()});
            }
        }
        return QObject::eventFilter(watched, event);
    }

    void start()
    {
        m_counts.assign(m_counts.size(), 0);
        m_paints.clear();
        measuring = true;
    }

    // Paints per widget a second: "min / median / max, N never painted".
    std::string paintRates(double seconds) const
    {
        std::vector<double> rates;
        int never = 0;
        for (long long count : m_counts) {
            rates.push_back(double(count) / seconds);
            never += count == 0 ? 1 : 0;
        }
        if (rates.empty())
            return "none";
        std::sort(rates.begin(), rates.end());
        char text[160];
        std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f a second, %d of %zu never painted", rates.front(),
                      rates[rates.size() / 2], rates.back(), never, rates.size());
        return text;
    }

    double paintsPerWidgetSecond(double seconds) const
    {
        long long all = 0;
        for (long long count : m_counts)
            all += count;
        return m_counts.empty() ? 0.0 : double(all) / double(m_counts.size()) / seconds;
    }

    // Delays from the console sending the frame a paint shows to the paint: p50, p99 in
    // ms, and how many paints showed a reading the history does not hold.
    struct Delays
    {
        double p50 = 0, p99 = 0, worst = 0;
        long long unmatched = 0;
    };
    Delays delays(const FrameHistory &history, const QList<TParameterKey> &keys) const
    {
        std::vector<long long> ns;
        Delays out;
        for (const Paint &paint : m_paints) {
            const long long sent = history.sentOf(keys[paint.widget], paint.value, paint.atNs);
            if (sent == 0)
                ++out.unmatched;
            else
                ns.push_back(paint.atNs - sent);
        }
        if (!ns.empty()) {
            std::sort(ns.begin(), ns.end());
            out.p50 = double(ns[ns.size() / 2]) / 1e6;
            out.p99 = double(ns[std::size_t(0.99 * double(ns.size() - 1))]) / 1e6;
            out.worst = double(ns.back()) / 1e6;
        }
        return out;
    }

    bool measuring = false;

private:
    struct Paint
    {
        int widget;
        int value;
        long long atNs;
    };
    QList<QWidget *> m_widgets;
    ValueOf m_valueOf;
    QHash<const QObject *, int> m_index;
    std::vector<long long> m_counts;
    std::vector<Paint> m_paints;
};

inline QPixmap bar(QSize size, bool lit)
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

// The anchor: a plain Qt window with a bar in place of each meter, each set to another
// level and repainted every frame by a timer at the meter rate on the GUI thread; idle,
// the bars stand still and the timer does not run.
class PlainMeters : public QWidget
{
public:
    explicit PlainMeters(const QList<QRect> &places, bool moving = true)
    {
        int n = 0;
        QRect all;
        for (const QRect &place : places) {
            auto *meter = new Bar(this, place.size(), n++);
            meter->setGeometry(place);
            bars.append(meter);
            all |= place;
        }
        resize(all.bottomRight().x() + 5, all.bottomRight().y() + 5);
        m_clock.setTimerType(Qt::PreciseTimer);
        m_clock.setInterval(1000 / kFramesPerSecond);
        connect(&m_clock, &QTimer::timeout, this, [this] {
            ++m_frame;
            for (Bar *meter : std::as_const(bars))
                meter->setFrame(m_frame);
        });
        for (Bar *meter : std::as_const(bars))
            meter->setFrame(0);
        if (moving)
            m_clock.start();
    }

    QList<QWidget *> widgets() const { return {bars.cbegin(), bars.cend()}; }

private:
    class Bar : public QWidget
    {
    public:
        Bar(QWidget *parent, QSize size, int phase)
            : QWidget(parent)
            , m_lit(bar(size, true))
            , m_back(bar(size, false))
            , m_phase(phase * 7)
        {
            setAttribute(Qt::WA_OpaquePaintEvent);
        }
        void setFrame(int frame)
        {
            m_level = 1.0 - double((frame + m_phase) % 24) / 32.0;
            update();
        }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.drawPixmap(rect(), m_back);
            const int lit = int(m_level * height() + 0.5);
            const QRect target(0, height() - lit, width(), lit);
            painter.drawPixmap(target, m_lit, target);
        }

    private:
        QPixmap m_lit, m_back;
        int m_phase;
        double m_level = 0;
    };

    QList<Bar *> bars;
    QTimer m_clock;
    int m_frame = 0;
};

// The places of the meters in their window, for an anchor of the same meters.
inline QList<QRect> placesOf(const QList<QWidget *> &meters)
{
    QList<QRect> places;
    for (QWidget *meter : meters)
        places.append(QRect(meter->mapTo(meter->window(), QPoint(0, 0)), meter->size()));
    return places;
}

// Wall time and CPU time from construction on; CPU as percent of one core.
struct Stopwatch
{
    double wall() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
    double guiPercent(double wall) const { return 100 * (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui) / wall; }
    double processPercent(double wall) const { return 100 * (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process) / wall; }

    double gui = cpuSeconds(CLOCK_THREAD_CPUTIME_ID); // the calling (GUI) thread
    double process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    Clock::time_point start = Clock::now();
};

// The loop run for the given seconds with the paints counted: wall seconds and the CPU of
// the GUI thread and of the process, in percent of one core.
struct Span
{
    double wall;
    double gui;
    double process;
};
inline Span runCounting(PaintWatch &watch, int seconds, const std::function<void(int)> &run)
{
    const Stopwatch clock;
    watch.start();
    run(seconds * 1000);
    watch.measuring = false;
    const double wall = clock.wall();
    return {wall, clock.guiPercent(wall), clock.processPercent(wall)};
}

// The anchor for the given seconds: its GUI thread's CPU, its paints per bar a second.
struct AnchorFigures
{
    double cpu;
    double paints;
    std::string rates;
};
inline AnchorFigures measureAnchor(const QList<QRect> &places, int seconds, const std::function<void(int)> &run,
                                   bool moving = true)
{
    PlainMeters plain(places, moving);
    plain.show();
    run(300);
    PaintWatch watch(plain.widgets());
    const Span span = runCounting(watch, seconds, run);
    return {span.gui, watch.paintsPerWidgetSecond(span.wall), watch.paintRates(span.wall)};
}

// One figure over the runs: min / median / max.
class Series
{
public:
    void add(double value) { m_values.push_back(value); }
    std::string text(const char *format = "%.2f") const
    {
        if (m_values.empty())
            return "-";
        std::vector<double> v = m_values;
        std::sort(v.begin(), v.end());
        char a[32], b[32], c[32];
        std::snprintf(a, sizeof a, format, v.front());
        std::snprintf(b, sizeof b, format, v[v.size() / 2]);
        std::snprintf(c, sizeof c, format, v.back());
        return std::string(a) + " / " + b + " / " + c;
    }

private:
    std::vector<double> m_values;
};

} // namespace MeterBench

#pragma once

// The paints of bound controls after a burst of changes: each control's paints, and the
// first paint that shows its new value (the clock stops on the screen, not at the
// control's value).
#include <QEvent>
#include <QHash>
#include <QList>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class ControlPaints : public QObject
{
public:
    using Clock = std::chrono::steady_clock;
    // shows(control): whether the control holds its new value, asked as it is about to paint.
    ControlPaints(const QList<QWidget *> &controls, std::function<bool(QWidget *)> shows)
        : m_controls(controls)
        , m_shows(std::move(shows))
    {
        for (QWidget *control : controls)
            control->installEventFilter(this);
    }
    ~ControlPaints() override
    {
        for (QWidget *control : std::as_const(m_controls))
            control->removeEventFilter(this);
    }

    // From now on paints count, and the clock runs.
    void start()
    {
        m_start = Clock::now();
        m_paints.clear();
        m_shownAt.clear();
        m_counting = true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_counting && event->type() == QEvent::Paint) {
            auto *control = static_cast<QWidget *>(watched);
            ++m_paints[control];
            if (!m_shownAt.contains(control) && m_shows(control))
                m_shownAt.insert(control, Clock::now());
        }
        return QObject::eventFilter(watched, event);
    }

    bool allShown() const { return m_shownAt.size() == m_controls.size(); }
    qsizetype notShown() const { return m_controls.size() - m_shownAt.size(); }

    // Milliseconds from start() to the last control's first paint of its new value.
    double untilAllShownMs() const
    {
        Clock::time_point last = m_start;
        for (const Clock::time_point &at : m_shownAt)
            last = std::max(last, at);
        return std::chrono::duration<double, std::milli>(last - m_start).count();
    }

    // "min / median / max paints a control, N of M never painted".
    std::string distribution() const
    {
        std::vector<int> counts;
        for (QWidget *control : m_controls)
            counts.push_back(m_paints.value(control));
        std::sort(counts.begin(), counts.end());
        const auto never = std::count(counts.begin(), counts.end(), 0);
        char text[160];
        std::snprintf(text, sizeof text, "%d / %d / %d paints a control (min / median / max), %lld of %lld never painted",
                      counts.front(), counts[counts.size() / 2], counts.back(), static_cast<long long>(never),
                      static_cast<long long>(counts.size()));
        return text;
    }

    int totalPaints() const
    {
        int all = 0;
        for (int n : m_paints)
            all += n;
        return all;
    }

private:
    QList<QWidget *> m_controls;
    std::function<bool(QWidget *)> m_shows;
    QHash<QWidget *, int> m_paints;
    QHash<QWidget *, Clock::time_point> m_shownAt;
    Clock::time_point m_start;
    bool m_counting = false;
};

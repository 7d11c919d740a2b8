#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

class CompIMPEventFilter;

// The thread that hands the queued MIDI events to the console model: it drains its
// filter whenever it is woken, and at least every 5 s. A wake-up is remembered while
// the thread drains, so nothing queued waits for the time-out.
class EventPusher
{
public:
    static constexpr int kIdleTimeoutMs = 5000;

    // Starts the thread.
    explicit EventPusher(CompIMPEventFilter *filter);
    // Stops the thread and joins it: a drain under way finishes first.
    virtual ~EventPusher();
    EventPusher(const EventPusher &) = delete;
    EventPusher &operator=(const EventPusher &) = delete;

    void wake();
    bool isCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    CompIMPEventFilter *const m_filter;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_pending = false;
    std::thread m_thread;
};

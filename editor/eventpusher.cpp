#include "eventpusher.h"

#include "compimpeventfilter.h"

#include <chrono>

EventPusher::EventPusher(CompIMPEventFilter *filter)
    : m_filter(filter)
    , m_thread(&EventPusher::run, this)
{ }

EventPusher::~EventPusher()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The component is destroyed on the GUI thread, so this is never the pusher itself;
    // if it were, joining would deadlock.
    if (isCurrentThread())
        m_thread.detach();
    else
        m_thread.join();
}

void EventPusher::wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = true;
    }
    m_wake.notify_one();
}

void EventPusher::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        m_wake.wait_for(lock, std::chrono::milliseconds(kIdleTimeoutMs), [this] { return m_stop || m_pending; });
        if (m_stop)
            break;
        m_pending = false;
        lock.unlock();
        m_filter->drain();
        lock.lock();
    }
}

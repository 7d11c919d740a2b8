#include "chostasyncoutput.h"

#include <mpevent.h>

CHostAsyncOutput_orbix::CHostAsyncOutput_orbix(int capacity)
    : m_capacity(std::size_t(capacity > 0 ? capacity : 1))
    , m_thread(&CHostAsyncOutput_orbix::run, this)
{ }

CHostAsyncOutput_orbix::~CHostAsyncOutput_orbix()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CHostAsyncOutput_orbix::setReceiver(Receiver receiver)
{
    std::unique_lock lock(m_mutex);
    // A delivery under way finishes with the old receiver first, unless it is the
    // caller.
    if (std::this_thread::get_id() != m_thread.get_id())
        m_idle.wait(lock, [this] { return !m_delivering; });
    m_receiver = std::move(receiver);
}

bool CHostAsyncOutput_orbix::waitUntilDelivered(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_queue.empty() && !m_delivering; });
}

std::uint64_t CHostAsyncOutput_orbix::deliveredCount() const
{
    std::lock_guard lock(m_mutex);
    return m_delivered;
}

std::uint64_t CHostAsyncOutput_orbix::refusedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_refused;
}

HRESULT CHostAsyncOutput_orbix::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown_orbix || iid == IID_IMPAsyncOutput_orbix) {
        AddRef();
        *out = static_cast<IMPAsyncOutput *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CHostAsyncOutput_orbix::sendEvents(const MPEvent *events, int count)
{
    if (!events || count < 0)
        return E_POINTER;
    std::deque<Message> batch;
    for (int i = 0; i < count; ++i) {
        const MPEvent &event = events[i];
        if (event.type != kMPEventSysex)
            return E_INVALIDARG;
        if (!event.data && event.length > 0)
            return E_POINTER;
        // The sender keeps its bytes: they are copied here, before the call returns.
        batch.push_back(
            {event.port, event.sequence, QByteArray(static_cast<const char *>(event.data), qsizetype(event.length))});
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.size() + batch.size() > m_capacity) {
            m_refused += batch.size();
            return E_FAIL;
        }
        for (Message &message : batch)
            m_queue.push_back(std::move(message));
    }
    m_wake.notify_one();
    return S_OK;
}

void CHostAsyncOutput_orbix::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        Message message = std::move(m_queue.front());
        m_queue.pop_front();
        m_delivering = true;
        Receiver receiver = m_receiver;
        lock.unlock();
        if (receiver)
            receiver(message);
        lock.lock();
        m_delivering = false;
        ++m_delivered;
        m_idle.notify_all();
    }
}

#include "chostmidithread.h"

#include "chosteventenumerator.h"

#include <impeventfilter.h>

#include <vector>

CHostMidiThread_orbix::CHostMidiThread_orbix(int capacity, int batchSize)
    : m_capacity(std::size_t(capacity > 0 ? capacity : 1))
    , m_batchSize(std::size_t(batchSize > 0 ? batchSize : 1))
    , m_thread(&CHostMidiThread_orbix::run, this)
{ }

CHostMidiThread_orbix::~CHostMidiThread_orbix()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    setFilter(nullptr);
}

void CHostMidiThread_orbix::setFilter(IMPEventFilter *filter)
{
    if (filter)
        filter->AddRef();
    IMPEventFilter *old = nullptr;
    {
        std::lock_guard lock(m_mutex);
        old = m_filter;
        m_filter = filter;
    }
    if (old)
        old->Release();
}

bool CHostMidiThread_orbix::receive(std::uint32_t port, const QByteArray &message)
{
    const bool whole = message.size() >= 2 && static_cast<unsigned char>(message.front()) == 0xF0
        && static_cast<unsigned char>(message.back()) == 0xF7;
    {
        std::lock_guard lock(m_mutex);
        if (!whole || m_queue.size() >= m_capacity) {
            ++m_dropped;
            return false;
        }
        m_queue.push_back({port, message.mid(1)});
    }
    m_wake.notify_one();
    return true;
}

bool CHostMidiThread_orbix::waitUntilOffered(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_queue.empty() && !m_offering; });
}

std::uint64_t CHostMidiThread_orbix::offeredCount() const
{
    std::lock_guard lock(m_mutex);
    return m_offered;
}

std::uint64_t CHostMidiThread_orbix::droppedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

void CHostMidiThread_orbix::run()
{
    MPFilterInfo info;
    info.flags = kMPFilterInfoEditorPorts;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        std::vector<Pending> batch;
        while (!m_queue.empty() && batch.size() < m_batchSize) {
            batch.push_back(std::move(m_queue.front()));
            m_queue.pop_front();
        }
        IMPEventFilter *filter = m_filter;
        if (filter)
            filter->AddRef();
        m_offering = true;
        lock.unlock();

        if (filter) {
            std::vector<MPEvent> events;
            events.reserve(batch.size());
            for (const Pending &pending : batch)
                events.push_back(CHostEventEnumerator_orbix::sysexEvent(pending.port, pending.body));
            auto *enumerator = new CHostEventEnumerator_orbix(std::move(events));
            filter->MPFilterEvents(enumerator, &info);
            // What the filter did not take is freed with the batch.
            enumerator->Release();
            filter->Release();
        }

        lock.lock();
        m_offering = false;
        if (filter)
            m_offered += batch.size();
        else
            m_dropped += batch.size();
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

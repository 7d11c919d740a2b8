/*
 * Queues whole system-exclusive messages and hands them in batches to the current filter on the
 * worker thread. The base class's mutex guards the filter pointer and both counters as well as the
 * queue.
 */
#include "chostmidithread.h"

#include "chosteventenumerator.h"

#include <impeventfilter.h>

CHostMidiThread_orbix::CHostMidiThread_orbix(int capacity, int batchSize)
    : THostQueueThread_orbix<NS_Host::TInputMessage>(capacity, batchSize)
{
    startThread();
}

CHostMidiThread_orbix::~CHostMidiThread_orbix()
{
    // Joins the thread while the members that process uses still exist; only then is the filter's
    // reference dropped.
    stopThread();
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
    std::vector<NS_Host::TInputMessage> item;
    if (whole) {
        // Only the leading byte goes: F0 43 10 F7 is queued as 43 10 F7.
        item.push_back({port, message.mid(1)});
        if (enqueue(item))
            return true;
    }
    std::lock_guard lock(m_mutex);
    ++m_dropped;
    return false;
}

void CHostMidiThread_orbix::process(std::vector<NS_Host::TInputMessage> &batch)
{
    IMPEventFilter *filter = nullptr;
    {
        // A reference for this batch lets setFilter swap the filter during the call.
        std::lock_guard lock(m_mutex);
        filter = m_filter;
        if (filter)
            filter->AddRef();
    }
    if (filter) {
        std::vector<MPEvent> events;
        events.reserve(batch.size());
        for (const NS_Host::TInputMessage &message : batch)
            events.push_back(CHostEventEnumerator_orbix::sysexEvent(message.port, message.body));
        MPFilterInfo info;
        info.flags = kMPFilterInfoEditorPorts;
        auto *enumerator = new CHostEventEnumerator_orbix(std::move(events));
        filter->MPFilterEvents(enumerator, &info);
        // What the filter did not take is freed with the batch.
        enumerator->Release();
        filter->Release();
    }
    // Counted before the base class marks the batch done, so the totals are current once
    // waitUntilOffered returns true.
    std::lock_guard lock(m_mutex);
    (filter ? m_offered : m_dropped) += batch.size();
}

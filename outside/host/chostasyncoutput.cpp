/*
 * Copies outgoing events into messages on the sender's thread, queues them as one batch and passes
 * them to the receiver on the queue's own thread. The base class's mutex guards the receiver and
 * both counters.
 */
#include "chostasyncoutput.h"

#include <mpevent.h>

CHostAsyncOutput_orbix::CHostAsyncOutput_orbix(int capacity)
    : THostQueueThread_orbix<Message>(capacity, 1)
{
    startThread();
}

CHostAsyncOutput_orbix::~CHostAsyncOutput_orbix()
{
    // The thread calls process(), which uses this class's members, so it has to end before they
    // are destroyed.
    stopThread();
}

void CHostAsyncOutput_orbix::setReceiver(Receiver receiver)
{
    std::unique_lock lock(m_mutex);
    // A delivery under way finishes with the old receiver first.
    waitUntilNotProcessing(lock);
    m_receiver = std::move(receiver);
}

HRESULT CHostAsyncOutput_orbix::sendEvents(const MPEvent *events, int count)
{
    if (!events || count < 0)
        return E_POINTER;
    std::vector<Message> batch;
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
    // Taken before the call, so the refused count does not depend on what enqueue() leaves in the
    // batch.
    const std::size_t size = batch.size();
    if (enqueue(batch))
        return S_OK;
    std::lock_guard lock(m_mutex);
    m_refused += size;
    return E_FAIL;
}

void CHostAsyncOutput_orbix::process(std::vector<Message> &batch)
{
    Receiver receiver;
    {
        std::lock_guard lock(m_mutex);
        // The copy lets the receiver run without the mutex held.
        receiver = m_receiver;
    }
    for (const Message &message : batch) {
        if (receiver)
            receiver(message);
    }
    std::lock_guard lock(m_mutex);
    // Messages count as delivered even when no receiver was set.
    m_delivered += batch.size();
}

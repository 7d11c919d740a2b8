/*
 * Carries system-exclusive input from the host's event batches to the port proxies on another
 * thread. MPFilterEvents compares each event's port with those the proxies have selected and
 * pushes the matches into a ring; the pusher runs drain, which pops them and has deliver call read
 * on the matching proxies. Ring and pusher are made by the first batch that gets past the checks,
 * not at construction. Proxies are read outside the port lock, so state kept under that lock lets
 * a caller changing the list or switching off wait for the pusher.
 */
#include "compimpeventfilter.h"

#include "eventpusher.h"
#include "imidiowner_orbix.h"
#include "mpeventbuffer.h"
#include "tinputoutput_orbix.h"

#include <imemapi.h>
#include <mpevent.h>

#include <algorithm>

CompIMPEventFilter::CompIMPEventFilter(IMIDIOwner_orbix *owner, TOuterObject_orbix outer)
    : TComObject_orbix<IMPEventFilter>("CompIMPEventFilter", &CompIMPEventFilter::innerQuery, outer)
    , m_owner(owner)
{ }

CompIMPEventFilter::~CompIMPEventFilter()
{
    // Must come first: it waits for a running drain, which still uses the ring and the proxies.
    setEnabled(false);
    // The pusher is joined before the ring goes; the ring frees what is still queued.
    m_pusher = nullptr;
    m_pusherOwner.reset();
    m_ring = nullptr;
    m_ringOwner.reset();
}

HRESULT CompIMPEventFilter::innerQuery(IUnknown *object, REFIID iid, void **out)
{
    return answerOwnInterface(object, iid, IID_IMPEventFilter_orbix, out);
}

HRESULT CompIMPEventFilter::MPFilterEvents(IMPEventEnumerator *events, const void *info)
{
    // Looked up until a model is found, then kept, because drain reads only this cached pointer.
    // With neither model nor enumerator the result is E_FAIL, as this check precedes the argument
    // check.
    IMemAPI *model = m_model.load();
    if (!model && m_owner) {
        model = m_owner->midiConsoleModel();
        m_model = model;
    }
    if (!model)
        return E_FAIL;
    if (!events || !info)
        return E_INVALIDARG;
    const auto *record = static_cast<const MPFilterInfo *>(info);
    std::vector<unsigned long> inputs;
    {
        std::lock_guard lock(m_portsMutex);
        if (m_proxies.empty())
            return S_OK;
        for (const TInputOutput_orbix *proxy : m_proxies) {
            if (proxy)
                inputs.push_back(proxy->selectedPortRef(0));
        }
    }
    if (!m_enabled || !(record->flags & kMPFilterInfoEditorPorts))
        return S_OK;
    ensurePusher();
    MPEventBuffer *ring = m_ring.load();

    int got = 0;
    int more = 0;
    MPEvent event;
    HRESULT result = events->first(&got, &event, &more, kMPEventEnumerationMask);
    while (result == S_OK && got) {
        // Port 0 never matches, even when a proxy reports 0 as its selected port.
        const bool ours
            = event.data && event.port != 0 && std::find(inputs.begin(), inputs.end(), event.port) != inputs.end();
        bool wake = false;
        bool stop = false;
        if (ours) {
            std::lock_guard lock(m_filterMutex);
            // Checked again under the filter lock, which setEnabled holds while it clears the flag
            // and the ring; otherwise an event could be pushed just after the clearing and stay
            // queued.
            if (!m_enabled) {
                // The rest of the batch stays the host's.
                consumeMPEvent(event);
                stop = true;
            } else {
                // Only a push into an empty ring asks for a wake: three events pushed before the
                // pusher pops any cause one.
                wake = ring->push(event).wasEmpty;
            }
        } else {
            consumeMPEvent(event);
        }
        if (wake)
            m_pusher.load()->wake();
        if (stop || !more)
            break;
        result = events->next(&got, &event, &more, kMPEventEnumerationMask);
    }
    return S_OK;
}

HRESULT CompIMPEventFilter::MPGetFilterInfo(int *a, int *b, int *c)
{
    if (a)
        *a = 2;
    if (b)
        *b = 2;
    if (c)
        *c = 7;
    return S_OK;
}

HRESULT CompIMPEventFilter::MPAcceptsEventTypes(int mask)
{
    // Any of the three lowest bits is enough: mask 12 gives 4 and S_OK, mask 8 gives 0 and E_FAIL.
    return (mask & 7) ? S_OK : E_FAIL;
}

void CompIMPEventFilter::setEnabled(bool on)
{
    {
        std::lock_guard lock(m_filterMutex);
        m_enabled = on;
        if (!on) {
            if (MPEventBuffer *ring = m_ring.load())
                ring->clear();
        }
    }
    if (!on) {
        std::unique_lock lock(m_portsMutex);
        waitUntilIdle(lock, true);
    }
}

void CompIMPEventFilter::resizePortProxies(int count)
{
    std::unique_lock lock(m_portsMutex);
    // A negative count empties the list; added entries start as null.
    m_proxies.resize(std::size_t(std::max(count, 0)), nullptr);
    waitUntilIdle(lock, false);
}

void CompIMPEventFilter::setPortProxy(int index, TInputOutput_orbix *proxy)
{
    std::unique_lock lock(m_portsMutex);
    if (index < 0 || std::size_t(index) >= m_proxies.size())
        return;
    m_proxies[std::size_t(index)] = proxy;
    waitUntilIdle(lock, false);
}

void CompIMPEventFilter::clearPortProxies()
{
    std::unique_lock lock(m_portsMutex);
    std::fill(m_proxies.begin(), m_proxies.end(), nullptr);
    waitUntilIdle(lock, false);
}

std::uint64_t CompIMPEventFilter::overflowCount() const
{
    const MPEventBuffer *ring = m_ring.load();
    return ring ? ring->overflowCount() : 0;
}

unsigned int CompIMPEventFilter::queuedCount() const
{
    const MPEventBuffer *ring = m_ring.load();
    return ring ? ring->count() : 0;
}

void CompIMPEventFilter::ensurePusher()
{
    if (m_ring.load())
        return;
    std::lock_guard lock(m_filterMutex);
    // Another thread may have made the ring while this one waited for the lock.
    if (m_ring.load())
        return;
    m_ringOwner = std::make_unique<MPEventBuffer>(kRingCapacity);
    m_pusherOwner = std::make_unique<EventPusher>(this);
    m_pusher = m_pusherOwner.get();
    // Stored last: a non-null ring tells MPFilterEvents that m_pusher can be used too.
    m_ring = m_ringOwner.get();
}

void CompIMPEventFilter::drain()
{
    MPEventBuffer *ring = m_ring.load();
    IMemAPI *model = m_model.load();
    if (!ring || !model)
        return;
    {
        std::lock_guard lock(m_portsMutex);
        // Testing the flag and setting m_draining under one lock closes a gap: either this sees
        // the filter off, or setEnabled's wait sees the drain.
        if (!m_enabled)
            return;
        m_draining = true;
    }
    model->setBusy(true);
    MPEvent event;
    while (m_enabled && ring->pop(event)) {
        deliver(event);
        consumeMPEvent(event);
    }
    model->setBusy(false);
    {
        std::lock_guard lock(m_portsMutex);
        m_draining = false;
    }
    m_portsIdle.notify_all();
}

void CompIMPEventFilter::deliver(const MPEvent &event)
{
    // Only whole system-exclusive messages: channel messages are never delivered.
    if (event.type != kMPEventSysex || !isSysexBody(static_cast<const unsigned char *>(event.data), event.length))
        return;
    m_targets.clear();
    {
        std::lock_guard lock(m_portsMutex);
        for (TInputOutput_orbix *proxy : m_proxies) {
            if (proxy && proxy->selectedPortRef(0) == event.port)
                m_targets.push_back(proxy);
        }
        if (m_targets.empty())
            return;
        // Counted before the lock is dropped, so the proxies copied to m_targets stay in use for
        // waitUntilIdle until read has returned.
        ++m_deliveries;
    }
    for (TInputOutput_orbix *proxy : m_targets)
        proxy->read(int(event.length), event.data, true, false);
    {
        std::lock_guard lock(m_portsMutex);
        --m_deliveries;
    }
    m_portsIdle.notify_all();
}

void CompIMPEventFilter::waitUntilIdle(std::unique_lock<std::mutex> &portsLock, bool wholeDrain)
{
    // A change made from inside a delivery cannot wait for it.
    const EventPusher *pusher = m_pusher.load();
    if (pusher && pusher->isCurrentThread())
        return;
    // Between two events of a drain m_deliveries is 0 while m_draining is true: a list change goes
    // ahead, switching off keeps waiting.
    m_portsIdle.wait(portsLock, [&] { return m_deliveries == 0 && (!wholeDrain || !m_draining); });
}

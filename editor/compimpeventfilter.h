#pragma once

#include "genericeditor_global.h"
#include "tcomobject_orbix.h"

#include <impeventfilter.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class EventPusher;
class IMemAPI;
class IMIDIOwner_orbix;
class MPEventBuffer;
class TInputOutput_orbix;
struct MPEvent;

// The component's IMPEventFilter: takes, on the host's thread, the events of the input
// ports its port proxies have selected, queues them in a ring of 1024, and has the
// event pusher thread hand every whole system-exclusive message to the console model
// through each matching proxy, inside the model's busy bracket. The host's thread never
// waits for the model.
//
// Locks: the filter lock (enabled flag, pushing, emptying the ring) comes before the
// ring's own lock. The port proxy list has a lock of its own; a change of the list and
// switching the filter off wait until no delivery uses a proxy any more, so the caller
// may release the proxies once they return.
class ORBIX_GENERICEDITOR_EXPORT CompIMPEventFilter : public TComObject_orbix<IMPEventFilter>
{
public:
    static constexpr unsigned int kRingCapacity = 1024;

    // owner gives the console model; outer is the aggregating component (none alone).
    explicit CompIMPEventFilter(IMIDIOwner_orbix *owner, TOuterObject_orbix outer = {});

    // IMPEventFilter
    // E_FAIL while no console model is known, E_INVALIDARG for a null enumerator or
    // information record; S_OK otherwise.
    HRESULT MPFilterEvents(IMPEventEnumerator *events, const void *info) override;
    HRESULT MPGetFilterInfo(int *a, int *b, int *c) override;
    HRESULT MPAcceptsEventTypes(int mask) override;

    // Switching off empties the ring and returns once a running drain has finished.
    void setEnabled(bool on);
    bool isEnabled() const { return m_enabled.load(); }

    // The port proxies, index = console port; null entries are skipped.
    void resizePortProxies(int count);
    void setPortProxy(int index, TInputOutput_orbix *proxy);
    // Empties every entry.
    void clearPortProxies();

    // Events lost because the ring was full.
    std::uint64_t overflowCount() const;
    unsigned int queuedCount() const;

    // The pusher's work: every queued event to the model, in one busy bracket.
    void drain();

protected:
    ~CompIMPEventFilter() override;

private:
    static HRESULT innerQuery(IUnknown *object, REFIID iid, void **out);
    void ensurePusher();
    void deliver(const MPEvent &event);
    // Waits (with the port lock) until no delivery uses a proxy and no drain runs;
    // returns at once on the pusher thread.
    void waitUntilIdle(std::unique_lock<std::mutex> &portsLock, bool wholeDrain);

    IMIDIOwner_orbix *const m_owner;
    std::atomic<IMemAPI *> m_model{nullptr};

    // Filter lock.
    std::mutex m_filterMutex;
    std::atomic<bool> m_enabled{false};
    std::atomic<MPEventBuffer *> m_ring{nullptr};
    std::unique_ptr<MPEventBuffer> m_ringOwner;
    std::unique_ptr<EventPusher> m_pusherOwner;
    // Published after the pusher is made; read without the filter lock.
    std::atomic<EventPusher *> m_pusher{nullptr};

    // Port lock: the proxy list and what the pusher is doing with it.
    mutable std::mutex m_portsMutex;
    std::condition_variable m_portsIdle;
    std::vector<TInputOutput_orbix *> m_proxies;
    int m_deliveries = 0;
    bool m_draining = false;

    // Pusher thread only.
    std::vector<TInputOutput_orbix *> m_targets;
};

/*
 * Owns a list of MIDI events and hands each out at most once, moving its data block to the caller.
 * A shared position advances with each request, past events the mask leaves out; going back to the
 * start makes those available again, but not the ones handed out.
 */
#include "chosteventenumerator.h"

#include <cstdlib>
#include <cstring>

CHostEventEnumerator_orbix::CHostEventEnumerator_orbix(std::vector<MPEvent> events)
    : m_events(std::move(events))
{ }

CHostEventEnumerator_orbix::~CHostEventEnumerator_orbix()
{
    // Events handed out have null data by now, so their blocks stay with whoever took them.
    for (MPEvent &event : m_events)
        consumeMPEvent(event);
}

MPEvent CHostEventEnumerator_orbix::sysexEvent(std::uint32_t port, const QByteArray &body)
{
    MPEvent event;
    event.port = port;
    event.length = std::uint32_t(body.size());
    // The extra byte keeps the size above zero for an empty body, where malloc could return null
    // without having failed.
    event.data = std::malloc(std::size_t(body.size()) + 1);
    if (!event.data) {
        event.type = kMPEventConsumed;
        return event;
    }
    std::memcpy(event.data, body.constData(), std::size_t(body.size()));
    event.type = kMPEventSysex;
    return event;
}

HRESULT CHostEventEnumerator_orbix::count(int *events)
{
    if (!events)
        return E_POINTER;
    *events = int(m_events.size());
    return S_OK;
}

bool CHostEventEnumerator_orbix::offered(const MPEvent &event, unsigned int mask)
{
    return event.type != kMPEventConsumed && (event.type & mask);
}

HRESULT CHostEventEnumerator_orbix::first(int *got, MPEvent *event, int *more, unsigned int mask)
{
    m_next = 0;
    return next(got, event, more, mask);
}

HRESULT CHostEventEnumerator_orbix::next(int *got, MPEvent *event, int *more, unsigned int mask)
{
    if (!got || !event || !more)
        return E_POINTER;
    while (m_next < m_events.size() && !offered(m_events[m_next], mask))
        ++m_next;
    *got = 0;
    if (m_next < m_events.size()) {
        // The block goes with the record.
        *event = m_events[m_next];
        m_events[m_next].data = nullptr;
        m_events[m_next].type = kMPEventConsumed;
        ++m_next;
        ++m_handedOut;
        *got = 1;
    }
    // Looks ahead with its own index, so a later call with another mask still finds the events in
    // between.
    std::size_t rest = m_next;
    while (rest < m_events.size() && !offered(m_events[rest], mask))
        ++rest;
    *more = rest < m_events.size() ? 1 : 0;
    return S_OK;
}

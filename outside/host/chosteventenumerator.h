#pragma once

#include "chostcounted.h"
#include "host_global.h"

#include <impeventfilter.h>
#include <mpevent.h>

#include <QByteArray>

#include <vector>

// One batch of received events, offered to a filter. The records own their data blocks
// (malloc); a record handed out by first or next passes its block to the caller, and the
// blocks of records never handed out are freed with the enumerator.
class ORBIX_HOST_EXPORT CHostEventEnumerator_orbix
    : public THostUnknown_orbix<IMPEventEnumerator, IID_IMPEventEnumerator_orbix>
{
public:
    // Takes the records and the blocks they own. Count 1 for the creator.
    explicit CHostEventEnumerator_orbix(std::vector<MPEvent> events);

    // A system-exclusive record of port that owns a malloc copy of body (the bytes
    // behind 0xF0); type kMPEventConsumed when out of memory.
    static MPEvent sysexEvent(std::uint32_t port, const QByteArray &body);

    // How many records have been handed out.
    int handedOut() const { return m_handedOut; }

    HRESULT count(int *events) override;
    // Records whose type has no bit of mask are passed over and stay the host's.
    HRESULT first(int *got, MPEvent *event, int *more, unsigned int mask) override;
    HRESULT next(int *got, MPEvent *event, int *more, unsigned int mask) override;

protected:
    ~CHostEventEnumerator_orbix() override;

private:
    static bool offered(const MPEvent &event, unsigned int mask);

    std::vector<MPEvent> m_events;
    std::size_t m_next = 0;
    int m_handedOut = 0;
};

/*
 * Coalesces bursts of announcements: while a call is queued, further ones add nothing, and the
 * state is read only when the call runs.
 */
#include "consolesignals.h"

CConsoleSignals_orbix::CConsoleSignals_orbix(std::atomic<int> &onlineState)
    : m_onlineState(onlineState)
{ }

void CConsoleSignals_orbix::announceOnline()
{
    if (m_onlinePending.exchange(true))
        return;
    queueCall([this] {
        // Cleared before the state is read, so a change after the read queues another call.
        m_onlinePending = false;
        const bool online = (m_onlineState.load() & 3) == 3;
        if (online == m_announcedOnline)
            return;
        m_announcedOnline = online;
        emit onlineChanged(online);
    });
}

void CConsoleSignals_orbix::announceEditMenu()
{
    if (m_editMenuPending.exchange(true))
        return;
    queueCall([this] {
        m_editMenuPending = false;
        emit editMenuChanged();
    });
}

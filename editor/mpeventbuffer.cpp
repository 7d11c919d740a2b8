/*
 * Passes event records through a mutex-guarded ring in which m_read marks the oldest and m_count
 * the number queued; the write slot is derived from both. Records are copied shallowly, so the
 * side that gives one up blanks its copy and each data block keeps one owner. Discarded events are
 * consumed after the lock is released.
 */
#include "mpeventbuffer.h"

#include <algorithm>

MPEventBuffer::MPEventBuffer(unsigned int capacity)
    : m_capacity(std::max(capacity, 16u))
    , m_events(m_capacity)
{ }

MPEventBuffer::~MPEventBuffer()
{
    clear();
}

MPEventBuffer::PushResult MPEventBuffer::push(MPEvent &event)
{
    PushResult result;
    {
        std::lock_guard lock(m_mutex);
        if (m_count < m_capacity) {
            result = {true, m_count == 0};
            // With capacity 16, m_read 14 and m_count 3, the slot is 17 % 16 = 1.
            m_events[(m_read + m_count) % m_capacity] = event;
            ++m_count;
        } else {
            ++m_overflow;
        }
    }
    if (result.stored) {
        event.data = nullptr;
        event.type = kMPEventConsumed;
    } else {
        consumeMPEvent(event);
    }
    return result;
}

bool MPEventBuffer::pop(MPEvent &out)
{
    std::lock_guard lock(m_mutex);
    if (m_count == 0) {
        out = MPEvent();
        out.type = kMPEventConsumed;
        return false;
    }
    out = m_events[m_read];
    m_events[m_read] = MPEvent();
    --m_count;
    m_read = (m_read + 1) % m_capacity;
    return true;
}

void MPEventBuffer::clear()
{
    std::vector<MPEvent> dropped;
    {
        std::lock_guard lock(m_mutex);
        // Reserved before the first removal, so a failed allocation leaves the ring intact.
        dropped.reserve(m_count);
        for (; m_count > 0; --m_count) {
            dropped.push_back(m_events[m_read]);
            m_events[m_read] = MPEvent();
            m_read = (m_read + 1) % m_capacity;
        }
    }
    for (MPEvent &event : dropped)
        consumeMPEvent(event);
}

unsigned int MPEventBuffer::count() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

std::uint64_t MPEventBuffer::overflowCount() const
{
    std::lock_guard lock(m_mutex);
    return m_overflow;
}

#pragma once

#include <mpevent.h>

#include <cstdint>
#include <mutex>
#include <vector>

// A fixed ring of received events between the host's thread and the event pusher. It
// never grows: when it is full the newest event is lost (its data freed) and counted.
// Records in the ring own their data blocks.
class MPEventBuffer
{
public:
    struct PushResult
    {
        bool stored = false;
        // The ring was empty before: the consumer may be waiting.
        bool wasEmpty = false;
    };

    // capacity at least 16.
    explicit MPEventBuffer(unsigned int capacity);
    // Frees the data of every event still queued.
    virtual ~MPEventBuffer();
    MPEventBuffer(const MPEventBuffer &) = delete;
    MPEventBuffer &operator=(const MPEventBuffer &) = delete;

    // Takes the record and its data block; the caller's record is marked consumed either
    // way.
    PushResult push(MPEvent &event);
    // The oldest event into out; false (and out marked consumed) when the ring is empty.
    bool pop(MPEvent &out);
    // Drops every queued event and frees their data.
    void clear();

    unsigned int count() const;
    unsigned int capacity() const { return m_capacity; }
    // Events lost because the ring was full.
    std::uint64_t overflowCount() const;

private:
    mutable std::mutex m_mutex;
    unsigned int m_read = 0;
    unsigned int m_count = 0;
    const unsigned int m_capacity;
    std::vector<MPEvent> m_events;
    std::uint64_t m_overflow = 0;
};

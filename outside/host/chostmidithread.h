#pragma once

#include "host_global.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class IMPEventFilter;

// The host's MIDI input thread: messages that arrive from the devices are queued and
// offered, in batches and in order, to the editor's event filter (MPFilterEvents), on
// this thread. Thread-safe.
class ORBIX_HOST_EXPORT CHostMidiThread_orbix
{
public:
    // capacity: messages that may wait; newer ones are dropped (counted). batchSize:
    // most events per MPFilterEvents call.
    explicit CHostMidiThread_orbix(int capacity = 65536, int batchSize = 256);
    ~CHostMidiThread_orbix();
    CHostMidiThread_orbix(const CHostMidiThread_orbix &) = delete;
    CHostMidiThread_orbix &operator=(const CHostMidiThread_orbix &) = delete;

    // The filter is counted while it is set; null drops what arrives.
    void setFilter(IMPEventFilter *filter);
    // One whole system-exclusive message, F0 ... F7, from the device on port. False when
    // it is not one or the queue is full; the message is then dropped.
    bool receive(std::uint32_t port, const QByteArray &message);
    // Waits until everything received so far has been offered; false on time-out.
    bool waitUntilOffered(std::chrono::milliseconds timeout);

    std::uint64_t offeredCount() const;
    std::uint64_t droppedCount() const;

private:
    struct Pending
    {
        std::uint32_t port;
        QByteArray body;
    };
    void run();

    const std::size_t m_capacity;
    const std::size_t m_batchSize;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Pending> m_queue;
    IMPEventFilter *m_filter = nullptr;
    bool m_offering = false;
    bool m_stop = false;
    std::uint64_t m_offered = 0;
    std::uint64_t m_dropped = 0;
    std::thread m_thread;
};

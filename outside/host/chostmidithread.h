#pragma once

#include "chostqueuethread.h"
#include "host_global.h"

#include <QByteArray>

#include <cstdint>

class IMPEventFilter;

namespace NS_Host {
// A received message waiting to be offered: the body behind 0xF0.
struct TInputMessage
{
    std::uint32_t port = 0;
    QByteArray body;
};
} // namespace NS_Host

// The host's MIDI input thread: messages that arrive from the devices are queued and
// offered, in batches and in order, to the editor's event filter (MPFilterEvents), on
// this thread. Thread-safe.
class ORBIX_HOST_EXPORT CHostMidiThread_orbix : private THostQueueThread_orbix<NS_Host::TInputMessage>
{
public:
    // capacity: messages that may wait; newer ones are dropped (counted). batchSize:
    // most events per MPFilterEvents call.
    explicit CHostMidiThread_orbix(int capacity = 65536, int batchSize = 256);
    ~CHostMidiThread_orbix() override;

    // The filter is counted while it is set; null drops what arrives.
    void setFilter(IMPEventFilter *filter);
    // One whole system-exclusive message, F0 ... F7, from the device on port. False when
    // it is not one or the queue is full; the message is then dropped.
    bool receive(std::uint32_t port, const QByteArray &message);
    // Waits until everything received so far has been offered; false on time-out.
    bool waitUntilOffered(std::chrono::milliseconds timeout) { return waitUntilIdle(timeout); }

    std::uint64_t offeredCount() { return guarded(m_offered); }
    std::uint64_t droppedCount() { return guarded(m_dropped); }

private:
    void process(std::vector<NS_Host::TInputMessage> &batch) override;

    IMPEventFilter *m_filter = nullptr;
    std::uint64_t m_offered = 0;
    std::uint64_t m_dropped = 0;
};

#pragma once

#include "chostcounted.h"
#include "chostqueuethread.h"
#include "host_global.h"

#include <impasyncoutput.h>

#include <QByteArray>

#include <cstdint>
#include <functional>

namespace NS_Host {
// One message as sent: the body behind 0xF0, up to and with 0xF7.
struct TOutputMessage
{
    std::uint32_t port = 0;
    std::uint64_t sequence = 0;
    QByteArray body;
};
} // namespace NS_Host

// The host's asynchronous MIDI output: sendEvents copies each system-exclusive event's
// data and returns at once; a thread of its own hands the messages, in order, to the
// receiver (the device on the port). Thread-safe.
class ORBIX_HOST_EXPORT CHostAsyncOutput_orbix : public THostUnknown_orbix<IMPAsyncOutput, IID_IMPAsyncOutput_orbix>,
                                                 private THostQueueThread_orbix<NS_Host::TOutputMessage>
{
public:
    using Message = NS_Host::TOutputMessage;
    using Receiver = std::function<void(const Message &message)>;

    // capacity: messages that may wait for delivery; more are refused (E_FAIL).
    explicit CHostAsyncOutput_orbix(int capacity = 16384);

    // Called on the output's thread. After this returns the old receiver is not called
    // any more (unless this runs inside it).
    void setReceiver(Receiver receiver);
    // Waits until every message sent so far has been delivered; false on time-out.
    bool waitUntilDelivered(std::chrono::milliseconds timeout) { return waitUntilIdle(timeout); }
    std::uint64_t deliveredCount() { return guarded(m_delivered); }
    std::uint64_t refusedCount() { return guarded(m_refused); }

    // Whole batch or nothing: E_POINTER for a null record list or a record without data,
    // E_INVALIDARG for a record that is not a system-exclusive message, E_FAIL when the
    // queue is full.
    HRESULT sendEvents(const MPEvent *events, int count) override;

protected:
    // Stops the thread; messages not yet delivered are dropped.
    ~CHostAsyncOutput_orbix() override;

private:
    void process(std::vector<Message> &batch) override;

    std::uint64_t m_delivered = 0;
    std::uint64_t m_refused = 0;
    Receiver m_receiver;
};

#pragma once

#include "cmarshallreceiver_orbix.h"

#include <hostloop.h>
#include <tsanhandover.h>

#include <mutex>
#include <shared_mutex>

// Held shared while a marshalled event is posted, so that posting threads do not queue
// up behind each other; taken whole before a receiver deletes queued ones and while the
// dispatcher or the wake timer changes.
std::shared_mutex &marshallPostMutex();
// Qt's queue lock orders a post before its delivery, so the event's fields, written on
// the posting thread, are seen whole; ThreadSanitizer cannot see into Qt, so the post
// publishes the event to it and the delivery takes it, on the event's own address (no
// line that the posting threads contend for).
inline void publishMarshalled(void *event) { NS_Utilities::tsanRelease(event); }
inline void takeMarshalled(void *event) { NS_Utilities::tsanAcquire(event); }
// For the same reason, under it posts hold the post lock whole: Qt's queue, which the
// posting threads write in turn under Qt's lock, would look unguarded.
#if defined(ORBIX_TSAN)
using TMarshallPostLock = std::unique_lock<std::shared_mutex>;
#else
using TMarshallPostLock = std::shared_lock<std::shared_mutex>;
#endif

// The own application's host tick, which a marshalled post makes due at once; null once
// it is removed. Under the post lock.
void setMarshallWakeTimer(NS_Platform::EventLoopTimerRef timer);

// The receiver of every marshalled event posted without a receiver of its own. Runs the
// event's callback and swallows every other event.
class CMarshallDispatcher final : public CMarshallReceiver_orbix
{
protected:
    bool event(QEvent *event) override;
};

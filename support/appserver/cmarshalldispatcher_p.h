#pragma once

#include "cmarshallreceiver_orbix.h"

#include <hostloop.h>

#include <mutex>
#include <shared_mutex>

// Held shared while a marshalled event is posted, so that posting threads do not queue
// up behind each other; taken whole before a receiver deletes queued ones and while the
// dispatcher or the wake timer changes.
std::shared_mutex &marshallPostMutex();
// Qt's queue lock orders a post before its delivery, so the event's fields, written on
// the posting thread, are seen whole; ThreadSanitizer cannot see into Qt, so the post
// publishes the event to it and the delivery takes it, on the event's own address (no
// line that the posting threads contend for). Nothing in other builds.
#if defined(__SANITIZE_THREAD__)
#define ORBIX_MARSHALL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORBIX_MARSHALL_TSAN 1
#endif
#endif
// For the same reason, under it posts hold the post lock whole: Qt's queue, which the
// posting threads write in turn under Qt's lock, would look unguarded.
#if defined(ORBIX_MARSHALL_TSAN)
#include <sanitizer/tsan_interface.h>
inline void publishMarshalled(void *event) { __tsan_release(event); }
inline void takeMarshalled(void *event) { __tsan_acquire(event); }
using TMarshallPostLock = std::unique_lock<std::shared_mutex>;
#else
inline void publishMarshalled(void *) { }
inline void takeMarshalled(void *) { }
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

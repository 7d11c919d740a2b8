#pragma once

#include "cmarshallreceiver_orbix.h"

#include <hostloop.h>

#include <atomic>
#include <mutex>

// Held while a marshalled event is posted; taken before a receiver deletes queued ones.
std::mutex &marshallPostMutex();
// Counts posts: a post adds one (release) once its event is made and before Qt has it,
// and delivery loads it (acquire) before the event is read. So the event's fields,
// written on the sending thread, are seen whole (also by ThreadSanitizer, which cannot
// see Qt's own queue lock) without a lock per delivered event that the posters contend for.
std::atomic<unsigned> &marshallPosts();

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

#pragma once

#include "cmarshallreceiver_orbix.h"

#include <mutex>

// Held while a marshalled event is posted; taken before one is read or deleted.
std::mutex &marshallPostMutex();

// The receiver of every marshalled event posted without a receiver of its own. Runs the
// event's callback and swallows every other event.
class CMarshallDispatcher final : public CMarshallReceiver_orbix
{
protected:
    bool event(QEvent *event) override;
};

#pragma once

#include "utilities_global.h"

#include <QObject>

#include <functional>

// A QObject that runs calls queued to it from any thread, on its own thread, from its
// event loop; a call still queued when the receiver is deleted goes with it, unrun.
//
// Qt's queue orders a post before its delivery, but inside the uninstrumented Qt
// library; a call queued with QMetaObject::invokeMethod is also made and freed there,
// out of ThreadSanitizer's sight. Here the call's event is made, run and freed by this
// code, which tells ThreadSanitizer of the hand-over, so a worker's announcements read
// as ordered as they are.
class ORBIX_UTILITIES_EXPORT CQueuedCallReceiver_orbix : public QObject
{
public:
    using QObject::QObject;

    // Any thread, while the receiver lives.
    void queueCall(std::function<void()> call);

protected:
    // Runs a queued call; any other event goes to QObject.
    bool event(QEvent *event) override;
};

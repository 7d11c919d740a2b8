#pragma once

#include "appserver_global.h"

#include <QObject>

// A receiver of marshalled events on the GUI thread. The application server's dispatcher
// is one; a caller whose calls must die with an object of its own derives one and posts
// to it with CAppServer_orbix::postMarshallEvent(event, receiver): an event still queued
// when its receiver is deleted goes with it, undelivered, so no callback runs whose code
// may be gone by then.
//
// Delivering pairs with the post's count and deleting takes the post lock: the event's
// fields, written on the sending thread, are seen whole here (and by ThreadSanitizer,
// which cannot see Qt's own queue lock). So a receiver is never deleted while its thread
// posts.
class ORBIX_APPSERVER_EXPORT CMarshallReceiver_orbix : public QObject
{
public:
    // Lives on the application's thread, whichever thread makes it.
    CMarshallReceiver_orbix();
    ~CMarshallReceiver_orbix() override;

    CMarshallReceiver_orbix(const CMarshallReceiver_orbix &) = delete;
    CMarshallReceiver_orbix &operator=(const CMarshallReceiver_orbix &) = delete;

protected:
    // Runs a marshalled event; any other event goes to QObject.
    bool event(QEvent *event) override;
    // Runs a marshalled event and answers true; answers false for any other event.
    bool runMarshalled(QEvent *event);
};

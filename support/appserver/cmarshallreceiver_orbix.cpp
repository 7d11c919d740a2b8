#include "cmarshallreceiver_orbix.h"

#include "cmarshalldispatcher_p.h"
#include "tmarshallevent_orbix.h"

#include <QCoreApplication>

std::shared_mutex &marshallPostMutex()
{
    static std::shared_mutex mutex;
    return mutex;
}

CMarshallReceiver_orbix::CMarshallReceiver_orbix()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        moveToThread(application->thread());
}

CMarshallReceiver_orbix::~CMarshallReceiver_orbix()
{
    // QObject deletes the events still queued for this receiver, allocated and written
    // on the posting threads: pairs with the lock held while they were posted.
    std::lock_guard sync(marshallPostMutex());
}

bool CMarshallReceiver_orbix::event(QEvent *event)
{
    return runMarshalled(event) || QObject::event(event);
}

bool CMarshallReceiver_orbix::runMarshalled(QEvent *event)
{
    // Before the event is read at all: its type too was written on the posting thread.
    takeMarshalled(event);
    if (!TMarshallEvent_orbix::isMarshallType(event->type()))
        return false;
    static_cast<TMarshallEvent_orbix *>(event)->process();
    return true;
}

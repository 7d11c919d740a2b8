#include "cmarshallreceiver_orbix.h"

#include "cmarshalldispatcher_p.h"
#include "tmarshallevent_orbix.h"

#include <QCoreApplication>

std::mutex &marshallPostMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::atomic<unsigned> &marshallPosts()
{
    static std::atomic<unsigned> posts{0};
    return posts;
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
    // Pairs with the count of the post, before the event is read at all: its type too
    // was written on the sending thread.
    marshallPosts().load(std::memory_order_acquire);
    if (!TMarshallEvent_orbix::isMarshallType(event->type()))
        return false;
    static_cast<TMarshallEvent_orbix *>(event)->process();
    return true;
}

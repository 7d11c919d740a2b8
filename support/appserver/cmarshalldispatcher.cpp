#include "cmarshalldispatcher_p.h"

#include "tmarshallevent_orbix.h"

CMarshallDispatcher::CMarshallDispatcher(std::mutex &postMutex)
    : m_postMutex(postMutex)
{
}

bool CMarshallDispatcher::event(QEvent *event)
{
    {
        // Pairs with the lock held while posting: the event's fields (its type too),
        // written on the sending thread, are visible here (and to ThreadSanitizer, which
        // cannot see Qt's own queue lock).
        std::lock_guard sync(m_postMutex);
    }
    if (!TMarshallEvent_orbix::isMarshallType(event->type()))
        return true;
    static_cast<TMarshallEvent_orbix *>(event)->process();
    return true;
}

/*
 * Answers true for every event, so QObject's own handling never sees one.
 */
#include "cmarshalldispatcher_p.h"

bool CMarshallDispatcher::event(QEvent *event)
{
    runMarshalled(event);
    return true;
}

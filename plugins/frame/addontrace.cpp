/*
 * Passes a printf-style message on to traceObject under the name ORBIX_ADDON_TRACE.
 */
#include "addontrace.h"

#include <objecttrace.h>

void AddOnTrace(const char *text, ...)
{
    va_list args;
    va_start(args, text);
    NS_Utilities::traceObject("ORBIX_ADDON_TRACE", text, args);
    va_end(args);
}

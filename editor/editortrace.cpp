/*
 * Packs the printf-style arguments into a va_list for the object tracer.
 */
#include "editortrace.h"

#include <objecttrace.h>

void EditorTrace(const char *text, ...)
{
    va_list args;
    va_start(args, text);
    NS_Utilities::traceObject("ORBIX_EDITOR_TRACE", text, args);
    va_end(args);
}

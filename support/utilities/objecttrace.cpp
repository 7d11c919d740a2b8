/*
 * Formats one trace line to stderr and flushes it at once, so that it is out even if the process
 * dies next.
 */
#include "objecttrace.h"

#include <cstdio>
#include <cstdlib>

namespace NS_Utilities {

void traceObject(const char *switchName, const char *text, va_list args)
{
#ifdef NDEBUG
    (void)switchName;
    (void)text;
    (void)args;
#else
    const char *wanted = switchName ? std::getenv(switchName) : nullptr;
    if (!wanted || !*wanted || !text)
        return;
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
#endif
}

} // namespace NS_Utilities

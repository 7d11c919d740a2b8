#include "editortrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void EditorTrace(const char *text, ...)
{
#ifdef NDEBUG
    (void)text;
#else
    const char *wanted = std::getenv("ORBIX_EDITOR_TRACE");
    if (!wanted || !*wanted || !text)
        return;
    va_list args;
    va_start(args, text);
    std::vfprintf(stderr, text, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
#endif
}

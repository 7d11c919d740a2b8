#pragma once

#include "utilities_global.h"

#include <cstdarg>

namespace NS_Utilities {

// The trace of counted objects (construction, AddRef, Release): silent in a release
// build; a debug build writes the line to stderr while the environment variable
// switchName is set. Each library wraps it in a trace function with its own switch.
ORBIX_UTILITIES_EXPORT void traceObject(const char *switchName, const char *text, va_list args);

} // namespace NS_Utilities

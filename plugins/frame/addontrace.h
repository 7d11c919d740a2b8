#pragma once

// The trace of the plug-in objects (construction, AddRef, Release). Silent in a release
// build; a debug build writes to stderr while ORBIX_ADDON_TRACE is set.
void AddOnTrace(const char *text, ...) __attribute__((format(printf, 1, 2)));

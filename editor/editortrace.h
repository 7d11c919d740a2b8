#pragma once

#include "genericeditor_global.h"

// The trace of the editor's counted objects (construction, AddRef, Release). Silent in a
// release build; a debug build writes to stderr while ORBIX_EDITOR_TRACE is set.
ORBIX_GENERICEDITOR_EXPORT void EditorTrace(const char *text, ...) __attribute__((format(printf, 1, 2)));

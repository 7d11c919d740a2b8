#pragma once

#include "genericeditor_global.h"

#include <guid.h>

// The component factory that the host calls by name: a new CompIMPInitialise for the
// IMPInitialise type id, null for any other, each as an IUnknown with one reference for
// the caller. The allocator is not used. Nothing is thrown: a component that cannot be
// made gives null.
extern "C" ORBIX_GENERICEDITOR_EXPORT void *MacLoaderFactory(void *allocator, const V_GUID_orbix &typeId);

#pragma once

#include "genericeditor_global.h"

#include <igenericeditorplugininterface_orbix.h>

class QLibrary;

// Unloading a plug-in library safely. Its plug-in object is released first, but windows
// it made may still be alive, or closed and waiting for their deferred delete: their code
// lives in the library. The frame counts them (liveCount); the library is unloaded only
// while that count is zero, after the deferred deletes have run.
namespace NSPlugInUnload {

// Takes the library. Unloads it now when nothing of it is alive once the pending deferred
// deletes have run; otherwise the GUI thread tries again after later deferred deletes,
// for as long as the application lives. A library that answers no count is unloaded now.
ORBIX_GENERICEDITOR_EXPORT void unloadWhenUnused(QLibrary *library, OrbixLiveCountFunction liveCount);

// Libraries that wait for their last window.
ORBIX_GENERICEDITOR_EXPORT int waitingLibraries();

} // namespace NSPlugInUnload

#pragma once

#include "console_global.h"

#include <iunknown.h>

// The console model's factory: a new object with one reference, owned by the caller.
// QueryInterface answers IUnknown (counted) and IID_IMemAPI_orbix with the console
// model, which is not counted and lives until the factory's last Release.
extern "C" ORBIX_CONSOLE_EXPORT IUnknown *MemAPI_Factory();

#pragma once

#include "platform_global.h"

#include <guid.h>

// The plug-in services of the platform: factories registered by id, each making
// instances of the types it declares.
namespace NS_Platform {

// Returns a new instance (an IUnknown* with one reference) for the type, or null.
using CFPlugInFactoryFunction = void *(*)(void *allocator, const V_GUID_orbix &typeId);

ORBIX_PLATFORM_EXPORT bool CFPlugInRegisterFactoryFunction(const V_GUID_orbix &factoryId,
                                                           CFPlugInFactoryFunction function);
ORBIX_PLATFORM_EXPORT bool CFPlugInRegisterPlugInType(const V_GUID_orbix &factoryId,
                                                      const V_GUID_orbix &typeId);
ORBIX_PLATFORM_EXPORT bool CFPlugInUnregisterFactory(const V_GUID_orbix &factoryId);

// The factory's instance of the type, or null when the factory is unknown or does not
// make that type.
ORBIX_PLATFORM_EXPORT void *CFPlugInInstanceCreate(void *allocator, const V_GUID_orbix &factoryId,
                                                   const V_GUID_orbix &typeId);

} // namespace NS_Platform

#pragma once

#include "utilities_global.h"

#include <guid.h>
#include <iunknown.h>

class QString;

// Adds increment to *target as one atomic operation and returns the value from before.
// +0 is an atomic read. Every reference and use count goes through it.
ORBIX_UTILITIES_EXPORT long InterlockedExchangeAdd(long *target, long increment);

// A zero-terminated UTF-16 string from malloc; the receiver frees it with free().
// A null or empty text gives an empty string (one zero unit); null only when out of memory.
ORBIX_UTILITIES_EXPORT unsigned short *CreateOLEString(const unsigned short *text);
ORBIX_UTILITIES_EXPORT unsigned short *CreateOLEString(const QString &text);

// The id of the interface through which an instance is told its factory and type.
inline constexpr V_GUID_orbix IID_IInstanceInitialise_orbix{0x814B47E3, 0xF1BF, 0x4F0B, 0xBF, 0xA4,
                                                            0x2F, 0x52, 0xC0, 0x43, 0x83, 0xB7};

class IInstanceInitialise : public IUnknown
{
public:
    virtual HRESULT initialiseInstance(const V_GUID_orbix &factoryId, const V_GUID_orbix &typeId) = 0;

protected:
    ~IInstanceInitialise() = default;
};

// A new instance of the type from the factory, initialised through IInstanceInitialise
// when it has that interface. Null when it cannot be made or refuses initialisation.
// The caller owns the one reference of the result.
ORBIX_UTILITIES_EXPORT IUnknown *CreateIUnknown(const V_GUID_orbix &typeId, const V_GUID_orbix &factoryId);

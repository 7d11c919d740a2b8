#pragma once

#include "guid.h"
#include "hresult.h"

// The root of every counted interface, in the CFPlugIn operation order. Objects are
// released, never deleted, by their users.
class IUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void **object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// IUnknown's own id, 00000000-0000-0000-C000-000000000046.
inline constexpr V_GUID_orbix IID_IUnknown_orbix{0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00,
                                                 0x00, 0x00, 0x00, 0x46};

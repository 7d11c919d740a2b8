#pragma once

#include "iunknown.h"

#include <cstdint>

class IConnectionPoint;

// B196B284-BAB4-101A-B69C-00AA00341D07
inline constexpr V_GUID_orbix IID_IConnectionPointContainer_orbix(0xB196B284, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA,
                                                                  0x00, 0x34, 0x1D, 0x07);
// B196B286-BAB4-101A-B69C-00AA00341D07
inline constexpr V_GUID_orbix IID_IConnectionPoint_orbix(0xB196B286, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34,
                                                         0x1D, 0x07);

// The host object's connection points, one per sink interface.
class IConnectionPointContainer : public IUnknown
{
public:
    // *point counted for the caller; E_NOINTERFACE (and null) for an unknown interface.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// One sink interface of the host: advised sinks receive its calls.
class IConnectionPoint : public IUnknown
{
public:
    // The point asks sink for its interface and holds that reference until Unadvise.
    virtual HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) = 0;
    virtual HRESULT Unadvise(std::uint32_t cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

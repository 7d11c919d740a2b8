#pragma once

#include "istream.h"

// 00000109-0000-0000-C000-000000000046
inline constexpr V_GUID_orbix IID_IPersistStream_orbix{0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00,
                                                       0x00,       0x00,   0x00,   0x00, 0x46};

using CLSID = V_GUID_orbix;
using BOOL = int;

struct ULARGE_INTEGER
{
    std::uint64_t QuadPart = 0;
};

// How the host saves the editor's state inside its own session and gives it back.
class IPersistStream : public IUnknown
{
public:
    // IPersist
    virtual HRESULT GetClassID(CLSID *classId) = 0;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream *stream) = 0;
    virtual HRESULT Save(IStream *stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER *size) = 0;

protected:
    ~IPersistStream() = default;
};

#pragma once

#include "iunknown.h"

// The host's byte stream that the session is saved into and loaded from. Read gives
// S_FALSE when fewer bytes than asked were there.
class IStream : public IUnknown
{
public:
    virtual HRESULT Read(void *buffer, ULONG count, ULONG *read) = 0;
    virtual HRESULT Write(const void *buffer, ULONG count, ULONG *written) = 0;

protected:
    ~IStream() = default;
};

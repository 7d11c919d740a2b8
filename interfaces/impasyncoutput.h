#pragma once

#include "iunknown.h"

struct MPEvent;

// 0452225B-B92F-42EB-8102-58586AA52C22
inline constexpr V_GUID_orbix IID_IMPAsyncOutput_orbix(0x0452225B, 0xB92F, 0x42EB, 0x81, 0x02, 0x58, 0x58, 0x6A, 0xA5,
                                                       0x2C, 0x22);

// The host's MIDI output. sendEvents copies what it needs of the records and their data
// before it returns: the caller keeps both. It must not block on the delivery.
class IMPAsyncOutput : public IUnknown
{
public:
    virtual HRESULT sendEvents(const MPEvent *events, int count) = 0;

protected:
    ~IMPAsyncOutput() = default;
};

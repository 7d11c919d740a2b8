#pragma once

#include "iunknown.h"

// 0958ECAB-6709-4267-9696-33D56FEC4F6A: the sink, and the connection point the editor
// joins on the host object.
inline constexpr V_GUID_orbix IID_IMPNotificationSink_orbix(0x0958ECAB, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F,
                                                            0xEC, 0x4F, 0x6A);

// 9DD48DE6-9F3F-4E80-BCB5-4482A5B5240A: the machine's MIDI ports have changed.
inline constexpr V_GUID_orbix kMPNotificationPortsChanged(0x9DD48DE6, 0x9F3F, 0x4E80, 0xBC, 0xB5, 0x44, 0x82, 0xA5,
                                                          0xB5, 0x24, 0x0A);

// A notification starts with its 16-byte event id in textual byte order; the rest is
// the host's.
class IMPNotificationSink : public IUnknown
{
public:
    virtual HRESULT MPNotify(const void *notification) = 0;

protected:
    ~IMPNotificationSink() = default;
};

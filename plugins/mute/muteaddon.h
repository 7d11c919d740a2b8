#pragma once

#include <caddonbase_orbix.h>

// The mute group assign window's class id, in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kMuteAssignWindowClassId{0xECBC421C, 0xA96B, 0x47A8,
                                                       0x86, 0x0F, 0xC6, 0xDB, 0x13, 0x31, 0x31, 0x40};
// clang-format on

// The mute group assign plug-in: one window, opened by its class id (the console asks
// for it), without a menu item.
class MuteAddOn final : public CAddOnBase_orbix
{
public:
    MuteAddOn();
};

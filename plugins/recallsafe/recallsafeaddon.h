#pragma once

#include <caddonbase_orbix.h>

// The recall safe window's class id (also the plug-in's), in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kRecallSafeWindowClassId{0x6DB05177, 0x93B1, 0x4D19,
                                                       0xB4, 0xB0, 0x8D, 0x8B, 0x12, 0x60, 0xAC, 0x5E};
// clang-format on

// The recall safe plug-in: the recall safe window, which the scene window shows as a
// page, and the output isolation setup dialog that the window's SETUP button opens.
// Neither has a menu item.
class RecallSafeAddOn final : public CAddOnBase_orbix
{
public:
    RecallSafeAddOn();
};

#pragma once

#include <caddonbase_orbix.h>

// The DCA group assign window's class id, in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kDCAAssignWindowClassId{0xA0C5F605, 0x06AE, 0x42A5,
                                                      0xBC, 0x95, 0x36, 0xF4, 0xEF, 0xB7, 0xD5, 0x63};
// clang-format on

// The DCA group assign plug-in: one window, opened by its class id (the console asks
// for it), without a menu item.
class DCAAddOn final : public CAddOnBase_orbix
{
public:
    DCAAddOn();
};

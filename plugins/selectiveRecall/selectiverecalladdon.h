#pragma once

#include <caddonbase_orbix.h>

// The selective recall window's class id (also the plug-in's), in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kSelectiveRecallWindowClassId{0x1083A0FA, 0xFFEB, 0x4388,
                                                            0x84, 0xC3, 0xF1, 0xAF, 0x1A, 0x1B, 0xB9, 0x6D};
// clang-format on

// The selective recall plug-in: one window, the page that the scene window shows on its
// SELECTIVE RECALL tab. It has no menu item: the scene window opens it by class id.
class SelectiveRecallAddOn final : public CAddOnBase_orbix
{
public:
    SelectiveRecallAddOn();
};

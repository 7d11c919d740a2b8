#pragma once

#include <caddonbase_orbix.h>

// The ST IN window's class id, in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kStereoWindowClassId{0x957F37B6, 0xDC40, 0x499B,
                                                   0x8D, 0x9F, 0x06, 0x9D, 0x93, 0x0B, 0xF6, 0x02};
// clang-format on

// The stereo input plug-in: the ST IN window in the Windows menu.
class StereoAddOn final : public CAddOnBase_orbix
{
public:
    StereoAddOn();

protected:
    // Only its own window: another plug-in's window is none of its business.
    bool answersForWindow(QWidget *window) const override;
};

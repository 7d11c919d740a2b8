#pragma once

#include <caddonbase_orbix.h>

// The FX RTN window's class id, in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kFxrtnWindowClassId{0x1BB3DDF0, 0x1986, 0x4972,
                                                  0x9D, 0xAA, 0x71, 0xC2, 0x8E, 0x49, 0x5D, 0x42};
// clang-format on

// The effect return plug-in: the FX RTN window in the Windows menu.
class FxrtnAddOn final : public CAddOnBase_orbix
{
public:
    FxrtnAddOn();

protected:
    // Only its own window: another plug-in's window is none of its business.
    bool answersForWindow(QWidget *window) const override;
};

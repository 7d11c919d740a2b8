#pragma once

#include "inputmeter.h"

#include <tmeterpagewindow.h>

// The input meter page's class id, in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kInputMeterClassId{0x42D0D534, 0x3D24, 0x44F1,
                                                 0xB6, 0x68, 0xB5, 0x59, 0xCB, 0xFC, 0x18, 0xD5};
// clang-format on

class inputMeterIEditorExtensions : public TMeterPageWindow_orbix<inputMeter>
{
    Q_OBJECT

public:
    explicit inputMeterIEditorExtensions(const TEditorWindowContext_orbix &context);

protected:
    void attachPage(IMemAPI *model) override;
};

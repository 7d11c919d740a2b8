#pragma once

#include "outputmeter.h"

#include <tmeterpagewindow.h>

// The output meter page's class id, in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kOutputMeterClassId{0xC743D322, 0x4638, 0x4F51,
                                                  0x99, 0x92, 0x90, 0xDF, 0xE9, 0xB1, 0xDD, 0x45};
// clang-format on

class outputMeterIEditorExtensions : public TMeterPageWindow_orbix<outputMeter>
{
    Q_OBJECT

public:
    explicit outputMeterIEditorExtensions(const TEditorWindowContext_orbix &context);

protected:
    void attachPage(IMemAPI *model) override;
    HRESULT savePrivateState(QVariant &) override { return E_FAIL; }
    HRESULT restorePrivateState(const QVariant &) override { return E_FAIL; }
};

#pragma once

#include "inputgrmeter.h"

#include <tmeterpagewindow.h>

// The input gain-reduction page's class id, in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kInputGRMeterClassId{0xDCDD1F33, 0x10BB, 0x4173,
                                                   0xA4, 0x65, 0xC6, 0xBC, 0xCB, 0x93, 0x5A, 0x7A};
// clang-format on

class inputGRMeterIEditorExtensions : public TMeterPageWindow_orbix<inputGRMeter>
{
    Q_OBJECT

public:
    explicit inputGRMeterIEditorExtensions(const TEditorWindowContext_orbix &context);

protected:
    void attachPage(IMemAPI *model) override;
    HRESULT savePrivateState(QVariant &) override { return E_FAIL; }
    HRESULT restorePrivateState(const QVariant &) override { return E_FAIL; }
};

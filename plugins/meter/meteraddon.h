#pragma once

#include <caddonbase_orbix.h>

// The meter window's class id, in textual byte order; every entry carries it.
// clang-format off
inline constexpr V_GUID_orbix kMeterClassId{0x43E8E2A4, 0x68E3, 0x4A4D,
                                            0x90, 0x30, 0x5A, 0x1C, 0x02, 0xDE, 0xE8, 0x59};
// clang-format on

// The meter plug-in: one tab window of the meter pages, opened from four menu entries,
// each selecting its page. Carries the cell pictures every meter page uses.
class MeterAddOn final : public CAddOnBase_orbix
{
public:
    static constexpr int kEntryCount = 4;

    MeterAddOn();

protected:
    QWidget *newEditor(int windowId, HRESULT &result) override;
    HRESULT showPage(QWidget *window, int pageId) override;
};

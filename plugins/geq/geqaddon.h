#pragma once

#include <caddonbase_orbix.h>

// The GEQ plug-in's class id, in textual byte order; every entry carries it.
// clang-format off
inline constexpr V_GUID_orbix kGEQClassId{0x0C7E9F91, 0x94A8, 0x4EE9,
                                          0xA1, 0xF8, 0x93, 0x45, 0x24, 0xDF, 0x27, 0xD8};
// clang-format on

// The GEQ plug-in: a window locked to each of the console's 20 GEQ units (entries 1-20,
// opened by class id and page), the window that follows the console's selected unit
// (21, "Active Unit"), further locked views (22, "Additional View") and the GEQ linking
// dialog (23).
class GEQAddOn final : public CAddOnBase_orbix
{
public:
    static constexpr int kUnitEntries = 20;
    static constexpr int kActiveUnitEntry = 21;
    static constexpr int kAdditionalViewEntry = 22;
    static constexpr int kLinkingEntry = 23;

    GEQAddOn();

protected:
    QWidget *newEditor(int windowId, HRESULT &result) override;
    HRESULT showPage(QWidget *window, int pageId) override;
};

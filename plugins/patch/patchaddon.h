#pragma once

#include <caddonbase_orbix.h>

// The patch window's class id, in textual byte order; every entry carries it.
// clang-format off
inline constexpr V_GUID_orbix kPatchClassId{0xE0F7CBE2, 0x78CC, 0x405C,
                                            0xAE, 0x96, 0x67, 0x34, 0xDA, 0x91, 0x6E, 0x08};
// clang-format on

// The patch plug-in: one tab window of the patch pages, opened from six menu entries,
// each selecting its page.
class PatchAddOn final : public CAddOnBase_orbix
{
public:
    static constexpr int kEntryCount = 6;

    PatchAddOn();

protected:
    QWidget *newEditor(int windowId, HRESULT &result) override;
    HRESULT showPage(QWidget *window, int pageId) override;
};

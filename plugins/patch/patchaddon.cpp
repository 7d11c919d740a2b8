#include "patchaddon.h"

#include "patchieditorextensions.h"

#include <array>

namespace {

constexpr std::array<TAddOnEntryRow_orbix, PatchAddOn::kEntryCount> makeEntries()
{
    std::array<TAddOnEntryRow_orbix, PatchAddOn::kEntryCount> rows{};
    for (int index = 1; index <= PatchAddOn::kEntryCount; ++index) {
        const TPatchWindowPage &page = kPatchWindowPages[size_t(index - 1)];
        TAddOnEntryRow_orbix &row = rows[size_t(index - 1)];
        row.classId = kPatchClassId;
        row.caption = page.caption;
        row.menuPath = page.menuPath;
        row.menuOrder = 300;
        row.itemOrder = static_cast<unsigned short>(500 + index);
        row.tag = "PTCHEDIT";
        // One window for all six: they share its key.
        row.windowId = 1;
    }
    rows[0].shortcut = QKeyCombination(Qt::ControlModifier, Qt::Key_5);
    return rows;
}

constexpr std::array<TAddOnEntryRow_orbix, PatchAddOn::kEntryCount> kEntries = makeEntries();

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "PatchAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .entries = kEntries,
};

} // namespace

PatchAddOn::PatchAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

QWidget *PatchAddOn::newEditor(int windowId, HRESULT &result)
{
    result = E_FAIL;
    if (windowId < 1 || windowId > kEntryCount)
        return nullptr;
    auto *window = newEditorWindow<PatchIEditorExtensions>(windowContext(windowId), services());
    // The first page is always asked for, then the page of the entry.
    window->showPage(windowId - 1);
    result = S_OK;
    return window;
}

HRESULT PatchAddOn::showPage(QWidget *window, int pageId)
{
    auto *patchWindow = dynamic_cast<PatchIEditorExtensions *>(window);
    if (!patchWindow)
        return E_FAIL;
    // A page id below 1 would name no page but, complemented, show page 0 at once.
    if (pageId < 1)
        return E_INVALIDARG;
    patchWindow->showPage(pageId - 1);
    return S_OK;
}

ORBIX_ADDON_FACTORY(PatchAddOn)

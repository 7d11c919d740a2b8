/*
 * Offers the meter window through four menu entries that share a class id and a window id. The
 * entry table is built at compile time from the page list, so titles and tab order have one
 * source. Ids reach newEditor() and showPage() counted from 1, and both subtract 1 to get the
 * window's page index.
 */
#include "meteraddon.h"

#include "meterieditorextensions.h"

namespace {

constexpr std::array<TAddOnEntryRow_orbix, MeterAddOn::kEntryCount> makeEntries()
{
    constexpr std::array<const char *, MeterAddOn::kEntryCount> kMenuPaths{
        "&Windows[/]Meter[/]INPUT METER", "&Windows[/]Meter[/]OUTPUT METER", "&Windows[/]Meter[/]INPUT GR",
        "&Windows[/]Meter[/]OUTPUT GR"};
    std::array<TAddOnEntryRow_orbix, MeterAddOn::kEntryCount> rows{};
    // The index counts from 1 as the page ids do, so itemOrder runs from 901 to 904 while the
    // arrays are read from 0.
    for (int index = 1; index <= MeterAddOn::kEntryCount; ++index) {
        TAddOnEntryRow_orbix &row = rows[size_t(index - 1)];
        row.classId = kMeterClassId;
        row.caption = kMeterWindowPages[size_t(index - 1)].title;
        row.menuPath = kMenuPaths[size_t(index - 1)];
        row.menuOrder = 300;
        row.itemOrder = static_cast<unsigned short>(900 + index);
        row.tag = "METER___";
        // One window for all four: they share its key.
        row.windowId = 1;
    }
    rows[0].shortcut = QKeyCombination(Qt::ControlModifier, Qt::Key_9);
    return rows;
}

constexpr std::array<TAddOnEntryRow_orbix, MeterAddOn::kEntryCount> kEntries = makeEntries();

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "MeterAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/meter/pictures",
    .entries = kEntries,
};

} // namespace

MeterAddOn::MeterAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

QWidget *MeterAddOn::newEditor(int windowId, HRESULT &result)
{
    // For INPUT GR the id is 3, which selects page 2.
    auto *window = newEditorWindow<MeterIEditorExtensions>(windowContext(windowId), services());
    // The first page is always asked for, then the page of the entry.
    window->showPage(windowId - 1);
    result = S_OK;
    return window;
}

HRESULT MeterAddOn::showPage(QWidget *window, int pageId)
{
    // The cast gives null for a null pointer as well as for a window of another type, and both end
    // in E_FAIL.
    auto *meterWindow = dynamic_cast<MeterIEditorExtensions *>(window);
    if (!meterWindow)
        return E_FAIL;
    // A page id below 1 would name no page but, complemented, show page 0 at once.
    if (pageId < 1)
        return E_INVALIDARG;
    meterWindow->showPage(pageId - 1);
    return S_OK;
}

ORBIX_ADDON_FACTORY(MeterAddOn)

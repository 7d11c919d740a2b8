/*
 * Describes the plug-in's windows in a table built at compile time and creates the window for a
 * given entry. The table goes to the base class within one definition. newEditor() turns an entry
 * number into a GEQ window or the linking dialog, and showPage() then sets a GEQ window to a unit.
 * Entry numbers tie the table and both methods together, so a change to the numbering must be made
 * in all of them.
 */
#include "geqaddon.h"

#include "geqieditorextensions.h"
#include "linkingieditorextensions.h"

#include <conoffbutton_orbix.h>

#include <array>

namespace {

constexpr unsigned short kMenuOrder = 300;

// Entry index = position + 1; item order 1000 + index.
constexpr std::array<TAddOnEntryRow_orbix, GEQAddOn::kLinkingEntry> makeEntries()
{
    std::array<TAddOnEntryRow_orbix, GEQAddOn::kLinkingEntry> rows{};
    for (int index = 1; index <= GEQAddOn::kLinkingEntry; ++index) {
        TAddOnEntryRow_orbix &row = rows[index - 1];
        row.classId = kGEQClassId;
        row.caption = "GEQ Editor";
        row.menuOrder = kMenuOrder;
        row.itemOrder = static_cast<unsigned short>(1000 + index);
        // Only the entries that stand for one unit each, 1 to 20, carry the tag.
        if (index <= GEQAddOn::kUnitEntries)
            row.tag = "GEQ_EDIT";
    }
    TAddOnEntryRow_orbix &activeUnit = rows[GEQAddOn::kActiveUnitEntry - 1];
    activeUnit.menuPath = "&Windows[/]GEQ Editor[/]Active Unit";
    activeUnit.shortcut = QKeyCombination(Qt::ControlModifier, Qt::Key_0);
    TAddOnEntryRow_orbix &additionalView = rows[GEQAddOn::kAdditionalViewEntry - 1];
    additionalView.menuPath = "&Windows[/]GEQ Editor[/]Additional View";
    additionalView.flags = kEntrySeparatorBefore;
    TAddOnEntryRow_orbix &linking = rows[GEQAddOn::kLinkingEntry - 1];
    linking.caption = "GEQ LINKING";
    linking.flags = kEntrySingleInstance | kEntryModalDialog | kEntryReturnDialog;
    return rows;
}

constexpr std::array<TAddOnEntryRow_orbix, GEQAddOn::kLinkingEntry> kEntries = makeEntries();

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "GEQAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/geq/pictures",
    .entries = kEntries,
};

} // namespace

GEQAddOn::GEQAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

QWidget *GEQAddOn::newEditor(int windowId, HRESULT &result)
{
    // Failure is set first, so the early return for an unknown entry reports it without further
    // code.
    result = E_FAIL;
    if (windowId == kLinkingEntry) {
        result = S_OK;
        return newEditorWindow<LinkingIEditorExtensions>(windowContext(windowId));
    }
    if (windowId < 1 || windowId > kAdditionalViewEntry)
        return nullptr;
    // Every entry but the active unit's passes true here, which asks for a locked window.
    auto *window = newEditorWindow<GEQIEditorExtensions>(windowContext(windowId), windowId != kActiveUnitEntry);
    QObject::connect(window->link_button, &QAbstractButton::clicked, window,
                     &GEQIEditorExtensions::invokePairingDialog);
    result = S_OK;
    return window;
}

HRESULT GEQAddOn::showPage(QWidget *window, int pageId)
{
    // The cast gives null for a window of another kind, such as the linking dialog, and the call
    // then fails.
    auto *geqWindow = dynamic_cast<GEQIEditorExtensions *>(window);
    if (pageId < 1 || pageId > kUnitEntries || !geqWindow)
        return E_FAIL;
    // Pages count from 1 and units from 0, so page 20 selects unit 19.
    geqWindow->selectUnit(pageId - 1);
    return S_OK;
}

ORBIX_ADDON_FACTORY(GEQAddOn)

/*
 * Describes the FX RTN plug-in in constant tables: a menu entry with the window's class id, a row
 * pairing window number 1 with its creating function, and a definition joining both, which the
 * constructor passes to the base class.
 */
#include "fxrtnaddon.h"

#include "fxrtnieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kFxrtnWindowClassId,
     .caption = "FX RTN",
     .menuPath = "&Windows[/]FX RTN",
     .menuOrder = 300,
     .itemOrder = 205,
     .flags = kEntrySingleInstance | kEntryKeepOnClose,
     .tag = "FXRTN___"},
};

constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createEditorWindow<FxrtnIEditorExtensions>},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "FxrtnAddOn",
    .variant = TAddOnVariant_orbix::Bare,
    .pictureFolder = ":/orbix/fxrtn/pictures",
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

FxrtnAddOn::FxrtnAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

bool FxrtnAddOn::answersForWindow(QWidget *window) const
{
    // A null pointer or a window of another class makes the cast null and answers false.
    return dynamic_cast<FxrtnIEditorExtensions *>(window) != nullptr;
}

ORBIX_ADDON_FACTORY(FxrtnAddOn)

/*
 * Describes the direct out patch plug-in by tables alone: one entry row and a definition, from
 * which the shared patch page template makes the add-on class handed to the factory macro.
 */
#include "directoutpatchieditorextensions.h"

#include <patchpageids.h>
#include <tpatchpagewindow.h>

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    // Every patch window shows a page of its own.
    {.classId = kDirectOutPatchClassId, .caption = "DirectOutPatch Editor", .flags = 0},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "DirectOutPatchAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/directoutpatch/pictures",
    .entries = kEntries,
};

} // namespace

using DirectOutPatchAddOn = TPatchPageAddOn_orbix<DirectOutPatchIEditorExtensions, kDefinition, 7>;
ORBIX_ADDON_FACTORY(DirectOutPatchAddOn)

/*
 * Declares a one-entry add-on definition for the input patch page and passes the add-on type made
 * from it, based on the shared patch page template, to the factory macro.
 */
#include "inputpatchieditorextensions.h"

#include <patchpageids.h>
#include <tpatchpagewindow.h>

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    // Every patch window shows a page of its own.
    {.classId = kInputPatchClassId, .caption = "InputPatch Editor", .flags = 0},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "InputPatchAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/inputpatch/pictures",
    .entries = kEntries,
};

} // namespace

using InputPatchAddOn = TPatchPageAddOn_orbix<InputPatchIEditorExtensions, kDefinition, 7>;
ORBIX_ADDON_FACTORY(InputPatchAddOn)

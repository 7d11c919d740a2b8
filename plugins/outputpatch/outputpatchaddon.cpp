/*
 * Puts the output patch page into a plug-in: the definition gathers the entry table, the variant
 * and the picture folder, and the page template combines it with the window class for the factory
 * macro.
 */
#include "outputpatchieditorextensions.h"

#include <patchpageids.h>
#include <tpatchpagewindow.h>

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    // Every patch window shows a page of its own.
    {.classId = kOutputPatchClassId, .caption = "OutputPatch Editor", .flags = 0},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "OutputPatchAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/outputpatch/pictures",
    .entries = kEntries,
};

} // namespace

using OutputPatchAddOn = TPatchPageAddOn_orbix<OutputPatchIEditorExtensions, kDefinition, 8>;
ORBIX_ADDON_FACTORY(OutputPatchAddOn)

/*
 * Describes the plug-in as constant tables, one entry tied to a class id and one window tied to a
 * creator function, and hands them to the base class, so the class adds no logic of its own.
 */
#include "selectiverecalladdon.h"

#include "selectiverecallieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kSelectiveRecallWindowClassId, .caption = "SelectiveRecall Editor"},
};

constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createEditorWindow<SelectiveRecallIEditorExtensions>},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "SelectiveRecallAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/selectiveRecall/pictures",
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

SelectiveRecallAddOn::SelectiveRecallAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

ORBIX_ADDON_FACTORY(SelectiveRecallAddOn)

/*
 * Ties one class id to one window. The entry row supplies the id and caption, the window row the
 * function that builds the editor, and the definition hands both tables to the add-on base's
 * constructor.
 */
#include "dcaaddon.h"

#include "dcaieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kDCAAssignWindowClassId, .caption = "DCA Assign"},
};

QWidget *createDCAWindow(const TEditorWindowContext_orbix &context)
{
    return newEditorWindow<DCAIEditorExtensions>(context, nullptr, "DCAMuteGroupAssign");
}

constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createDCAWindow},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "DCAAddOn",
    .variant = TAddOnVariant_orbix::Bare,
    .pictureFolder = ":/orbix/dca/pictures",
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

DCAAddOn::DCAAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

ORBIX_ADDON_FACTORY(DCAAddOn)

/*
 * Describes the plug-in through constant tables that the add-on base receives: one entry ties the
 * window's class id to a caption, and one window row ties number 1 to the function that builds the
 * window.
 */
#include "muteaddon.h"

#include "muteieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kMuteAssignWindowClassId, .caption = "Mute Assign"},
};

QWidget *createMuteWindow(const TEditorWindowContext_orbix &context)
{
    return newEditorWindow<MuteIEditorExtensions>(context, nullptr, "MuteGroupAssign");
}

constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createMuteWindow},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "MuteAddOn",
    .variant = TAddOnVariant_orbix::Bare,
    .pictureFolder = ":/orbix/mute/pictures",
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

MuteAddOn::MuteAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

ORBIX_ADDON_FACTORY(MuteAddOn)

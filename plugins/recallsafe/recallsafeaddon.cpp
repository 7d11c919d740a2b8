/*
 * Describes the plug-in to its base class through constant tables: two entries, a picture folder
 * and the functions that create the two windows. The class itself adds no behaviour.
 */
#include "recallsafeaddon.h"

#include "outputisolationsetupieditorextensions.h"
#include "recallsafeieditorextensions.h"

namespace {

// Window id and page id stay 0: each entry opens the window id of its own index.
constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kRecallSafeWindowClassId, .caption = "RecallSafe Editor"},
    {.classId = kRecallSafeWindowClassId,
     .caption = "Output Isolation Setup",
     .flags = kEntrySingleInstance | kEntryModalDialog | kEntryReturnDialog},
};

// Ids 1 and 2 follow the row order of kEntries, so the second entry opens window 2. Both entries
// share one class id, so only their position tells them apart.
constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createEditorWindow<RecallSafeIEditorExtensions>},
    {2, &OutputIsolationSetupIEditorExtensions::create},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "RecallSafeAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/recallsafe/pictures",
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

RecallSafeAddOn::RecallSafeAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

ORBIX_ADDON_FACTORY(RecallSafeAddOn)

/*
 * Describes the plug-in in constant tables: one menu entry and one window row, whose function
 * creates the ST IN window. The base class receives them all as one definition, so a new caption,
 * menu place or picture folder needs a change only there.
 */
#include "stereoaddon.h"

#include "stereoieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kStereoWindowClassId,
     .caption = "ST IN",
     .menuPath = "&Windows[/]ST IN",
     .menuOrder = 300,
     .itemOrder = 204,
     .flags = kEntrySingleInstance | kEntryKeepOnClose,
     .tag = "STIN____"},
};

constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createEditorWindow<StereoIEditorExtensions>},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "StereoAddOn",
    .variant = TAddOnVariant_orbix::Bare,
    .pictureFolder = ":/orbix/stereo/pictures",
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

StereoAddOn::StereoAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

// A null pointer or any other kind of window fails the cast and gives false.
bool StereoAddOn::answersForWindow(QWidget *window) const
{
    return dynamic_cast<StereoIEditorExtensions *>(window) != nullptr;
}

ORBIX_ADDON_FACTORY(StereoAddOn)

/*
 * Declares a one-entry add-on definition for the input gain-reduction page and passes the add-on
 * type made from it to the factory macro.
 */
#include "inputgrmeterieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kInputGRMeterClassId, .caption = "Input GR Meter"},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "inputGRMeterAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/inputGRMeter/pictures",
    .entries = kEntries,
};

} // namespace

using inputGRMeterAddOn = TMeterPageAddOn_orbix<inputGRMeterIEditorExtensions, kDefinition, false>;
ORBIX_ADDON_FACTORY(inputGRMeterAddOn)

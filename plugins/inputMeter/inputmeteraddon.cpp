/*
 * Declares a one-entry add-on definition for the input level page and passes the add-on type made
 * from it to the factory macro.
 */
#include "inputmeterieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kInputMeterClassId, .caption = "Input Meter"},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "inputMeterAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/inputMeter/pictures",
    .entries = kEntries,
};

} // namespace

using inputMeterAddOn = TMeterPageAddOn_orbix<inputMeterIEditorExtensions, kDefinition, false>;
ORBIX_ADDON_FACTORY(inputMeterAddOn)

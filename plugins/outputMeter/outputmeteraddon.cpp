/*
 * Declares the output meter plug-in without a class body: the page add-on template takes the
 * window class and the constant definition, and the factory macro gets the resulting type.
 */
#include "outputmeterieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kOutputMeterClassId, .caption = "Output Meter"},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "outputMeterAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/outputMeter/pictures",
    .entries = kEntries,
};

} // namespace

using outputMeterAddOn = TMeterPageAddOn_orbix<outputMeterIEditorExtensions, kDefinition, true>;
ORBIX_ADDON_FACTORY(outputMeterAddOn)

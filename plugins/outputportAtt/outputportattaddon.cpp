// The output port attenuation plug-in: one window, on the frame's small object.
#include "outputportattieditorextensions.h"

#include <caddonbase_orbix.h>

namespace {

constexpr V_GUID_orbix kOutputPortAttClassId{0x25E8C3A7, 0xE0A2, 0x4DBD, 0x94, 0x9E, 0xEA,
                                             0x4D,       0xD8,   0x21,   0xE4, 0x61};

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kOutputPortAttClassId,
     .caption = "OutputPortAtt",
     .menuPath = "&Windows[/]System[/]Output Port Att",
     .menuOrder = 300,
     .itemOrder = 1400},
};

// Each window row names its editor through a function pointer made from the template, so a further
// window needs its own instantiation here.
constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createEditorWindow<OutputPortAttIEditorExtensions>},
};

// Being constexpr, the tables are complete before the factory can construct the add-on. They must
// stay above this definition, which refers to both.
constexpr TAddOnDefinition_orbix kDefinition{
    .className = "OutputPortAttAddOn",
    .variant = TAddOnVariant_orbix::Small,
    .pictureFolder = ":/orbix/outputportAtt/pictures",
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

// Adds no state of its own; the definition passed to the base constructor sets it apart.
class OutputPortAttAddOn final : public CAddOnBase_orbix
{
public:
    OutputPortAttAddOn()
        : CAddOnBase_orbix(kDefinition)
    { }
};

ORBIX_ADDON_FACTORY(OutputPortAttAddOn)

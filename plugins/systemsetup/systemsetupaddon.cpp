// liborbix_systemsetup_addon: "&File[/]System Setup...", the modal System Setup dialog.
#include "systemsetupieditorextensions.h"

#include <caddonbase_orbix.h>

namespace {

constexpr V_GUID_orbix kSystemSetupClassId{0x04C8E12A, 0x0FF5, 0x4A81, 0xA6, 0x48, 0x10, 0xE8, 0xAA, 0x1B, 0x82, 0x6D};

constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kSystemSetupClassId,
     .caption = "System Setup",
     .menuPath = "&File[/]System Setup...",
     .menuOrder = 100,
     .itemOrder = 500,
     .flags = kEntrySingleInstance | kEntrySeparatorBefore | kEntryModalDialog},
};

// The row creates SystemSetupIEditorExtensions and not the plain SystemSetup form, because the
// derived class supplies the attachModel and runDialog overrides.
constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createEditorWindow<SystemSetupIEditorExtensions>},
};

// Refers to the two arrays above, which have static storage and so stay valid for as long as the
// library is loaded.
constexpr TAddOnDefinition_orbix kDefinition{
    .className = "SystemSetupAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

// Supplies only the definition; the behaviour comes from the base class.
class SystemSetupAddOn final : public CAddOnBase_orbix
{
public:
    SystemSetupAddOn()
        : CAddOnBase_orbix(kDefinition)
    { }
};

ORBIX_ADDON_FACTORY(SystemSetupAddOn)

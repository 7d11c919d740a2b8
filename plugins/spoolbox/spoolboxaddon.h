#pragma once

#include "spoolbox.h"

#include <caddoneffect_orbix.h>

// The add-on tape deck's window class, and what tells the console model which effect it is.
inline constexpr TAddOnEffectConstants_orbix kSpoolboxEffect{
    "SPOOLBOX", 53, {0xFDD285FC, 0xBE8E, 0x41D6, 0x8F, 0x59, 0xDE, 0x25, 0x95, 0x61, 0xEB, 0x2D}};

namespace NSSpoolbox {
inline constexpr auto kEntries = addOnEffectEntries(kSpoolboxEffect);
inline constexpr TAddOnDefinition_orbix kDefinition{
    .className = "Spoolbox_AddOn",
    .variant = TAddOnVariant_orbix::ModelAndServices,
    .pictureFolder = ":/orbix/spoolbox/pictures",
    .entries = kEntries,
};
} // namespace NSSpoolbox

using SpoolboxIEditorExtensions = AddOnEffect_IEditorExtensions<Spoolbox>;

// The add-on tape deck's editor: a window per effect unit. It keeps the editor's services to
// find its own folder, where the two tape films lie beside its library.
class Spoolbox_AddOn final : public TAddOnEffect_orbix<Spoolbox, NSSpoolbox::kDefinition, kSpoolboxEffect>
{
protected:
    QWidget *newEditor(int windowId, HRESULT &result) override;
};

#pragma once

#include "heron.h"

#include <caddoneffect_orbix.h>

// The add-on equalizer's window class, and what tells the console model which effect it is.
inline constexpr TAddOnEffectConstants_orbix kHeronEffect{
    "HERONEQ", 52, {0x29DCF356, 0x017E, 0x45F9, 0x84, 0x2A, 0xBE, 0x41, 0x15, 0x20, 0xBD, 0x68}};

namespace NSHeron {
inline constexpr auto kEntries = addOnEffectEntries(kHeronEffect);
inline constexpr TAddOnDefinition_orbix kDefinition{
    .className = "Heron_AddOn",
    .variant = TAddOnVariant_orbix::Model,
    .pictureFolder = ":/orbix/heron/pictures",
    .entries = kEntries,
};
} // namespace NSHeron

using HeronIEditorExtensions = AddOnEffect_IEditorExtensions<Heron>;

// The add-on equalizer's editor: a window per effect unit, opened by the console's request
// for a unit that holds the equalizer.
class Heron_AddOn final : public TAddOnEffect_orbix<Heron, NSHeron::kDefinition, kHeronEffect>
{ };

#pragma once

#include "vantorsingle.h"

#include <caddoneffect_orbix.h>

// The add-on compressor's window class, and what tells the console model which effect it is.
inline constexpr TAddOnEffectConstants_orbix kVantorEffect{
    "VANTOR9S", 49, {0x9C0FCA0D, 0xEC09, 0x4C86, 0x97, 0x87, 0xD5, 0xBD, 0xF9, 0x41, 0xD2, 0x6F}};

namespace NSVantorSingle {
inline constexpr auto kEntries = addOnEffectEntries(kVantorEffect);
inline constexpr TAddOnDefinition_orbix kDefinition{
    .className = "VantorSingle_AddOn",
    .variant = TAddOnVariant_orbix::Model,
    .pictureFolder = ":/orbix/vantorsingle/pictures",
    .entries = kEntries,
};
} // namespace NSVantorSingle

using VantorSingleIEditorExtensions = AddOnEffect_IEditorExtensions<VantorSingle>;

// The add-on compressor's editor: a window per effect unit.
class VantorSingle_AddOn final : public TAddOnEffect_orbix<VantorSingle, NSVantorSingle::kDefinition, kVantorEffect>
{ };

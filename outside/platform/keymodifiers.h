#pragma once

#include "platform_global.h"

// The keyboard modifier keys held now, as event modifier bits.
namespace NS_Platform {

inline constexpr std::uint32_t cmdKey = 0x0100;
inline constexpr std::uint32_t shiftKey = 0x0200;
inline constexpr std::uint32_t alphaLock = 0x0400;
inline constexpr std::uint32_t optionKey = 0x0800;
inline constexpr std::uint32_t controlKey = 0x1000;

using KeyModifierSource = std::uint32_t (*)();

// By default the window system's state: Ctrl gives controlKey, Alt optionKey, the
// Super (Meta) key cmdKey. A headless platform reports nothing, so tests install a
// source of their own.
ORBIX_PLATFORM_EXPORT std::uint32_t GetCurrentEventKeyModifiers();

// Replaces the source and returns the one before; null restores the window system's.
ORBIX_PLATFORM_EXPORT KeyModifierSource SetKeyModifierSource(KeyModifierSource source);

} // namespace NS_Platform

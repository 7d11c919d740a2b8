#pragma once

// ELF: the same attribute exports from the library and imports into its users.
#define ORBIX_PLATFORM_EXPORT __attribute__((visibility("default")))

#include <cstdint>

namespace NS_Platform {
using OSStatus = std::int32_t;
inline constexpr OSStatus noErr = 0;
inline constexpr OSStatus paramErr = -50;
inline constexpr OSStatus eventNotHandledErr = -9874;
} // namespace NS_Platform

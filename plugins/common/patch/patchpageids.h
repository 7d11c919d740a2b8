#pragma once

#include <guid.h>

// Class ids of the patch pages, in textual byte order: each page plug-in offers its window
// under its id, and the patch window opens the pages by them.
// clang-format off
inline constexpr V_GUID_orbix kInputPatchClassId{0x476D943C, 0x48C1, 0x45B5,
                                                 0xBB, 0xE2, 0x86, 0x8F, 0x6D, 0x85, 0xBC, 0xD8};
inline constexpr V_GUID_orbix kOutputPatchClassId{0x5BDE2640, 0x6FD6, 0x45AB,
                                                  0xB5, 0x01, 0x6A, 0x53, 0x2D, 0x93, 0x24, 0xFF};
inline constexpr V_GUID_orbix kDirectOutPatchClassId{0x60689D89, 0x8CA3, 0x4A49,
                                                     0x93, 0xDB, 0x1F, 0xB8, 0xAE, 0xAE, 0x22, 0xD2};
// clang-format on

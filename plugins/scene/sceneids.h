#pragma once

#include <guid.h>

#include <QUuid>

// Class ids in textual byte order: the scene window's own, and those of the windows its
// first three pages show.
// clang-format off
inline constexpr V_GUID_orbix kSceneWindowClassId{0x5F6C011C, 0x83DC, 0x4D07, 0x8B, 0x6C, 0x61, 0x8F, 0xB7, 0x19, 0x22, 0x21};
inline constexpr V_GUID_orbix kSceneMemoryClassId{0x8FF5A98A, 0x6E8D, 0x4BBD, 0xB9, 0x19, 0xCE, 0xF6, 0xDB, 0x36, 0x25, 0x35};
inline constexpr V_GUID_orbix kSelectiveRecallClassId{0x1083A0FA, 0xFFEB, 0x4388, 0x84, 0xC3, 0xF1, 0xAF, 0x1A, 0x1B, 0xB9, 0x6D};
inline constexpr V_GUID_orbix kRecallSafeClassId{0x6DB05177, 0x93B1, 0x4D19, 0xB4, 0xB0, 0x8D, 0x8B, 0x12, 0x60, 0xAC, 0x5E};
// clang-format on

// A class id as the editor's services take it (in memory, the native layout).
inline QUuid sceneClassUuid(const V_GUID_orbix &id)
{
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(id.bytes), sizeof id.bytes));
}

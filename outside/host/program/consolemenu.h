#pragma once

#include <guid.h>

class CSimulatedConsole_orbix;
class QMenuBar;

// The window class ids the console's panel asks for, in textual byte order.
// clang-format off
inline constexpr V_GUID_orbix kConsoleMuteAssignWindow{0xECBC421C, 0xA96B, 0x47A8,
                                                       0x86, 0x0F, 0xC6, 0xDB, 0x13, 0x31, 0x31, 0x40};
inline constexpr V_GUID_orbix kConsoleDCAAssignWindow{0xA0C5F605, 0x06AE, 0x42A5,
                                                      0xBC, 0x95, 0x36, 0xF4, 0xEF, 0xB7, 0xD5, 0x63};
// clang-format on
inline constexpr int kConsoleEffectUnits = 8;

// The host's own "Console" menu beside the editor's: it stands for the console's panel,
// whose keys ask the editor to open the group assign windows and the effect editors.
// Each effect unit's item names the unit's effect and is enabled only while that effect
// has an editor (an add-on effect). Added once to a page's menu bar; it goes with the bar.
void addConsoleMenu(QMenuBar *bar, CSimulatedConsole_orbix &console);

#pragma once

#include <guid.h>

// The editor's class ids, in textual byte order.

// A4CFC8D9-71E5-469F-BCB9-77ACEAE8D736: the component, as IPersistStream::GetClassID
// gives it and as the MIDI port proxies name it to the host when they select ports.
inline constexpr V_GUID_orbix CLSID_OrbixEditorComponent{0xA4CFC8D9, 0x71E5, 0x469F, 0xBC, 0xB9, 0x77,
                                                         0xAC,       0xEA,   0xE8,   0xD7, 0x36};

// 30C1F646-3448-4C81-A4D6-6EFACC616ECB: the one property page of the component.
inline constexpr V_GUID_orbix CLSID_OrbixEditorPropertyPage{0x30C1F646, 0x3448, 0x4C81, 0xA4, 0xD6, 0x6E,
                                                            0xFA,       0xCC,   0x61,   0x6E, 0xCB};

// B196B28D-BAB4-101A-B69C-00AA00341D07: the type id under which the host asks the
// component factory for the property page (the IPropertyPage interface id).
inline constexpr V_GUID_orbix kPropertyPageTypeId_orbix{0xB196B28D, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00,
                                                        0xAA,       0x00,   0x34,   0x1D, 0x07};

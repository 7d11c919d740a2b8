#pragma once

// Where the editor keeps its preferences: QSettings in user scope under this
// organisation and product. The editor loads them when it connects; the system setup
// stores its defaults there.
inline constexpr char kOrbixSettingsOrganisation[] = "orbix.org";
inline constexpr char kOrbixSettingsProduct[] = "orbix";

// The default layer sets of the layered strip windows: a product of their own, under
// "<window name>/Preferences/LayerDefault" (unnamed windows share "Preferences/LayerDefault").
inline constexpr char kOrbixLayerSettingsProduct[] = "Tessel Editor Component";

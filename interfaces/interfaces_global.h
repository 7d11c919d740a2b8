#pragma once

// Interfaces that are reached with a dynamic_cast across libraries (a window made by a
// plug-in, cast by the editor) carry their type information with default visibility, so
// every library agrees on one type.
#define ORBIX_INTERFACE_TYPE __attribute__((visibility("default")))

#pragma once

// ELF: the same attribute exports from the library and imports into its users.
#define ORBIX_TRANSPORT_EXPORT __attribute__((visibility("default")))

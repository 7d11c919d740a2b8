#pragma once

#include "guid.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// One MIDI port of the machine as the port listing hands it out.
struct TMIDIPortEntry
{
    // The host's reference of the port; readers of the list need not look at it.
    std::uint32_t portRef = 0;
    // Textual byte order.
    V_GUID_orbix portId;
    // Zero-terminated UTF-16, from malloc.
    unsigned short *name = nullptr;
};
static_assert(offsetof(TMIDIPortEntry, portId) == 4);
static_assert(sizeof(void *) != 8 || sizeof(TMIDIPortEntry) == 32);

// The ports of one direction. The array and every name come from malloc; the caller owns
// them and frees them with freeMIDIPortList.
struct TMIDIPortList
{
    std::int32_t count = 0;
    TMIDIPortEntry *entries = nullptr;
};

// Frees every name, then the array, and leaves the list empty.
inline void freeMIDIPortList(TMIDIPortList &list)
{
    for (std::int32_t i = 0; list.entries && i < list.count; ++i)
        std::free(list.entries[i].name);
    std::free(list.entries);
    list.entries = nullptr;
    list.count = 0;
}

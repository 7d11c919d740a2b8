#pragma once

#include "guid.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The host's MIDI records, shared by the host, the editor's event filter and its port
// proxies. Field order is fixed; the layout is the natural one of the platform (the
// data and name fields are pointer-wide), so sizes are taken with sizeof.

// One MIDI event as the host hands it over and as the editor sends it.
struct MPEvent
{
    // kMPEventSysex for a system-exclusive message. Any of the bits kMPEventOwnsData
    // set: the record owns its data block, and whoever consumes the record frees it
    // with free(). kMPEventConsumed marks a record as consumed or empty.
    std::uint32_t type = 0;
    std::uint32_t reserved1 = 0;
    std::uint32_t reserved2 = 0;
    // The host's reference of the port the message belongs to.
    std::uint32_t port = 0;
    std::uint64_t reserved3 = 0;
    // Of a sent message: the editor's outgoing sequence number.
    std::uint64_t sequence = 0;
    // 1 in records the editor sends.
    std::uint32_t reserved4 = 0;
    // Number of data bytes.
    std::uint32_t length = 0;
    // The system-exclusive body behind the leading 0xF0, ending with 0xF7.
    void *data = nullptr;
    // Not written by the editor; carried along unchanged.
    std::uint32_t reserved5[3] = {};
};
static_assert(offsetof(MPEvent, port) == 12);
static_assert(offsetof(MPEvent, sequence) == 24);
static_assert(offsetof(MPEvent, length) == 36);
static_assert(offsetof(MPEvent, data) == 40);
static_assert(sizeof(void *) != 8 || sizeof(MPEvent) == 64);

inline constexpr std::uint32_t kMPEventSysex = 0x10000;
inline constexpr std::uint32_t kMPEventOwnsData = 0x3F0000;
inline constexpr std::uint32_t kMPEventConsumed = 1;
// The mask the editor passes when it enumerates a batch.
inline constexpr unsigned int kMPEventEnumerationMask = 0x3F0FFF;

// Frees the data block the record owns (if any) and marks the record consumed.
inline void consumeMPEvent(MPEvent &event)
{
    if ((event.type & kMPEventOwnsData) && event.data)
        std::free(event.data);
    event.data = nullptr;
    event.type = kMPEventConsumed;
}

// A system-exclusive body as it travels behind the leading 0xF0: at least one byte,
// every byte before the last below 0x80, the last 0xF7.
inline bool isSysexBody(const unsigned char *body, std::size_t length)
{
    if (!body || length == 0 || body[length - 1] != 0xF7)
        return false;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        if (body[i] >= 0x80)
            return false;
    }
    return true;
}

// One port of the host's port list.
struct MPPortEntry
{
    std::uint32_t portRef = 0;
    // Textual byte order.
    V_GUID_orbix portId;
    // Zero-terminated UTF-16, from malloc.
    unsigned short *name = nullptr;
};
static_assert(offsetof(MPPortEntry, portId) == 4);
static_assert(sizeof(void *) != 8 || sizeof(MPPortEntry) == 32);

// The host's ports of one direction. The host allocates the array and every name with
// malloc; the receiver frees each name, then the array, with free().
struct MPPortList
{
    std::uint32_t count = 0;
    MPPortEntry *entries = nullptr;
};

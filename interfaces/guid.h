#pragma once

#include <cstring>

// A 16-byte identifier laid out in textual byte order (the CFUUIDBytes layout):
// Data1 and Data2/Data3 most significant byte first, then Data4 as given. Interface
// ids are passed by value in this layout; two ids are equal when their bytes are.
struct V_GUID_orbix
{
    unsigned char bytes[16] = {};

    constexpr V_GUID_orbix() = default;
    constexpr V_GUID_orbix(unsigned int data1, unsigned short data2, unsigned short data3,
                           unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3,
                           unsigned char b4, unsigned char b5, unsigned char b6, unsigned char b7)
        : bytes{static_cast<unsigned char>(data1 >> 24), static_cast<unsigned char>(data1 >> 16),
                static_cast<unsigned char>(data1 >> 8),  static_cast<unsigned char>(data1),
                static_cast<unsigned char>(data2 >> 8),  static_cast<unsigned char>(data2),
                static_cast<unsigned char>(data3 >> 8),  static_cast<unsigned char>(data3),
                b0, b1, b2, b3, b4, b5, b6, b7}
    {
    }

    friend bool operator==(const V_GUID_orbix &a, const V_GUID_orbix &b)
    {
        return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
    }
};
static_assert(sizeof(V_GUID_orbix) == 16);

// The id an interface operation takes: 16 bytes by value.
using REFIID = V_GUID_orbix;
using CFUUIDBytes = V_GUID_orbix;

#pragma once

#include <bit>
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

// Between the textual byte order and the native layout in which class ids travel between
// the editor and the plug-ins (QUuid's layout: Data1, Data2 and Data3 in the processor's
// byte order, Data4 as given). Compiled into every user; applied twice it gives the
// input back.
constexpr V_GUID_orbix swapGuidByteOrder(const V_GUID_orbix &in)
{
    if constexpr (std::endian::native == std::endian::big)
        return in;
    V_GUID_orbix out = in;
    constexpr int order[8] = {3, 2, 1, 0, 5, 4, 7, 6};
    for (int i = 0; i < 8; ++i)
        out.bytes[i] = in.bytes[order[i]];
    return out;
}

inline void swapGuidByteOrder(V_GUID_orbix *out, const V_GUID_orbix *in)
{
    *out = swapGuidByteOrder(*in);
}

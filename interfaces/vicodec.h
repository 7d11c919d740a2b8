#pragma once

#include "guid.h"
#include "hresult.h"

// The fast-sync codec's own interface family. Apart from IUnknown: its QueryInterface
// answers no id, and its failures use the family's own code. The operation order is
// fixed: the console model calls compress and decompress across libraries.
class VIUnknown
{
public:
    virtual HRESULT QueryInterface(REFIID iid, void **object) = 0;
    // Both return the new count; the last Release ends the object.
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~VIUnknown() = default;
};

class VICodec : public VIUnknown
{
public:
    // *size = the output buffer compress is advised to get for inputLength bytes.
    virtual HRESULT getMaxOutputSize(int inputLength, int *size) = 0;
    // *id = the codec's algorithm; kCodecAlgorithmNone stands for no usable codec.
    virtual HRESULT getAlgorithmId(unsigned int *id) = 0;
    // *outputLength: the output's capacity on entry (inputLength + 32 bytes lets every
    // stream through), the stream's length after; nothing is written past the capacity. A
    // stream that would be longer than the input, or does not fit, is refused with
    // *outputLength 0.
    virtual HRESULT compress(const unsigned char *input, int inputLength, unsigned char *output, int *outputLength) = 0;
    // *outputLength: the output's capacity on entry (the caller knows the uncompressed
    // length), the bytes produced after. A malformed stream, or one that would produce
    // more than the capacity, is refused with a code of its own and *outputLength 0.
    virtual HRESULT decompress(const unsigned char *input, int inputLength, unsigned char *output, int *outputLength)
        = 0;
    virtual HRESULT releaseWorkMemory() = 0;

protected:
    ~VICodec() = default;
};

// The codec class, as IClientServices::createObject is asked for it (in the native
// layout: swapGuidByteOrder); the object comes back as a VICodec with one reference.
// clang-format off
inline constexpr V_GUID_orbix kFastSyncCodecClassId{0xA66A9A88, 0xF9E5, 0x4454,
                                                    0x89, 0x30, 0xCE, 0xB6, 0x78, 0x09, 0xD7, 0x5D};
// clang-format on

// The failure code of the codec family.
inline constexpr HRESULT kCodecFailed = static_cast<HRESULT>(0x80004005u);
// The algorithm id "NONE": no codec to offer.
inline constexpr unsigned int kCodecAlgorithmNone = 0x4E4F4E45u;

/*
 * Wraps the plain fast-sync functions in a reference-counted codec object. It checks arguments,
 * turns lengths and negative results into HRESULTs, and owns the compressor's table, which the
 * first compress call allocates and later calls reuse until it is released.
 */
#include "vcodec.h"

#include <fastsynccodec.h>

#include <limits>
#include <new>

VICodec *VCodec::create()
{
    auto *codec = new (std::nothrow) VCodec;
    // init sets the count to 1, so the caller receives the first reference; a failed allocation
    // gives null.
    return codec ? codec->init() : nullptr;
}

VCodec::~VCodec()
{
    releaseWorkMemory();
}

VCodec *VCodec::init()
{
    StdVIUnknown<VICodec>::init();
    releaseWorkMemory();
    return this;
}

void VCodec::destroy()
{
    // Releasing also nulls the pointer, so the destructor's second release does nothing.
    releaseWorkMemory();
    delete this;
}

HRESULT VCodec::getMaxOutputSize(int inputLength, int *size)
{
    constexpr int kAdvisedRoom = 1024;
    // The upper bound keeps the sum below from overflowing: 2147482623 is the largest length
    // accepted.
    if (!size || inputLength < 0 || inputLength > std::numeric_limits<int>::max() - kAdvisedRoom)
        return kCodecFailed;
    *size = inputLength + kAdvisedRoom;
    return S_OK;
}

HRESULT VCodec::getAlgorithmId(unsigned int *id)
{
    if (!id)
        return kCodecFailed;
    *id = NSFastSyncCodec::kIdentity.algorithmId;
    return S_OK;
}

HRESULT VCodec::compress(const unsigned char *input, int inputLength, unsigned char *output, int *outputLength)
{
    if (!outputLength || inputLength < 0 || (inputLength != 0 && (!input || !output)))
        return kCodecFailed;
    if (!m_workMemory) {
        m_workMemory = new (std::nothrow) std::int32_t[NSFastSyncCodec::kTableEntries];
        if (!m_workMemory)
            return NSFastSyncCodec::kResultNoBuffer;
        NSFastSyncCodec::clearTable(m_workMemory);
    }
    if (inputLength == 0) {
        *outputLength = 0;
        return S_OK;
    }
    // The capacity must be read before the result overwrites the same variable.
    const int capacity = *outputLength;
    if (capacity < 0)
        return kCodecFailed;
    *outputLength = NSFastSyncCodec::compress(input, inputLength, output, capacity, m_workMemory);
    return *outputLength == 0 ? NSFastSyncCodec::kResultNotSmaller : S_OK;
}

HRESULT VCodec::decompress(const unsigned char *input, int inputLength, unsigned char *output, int *outputLength)
{
    // Bad arguments give kResultNoBuffer here, where compress answers kCodecFailed.
    if (!outputLength || inputLength < 0 || (inputLength != 0 && (!input || !output)))
        return NSFastSyncCodec::kResultNoBuffer;
    if (inputLength == 0) {
        *outputLength = 0;
        return S_OK;
    }
    const int capacity = *outputLength;
    if (capacity < 0)
        return NSFastSyncCodec::kResultNoBuffer;
    const int result = NSFastSyncCodec::decompress(input, inputLength, output, capacity);
    *outputLength = result < 0 ? 0 : result;
    // Negative results are error codes and pass through with a length of 0; 300 decoded bytes give
    // length 300 and S_OK.
    return result < 0 ? result : S_OK;
}

HRESULT VCodec::releaseWorkMemory()
{
    delete[] m_workMemory;
    m_workMemory = nullptr;
    return S_OK;
}

#pragma once

#include <addonlife.h>
#include <vicodec.h>

#include <atomic>
#include <cstdint>
#include <memory>

// The VIUnknown part of the codec family: a count, and a QueryInterface that answers no
// id. The last Release calls destroy.
template<class Interface> class StdVIUnknown : public Interface
{
public:
    HRESULT QueryInterface(REFIID, void **) override { return kCodecFailed; }
    ULONG AddRef() override { return ULONG(m_count.fetch_add(1) + 1); }
    ULONG Release() override
    {
        const std::int32_t count = m_count.fetch_sub(1) - 1;
        if (count == 0)
            destroy();
        return ULONG(count);
    }

    virtual StdVIUnknown *init()
    {
        m_count = 1;
        return this;
    }
    virtual void destroy() { delete this; }

protected:
    StdVIUnknown() = default;
    virtual ~StdVIUnknown() = default;

private:
    std::atomic<std::int32_t> m_count{1};
};

// The fast-sync codec. One object compresses on one thread at a time (its work memory is
// the compressor's table); decompress touches no state.
class VCodec final : public StdVIUnknown<VICodec>
{
public:
    static VICodec *create();

    HRESULT getMaxOutputSize(int inputLength, int *size) override;
    HRESULT getAlgorithmId(unsigned int *id) override;
    // *outputLength: the output's capacity on entry, the stream's length after.
    HRESULT compress(const unsigned char *input, int inputLength, unsigned char *output, int *outputLength) override;
    HRESULT decompress(const unsigned char *input, int inputLength, unsigned char *output, int *outputLength) override;
    HRESULT releaseWorkMemory() override;

    VCodec *init() override;
    void destroy() override;

    bool hasWorkMemory() const { return m_workMemory != nullptr; }

private:
    VCodec() = default;
    ~VCodec() override;

    // The codec's code lives in the plug-in: the library stays while a codec does.
    NSAddOnFrame::TLiveObject m_alive;
    std::int32_t *m_workMemory = nullptr;
};

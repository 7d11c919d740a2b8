#pragma once

#include "iunknown.h"

class IMPAsyncOutput;

// 0958ECA1-6709-4267-9696-33D56FEC4F6A: the editor component's own interface, and the
// type id under which the host asks the component factory for the component.
inline constexpr V_GUID_orbix IID_IMPInitialise_orbix{0x0958ECA1, 0x6709, 0x4267, 0x96, 0x96,
                                                      0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A};

// How the host connects the editor component to itself and its MIDI output.
class IMPInitialise : public IUnknown
{
public:
    // flags is in and out. reserved1 and reserved2 are not used.
    virtual HRESULT MPConnect(IUnknown *host, IMPAsyncOutput *output, unsigned int reserved1,
                              unsigned int reserved2, unsigned int *flags) = 0;
    virtual HRESULT MPDisconnect() = 0;

protected:
    ~IMPInitialise() = default;
};

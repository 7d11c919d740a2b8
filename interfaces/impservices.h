#pragma once

#include "iunknown.h"

// An OLE string: zero-terminated UTF-16 from malloc (CreateOLEString); the receiver
// frees it with free().
using BSTR = unsigned short *;

// FF804522-7B40-44D4-8C42-BEB656A28101
inline constexpr V_GUID_orbix IID_IMPServices_orbix(0xFF804522, 0x7B40, 0x44D4, 0x8C, 0x42, 0xBE, 0xB6, 0x56, 0xA2,
                                                    0x81, 0x01);

// What the host asks of the editor beyond the page and the stream: synchronisation with
// the console and the texts and icons it shows.
class IMPServices : public IUnknown
{
public:
    virtual HRESULT MPSynchronize(bool allLibraries, int mode, int option) = 0;
    virtual HRESULT MPGetItemName(int index, BSTR *name) = 0;
    virtual HRESULT MPAbort() = 0;
    virtual HRESULT MPGetStatusIcons(BSTR *offlineIcon, BSTR *onlineIcon) = 0;
    virtual HRESULT MPGetSyncOptions(int *first, BSTR *choices, int *third, bool *fourth, int *fifth) = 0;

protected:
    ~IMPServices() = default;
};

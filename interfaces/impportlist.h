#pragma once

#include "iunknown.h"

struct MPPortList;

// 0958ECA9-6709-4267-9696-33D56FEC4F6A
inline constexpr V_GUID_orbix IID_IMPPortList_orbix(0x0958ECA9, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC,
                                                    0x4F, 0x6A);

// The host's MIDI ports, asked of the host object.
class IMPPortList : public IUnknown
{
public:
    // Fills list with the input (false) or output (true) ports; the caller frees it
    // (MPPortList says how).
    virtual HRESULT getPortList(bool outputs, MPPortList *list) = 0;

protected:
    ~IMPPortList() = default;
};

// D2CB5842-C52D-421A-8547-F5CB3AEB2E6C
inline constexpr V_GUID_orbix IID_IMPPortConnection_orbix(0xD2CB5842, 0xC52D, 0x421A, 0x85, 0x47, 0xF5, 0xCB, 0x3A,
                                                          0xEB, 0x2E, 0x6C);

// Modes of setPortConnection.
inline constexpr int kMPPortRelease = 0;
inline constexpr int kMPPortConnect = 1;
inline constexpr int kMPPortChange = 3;

// Which ports a client of the host uses, asked of the host object.
class IMPPortConnection : public IUnknown
{
public:
    // Four operations that the editor does not call come first.
    virtual HRESULT reserved1() = 0;
    virtual HRESULT reserved2() = 0;
    virtual HRESULT reserved3() = 0;
    virtual HRESULT reserved4() = 0;
    // portId and clientClassId in textual byte order; name may be null.
    virtual HRESULT setPortConnection(int mode, const V_GUID_orbix *portId, const unsigned short *name,
                                      const V_GUID_orbix *clientClassId, void *client, int portNumber)
        = 0;

protected:
    ~IMPPortConnection() = default;
};

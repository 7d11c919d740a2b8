#pragma once

#include "iunknown.h"

#include <cstddef>

struct MPEvent;

// 7C6FDE9F-82B4-46BE-BD22-CACF50A9ECD8
inline constexpr V_GUID_orbix IID_IMPEventEnumerator_orbix(0x7C6FDE9F, 0x82B4, 0x46BE, 0xBD, 0x22, 0xCA, 0xCF, 0x50,
                                                           0xA9, 0xEC, 0xD8);

// One batch of received events, as the host offers it to a filter. A record handed out
// by first or next belongs to the caller from then on, with the data it owns; the
// records never handed out stay the host's.
class IMPEventEnumerator : public IUnknown
{
public:
    // The number of events in the batch; the editor does not call it.
    virtual HRESULT count(int *events) = 0;
    // After S_OK: *got non-zero when *event was filled, *more non-zero when further
    // events follow. mask selects the event kinds.
    virtual HRESULT first(int *got, MPEvent *event, int *more, unsigned int mask) = 0;
    virtual HRESULT next(int *got, MPEvent *event, int *more, unsigned int mask) = 0;

protected:
    ~IMPEventEnumerator() = default;
};

// What the host tells a filter about a batch. Only the flags byte is read: with
// kMPFilterInfoEditorPorts set the batch may hold events of the editor's ports.
struct MPFilterInfo
{
    unsigned char reserved[24] = {};
    unsigned char flags = 0;
    unsigned char reserved2[7] = {};
};
static_assert(offsetof(MPFilterInfo, flags) == 24);
inline constexpr unsigned char kMPFilterInfoEditorPorts = 0x40;

// 0958ECA3-6709-4267-9696-33D56FEC4F6A
inline constexpr V_GUID_orbix IID_IMPEventFilter_orbix(0x0958ECA3, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC,
                                                       0x4F, 0x6A);

// Where the host offers received MIDI, on its own thread.
class IMPEventFilter : public IUnknown
{
public:
    // info points to an MPFilterInfo.
    virtual HRESULT MPFilterEvents(IMPEventEnumerator *events, const void *info) = 0;
    virtual HRESULT MPGetFilterInfo(int *a, int *b, int *c) = 0;
    virtual HRESULT MPAcceptsEventTypes(int mask) = 0;

protected:
    ~IMPEventFilter() = default;
};

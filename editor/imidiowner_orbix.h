#pragma once

#include <guid.h>
#include <hresult.h>

#include <functional>
#include <vector>

class IMemAPI;
class TInputOutput_orbix;

// What the MIDI port proxies, the event filter and the host services need of the
// component that owns them.
class IMIDIOwner_orbix
{
public:
    // The host object's interface iid into *out; E_FAIL without a host.
    virtual HRESULT midiQueryHost(REFIID iid, void **out) = 0;
    // The console model once connected; null before.
    virtual IMemAPI *midiConsoleModel() = 0;
    // Calls visit with the port proxies (index = console port, entries may be null) while
    // no connection or disconnection runs, so none is released meanwhile. visit may call
    // the host: the owner's lock is not held.
    virtual void visitPortProxies(const std::function<void(const std::vector<TInputOutput_orbix *> &)> &visit) = 0;

protected:
    ~IMIDIOwner_orbix() = default;
};

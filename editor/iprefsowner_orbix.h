#pragma once

#include <guid.h>
#include <hresult.h>

class IMemAPI;

// What the preferences need of the component that owns them. The preferences call these
// without holding their own lock: the model's notifications and the colour update may
// come back into the preferences.
class IPrefsOwner_orbix
{
public:
    // The console model once connected; null before.
    virtual IMemAPI *prefsConsoleModel() = 0;
    // The host object's interface iid into *out; E_FAIL without a host.
    virtual HRESULT prefsQueryHost(REFIID iid, void **out) = 0;
    // The system colour (preferences 23 to 25) has changed; any thread.
    virtual void prefsSystemColorChanged() = 0;

protected:
    ~IPrefsOwner_orbix() = default;
};

#pragma once

#include "genericeditor_global.h"
#include "tcomobject_orbix.h"

#include <impservices.h>

class IMIDIOwner_orbix;

// The component's IMPServices: synchronisation with the console and the texts and icons
// the host shows. Most answers come from the console model; without one the editor
// answers with fixed fallbacks. Runs on the calling thread.
class ORBIX_GENERICEDITOR_EXPORT CompIMPServices : public TComObject_orbix<IMPServices>
{
public:
    static constexpr const char *kOfflineIcon = "icon_host_off.png";
    static constexpr const char *kOnlineIcon = "icon_host_on.png";

    // owner is the component (null: none); outer aggregates this object.
    explicit CompIMPServices(IMIDIOwner_orbix *owner, TOuterObject_orbix outer = {});

    HRESULT MPSynchronize(bool allLibraries, int mode, int option) override;
    HRESULT MPGetItemName(int index, BSTR *name) override;
    HRESULT MPAbort() override;
    HRESULT MPGetStatusIcons(BSTR *offlineIcon, BSTR *onlineIcon) override;
    HRESULT MPGetSyncOptions(int *first, BSTR *choices, int *third, bool *fourth, int *fifth) override;

private:
    static HRESULT innerQuery(IUnknown *object, REFIID iid, void **out);

    IMIDIOwner_orbix *const m_owner;
};

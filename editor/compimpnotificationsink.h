#pragma once

#include "genericeditor_global.h"
#include "tcomobject_orbix.h"
#include "tobjwrapper.h"

#include <impnotificationsink.h>

#include <memory>

class IMIDIOwner_orbix;

// The component's IMPNotificationSink. A change of the machine's MIDI ports the editor
// handles itself: on the GUI thread it refreshes every port proxy and selects its ports
// again (a call from another thread is posted there and answered S_FALSE). Every other
// event goes to the console model.
class ORBIX_GENERICEDITOR_EXPORT CompIMPNotificationSink : public TComObject_orbix<IMPNotificationSink>
{
public:
    // owner is the component (null: none); outer aggregates this object.
    explicit CompIMPNotificationSink(IMIDIOwner_orbix *owner, TOuterObject_orbix outer = {});

    HRESULT MPNotify(const void *notification) override;

    // GUI thread: each proxy, first to last, reads the host's ports and selects its ports
    // again. S_OK when there was at least one proxy, else S_FALSE.
    HRESULT refreshPorts();

protected:
    ~CompIMPNotificationSink() override;

private:
    static HRESULT innerQuery(IUnknown *object, REFIID iid, void **out);
    HRESULT postPortRefresh();

    IMIDIOwner_orbix *const m_owner;
    // Posted refreshes reach the sink through this link; it is cut when the sink goes.
    std::shared_ptr<TObjLink<CompIMPNotificationSink>> m_link;
};

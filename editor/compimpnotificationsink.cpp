/*
 * Sorts the host's notifications: a change of the MIDI ports goes to the port proxies, and other
 * events go to the console model that the owner supplies. The proxies are refreshed on the GUI
 * thread, so a call from elsewhere posts an event. That event carries a wrapper around the shared
 * link rather than the sink, because the sink may be gone before the event runs.
 */
#include "compimpnotificationsink.h"

#include "imidiowner_orbix.h"
#include "tinputoutput_orbix.h"

#include <appserver.h>
#include <imemapi.h>
#include <nsutilities.h>

#include <cstring>

CompIMPNotificationSink::CompIMPNotificationSink(IMIDIOwner_orbix *owner, TOuterObject_orbix outer)
    : TComObject_orbix<IMPNotificationSink>("CompIMPNotificationSink", &CompIMPNotificationSink::innerQuery, outer)
    , m_owner(owner)
    , m_link(std::make_shared<TObjLink<CompIMPNotificationSink>>(this))
{ }

CompIMPNotificationSink::~CompIMPNotificationSink()
{
    // A refresh running on the GUI thread finishes first.
    m_link->clear();
}

HRESULT CompIMPNotificationSink::innerQuery(IUnknown *object, REFIID iid, void **out)
{
    return answerOwnInterface(object, iid, IID_IMPNotificationSink_orbix, out);
}

HRESULT CompIMPNotificationSink::MPNotify(const void *notification)
{
    if (!notification)
        return E_INVALIDARG;
    // The id is compared byte by byte, so the pointer must lead to at least that many readable
    // bytes.
    if (std::memcmp(notification, kMPNotificationPortsChanged.bytes, sizeof kMPNotificationPortsChanged.bytes) == 0)
        return NS_Utilities::mainThreadRunning() ? refreshPorts() : postPortRefresh();
    IMemAPI *model = m_owner ? m_owner->midiConsoleModel() : nullptr;
    return model ? model->hostNotification(notification) : S_FALSE;
}

HRESULT CompIMPNotificationSink::refreshPorts()
{
    HRESULT result = S_FALSE;
    if (!m_owner)
        return result;
    // The component holds its connection lock during the visit, so no disconnection releases a
    // proxy in here.
    m_owner->visitPortProxies([&result](const std::vector<TInputOutput_orbix *> &proxies) {
        // The first null proxy ends the loop: of A, null, B only A is refreshed.
        for (std::size_t i = 0; i < proxies.size() && proxies[i]; ++i) {
            TInputOutput_orbix *proxy = proxies[i];
            proxy->updatePortInformation();
            const QUuid output = proxy->portIdentity(1);
            const QUuid input = proxy->portIdentity(0);
            const QUuid ports[2] = {input, output};
            proxy->selectPorts(ports, int(i));
            result = S_OK;
        }
    });
    return result;
}

HRESULT CompIMPNotificationSink::postPortRefresh()
{
    // The handler deletes the wrapper after its run; if posting fails, it is deleted below.
    auto *wrapper = new TObjWrapper<CompIMPNotificationSink>(m_link);
    const bool posted = CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(wrapper, [](QObject *target) {
        auto *refresh = dynamic_cast<TObjWrapper<CompIMPNotificationSink> *>(target);
        if (!refresh)
            return;
        refresh->with([](CompIMPNotificationSink &sink) { sink.refreshPorts(); });
        delete refresh;
    }));
    if (!posted)
        delete wrapper;
    return S_FALSE;
}

/*
 * Plays the host's side towards the editor: it answers port list requests with copies the caller
 * keeps, logs port connection calls, and passes notifications to advised sinks. The sinks live in
 * a separate counted connection point with its own mutex, handed out by FindConnectionPoint, so it
 * can outlive the host object. Port lists and the call log share the object's mutex, which is not
 * held while sinks run.
 */
#include "chostobject.h"

#include <guiduuid.h>
#include <impnotificationsink.h>
#include <mpevent.h>

#include <QMap>

#include <cstdlib>
#include <cstring>

// The connection point for IMPNotificationSink: it holds a reference on each advised
// sink until the sink is unadvised or the point goes.
class CHostConnectionPoint_orbix final : public THostUnknown_orbix<IConnectionPoint, IID_IConnectionPoint_orbix>
{
public:
    HRESULT Advise(IUnknown *sink, std::uint32_t *cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        void *found = nullptr;
        // On success the reference that QueryInterface adds is the one the map keeps until
        // Unadvise or the destructor.
        if (FAILED(sink->QueryInterface(IID_IMPNotificationSink_orbix, &found)) || !found)
            return E_NOINTERFACE;
        std::lock_guard lock(m_mutex);
        *cookie = ++m_lastCookie;
        m_sinks.insert(*cookie, static_cast<IMPNotificationSink *>(found));
        return S_OK;
    }

    HRESULT Unadvise(std::uint32_t cookie) override
    {
        IMPNotificationSink *sink = nullptr;
        {
            std::lock_guard lock(m_mutex);
            // take gives null for an unknown or already removed cookie, so a second Unadvise with
            // the same cookie returns E_INVALIDARG.
            sink = m_sinks.take(cookie);
        }
        if (!sink)
            return E_INVALIDARG;
        sink->Release();
        return S_OK;
    }

    // Each sink is called outside the lock, with a reference of its own, so it may
    // unadvise from inside the call.
    QList<HRESULT> notify(const void *notification)
    {
        QList<IMPNotificationSink *> sinks;
        {
            std::lock_guard lock(m_mutex);
            // A snapshot in cookie order: a sink advised during the round waits for the next one,
            // and one unadvised during it is still called.
            sinks = m_sinks.values();
            for (IMPNotificationSink *sink : sinks)
                sink->AddRef();
        }
        QList<HRESULT> results;
        for (IMPNotificationSink *sink : sinks) {
            results.append(sink->MPNotify(notification));
            sink->Release();
        }
        return results;
    }

    int count() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_sinks.size());
    }

    ~CHostConnectionPoint_orbix() override
    {
        for (IMPNotificationSink *sink : std::as_const(m_sinks))
            sink->Release();
    }

private:
    mutable std::mutex m_mutex;
    QMap<std::uint32_t, IMPNotificationSink *> m_sinks;
    std::uint32_t m_lastCookie = 0;
};

CHostObject_orbix::CHostObject_orbix()
    : m_sinkPoint(new CHostConnectionPoint_orbix)
{ }

CHostObject_orbix::~CHostObject_orbix()
{
    m_sinkPoint->Release();
}

void CHostObject_orbix::setPorts(bool outputs, const QList<Port> &ports)
{
    // Replaces that direction's whole list. Sinks hear of it only through a separate
    // notifyPortsChanged call.
    std::lock_guard lock(m_mutex);
    m_ports[outputs ? 1 : 0] = ports;
}

QList<CHostObject_orbix::ConnectionCall> CHostObject_orbix::connectionCalls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

void CHostObject_orbix::clearConnectionCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

QList<HRESULT> CHostObject_orbix::notifyPortsChanged()
{
    // The event id, then the host's own part.
    unsigned char record[32] = {};
    std::memcpy(record, kMPNotificationPortsChanged.bytes, sizeof kMPNotificationPortsChanged.bytes);
    return notify(record);
}

QList<HRESULT> CHostObject_orbix::notify(const void *notification)
{
    return m_sinkPoint->notify(notification);
}

int CHostObject_orbix::adviseCount() const
{
    return m_sinkPoint->count();
}

HRESULT CHostObject_orbix::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    // Each interface base has its own place within the object, so the cast must name the one asked
    // for. IUnknown gets the IMPPortList pointer every time, as COM identity needs one fixed
    // answer.
    if (iid == IID_IUnknown_orbix || iid == IID_IMPPortList_orbix)
        *out = static_cast<IMPPortList *>(this);
    else if (iid == IID_IMPPortConnection_orbix)
        *out = static_cast<IMPPortConnection *>(this);
    else if (iid == IID_IConnectionPointContainer_orbix)
        *out = static_cast<IConnectionPointContainer *>(this);
    else {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT CHostObject_orbix::getPortList(bool outputs, MPPortList *list)
{
    if (!list)
        return E_POINTER;
    *list = MPPortList();
    std::lock_guard lock(m_mutex);
    const QList<Port> &ports = m_ports[outputs ? 1 : 0];
    // No ports is a success, with the list as just reset.
    if (ports.isEmpty())
        return S_OK;
    // The caller owns this array and each name in it; nothing here keeps a pointer to them.
    auto *entries = static_cast<MPPortEntry *>(std::calloc(std::size_t(ports.size()), sizeof(MPPortEntry)));
    if (!entries)
        return E_OUTOFMEMORY;
    for (qsizetype i = 0; i < ports.size(); ++i) {
        const Port &port = ports[i];
        entries[i].portRef = port.ref;
        entries[i].portId = guidFromUuid(port.id);
        // One more unit for the terminating zero, which utf16 supplies: a five-letter name takes 6
        // units.
        const std::size_t units = std::size_t(port.name.size()) + 1;
        entries[i].name = static_cast<unsigned short *>(std::malloc(units * sizeof(unsigned short)));
        // Out of memory here leaves this name null; the entry is still listed.
        if (entries[i].name)
            std::memcpy(entries[i].name, port.name.utf16(), units * sizeof(unsigned short));
    }
    list->count = std::uint32_t(ports.size());
    list->entries = entries;
    return S_OK;
}

HRESULT CHostObject_orbix::setPortConnection(int mode, const V_GUID_orbix *portId, const unsigned short *,
                                             const V_GUID_orbix *clientClassId, void *client, int portNumber)
{
    if (!portId || !clientClassId)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    // client is stored as a plain pointer value, with no reference taken.
    m_calls.append({mode, uuidFromGuid(*portId), uuidFromGuid(*clientClassId), client, portNumber});
    return S_OK;
}

HRESULT CHostObject_orbix::FindConnectionPoint(REFIID iid, IConnectionPoint **point)
{
    if (!point)
        return E_POINTER;
    if (iid != IID_IMPNotificationSink_orbix) {
        *point = nullptr;
        return E_NOINTERFACE;
    }
    // The caller gets a reference of its own and must release it.
    m_sinkPoint->AddRef();
    *point = m_sinkPoint;
    return S_OK;
}

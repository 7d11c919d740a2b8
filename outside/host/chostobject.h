#pragma once

#include "chostcounted.h"
#include "host_global.h"

#include <iconnectionpoint.h>
#include <impportlist.h>

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <mutex>

class CHostConnectionPoint_orbix;

// The host object a host hands to the editor's connection: its MIDI port lists, the
// record of which ports its clients use, and the connection point on which the editor's
// notification sink is advised. Thread-safe.
class ORBIX_HOST_EXPORT CHostObject_orbix : public CHostCounted_orbix,
                                            public IMPPortList,
                                            public IMPPortConnection,
                                            public IConnectionPointContainer
{
public:
    struct Port
    {
        std::uint32_t ref = 0;
        QUuid id;
        QString name;
    };

    // One setPortConnection call, as the host received it.
    struct ConnectionCall
    {
        int mode = 0;
        QUuid port;
        QUuid clientClass;
        void *client = nullptr;
        int portNumber = 0;
        friend bool operator==(const ConnectionCall &, const ConnectionCall &) = default;
    };

    // Count 1 for the creator.
    CHostObject_orbix();

    void setPorts(bool outputs, const QList<Port> &ports);
    QList<ConnectionCall> connectionCalls() const;
    void clearConnectionCalls();
    // Tells every advised sink that the machine's MIDI ports have changed (on the
    // calling thread, as a host does) and returns the sinks' results.
    QList<HRESULT> notifyPortsChanged();
    // Any notification, starting with its 16-byte event id.
    QList<HRESULT> notify(const void *notification);
    int adviseCount() const;

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }

    // IMPPortList
    HRESULT getPortList(bool outputs, MPPortList *list) override;

    // IMPPortConnection
    HRESULT reserved1() override { return E_NOTIMPL; }
    HRESULT reserved2() override { return E_NOTIMPL; }
    HRESULT reserved3() override { return E_NOTIMPL; }
    HRESULT reserved4() override { return E_NOTIMPL; }
    HRESULT setPortConnection(int mode, const V_GUID_orbix *portId, const unsigned short *name,
                              const V_GUID_orbix *clientClassId, void *client, int portNumber) override;

    // IConnectionPointContainer
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint **point) override;

protected:
    ~CHostObject_orbix() override;

private:
    mutable std::mutex m_mutex;
    QList<Port> m_ports[2];
    QList<ConnectionCall> m_calls;
    CHostConnectionPoint_orbix *m_sinkPoint;
};

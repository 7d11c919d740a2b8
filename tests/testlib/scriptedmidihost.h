#pragma once

// A scripted host for the editor's MIDI objects: the host object with two inputs and two
// outputs, an asynchronous output that records what it delivers, and the component side
// that the port proxies, the filter and the services ask (host, model, port proxies).

#include <chostasyncoutput.h>
#include <chostobject.h>
#include <imidiowner_orbix.h>
#include <tinputoutput_orbix.h>

#include <QList>
#include <QUuid>

#include <chrono>
#include <mutex>
#include <vector>

namespace TestLib {

inline const QUuid kInA{QStringLiteral("{5d7b4f3c-1a2b-4c3d-8e9f-000000000a01}")};
inline const QUuid kInB{QStringLiteral("{5d7b4f3c-1a2b-4c3d-8e9f-000000000a02}")};
inline const QUuid kOutA{QStringLiteral("{5d7b4f3c-1a2b-4c3d-8e9f-000000000b01}")};
inline const QUuid kOutB{QStringLiteral("{5d7b4f3c-1a2b-4c3d-8e9f-000000000b02}")};
inline const QUuid kNowhere{QStringLiteral("{5d7b4f3c-1a2b-4c3d-8e9f-0000000000ff}")};
inline constexpr std::uint32_t kInARef = 11;
inline constexpr std::uint32_t kInBRef = 12;
inline constexpr std::uint32_t kOutARef = 21;
inline constexpr std::uint32_t kOutBRef = 22;

// The component as the MIDI objects see it.
class MidiOwner : public IMIDIOwner_orbix
{
public:
    HRESULT midiQueryHost(REFIID iid, void **out) override
    {
        if (!host)
            return E_FAIL;
        return host->QueryInterface(iid, out);
    }
    IMemAPI *midiConsoleModel() override { return model; }
    void visitPortProxies(const std::function<void(const std::vector<TInputOutput_orbix *> &)> &visit) override
    {
        std::lock_guard lock(mutex);
        visit(proxies);
    }

    IUnknown *host = nullptr;
    IMemAPI *model = nullptr;
    std::recursive_mutex mutex;
    std::vector<TInputOutput_orbix *> proxies;
};

template<class Host = CHostObject_orbix> class ScriptedMidiHost
{
public:
    ScriptedMidiHost()
    {
        host->setPorts(false, {{kInARef, kInA, QStringLiteral("In A")}, {kInBRef, kInB, QStringLiteral("In B")}});
        host->setPorts(true, {{kOutARef, kOutA, QStringLiteral("Out A")}, {kOutBRef, kOutB, QStringLiteral("Out B")}});
        owner.host = static_cast<IMPPortList *>(host);
        output->setReceiver([this](const CHostAsyncOutput_orbix::Message &message) {
            std::lock_guard lock(m_sentMutex);
            m_sent.append(message);
        });
    }
    ~ScriptedMidiHost()
    {
        for (TInputOutput_orbix *proxy : owner.proxies) {
            if (proxy)
                proxy->Release();
        }
        output->Release();
        host->Release();
    }
    ScriptedMidiHost(const ScriptedMidiHost &) = delete;
    ScriptedMidiHost &operator=(const ScriptedMidiHost &) = delete;

    // A proxy of this owner, kept in the owner's list and released with the host.
    TInputOutput_orbix *addProxy(IMemAPI *model, bool withOutput = true)
    {
        auto *proxy = new TInputOutput_orbix(&owner, withOutput ? output : nullptr, int(owner.proxies.size()));
        if (model)
            proxy->connect(*model);
        std::lock_guard lock(owner.mutex);
        owner.proxies.push_back(proxy);
        return proxy;
    }

    // Everything the output has delivered so far.
    QList<CHostAsyncOutput_orbix::Message> sent()
    {
        output->waitUntilDelivered(std::chrono::seconds(10));
        std::lock_guard lock(m_sentMutex);
        return m_sent;
    }

    Host *host = new Host;
    CHostAsyncOutput_orbix *output = new CHostAsyncOutput_orbix;
    MidiOwner owner;

private:
    std::mutex m_sentMutex;
    QList<CHostAsyncOutput_orbix::Message> m_sent;
};

} // namespace TestLib

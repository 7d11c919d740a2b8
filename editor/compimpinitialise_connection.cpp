// The component's connection to the host: connecting and disconnecting, the port
// proxies of the console's MIDI ports, and the notification sink's advice.
#include "compimpinitialise.h"

#include "compimpeventfilter.h"
#include "cuserinterfaceserver.h"
#include "editoriprefsquery.h"
#include "tinputoutput_orbix.h"

#include <iconnectionpoint.h>
#include <imemapi.h>
#include <impnotificationsink.h>
#include <nsutilities.h>
#include <orbixsettings.h>
#include <tdocusaveload_orbix.h>
#include <tmidiproxyinout.h>

#include <QSettings>
#include <QThread>
#include <QUuid>

#include <algorithm>

namespace {

// The one bit of MPConnect's flags that the component keeps.
constexpr unsigned int kKeptConnectFlags = 0x40;

} // namespace

HRESULT CompIMPInitialise::MPConnect(IUnknown *host, IMPAsyncOutput *output, unsigned int, unsigned int,
                                     unsigned int *flags)
{
    if (!host || !flags)
        return E_INVALIDARG;
    // Connecting and disconnecting call the host, the model and the plug-ins without the
    // owner lock; this lock keeps two of them from running into each other.
    std::lock_guard connection(m_connectionMutex);
    *flags &= kKeptConnectFlags;
    bool connected = false;
    {
        std::lock_guard lock(m_ownerLock);
        connected = bool(m_host);
    }
    if (connected)
        disconnect();

    IUnknown *factory = nullptr;
    {
        std::lock_guard lock(m_ownerLock);
        m_host = host;
        m_output = output;
        if ((factory = m_modelFactory))
            factory->AddRef();
    }
    HRESULT result = S_OK;
    bool firstConnection = false;
    if (!consoleModel()) {
        result = E_UNEXPECTED;
        if (factory) {
            void *model = nullptr;
            result = factory->QueryInterface(IID_IMemAPI_orbix, &model);
            if (SUCCEEDED(result) && model) {
                m_consoleModel = static_cast<IMemAPI *>(model);
                firstConnection = true;
            } else if (SUCCEEDED(result)) {
                result = E_UNEXPECTED;
            }
        }
    }
    if (factory)
        factory->Release();

    if (IMemAPI *model = consoleModel()) {
        // Every connection makes and registers the port proxies and selects the ports
        // again, so MIDI works after a reconnection too.
        createPortProxies(model, output);
        selectSavedPorts(model, firstConnection);
        if (firstConnection) {
            if (NS_Utilities::TDocuSaveLoad_orbix *document = sessionDocument(model))
                document->m_dirty = false;
        }
        initialisePlugIns(userInterfaceServer());
        result = S_OK;
    }

    // Also when the connection failed: the host's notifications still reach the component.
    std::uint32_t cookie = 0;
    adviseSink(host, IID_IMPNotificationSink_orbix, static_cast<IMPInitialise *>(this), true, &cookie);
    {
        std::lock_guard lock(m_ownerLock);
        m_adviseCookie = cookie;
    }
    if (CompIMPEventFilter *filter = eventFilter())
        filter->setEnabled(result == S_OK);
    return result;
}

HRESULT CompIMPInitialise::MPDisconnect()
{
    std::lock_guard connection(m_connectionMutex);
    disconnect();
    return S_OK;
}

void CompIMPInitialise::disconnect()
{
    IUnknown *host = nullptr;
    IMPAsyncOutput *output = nullptr;
    std::uint32_t cookie = 0;
    {
        std::lock_guard lock(m_ownerLock);
        host = m_host.take();
        output = m_output.take();
        cookie = std::exchange(m_adviseCookie, 0);
    }
    if (host && cookie)
        unadviseSink(host, IID_IMPNotificationSink_orbix, static_cast<IMPInitialise *>(this), true, cookie);
    CompIMPEventFilter *filter = eventFilter();
    if (filter)
        filter->setEnabled(false);
    if (IMemAPI *model = consoleModel()) {
        const int ports = model->midiPortCount();
        for (int index = 0; index < ports; ++index)
            model->registerMidiPort(nullptr, nullptr, index, nullptr);
    }
    // Once the filter has let go of them, no delivery uses a proxy any more.
    if (filter)
        filter->clearPortProxies();
    std::vector<TInputOutput_orbix *> proxies;
    {
        std::lock_guard lock(m_ownerLock);
        proxies.swap(m_portProxies);
    }
    for (TInputOutput_orbix *proxy : proxies)
        releasePortProxy(proxy);
    if (output)
        output->Release();
    if (host)
        host->Release();
}

void CompIMPInitialise::releasePortProxy(TInputOutput_orbix *proxy)
{
    if (!proxy)
        return;
    // On the GUI thread the caller may still be inside code that uses the proxy (a
    // disconnection from a dialog): the outermost tick deletes it.
    if (NS_Utilities::mainThreadRunning() && proxy->thread() == QThread::currentThread()) {
        std::erase_if(m_retiredPortProxies, [](const QPointer<TInputOutput_orbix> &gone) { return gone.isNull(); });
        m_retiredPortProxies.emplace_back(proxy);
        proxy->deleteLater();
    } else
        proxy->Release();
}

void CompIMPInitialise::createPortProxies(IMemAPI *model, IMPAsyncOutput *output)
{
    const int count = std::max(0, model->midiPortCount());
    std::vector<TInputOutput_orbix *> proxies;
    proxies.reserve(std::size_t(count));
    // Each proxy reads the host's port lists as it is made: without the owner lock.
    for (int index = 0; index < count; ++index) {
        auto *proxy = new TInputOutput_orbix(this, output, index);
        proxy->connect(*model);
        proxies.push_back(proxy);
    }
    {
        std::lock_guard lock(m_ownerLock);
        m_portProxies = proxies;
    }
    CompIMPEventFilter *filter = eventFilter();
    if (filter)
        filter->resizePortProxies(count);
    for (int index = 0; index < count; ++index) {
        TInputOutput_orbix *proxy = proxies[std::size_t(index)];
        model->registerMidiPort(proxy, m_preferences.get(), index, userInterfaceServer());
        if (filter)
            filter->setPortProxy(index, proxy);
    }
}

void CompIMPInitialise::selectSavedPorts(IMemAPI *model, bool loadSettings)
{
    // No port: the settings are not read.
    TMIDIProxyInOut_orbix *port = model->midiPort(0);
    if (!port || !m_preferences)
        return;
    if (loadSettings) {
        QSettings settings(QSettings::UserScope, QString::fromLatin1(kOrbixSettingsOrganisation),
                           QString::fromLatin1(kOrbixSettingsProduct));
        m_preferences->loadSettings(settings);
    }
    const QUuid ports[2] = {m_preferences->getPortId(false), m_preferences->getPortId(true)};
    port->selectPorts(ports, 0);
}

void CompIMPInitialise::reselectSavedPorts()
{
    // No disconnection releases the proxy meanwhile.
    std::lock_guard connection(m_connectionMutex);
    if (IMemAPI *model = consoleModel())
        selectSavedPorts(model, false);
}

TInputOutput_orbix *CompIMPInitialise::portProxy(int index)
{
    std::lock_guard lock(m_ownerLock);
    return index >= 0 && std::size_t(index) < m_portProxies.size() ? m_portProxies[std::size_t(index)] : nullptr;
}

void CompIMPInitialise::refreshPortInformation()
{
    visitPortProxies([](const std::vector<TInputOutput_orbix *> &proxies) {
        for (auto it = proxies.rbegin(); it != proxies.rend(); ++it) {
            if (*it)
                (*it)->updatePortInformation();
        }
    });
}

void CompIMPInitialise::visitPortProxies(const std::function<void(const std::vector<TInputOutput_orbix *> &)> &visit)
{
    // The proxies call the host: the owner lock is held only to copy the list, and the
    // connection lock keeps a disconnection from releasing them meanwhile.
    std::lock_guard connection(m_connectionMutex);
    std::vector<TInputOutput_orbix *> proxies;
    {
        std::lock_guard lock(m_ownerLock);
        proxies = m_portProxies;
    }
    visit(proxies);
}

bool CompIMPInitialise::adviseSink(IUnknown *source, REFIID iid, IUnknown *sink, bool keepSinkReference,
                                   std::uint32_t *cookie)
{
    void *found = nullptr;
    if (!source || FAILED(source->QueryInterface(IID_IConnectionPointContainer_orbix, &found)) || !found)
        return false;
    auto *container = static_cast<IConnectionPointContainer *>(found);
    bool advised = false;
    IConnectionPoint *point = nullptr;
    if (SUCCEEDED(container->FindConnectionPoint(iid, &point)) && point) {
        advised = SUCCEEDED(point->Advise(sink, cookie));
        // The point holds its own reference on the sink.
        if (advised && !keepSinkReference)
            sink->Release();
        point->Release();
    }
    container->Release();
    return advised;
}

bool CompIMPInitialise::unadviseSink(IUnknown *source, REFIID iid, IUnknown *sink, bool keepSinkReference,
                                     std::uint32_t cookie)
{
    // The point releases the sink when it lets it go.
    if (!keepSinkReference)
        sink->AddRef();
    bool unadvised = false;
    void *found = nullptr;
    if (source && SUCCEEDED(source->QueryInterface(IID_IConnectionPointContainer_orbix, &found)) && found) {
        auto *container = static_cast<IConnectionPointContainer *>(found);
        IConnectionPoint *point = nullptr;
        if (SUCCEEDED(container->FindConnectionPoint(iid, &point)) && point) {
            unadvised = SUCCEEDED(point->Unadvise(cookie));
            point->Release();
        }
        container->Release();
    }
    if (!keepSinkReference && !unadvised)
        sink->Release();
    return unadvised;
}

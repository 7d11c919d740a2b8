#include "compimpinitialise.h"

#include "compimpeventfilter.h"
#include "compimpnotificationsink.h"
#include "compimpservices.h"
#include "compipersiststream.h"
#include "compipropertypage.h"
#include "cuserinterfaceserver.h"
#include "editoriprefsquery.h"
#include "objectwrapper.h"
#include "taddondescriptor.h"
#include "taddonlist.h"
#include "tinputoutput_orbix.h"

#include <appserver.h>
#include <hostloop.h>
#include <iconnectionpoint.h>
#include <igenericeditorplugininterface_orbix.h>
#include <imemapi.h>
#include <impnotificationsink.h>
#include <memapifactory.h>
#include <nsutilities.h>
#include <orbixsettings.h>
#include <tdocusaveload_orbix.h>
#include <tmidiproxyinout.h>

#include <QMdiArea>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace {

// The one bit of MPConnect's flags that the component keeps.
constexpr unsigned int kKeptConnectFlags = 0x40;

} // namespace

CompIMPInitialise::CompIMPInitialise()
    : TComObject_orbix<IMPInitialise>("CompIMPInitialise", &CompIMPInitialise::innerQuery)
{
    m_appServer = CAppServer_orbix::Instance();
    m_preferences = std::make_unique<EditorIPrefsQuery>(this);
    m_plugIns = std::make_unique<TAddOnList>();
    auto *server = new CUserInterfaceServer(this);
    m_userInterfaceServer = server;
    setSystemColorHook([server] { server->updateSystemColor(); });
    // Each aggregated object keeps its creation reference; the smart pointer's AddRef and
    // the Release that follows both go to this component.
    const auto adopt = [](auto &pointer, auto *object) {
        pointer = object;
        object->Release();
    };
    adopt(m_notificationSink, new CompIMPNotificationSink(this, asOuter()));
    adopt(m_eventFilter, new CompIMPEventFilter(this, asOuter()));
    adopt(m_services, new CompIMPServices(this, asOuter()));
    adopt(m_persistStream, new CompIPersistStream(this, asOuter()));
    adopt(m_pageSpecifier, new CompISpecifyPropertyPages(asOuter()));
}

CompIMPInitialise::~CompIMPInitialise()
{
    // The aggregated objects go here, after the count has reached 0, so that each falls
    // back to its own count and deletes itself. The event filter stops its pusher thread.
    m_output = nullptr;
    m_host = nullptr;
    m_services = nullptr;
    m_eventFilter = nullptr;
    m_notificationSink = nullptr;
    m_persistStream = nullptr;
    m_pageSpecifier = nullptr;
    // A host that never disconnected leaves its port proxies here; they and the ones still
    // waiting for their deferred delete give the host's ports back now: nothing uses them
    // any more, and the application may end before another tick.
    for (TInputOutput_orbix *proxy : std::exchange(m_portProxies, {}))
        proxy->Release();
    for (const QPointer<TInputOutput_orbix> &proxy : std::exchange(m_retiredPortProxies, {})) {
        if (proxy)
            proxy->Release();
    }
}

CompIMPEventFilter *CompIMPInitialise::eventFilter() const
{
    return static_cast<CompIMPEventFilter *>(m_eventFilter.get());
}

void CompIMPInitialise::initialise()
{
    initialise(TAddOnList::editorPlugInFolder());
}

void CompIMPInitialise::initialise(const QString &plugInFolder)
{
    initialise(plugInFolder, MemAPI_Factory());
}

void CompIMPInitialise::initialise(const QString &plugInFolder, IUnknown *modelFactory)
{
    m_plugIns->loadFolder(plugInFolder);
    std::lock_guard lock(m_ownerLock);
    m_modelFactory = modelFactory;
}

HRESULT CompIMPInitialise::innerQuery(IUnknown *object, REFIID iid, void **out)
{
    if (!out)
        return E_INVALIDARG;
    auto *self = static_cast<CompIMPInitialise *>(static_cast<TComObject_orbix<IMPInitialise> *>(object));
    if (iid == IID_IUnknown_orbix || iid == IID_IMPInitialise_orbix) {
        self->AddRef();
        *out = static_cast<IMPInitialise *>(self);
        return S_OK;
    }
    // The aggregated objects answer next, each for itself alone, in the order services,
    // event filter, persist stream, notification sink, page specifier.
    if (queryAggregated(self->m_services, iid, out) == S_OK)
        return S_OK;
    if (queryAggregated(self->m_eventFilter, iid, out) == S_OK)
        return S_OK;
    if (queryAggregated(self->m_persistStream, iid, out) == S_OK)
        return S_OK;
    if (queryAggregated(self->m_notificationSink, iid, out) == S_OK)
        return S_OK;
    if (queryAggregated(self->m_pageSpecifier, iid, out) == S_OK)
        return S_OK;
    *out = nullptr;
    return E_NOINTERFACE;
}

CUserInterfaceServer *CompIMPInitialise::userInterfaceServer() const
{
    return m_userInterfaceServer.data();
}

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

bool CompIMPInitialise::initialisePlugIns(IClientServices *services)
{
    std::lock_guard initialising(m_initialiseMutex);
    // Once done, or already running further up on this thread.
    if (!m_plugIns || m_plugIns->initialised() || m_initialising)
        return m_plugIns && m_plugIns->initialised();
    IMemAPI *model = consoleModel();
    // Without a model nothing is done, and nothing is marked done.
    if (!model)
        return false;
    m_initialising = true;
    for (TAddOnDescriptor *descriptor : *m_plugIns) {
        if (IGenericEditorPluginInterface_orbix *addOn = descriptor->addOn)
            addOn->initialise(model, services);
    }
    m_initialising = false;
    m_plugIns->setInitialised();
    return true;
}

void CompIMPInitialise::broadcastEditorState(int state)
{
    QList<IGenericEditorPluginInterface_orbix *> addOns;
    {
        std::lock_guard lock(m_ownerLock);
        if (m_plugIns) {
            for (TAddOnDescriptor *descriptor : *m_plugIns) {
                if (IGenericEditorPluginInterface_orbix *addOn = descriptor->addOn) {
                    addOn->AddRef();
                    addOns.append(addOn);
                }
            }
        }
    }
    for (IGenericEditorPluginInterface_orbix *addOn : std::as_const(addOns)) {
        addOn->editorStateChanged(state);
        addOn->Release();
    }
    if (IMemAPI *model = consoleModel())
        model->setEditorShown(state);
}

void CompIMPInitialise::openEditorByClassId(unsigned modifiers, bool show, const QUuid *classId, int entryIndex,
                                            QWidget **out, CUserInterfaceServer *server, const QRect *geometry)
{
    if (!server || !m_plugIns)
        return;
    QPointer<CUserInterfaceServer> guarded(server);
    // The plug-in list stays while the openings run events.
    const TNestedEventsScope_orbix running;
    const QUuid wanted = classId ? *classId : QUuid();
    const bool all = wanted.isNull();
    V_GUID_orbix native;
    std::memcpy(native.bytes, &wanted, sizeof native.bytes);
    for (TAddOnDescriptor *descriptor : *m_plugIns) {
        if (!guarded)
            return;
        if (all || descriptor->classId == native)
            guarded->openAddOnEntries(show, all ? 0 : entryIndex, descriptor, out, geometry, modifiers);
    }
}

NS_Utilities::TDocuSaveLoad_orbix *CompIMPInitialise::sessionDocument(IMemAPI *model)
{
    return model ? dynamic_cast<NS_Utilities::TDocuSaveLoad_orbix *>(model->documentObject()) : nullptr;
}

// The model is asked without the owner lock; its pointer is set once and stays.
bool CompIMPInitialise::documentDirty()
{
    const NS_Utilities::TDocuSaveLoad_orbix *document = sessionDocument(consoleModel());
    return document && document->DSL_documentDirty();
}

void CompIMPInitialise::setDocumentDirty(bool dirty)
{
    if (NS_Utilities::TDocuSaveLoad_orbix *document = sessionDocument(consoleModel()))
        document->m_dirty = dirty;
}

void CompIMPInitialise::setSystemColorHook(std::function<void()> hook)
{
    std::lock_guard lock(m_hookMutex);
    m_systemColorHook = std::move(hook);
}

HRESULT CompIMPInitialise::prefsQueryHost(REFIID iid, void **out)
{
    // The host is asked without the owner lock, through a reference of its own.
    TInterfacePtr<IUnknown> host;
    {
        std::lock_guard lock(m_ownerLock);
        host = m_host;
    }
    if (!host)
        return E_FAIL;
    return host->QueryInterface(iid, out);
}

void CompIMPInitialise::prefsSystemColorChanged()
{
    // Called under its lock: the disposal clears the hook before the server goes. The hook
    // only posts, or repaints on the GUI thread, and never comes back here.
    std::lock_guard lock(m_hookMutex);
    if (m_systemColorHook)
        m_systemColorHook();
}

void CompIMPInitialise::dispose()
{
    if (IMemAPI *model = consoleModel())
        model->workspaceState(1);

    if (!NS_Utilities::mainThreadRunning()) {
        if (!m_disposing) {
            // The host may unload the editor as soon as Release returns: wait, bounded,
            // for the GUI thread to finish. The state outlives the component.
            const std::shared_ptr<TDisposalState> state = m_disposal;
            if (!postDisposal())
                return;
            NS_Platform::WakeEventLoop();
            std::unique_lock lock(state->mutex);
            state->ended.wait_for(lock, std::chrono::milliseconds(kDisposalWaitMs), [&] { return state->done; });
        }
        return;
    }
    if (m_disposing)
        return;
    // Nothing of the component or a plug-in goes while their code runs events further up
    // this stack (a dialog's exec, queued work let run): the editor's dialogs are rejected,
    // and a later pass goes on once all of it has returned. The host's dialogs are not the
    // editor's to close or wait for.
    if (TModalDialogObserver_orbix::editorCodeRunsEvents()) {
        TModalDialogObserver_orbix::rejectEditorDialogs();
        postDisposal(kDisposalRetryMs);
        return;
    }
    m_disposing = true;
    setSystemColorHook(nullptr);
    // The server may be on the stack of this very call (a dialog it runs, a close it
    // started): it is cut off from the component now and deleted once its calls end.
    if (CUserInterfaceServer *server = m_userInterfaceServer.data()) {
        m_userInterfaceServer = nullptr;
        server->componentGone();
    }
    // A host that let go without disconnecting: its ports and the MIDI input go before
    // the model.
    MPDisconnect();
    delete m_workspace.data();

    std::unique_ptr<TAddOnList> plugIns;
    std::unique_ptr<EditorIPrefsQuery> preferences;
    IUnknown *factory = nullptr;
    {
        std::lock_guard lock(m_ownerLock);
        plugIns = std::move(m_plugIns);
        preferences = std::move(m_preferences);
        m_consoleModel = nullptr;
        factory = std::exchange(m_modelFactory, nullptr);
    }
    // Outside the owner lock: the plug-ins' teardown calls back into the editor. Each
    // plug-in object is released before its library is unloaded, first loaded first.
    plugIns.reset();
    // The model's threads end with the model, before the preferences it reads go.
    if (factory)
        factory->Release();
    preferences.reset();
    auto *wrapper = new ObjectWrapper(this);
    QTimer::singleShot(0, wrapper, &ObjectWrapper::doDiposeSelfAndFramework);
}

bool CompIMPInitialise::postDisposal(int delayMs)
{
    auto *wrapper = new ObjectWrapper(this);
    if (delayMs > 0 && NS_Utilities::mainThreadRunning()) {
        QTimer::singleShot(delayMs, wrapper, &ObjectWrapper::doReleaseSelf);
        return true;
    }
    const bool posted = CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(wrapper, [](QObject *target) {
        if (auto *pass = qobject_cast<ObjectWrapper *>(target))
            pass->doReleaseSelf();
    }));
    // Without a GUI thread to run on the component stays.
    if (!posted)
        delete wrapper;
    return posted;
}

void CompIMPInitialise::disposeSelf()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    CAppServer_orbix *server = m_appServer;
    const std::shared_ptr<TDisposalState> state = m_disposal;
    delete this;
    {
        std::lock_guard lock(state->mutex);
        state->done = true;
    }
    state->ended.notify_all();
    if (server)
        server->release();
}

QMdiArea *CompIMPInitialise::workspace(QWidget *parent)
{
    if (!NS_Utilities::mainThreadRunning())
        return m_workspace.data();
    if (QMdiArea *existing = m_workspace.data()) {
        if (!parent) {
            // Parked: a model that refuses a workspace without parent gets it kept in the
            // server's hidden holder.
            IMemAPI *model = consoleModel();
            CUserInterfaceServer *server = m_userInterfaceServer.data();
            if (model && server && model->workspaceState(0) == E_FAIL)
                parent = server->parkingWidget(true);
        }
        existing->setParent(parent);
        existing->move(0, 0);
        return existing;
    }
    auto *created = new QMdiArea(parent);
    created->setObjectName(QStringLiteral("ORBIX"));
    created->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    created->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_workspace = created;
    if (IMemAPI *model = consoleModel())
        model->setWorkspace(created);
    return created;
}

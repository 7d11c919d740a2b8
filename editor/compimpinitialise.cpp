// The editor component: its construction and aggregated objects, the plug-in folder and
// model factory it starts with, the session document's flag, the preferences' calls to
// the host and the workspace. Its other parts: compimpinitialise_connection.cpp,
// compimpinitialise_plugins.cpp, compimpinitialise_disposal.cpp.
#include "compimpinitialise.h"

#include "compimpeventfilter.h"
#include "compimpnotificationsink.h"
#include "compimpservices.h"
#include "compipersiststream.h"
#include "compipropertypage.h"
#include "cuserinterfaceserver.h"
#include "editoriprefsquery.h"
#include "taddonlist.h"
#include "tinputoutput_orbix.h"

#include <appserver.h>
#include <imemapi.h>
#include <impnotificationsink.h>
#include <memapifactory.h>
#include <nsutilities.h>
#include <tdocusaveload_orbix.h>

#include <QMdiArea>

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

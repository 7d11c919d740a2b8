#include "compimpinitialise.h"

#include "compimpeventfilter.h"
#include "compimpnotificationsink.h"
#include "compimpservices.h"
#include "editoriprefsquery.h"
#include "objectwrapper.h"
#include "taddonlist.h"
#include "tinputoutput_orbix.h"

#include <appserver.h>
#include <imemapi.h>
#include <memapifactory.h>
#include <nsutilities.h>
#include <tdocusaveload_orbix.h>

#include <QTimer>

CompIMPInitialise::CompIMPInitialise()
    : TComObject_orbix<IMPInitialise>("CompIMPInitialise", &CompIMPInitialise::innerQuery)
{
    m_appServer = CAppServer_orbix::Instance();
    m_preferences = std::make_unique<EditorIPrefsQuery>(this);
    m_plugIns = std::make_unique<TAddOnList>();
    // Each aggregated object keeps its creation reference; the smart pointer's AddRef and
    // the Release that follows both go to this component.
    const auto adopt = [](auto &pointer, auto *object) {
        pointer = object;
        object->Release();
    };
    adopt(m_notificationSink, new CompIMPNotificationSink(this, asOuter()));
    adopt(m_eventFilter, new CompIMPEventFilter(this, asOuter()));
    adopt(m_services, new CompIMPServices(this, asOuter()));
}

CompIMPInitialise::~CompIMPInitialise()
{
    // The aggregated objects go here, after the count has reached 0, so that each falls
    // back to its own count and deletes itself. The event filter stops its pusher thread.
    m_host = nullptr;
    m_services = nullptr;
    m_eventFilter = nullptr;
    m_notificationSink = nullptr;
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
    m_plugIns->loadFolder(plugInFolder);
    m_modelFactory = MemAPI_Factory();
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
    if (queryAggregated(self->m_notificationSink, iid, out) == S_OK)
        return S_OK;
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CompIMPInitialise::MPConnect(IUnknown *, IMPAsyncOutput *, unsigned int, unsigned int, unsigned int *)
{
    return E_NOTIMPL;
}

HRESULT CompIMPInitialise::MPDisconnect()
{
    return S_OK;
}

TInputOutput_orbix *CompIMPInitialise::portProxy(int index)
{
    std::lock_guard lock(m_ownerLock);
    return index >= 0 && std::size_t(index) < m_portProxies.size() ? m_portProxies[std::size_t(index)] : nullptr;
}

void CompIMPInitialise::refreshPortInformation()
{
    std::lock_guard lock(m_ownerLock);
    for (auto it = m_portProxies.rbegin(); it != m_portProxies.rend(); ++it) {
        if (*it)
            (*it)->updatePortInformation();
    }
}

void CompIMPInitialise::visitPortProxies(const std::function<void(const std::vector<TInputOutput_orbix *> &)> &visit)
{
    std::lock_guard lock(m_ownerLock);
    visit(m_portProxies);
}

NS_Utilities::TDocuSaveLoad_orbix *CompIMPInitialise::sessionDocument(IMemAPI *model)
{
    return model ? dynamic_cast<NS_Utilities::TDocuSaveLoad_orbix *>(model->documentObject()) : nullptr;
}

bool CompIMPInitialise::documentDirty()
{
    std::lock_guard lock(m_ownerLock);
    const NS_Utilities::TDocuSaveLoad_orbix *document = sessionDocument(consoleModel());
    return document && document->DSL_documentDirty();
}

void CompIMPInitialise::setDocumentDirty(bool dirty)
{
    std::lock_guard lock(m_ownerLock);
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
    std::lock_guard lock(m_ownerLock);
    if (!m_host)
        return E_FAIL;
    return m_host->QueryInterface(iid, out);
}

void CompIMPInitialise::prefsSystemColorChanged()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(m_hookMutex);
        hook = m_systemColorHook;
    }
    if (hook)
        hook();
}

void CompIMPInitialise::dispose()
{
    if (!NS_Utilities::mainThreadRunning()) {
        if (!m_disposing)
            postDisposal();
        return;
    }
    bool expected = false;
    if (!m_disposing.compare_exchange_strong(expected, true))
        return;
    {
        std::lock_guard lock(m_ownerLock);
        // Each plug-in object is released before its library is unloaded, first loaded
        // first.
        m_plugIns.reset();
        m_preferences.reset();
        m_consoleModel = nullptr;
        if (IUnknown *factory = m_modelFactory) {
            m_modelFactory = nullptr;
            factory->Release();
        }
    }
    auto *wrapper = new ObjectWrapper(this);
    QTimer::singleShot(0, wrapper, &ObjectWrapper::doDiposeSelfAndFramework);
}

void CompIMPInitialise::postDisposal()
{
    auto *wrapper = new ObjectWrapper(this);
    const bool posted = CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(wrapper, [](QObject *target) {
        if (auto *pass = qobject_cast<ObjectWrapper *>(target))
            pass->doReleaseSelf();
    }));
    // Without a GUI thread to run on the component stays.
    if (!posted)
        delete wrapper;
}

void CompIMPInitialise::disposeSelf()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    CAppServer_orbix *server = m_appServer;
    delete this;
    if (server)
        server->release();
}

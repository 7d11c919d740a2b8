#pragma once

#include "genericeditor_global.h"
#include "imidiowner_orbix.h"
#include "iprefsowner_orbix.h"
#include "tcomobject_orbix.h"
#include "tinterfaceptr.h"

#include <impasyncoutput.h>
#include <impeventfilter.h>
#include <impinitialise.h>
#include <impnotificationsink.h>
#include <impservices.h>
#include <ipersiststream.h>
#include <ipropertypage.h>

#include <QPointer>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CAppServer_orbix;
class QMdiArea;
class CompIMPEventFilter;
class IClientServices;
class QRect;
class QUuid;
class QWidget;
class CUserInterfaceServer;
class EditorIPrefsQuery;
class IMemAPI;
class TAddOnList;
class TInputOutput_orbix;
namespace NS_Utilities {
class TDocuSaveLoad_orbix;
}

// The editor component that the host creates through MacLoaderFactory. It owns
// everything else of the editor: its use of the application server, the plug-ins, the
// console model, the preferences and the user interface server; the host-facing objects
// that it aggregates answer through its QueryInterface.
//
// Its last Release disposes of it on the GUI thread: the plug-ins are released and
// unloaded there, and the component itself is deleted from a zero-delay timer.
//
// Its parts: compimpinitialise.cpp (construction, aggregation, preferences' calls, the
// workspace), _connection.cpp (the host, the port proxies), _plugins.cpp (initialisation,
// menus, opening by class id), _disposal.cpp.
//
// Locks, in the order they are taken (never the other way round):
//  1. m_connectionMutex: one connecting, disconnecting or port-proxy visit at a time; while
//     it is held no port proxy is released. Held while calling the host and the model.
//  2. m_initialiseMutex: the plug-ins' initialisation, once; held while they are called.
//  3. m_ownerLock: the fields the host's threads share (m_host, m_output, m_adviseCookie,
//     m_modelFactory, m_portProxies, and the plug-in list and preferences as the disposal
//     takes them). Held only to read or swap them, never while calling out.
//  m_hookMutex stands apart: it guards the system colour hook and is held while the hook
//  runs; the hook only posts or repaints and takes no other lock.
class ORBIX_GENERICEDITOR_EXPORT CompIMPInitialise : public TComObject_orbix<IMPInitialise>,
                                                     public IPrefsOwner_orbix,
                                                     public IMIDIOwner_orbix
{
public:
    // Steps that cannot fail: the application-server use, the lock, the preferences
    // with their defaults and an empty plug-in list. Count 1 for the caller.
    CompIMPInitialise();
    // Loads the plug-ins of the editor's bundle and makes the console model's factory.
    void initialise();
    // The same with the plug-ins of another folder tree.
    void initialise(const QString &plugInFolder);
    // The same with another model factory, whose reference the component takes (null: no
    // model).
    void initialise(const QString &plugInFolder, IUnknown *modelFactory);

    HRESULT MPConnect(IUnknown *host, IMPAsyncOutput *output, unsigned int reserved1, unsigned int reserved2,
                      unsigned int *flags) override;
    HRESULT MPDisconnect() override;

    // The plug-ins learn the model and the services once, when a model exists; false
    // until that has happened.
    bool initialisePlugIns(IClientServices *services);
    // 0 menus built, 1 user interface removed, 2 saved windows reopened: every plug-in in
    // load order, then the model.
    void broadcastEditorState(int state);
    // Opens entryIndex of every plug-in whose entries carry classId (the null id: the
    // open-with-all entries of every plug-in) through server. GUI thread.
    void openEditorByClassId(unsigned modifiers, bool show, const QUuid *classId, int entryIndex, QWidget **out,
                             CUserInterfaceServer *server, const QRect *geometry);
    CUserInterfaceServer *userInterfaceServer() const;
    // Builds the menus of the plug-ins' entries into the server's menu bar: the plug-ins
    // are initialised first, every tag is registered with the model, and each plug-in
    // learns its class id; then the "&Windows" items, then editorStateChanged(0). GUI
    // thread, at every activation.
    void buildMenus(CUserInterfaceServer *server);
    void buildMenus() { buildMenus(userInterfaceServer()); }
    // True until the first reopening of saved windows with a workspace has run.
    bool reopenPending() const { return m_reopenPending.load(); }
    void setReopenPending(bool pending) { m_reopenPending = pending; }
    // Port proxy 0 selects the ports of the preferences again.
    void reselectSavedPorts();

    // The plug-ins in load order; read under the owner lock or on the GUI thread.
    TAddOnList *plugInList() const { return m_plugIns.get(); }
    EditorIPrefsQuery *preferences() const { return m_preferences.get(); }
    IMemAPI *consoleModel() const { return m_consoleModel.load(std::memory_order_acquire); }

    // The session document's dirty flag, through the console model's document object;
    // false without model or document.
    bool documentDirty();
    void setDocumentDirty(bool dirty);
    // The model's document object when it is a session document; null otherwise.
    static NS_Utilities::TDocuSaveLoad_orbix *sessionDocument(IMemAPI *model);

    // Run when the system colour preferences change, on the thread that changed them.
    // The user interface server sets it to repaint its workspace.
    void setSystemColorHook(std::function<void()> hook);

    // The aggregated event filter, through which the connection switches the MIDI input
    // on and off and hands over the port proxies.
    CompIMPEventFilter *eventFilter() const;

    // The size the property page announces: 996 x 716 until the host moves the page.
    QSize pageSize() const { return {m_pageWidth.load(), m_pageHeight.load()}; }
    void setPageSize(const QSize &size)
    {
        m_pageWidth = size.width();
        m_pageHeight = size.height();
    }
    // The workspace "ORBIX", made at the first call and kept until the disposal, placed
    // into parent at (0, 0) hidden; a null parent parks it. GUI thread; elsewhere the
    // present workspace, unchanged.
    QMdiArea *workspace(QWidget *parent);
    // The port proxy of console port index; null past the last. Under the owner lock.
    TInputOutput_orbix *portProxy(int index);
    // Reads the host's port lists again in every port proxy, last first, without the owner
    // lock; the ports are not selected again.
    void refreshPortInformation();

    // IMIDIOwner_orbix
    HRESULT midiQueryHost(REFIID iid, void **out) override { return prefsQueryHost(iid, out); }
    IMemAPI *midiConsoleModel() override { return consoleModel(); }
    void visitPortProxies(const std::function<void(const std::vector<TInputOutput_orbix *> &)> &visit) override;

    // IPrefsOwner_orbix
    IMemAPI *prefsConsoleModel() override { return consoleModel(); }
    HRESULT prefsQueryHost(REFIID iid, void **out) override;
    void prefsSystemColorChanged() override;

    // Disposal: the first pass runs on the GUI thread (a Release elsewhere posts it
    // there and waits up to kDisposalWaitMs for the component to be gone) and takes down
    // the plug-ins, the model and the preferences; the last pass deletes the component
    // from a zero-delay timer.
    static constexpr int kDisposalWaitMs = 4000;
    // Between the passes that wait for editor code running events to return.
    static constexpr int kDisposalRetryMs = 10;
    void dispose();
    void disposeSelf();
    bool disposing() const { return m_disposing.load(); }

protected:
    ~CompIMPInitialise() override;
    void lastReleased() override { dispose(); }

private:
    static HRESULT innerQuery(IUnknown *object, REFIID iid, void **out);
    // Posts a retry pass; on the GUI thread with a delay it comes from a timer instead.
    bool postDisposal(int delayMs = 0);
    void disconnect();
    bool adviseSink(IUnknown *source, REFIID iid, IUnknown *sink, bool keepSinkReference, std::uint32_t *cookie);
    bool unadviseSink(IUnknown *source, REFIID iid, IUnknown *sink, bool keepSinkReference, std::uint32_t cookie);
    void createPortProxies(IMemAPI *model, IMPAsyncOutput *output);
    void selectSavedPorts(IMemAPI *model, bool loadSettings);
    void releasePortProxy(TInputOutput_orbix *proxy);

    CAppServer_orbix *m_appServer = nullptr;
    // The locks' roles and order: at the top of this file.
    std::recursive_mutex m_connectionMutex;
    std::recursive_mutex m_initialiseMutex;
    std::recursive_mutex m_ownerLock;
    bool m_initialising = false;
    IUnknown *m_modelFactory = nullptr;
    std::atomic<IMemAPI *> m_consoleModel{nullptr};
    TInterfacePtr<IUnknown> m_host;
    TInterfacePtr<IMPAsyncOutput> m_output;
    // Aggregated objects.
    TInterfacePtr<IMPNotificationSink> m_notificationSink;
    TInterfacePtr<IMPEventFilter> m_eventFilter;
    TInterfacePtr<IMPServices> m_services;
    TInterfacePtr<IPersistStream> m_persistStream;
    TInterfacePtr<ISpecifyPropertyPages> m_pageSpecifier;
    QPointer<QMdiArea> m_workspace;
    std::atomic<int> m_pageWidth{996};
    std::atomic<int> m_pageHeight{716};
    // Where a Release off the GUI thread waits for the end of the disposal; shared, as
    // the waiter may wake after the component is gone.
    struct TDisposalState
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    std::shared_ptr<TDisposalState> m_disposal = std::make_shared<TDisposalState>();
    // One per console port of the model, index = port; changed under the owner lock.
    std::vector<TInputOutput_orbix *> m_portProxies;
    // Released on the GUI thread and waiting for their deferred delete; the component's
    // end deletes those still there, since the application may end before it runs.
    std::vector<QPointer<TInputOutput_orbix>> m_retiredPortProxies;
    std::uint32_t m_adviseCookie = 0;
    std::unique_ptr<TAddOnList> m_plugIns;
    std::unique_ptr<EditorIPrefsQuery> m_preferences;
    QPointer<CUserInterfaceServer> m_userInterfaceServer;
    std::atomic<bool> m_disposing{false};
    std::atomic<bool> m_reopenPending{true};

    std::mutex m_hookMutex;
    std::function<void()> m_systemColorHook;
};

// The component's disposal: its last Release takes down the plug-ins, the model and the
// preferences on the GUI thread once no editor code runs events further up the stack,
// then deletes the component.
#include "compimpinitialise.h"

#include "cuserinterfaceserver.h"
#include "editoriprefsquery.h"
#include "objectwrapper.h"
#include "taddonlist.h"

#include <appserver.h>
#include <hostloop.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <tmodaldialogobserver_orbix.h>

#include <QMdiArea>
#include <QTimer>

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

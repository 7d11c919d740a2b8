/*
 * Builds, shows, resizes and takes down the editor's user interface inside a window of the host.
 * Activate, Show, Move and Deactivate touch widgets, so off the GUI thread each packs its
 * arguments into a TPageCallParams and posts it; on the GUI thread run() calls the same method
 * again, which then does the work. TPageCallGuard counts the calls running there, and posted calls
 * that arrive meanwhile queue in m_waitingCalls. SetObjects has to supply the component before
 * Activate can build anything; Deactivate or the last release takes down the window and lets the
 * component go.
 */
#include "compipropertypage.h"

#include "compimpinitialise.h"
#include "cuserinterfaceserver.h"
#include "editorclassids.h"
#include "tsimplemarshaller.h"

#include <appserver.h>
#include <cforeignwindowwrapper_orbix.h>
#include <combasics.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <tmodaldialogobserver_orbix.h>

#include <QMdiArea>
#include <QStatusBar>

#include <cstdlib>

// A page call carried to the GUI thread; run() makes it again there, in place.
class TPageCallParams : public TSimpleMarshaller
{
public:
    explicit TPageCallParams(CompIPropertyPage *page)
        : TSimpleMarshaller(static_cast<IPropertyPage *>(page))
    { }

    static void runOnGuiThread(QObject *object)
    {
        auto *params = dynamic_cast<TPageCallParams *>(object);
        if (!params || !params->target())
            return;
        CompIPropertyPage *page = params->page();
        // The page's own steps let Qt deliver events: a call that arrives inside another
        // one, or while earlier ones still wait, waits behind them.
        if (page->inCall() || !page->m_waitingCalls.empty()) {
            // The posted object belongs to the marshaller, so the queue gets a copy of its own,
            // and only that copy is run and marked done. When no call is running, the queue is
            // drained at once, this call last.
            page->m_waitingCalls.push_back(params->copy());
            runWaitingCalls(page);
            return;
        }
        params->run(page);
        params->markDone();
    }

    // The waiting calls, oldest first, until one of them lets another call in.
    static void runWaitingCalls(CompIPropertyPage *page)
    {
        // Example: Show and Move arrive while Activate runs and are queued. When Activate ends,
        // its guard posts an IPropertyPage_Waiting_params, which finds calls waiting, joins them
        // at the end and starts this loop: Show, Move, then the empty one.
        while (!page->inCall() && !page->m_waitingCalls.empty()) {
            // Taken out of the queue before it runs, because run() may deliver events that add
            // calls or enter this loop again.
            const std::unique_ptr<TPageCallParams> next = std::move(page->m_waitingCalls.front());
            page->m_waitingCalls.pop_front();
            next->run(page);
            next->markDone();
        }
    }

    static HRESULT post(std::unique_ptr<TPageCallParams> params)
    {
        return TSimpleMarshaller::post(std::move(params), &TPageCallParams::runOnGuiThread) ? S_OK : E_UNEXPECTED;
    }

protected:
    // Goes down through IPropertyPage, the base the constructor went up through, so that the
    // pointer is adjusted correctly.
    CompIPropertyPage *page() const { return static_cast<CompIPropertyPage *>(static_cast<IPropertyPage *>(target())); }
    virtual void run(CompIPropertyPage *page) = 0;
    virtual std::unique_ptr<TPageCallParams> copy() const = 0;
};

namespace {

// Runs the calls that waited for the page, later: the page's steps must not be entered
// from the end of another.
class IPropertyPage_Waiting_params : public TPageCallParams
{
public:
    using TPageCallParams::TPageCallParams;

private:
    void run(CompIPropertyPage *) override { }
    std::unique_ptr<TPageCallParams> copy() const override
    {
        return std::make_unique<IPropertyPage_Waiting_params>(page());
    }
};

class IPropertyPage_Activate_params : public TPageCallParams
{
public:
    // Keeps the rectangle by value: the host's RECT may be gone by the time the call runs.
    IPropertyPage_Activate_params(CompIPropertyPage *page, HostWindowId parent, const RECT &rect)
        : TPageCallParams(page)
        , m_parent(parent)
        , m_rect(rect)
    { }

private:
    void run(CompIPropertyPage *page) override { setResult(page->Activate(m_parent, &m_rect, false)); }
    std::unique_ptr<TPageCallParams> copy() const override
    {
        return std::make_unique<IPropertyPage_Activate_params>(page(), m_parent, m_rect);
    }
    HostWindowId m_parent;
    RECT m_rect;
};

class IPropertyPage_Show_params : public TPageCallParams
{
public:
    IPropertyPage_Show_params(CompIPropertyPage *page, unsigned int command)
        : TPageCallParams(page)
        , m_command(command)
    { }

private:
    void run(CompIPropertyPage *page) override { setResult(page->Show(m_command)); }
    std::unique_ptr<TPageCallParams> copy() const override
    {
        return std::make_unique<IPropertyPage_Show_params>(page(), m_command);
    }
    unsigned int m_command;
};

class IPropertyPage_Move_params : public TPageCallParams
{
public:
    IPropertyPage_Move_params(CompIPropertyPage *page, const RECT &rect)
        : TPageCallParams(page)
        , m_rect(rect)
    { }

private:
    void run(CompIPropertyPage *page) override { setResult(page->Move(&m_rect)); }
    std::unique_ptr<TPageCallParams> copy() const override
    {
        return std::make_unique<IPropertyPage_Move_params>(page(), m_rect);
    }
    RECT m_rect;
};

class IPropertyPage_removeUI_params : public TPageCallParams
{
public:
    using TPageCallParams::TPageCallParams;

private:
    void run(CompIPropertyPage *page) override { setResult(page->Deactivate()); }
    std::unique_ptr<TPageCallParams> copy() const override
    {
        return std::make_unique<IPropertyPage_removeUI_params>(page());
    }
};

// Right and bottom are exclusive: left 10, top 20, right 210, bottom 120 give 200 by 100.
QSize rectSize(const RECT &rect)
{
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

// Marks a page call running on the GUI thread; when the outermost ends with calls
// waiting, they are sent on their way.
class TPageCallGuard
{
public:
    explicit TPageCallGuard(CompIPropertyPage *page)
        : m_page(page)
    {
        ++m_page->m_callDepth;
    }
    // A nested call ends at a depth above zero and leaves the queue alone. A call run from the
    // queue may post one more reminder while others still wait; if that one finds the queue empty,
    // it has no effect.
    ~TPageCallGuard()
    {
        if (--m_page->m_callDepth == 0 && !m_page->m_waitingCalls.empty())
            TPageCallParams::post(std::make_unique<IPropertyPage_Waiting_params>(m_page));
    }
    TPageCallGuard(const TPageCallGuard &) = delete;
    TPageCallGuard &operator=(const TPageCallGuard &) = delete;

private:
    CompIPropertyPage *m_page;
};

CompIPropertyPage::CompIPropertyPage()
    : TComObject_orbix<IPropertyPage>("CompIPropertyPage", &CompIPropertyPage::innerQuery)
    , m_appServer(CAppServer_orbix::Instance())
{ }

// Defined here because the queue's unique_ptr needs the complete TPageCallParams to destroy its
// entries.
CompIPropertyPage::~CompIPropertyPage() = default;

HRESULT CompIPropertyPage::innerQuery(IUnknown *object, REFIID iid, void **out)
{
    return answerOwnInterface(object, iid, IID_IPropertyPage_orbix, out);
}

CForeignWindowWrapper_orbix *CompIPropertyPage::mainWindow() const
{
    return m_mainWindow.data();
}

TInterfacePtr<IMPInitialise> CompIPropertyPage::componentReference() const
{
    std::lock_guard lock(m_componentMutex);
    return m_component;
}

// Not counted: the pointer holds only while the page keeps the component. Code that must outlast a
// deactivation takes componentReference() instead. The cast is right because SetObjects stores
// nothing but a CompIMPInitialise.
CompIMPInitialise *CompIPropertyPage::component() const
{
    std::lock_guard lock(m_componentMutex);
    return static_cast<CompIMPInitialise *>(m_component.get());
}

void CompIPropertyPage::setComponent(IMPInitialise *component)
{
    TInterfacePtr<IMPInitialise> previous;
    {
        std::lock_guard lock(m_componentMutex);
        previous = m_component;
        m_component = component;
    }
    // A last reference to the old component goes outside the lock: its disposal may run.
}

HRESULT CompIPropertyPage::SetObjects(ULONG count, IUnknown **objects)
{
    if (count != 1 || !objects || !objects[0])
        return S_OK;
    void *answer = nullptr;
    if (objects[0]->QueryInterface(IID_IMPInitialise_orbix, &answer) != S_OK || !answer)
        return S_OK;
    // The void pointer is an IMPInitialise and must become that type first; only then can
    // dynamic_cast ask for the class behind it.
    auto *asked = static_cast<IMPInitialise *>(answer);
    // Only this editor's component can carry the page.
    const bool ours = dynamic_cast<CompIMPInitialise *>(asked);
    if (ours)
        setComponent(asked);
    // Gives back the reference from QueryInterface; setComponent has taken the page's own before
    // this.
    asked->Release();
    return ours ? S_OK : E_INVALIDARG;
}

HRESULT CompIPropertyPage::GetPageInfo(PROPPAGEINFO *info)
{
    if (!info)
        return E_INVALIDARG;
    // This runs on the calling thread without a post, so the component is held counted: the GUI
    // thread may deactivate the page meanwhile.
    const TInterfacePtr<IMPInitialise> held = componentReference();
    if (!held)
        return E_UNEXPECTED;
    const QSize size = static_cast<CompIMPInitialise *>(held.get())->pageSize();
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = CreateOLEString(QStringLiteral("ORBIX"));
    info->size = SIZE{size.width(), size.height()};
    info->pszDocString = CreateOLEString(QString());
    info->pszHelpFile = CreateOLEString(QString());
    info->dwHelpContext = 0;
    return S_OK;
}

HRESULT CompIPropertyPage::Activate(HostWindowId parent, const RECT *rect, BOOL)
{
    if (!rect)
        return E_INVALIDARG;
    if (!NS_Utilities::mainThreadRunning())
        return TPageCallParams::post(std::make_unique<IPropertyPage_Activate_params>(this, parent, *rect));
    const TPageCallGuard guard(this);
    CompIMPInitialise *owner = component();
    // An active page is neither rebuilt nor moved to the new parent; a repeated Activate just
    // succeeds.
    if (!owner || m_mainWindow)
        return S_OK;
    // The page shows the console model's state: without a connected model there is
    // nothing to show.
    if (!owner->consoleModel())
        return E_UNEXPECTED;

    const QPoint position(rect->left, rect->top);
    const QSize size = rectSize(*rect);
    auto *mainWindow = new CForeignWindowWrapper_orbix(parent, &position, &size);
    // Stored before the steps below: a nested Activate must find this window and not build a
    // second one.
    m_mainWindow = mainWindow;
    CUserInterfaceServer *server = owner->userInterfaceServer();
    if (!server)
        return S_OK;
    QMdiArea *workspace = owner->workspace(mainWindow);
    mainWindow->setCentralWidget(workspace);
    // Has to come before buildMenus: setUserInterface throws away all menu records and stores the
    // workspace that new popups get as parent. updateSystemColor needs that workspace too.
    server->setUserInterface(mainWindow->menuBar(), workspace);
    workspace->setFocus();
    owner->buildMenus();
    server->updateSystemColor();
    QStatusBar *status = mainWindow->statusBar();
    QPalette palette = status->palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    status->setPalette(palette);
    status->setSizeGripEnabled(true);
    status->hide();
    mainWindow->show();
    workspace->show();
    return S_OK;
}

HRESULT CompIPropertyPage::Show(unsigned int command)
{
    if (!NS_Utilities::mainThreadRunning())
        return TPageCallParams::post(std::make_unique<IPropertyPage_Show_params>(this, command));
    const TPageCallGuard guard(this);
    if (!m_mainWindow)
        return E_UNEXPECTED;
    // 1 and 5 both show the page and bring the layout back; 0 hides it and keeps everything built.
    switch (command) {
    case 1:
    case 5:
        m_mainWindow->show();
        if (CompIMPInitialise *owner = component()) {
            if (CUserInterfaceServer *server = owner->userInterfaceServer())
                server->restoreLayoutFromMemory();
        }
        return S_OK;
    case 0:
        m_mainWindow->hide();
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

HRESULT CompIPropertyPage::Move(const RECT *rect)
{
    if (!rect)
        return E_INVALIDARG;
    if (!NS_Utilities::mainThreadRunning())
        return TPageCallParams::post(std::make_unique<IPropertyPage_Move_params>(this, *rect));
    const TPageCallGuard guard(this);
    const QSize size = rectSize(*rect);
    // The component gets the size even when no window is built, since GetPageInfo asks it for the
    // page size. The left and top values move nothing.
    if (CompIMPInitialise *owner = component())
        owner->setPageSize(size);
    if (m_mainWindow)
        m_mainWindow->resize(size);
    return S_OK;
}

HRESULT CompIPropertyPage::Deactivate()
{
    if (!NS_Utilities::mainThreadRunning())
        return TPageCallParams::post(std::make_unique<IPropertyPage_removeUI_params>(this));
    deactivateInPlace();
    return S_OK;
}

void CompIPropertyPage::deactivateInPlace()
{
    // Covers all three steps, so a posted Activate waits until the window and the component are
    // gone. removeUI still needs both and therefore comes first. If the window has gone by itself,
    // the pointer is null and the delete does nothing.
    const TPageCallGuard guard(this);
    removeUI();
    delete m_mainWindow.data();
    setComponent(nullptr);
}

void CompIPropertyPage::removeUI()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // A call that arrives during a removal skips the steps and goes straight to detaching the
    // window below.
    if (!m_removing) {
        if (!m_mainWindow)
            return;
        m_removing = true;
        // A dialog that the editor runs over the page is rejected, not deleted with the
        // main window: its exec is still on the stack.
        TModalDialogObserver_orbix::rejectEditorDialogs(m_mainWindow, true);
        // Counted for the length of the removal: the steps call out to plug-ins.
        const TInterfacePtr<IMPInitialise> held = componentReference();
        auto *owner = static_cast<CompIMPInitialise *>(held.get());
        // Fetched once and used for both notifications, so the model that hears true also hears
        // false.
        IMemAPI *model = owner ? owner->consoleModel() : nullptr;
        if (model)
            model->notifyUiRemoval(true);
        m_mainWindow->hide();
        const QPointer<CUserInterfaceServer> server = owner ? owner->userInterfaceServer() : nullptr;
        // Each step may let events run in which the server is deleted, so the pointer is tested
        // again before the next. Windows that were closed earlier go first and stay out of the
        // layout; the layout is saved before the remaining windows close, while there is still
        // something to save.
        if (server)
            server->destroyHiddenWindows();
        if (server)
            server->saveLayoutToMemory();
        if (server)
            server->doCloseAllWindows();
        if (server)
            server->setUserInterface(nullptr, nullptr);
        if (owner) {
            owner->broadcastEditorState(1);
            owner->workspace(nullptr);
            if (model)
                model->notifyUiRemoval(false);
        }
        m_removing = false;
    }
    // Tested again because the steps above may have deleted the window.
    if (m_mainWindow && m_mainWindow->hostWindowId() != 0)
        m_mainWindow->mySetParent(0, nullptr, nullptr, false);
}

void CompIPropertyPage::lastReleased()
{
    if (NS_Utilities::mainThreadRunning()) {
        deactivateInPlace();
        // The deactivation may have given the page a new reference, for example by posting waiting
        // calls. Then it lives on, and the next last release comes back here.
        if (useCount() != 0)
            return;
    } else if (!m_finalDeactivationPosted.exchange(true)) {
        // The deactivation holds a new reference; the page dies on the GUI thread when
        // that reference goes. Nothing here may touch the page after the post.
        TPageCallParams::post(std::make_unique<IPropertyPage_removeUI_params>(this));
        // If the post fails, the params and their reference go at once on this thread: a nested
        // lastReleased finds the flag set and deletes the page.
        return;
    }
    // On the GUI thread, or with no GUI thread left to post to (then no widget exists).
    CAppServer_orbix *server = m_appServer;
    // The server pointer was copied to a local because no member can be read after this. The
    // page's use of the server ends last, after the destructor.
    delete this;
    if (server)
        server->release();
}

CompISpecifyPropertyPages::CompISpecifyPropertyPages(TOuterObject_orbix outer)
    : TComObject_orbix<ISpecifyPropertyPages>("CompISpecifyPropertyPages", &CompISpecifyPropertyPages::innerQuery,
                                              outer)
{ }

HRESULT CompISpecifyPropertyPages::innerQuery(IUnknown *object, REFIID iid, void **out)
{
    return answerOwnInterface(object, iid, IID_ISpecifyPropertyPages_orbix, out);
}

HRESULT CompISpecifyPropertyPages::GetPages(CAUUID *pages)
{
    if (!pages)
        return E_OUTOFMEMORY;
    pages->cElems = 1;
    // The array passes to the caller, who has to free it.
    pages->pElems = static_cast<V_GUID_orbix *>(std::malloc(sizeof(V_GUID_orbix)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    *pages->pElems = CLSID_OrbixEditorPropertyPage;
    return S_OK;
}

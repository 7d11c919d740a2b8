#pragma once

#include "genericeditor_global.h"
#include "tcomobject_orbix.h"
#include "tinterfaceptr.h"

#include <impinitialise.h>
#include <ipropertypage.h>

#include <QPointer>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

class CAppServer_orbix;
class TPageCallParams;
class TSimpleMarshaller;
class CForeignWindowWrapper_orbix;
class CompIMPInitialise;

// The editor's property page: the host activates it inside one of its windows, and it
// builds the editor's user interface there (a foreign window wrapper as main window, the
// component's workspace, the menus). Widget work runs on the GUI thread; a host call on
// another thread is posted there and returns S_OK at once.
class ORBIX_GENERICEDITOR_EXPORT CompIPropertyPage : public TComObject_orbix<IPropertyPage>
{
public:
    // Count 1 for the caller; takes a use of the application server.
    CompIPropertyPage();

    HRESULT SetPageSite(IPropertyPageSite *) override { return S_OK; }
    HRESULT Activate(HostWindowId parent, const RECT *rect, BOOL modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO *info) override;
    HRESULT SetObjects(ULONG count, IUnknown **objects) override;
    HRESULT Show(unsigned int command) override;
    HRESULT Move(const RECT *rect) override;
    HRESULT IsPageDirty() override { return S_OK; }
    HRESULT Apply() override { return S_OK; }
    HRESULT Help(const OLECHAR *) override { return S_OK; }
    HRESULT TranslateAccelerator(void *) override { return E_NOTIMPL; }

    // Takes the user interface down and keeps what the next activation brings back. GUI
    // thread only; elsewhere nothing happens.
    void removeUI();

    // The main window of the current activation; null while inactive. GUI thread.
    CForeignWindowWrapper_orbix *mainWindow() const;
    // True while a page operation runs on the GUI thread.
    bool inCall() const { return m_callDepth > 0; }
    // The component given by SetObjects, counted for the caller; null without one.
    TInterfacePtr<IMPInitialise> componentReference() const;

protected:
    ~CompIPropertyPage() override;
    void lastReleased() override;

private:
    friend class TPageCallParams;
    friend class TPageCallGuard;
    static HRESULT innerQuery(IUnknown *object, REFIID iid, void **out);
    CompIMPInitialise *component() const;
    void setComponent(IMPInitialise *component);
    void deactivateInPlace();

    CAppServer_orbix *m_appServer = nullptr;
    QPointer<CForeignWindowWrapper_orbix> m_mainWindow;
    // The page holds its component counted: the host may drop its own reference first.
    mutable std::mutex m_componentMutex;
    TInterfacePtr<IMPInitialise> m_component;
    bool m_removing = false;
    int m_callDepth = 0; // GUI thread
    // Posted page calls that came while another page call ran, oldest first; they run when
    // it has finished. GUI thread.
    std::deque<std::unique_ptr<TPageCallParams>> m_waitingCalls;
    std::atomic<bool> m_finalDeactivationPosted{false};
};

// The component's answer to which property pages it has: the page's class id.
class ORBIX_GENERICEDITOR_EXPORT CompISpecifyPropertyPages : public TComObject_orbix<ISpecifyPropertyPages>
{
public:
    explicit CompISpecifyPropertyPages(TOuterObject_orbix outer = {});
    HRESULT GetPages(CAUUID *pages) override;

private:
    static HRESULT innerQuery(IUnknown *object, REFIID iid, void **out);
};

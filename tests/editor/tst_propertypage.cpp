// The property page in a host window: activation, showing, moving and deactivation, on
// the GUI thread and posted from the host's threads; its page record; the page
// specifier; and how the component goes at its last release.
#include <chostobject.h>
#include <compimpinitialise.h>
#include <compipropertypage.h>
#include <editorclassids.h>
#include <macloaderfactory.h>
#include <memapifactory.h>
#include <tsimplemarshaller.h>

#include <appserver.h>
#include <cforeignwindowwrapper_orbix.h>
#include <hostwindows.h>
#include <tmodaldialogobserver_orbix.h>

#include <QDialog>
#include <QMdiArea>
#include <QPointer>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <thread>

static_assert(sizeof(PROPPAGEINFO) == 48, "the page record keeps its natural 64-bit layout");

namespace {

QString oleText(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

int appServerUses()
{
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    const long uses = server->usageCount() - 1;
    server->release();
    return int(uses);
}

// The console model's factory, watched: its count says when the component let it go.
class WatchedModelFactory final : public IUnknown
{
public:
    WatchedModelFactory()
        : m_inner(MemAPI_Factory())
    { }
    HRESULT QueryInterface(REFIID iid, void **out) override { return m_inner->QueryInterface(iid, out); }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override
    {
        const ULONG left = --count;
        if (!left)
            m_inner->Release();
        return left;
    }
    std::atomic<ULONG> count{1};

private:
    IUnknown *m_inner;
};

// A component without plug-ins, connected to a host and the console model unless told
// otherwise, a page joined to it, and a host window.
class PageFixture
{
public:
    explicit PageFixture(bool connect = true, IUnknown *modelFactory = MemAPI_Factory())
        : host(new CHostObject_orbix)
    {
        component = new CompIMPInitialise;
        component->initialise(dir.path(), modelFactory);
        if (connect) {
            unsigned int flags = 0;
            component->MPConnect(static_cast<IMPPortList *>(host), nullptr, 0, 0, &flags);
        }
        page = static_cast<IPropertyPage *>(
            static_cast<IUnknown *>(MacLoaderFactory(nullptr, kPropertyPageTypeId_orbix)));
        IUnknown *objects[] = {static_cast<IMPInitialise *>(component)};
        page->SetObjects(1, objects);
        NS_Platform::CreateHostWindow(NS_Platform::Rect{100, 50, 900, 1150}, &hostWindow);
    }
    ~PageFixture()
    {
        if (page)
            page->Release();
        if (component) {
            component->MPDisconnect();
            component->Release();
        }
        host->Release();
        NS_Platform::DisposeHostWindow(hostWindow);
    }
    CompIPropertyPage *pageObject() const { return static_cast<CompIPropertyPage *>(page); }
    HRESULT activate(const RECT &rect = RECT{10, 20, 810, 620})
    {
        return page->Activate(NS_Platform::GetHostWindowId(hostWindow), &rect, false);
    }
    CForeignWindowWrapper_orbix *mainWindow() const { return pageObject()->mainWindow(); }

    QTemporaryDir dir;
    CHostObject_orbix *host;
    CompIMPInitialise *component = nullptr;
    IPropertyPage *page = nullptr;
    NS_Platform::WindowRef hostWindow = nullptr;
};

// A counted object that says where its last reference went.
class CountedTarget final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override
    {
        const ULONG left = --count;
        if (left == 1)
            releasedOn = QThread::currentThread();
        return left;
    }
    std::atomic<ULONG> count{1};
    std::atomic<QThread *> releasedOn{nullptr};
};

class WatchedParams final : public TSimpleMarshaller
{
public:
    explicit WatchedParams(IUnknown *target, std::atomic<QThread *> *destroyedOn)
        : TSimpleMarshaller(target)
        , m_destroyedOn(destroyedOn)
    { }
    ~WatchedParams() override { *m_destroyedOn = QThread::currentThread(); }
    static void call(QObject *object)
    {
        if (auto *params = dynamic_cast<WatchedParams *>(object))
            params->markDone();
    }

private:
    std::atomic<QThread *> *m_destroyedOn;
};

} // namespace

class tst_PropertyPage : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pageInfo();
    void activateBuildsTheUserInterface();
    void show_data();
    void show();
    void callsOutOfOrder();
    void deactivateParksAndActivateBringsBack();
    void setObjectsTakesOnlyTheComponent_data();
    void setObjectsTakesOnlyTheComponent();
    void callsFromAnotherThreadArePostedInOrder();
    void callArrivingDuringAnotherKeepsItsPlace();
    void lastReleaseOfPageOnAnotherThread();
    void postedParametersDieOnTheGuiThread();
    void pageKeepsItsComponent();
    void pageSpecifier();
    void lastReleaseOnAnotherThreadWaitsForTheDisposal();
    void lastReleaseWithModalDialogOpen();
    void lastReleaseInsideTheHostsDialog();
    void deactivationRejectsTheRunningDialog();
};

void tst_PropertyPage::cleanup()
{
    QTRY_COMPARE(appServerUses(), 0);
}

void tst_PropertyPage::pageInfo()
{
    PageFixture fixture;
    PROPPAGEINFO info;
    QCOMPARE(fixture.page->GetPageInfo(nullptr), E_INVALIDARG);
    QCOMPARE(fixture.page->GetPageInfo(&info), S_OK);
    QCOMPARE(info.cb, std::uint32_t(sizeof(PROPPAGEINFO)));
    QCOMPARE(oleText(info.pszTitle), QStringLiteral("ORBIX"));
    QCOMPARE(oleText(info.pszDocString), QString());
    QCOMPARE(oleText(info.pszHelpFile), QString());
    QCOMPARE((QSize(info.size.cx, info.size.cy)), QSize(996, 716));
    for (LPOLESTR text : {info.pszTitle, info.pszDocString, info.pszHelpFile})
        std::free(text);

    // A move while inactive changes the size only; it survives a new activation.
    const RECT moved{0, 0, 800, 600};
    QCOMPARE(fixture.page->Move(&moved), S_OK);
    QVERIFY(!fixture.mainWindow());
    QCOMPARE(fixture.activate(), S_OK);
    QCOMPARE(fixture.page->Deactivate(), S_OK);
    IUnknown *objects[] = {static_cast<IMPInitialise *>(fixture.component)};
    fixture.page->SetObjects(1, objects);
    QCOMPARE(fixture.activate(), S_OK);
    QCOMPARE(fixture.page->GetPageInfo(&info), S_OK);
    QCOMPARE((QSize(info.size.cx, info.size.cy)), QSize(800, 600));
    for (LPOLESTR text : {info.pszTitle, info.pszDocString, info.pszHelpFile})
        std::free(text);
}

void tst_PropertyPage::activateBuildsTheUserInterface()
{
    PageFixture fixture;
    QCOMPARE(fixture.activate(), S_OK);
    CForeignWindowWrapper_orbix *mainWindow = fixture.mainWindow();
    QVERIFY(mainWindow);
    QVERIFY(mainWindow->isVisible());
    auto *workspace = qobject_cast<QMdiArea *>(mainWindow->centralWidget());
    QVERIFY(workspace);
    QCOMPARE(workspace->objectName(), QStringLiteral("ORBIX"));
    QVERIFY(workspace->isVisible());
    // Over the host window's content, at the page's rectangle.
    QCOMPARE(mainWindow->hostWindowId(), NS_Platform::GetHostWindowId(fixture.hostWindow));
    QCOMPARE(mainWindow->intermediateWindow()->geometry().topLeft(), QPoint(50, 100));
    QCOMPARE(mainWindow->geometry(), QRect(10, 20, 800, 600));
    QVERIFY(mainWindow->statusBar()->isHidden());

    // Active already: nothing changes.
    QCOMPARE(fixture.activate(RECT{0, 0, 10, 10}), S_OK);
    QCOMPARE(fixture.mainWindow(), mainWindow);

    const RECT moved{0, 0, 640, 480};
    QCOMPARE(fixture.page->Move(&moved), S_OK);
    QCOMPARE(mainWindow->size(), QSize(640, 480));
    QCOMPARE(mainWindow->intermediateWindow()->geometry(), QRect(50, 100, 640, 480));
}

void tst_PropertyPage::show_data()
{
    QTest::addColumn<unsigned int>("command");
    QTest::addColumn<HRESULT>("result");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("hideSignals");
    QTest::newRow("1 shows") << 1u << S_OK << true << 0;
    QTest::newRow("5 shows") << 5u << S_OK << true << 0;
    QTest::newRow("0 hides") << 0u << S_OK << false << 1;
    QTest::newRow("2 is refused") << 2u << E_INVALIDARG << true << 0;
}

void tst_PropertyPage::show()
{
    QFETCH(unsigned int, command);
    QFETCH(HRESULT, result);
    QFETCH(bool, visible);
    QFETCH(int, hideSignals);
    PageFixture fixture;
    QCOMPARE(fixture.page->Show(command), E_UNEXPECTED); // no main window yet
    QCOMPARE(fixture.activate(), S_OK);
    QSignalSpy hidden(fixture.mainWindow(), &CForeignWindowWrapper_orbix::aboutToHide);
    QCOMPARE(fixture.page->Show(command), result);
    QCOMPARE(fixture.mainWindow()->isVisible(), visible);
    QCOMPARE(hidden.count(), hideSignals);
}

void tst_PropertyPage::callsOutOfOrder()
{
    PageFixture unconnected(false);
    // Without a model there is nothing to show.
    QCOMPARE(unconnected.activate(), E_UNEXPECTED);
    QVERIFY(!unconnected.mainWindow());
    QCOMPARE(unconnected.page->Activate(0, nullptr, false), E_INVALIDARG);
    QCOMPARE(unconnected.page->Move(nullptr), E_INVALIDARG);

    IPropertyPage *lonely
        = static_cast<IPropertyPage *>(static_cast<IUnknown *>(MacLoaderFactory(nullptr, kPropertyPageTypeId_orbix)));
    PROPPAGEINFO info;
    QCOMPARE(lonely->GetPageInfo(&info), E_UNEXPECTED);
    const RECT rect{0, 0, 100, 100};
    QCOMPARE(lonely->Activate(0, &rect, false), S_OK);
    QVERIFY(!static_cast<CompIPropertyPage *>(lonely)->mainWindow());
    QCOMPARE(lonely->Deactivate(), S_OK);
    QCOMPARE(lonely->Release(), ULONG(0));
}

void tst_PropertyPage::deactivateParksAndActivateBringsBack()
{
    PageFixture fixture;
    QCOMPARE(fixture.activate(), S_OK);
    QPointer<CForeignWindowWrapper_orbix> first = fixture.mainWindow();
    QPointer<QMainWindow> intermediate = first->intermediateWindow();
    QPointer<QWidget> workspace = first->centralWidget();
    QCOMPARE(fixture.page->Deactivate(), S_OK);
    QVERIFY(!first);
    QVERIFY(!intermediate);
    QVERIFY(workspace); // parked, kept for the next activation
    QVERIFY(workspace->isHidden());
    QVERIFY(!fixture.pageObject()->componentReference());

    // The component is forgotten: without SetObjects nothing comes back.
    QCOMPARE(fixture.activate(), S_OK);
    QVERIFY(!fixture.mainWindow());
    IUnknown *objects[] = {static_cast<IMPInitialise *>(fixture.component)};
    QCOMPARE(fixture.page->SetObjects(1, objects), S_OK);
    QCOMPARE(fixture.activate(), S_OK);
    QCOMPARE(fixture.page->Show(1), S_OK);
    QCOMPARE(fixture.mainWindow()->centralWidget(), workspace.data());
    QVERIFY(workspace->isVisible());
}

void tst_PropertyPage::setObjectsTakesOnlyTheComponent_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("nullObjects");
    QTest::addColumn<bool>("foreignObject");
    QTest::addColumn<HRESULT>("result");
    QTest::newRow("two objects") << 2 << false << false << S_OK;
    QTest::newRow("no array") << 1 << true << false << S_OK;
    QTest::newRow("an object of another kind") << 1 << false << true << S_OK;
}

void tst_PropertyPage::setObjectsTakesOnlyTheComponent()
{
    QFETCH(int, count);
    QFETCH(bool, nullObjects);
    QFETCH(bool, foreignObject);
    QFETCH(HRESULT, result);
    PageFixture fixture;
    IUnknown *objects[] = {foreignObject ? static_cast<IUnknown *>(static_cast<IMPPortList *>(fixture.host))
                                         : static_cast<IMPInitialise *>(fixture.component),
                           static_cast<IMPInitialise *>(fixture.component)};
    QCOMPARE(fixture.page->Deactivate(), S_OK); // forgets the component
    QCOMPARE(fixture.page->SetObjects(ULONG(count), nullObjects ? nullptr : objects), result);
    QVERIFY(!fixture.pageObject()->componentReference());
}

void tst_PropertyPage::callsFromAnotherThreadArePostedInOrder()
{
    PageFixture fixture;
    HRESULT activated = E_FAIL, hidden = E_FAIL;
    bool builtBeforeReturn = true;
    std::thread host([&] {
        activated = fixture.activate();
        builtBeforeReturn = fixture.pageObject()->componentReference() && fixture.mainWindow();
        fixture.page->Show(1);
        hidden = fixture.page->Show(0);
    });
    host.join();
    QCOMPARE(activated, S_OK);
    QCOMPARE(hidden, S_OK);
    QVERIFY(!builtBeforeReturn);
    QVERIFY(!fixture.mainWindow());
    QTRY_VERIFY(fixture.mainWindow());
    // Activate, show, hide: in the order posted.
    QTRY_VERIFY(fixture.mainWindow()->isHidden());
}

// Show(0) arrives while a Show runs on the GUI thread and lets queued work run; Show(1)
// is posted after it but before that Show ends. They run in the order posted.
void tst_PropertyPage::callArrivingDuringAnotherKeepsItsPlace()
{
    PageFixture fixture;
    QCOMPARE(fixture.activate(), S_OK);
    IPropertyPage *page = fixture.page;
    qApp->setProperty("pageUnderTest", QVariant::fromValue(static_cast<void *>(page)));
    // Runs inside the Show below, before the posted Show(0).
    QVERIFY(CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, [](QObject *) {
        auto *posting = static_cast<IPropertyPage *>(qApp->property("pageUnderTest").value<void *>());
        std::thread([posting] { posting->Show(1); }).join();
    })));
    std::thread([page] { page->Show(0); }).join();
    // The first Show reopens the saved windows, which lets queued work run.
    QVERIFY(fixture.component->reopenPending());
    QCOMPARE(page->Show(1), S_OK);
    // Behind everything posted so far.
    qApp->setProperty("pageCallsRan", false);
    QVERIFY(CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, [](QObject *) {
        qApp->setProperty("pageCallsRan", true);
    })));
    QTRY_VERIFY(qApp->property("pageCallsRan").toBool());
    QVERIFY(fixture.mainWindow()->isVisible());
}

void tst_PropertyPage::lastReleaseOfPageOnAnotherThread()
{
    PageFixture fixture;
    QCOMPARE(fixture.activate(), S_OK);
    QPointer<CForeignWindowWrapper_orbix> mainWindow = fixture.mainWindow();
    const int usesWithPage = appServerUses();
    std::thread host([&] {
        fixture.page->Show(0);
        fixture.page->Release();
    });
    host.join();
    fixture.page = nullptr;
    // The hide runs first, then the page is deactivated and deleted on the GUI thread.
    QVERIFY(mainWindow);
    QTRY_VERIFY(!mainWindow);
    QTRY_COMPARE(appServerUses(), usesWithPage - 1);
}

void tst_PropertyPage::postedParametersDieOnTheGuiThread()
{
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    CountedTarget target;
    std::atomic<QThread *> destroyedOn{nullptr};
    bool posted = false;
    std::thread host([&] {
        posted = TSimpleMarshaller::post(std::make_unique<WatchedParams>(&target, &destroyedOn), &WatchedParams::call);
    });
    host.join();
    QVERIFY(posted);
    QCOMPARE(target.count.load(), ULONG(2));
    QTRY_COMPARE(target.count.load(), ULONG(1));
    QCOMPARE(destroyedOn.load(), QThread::currentThread());
    QCOMPARE(target.releasedOn.load(), QThread::currentThread());
    server->release();
}

void tst_PropertyPage::pageKeepsItsComponent()
{
    auto fixture = std::make_unique<PageFixture>();
    QCOMPARE(fixture->activate(), S_OK);
    // The host drops its own reference first: the page's keeps the component.
    fixture->component->MPDisconnect();
    QCOMPARE(fixture->component->Release(), ULONG(1));
    QVERIFY(!fixture->component->disposing());
    QCOMPARE(fixture->page->Show(1), S_OK);
    QCOMPARE(fixture->page->Deactivate(), S_OK);
    // The component went with the page's reference; the fixture must not release it.
    QVERIFY(fixture->component->disposing());
    fixture->component = nullptr;
}

void tst_PropertyPage::pageSpecifier()
{
    PageFixture fixture;
    void *out = nullptr;
    QCOMPARE(fixture.component->QueryInterface(IID_ISpecifyPropertyPages_orbix, &out), S_OK);
    auto *specifier = static_cast<ISpecifyPropertyPages *>(out);
    QCOMPARE(specifier->GetPages(nullptr), E_OUTOFMEMORY);
    CAUUID pages;
    QCOMPARE(specifier->GetPages(&pages), S_OK);
    QCOMPARE(pages.cElems, 1u);
    QVERIFY(*pages.pElems == CLSID_OrbixEditorPropertyPage);
    std::free(pages.pElems);
    specifier->Release();
}

void tst_PropertyPage::lastReleaseOnAnotherThreadWaitsForTheDisposal()
{
    auto *factory = new WatchedModelFactory;
    PageFixture fixture(true, factory);
    fixture.page->Release();
    fixture.page = nullptr;
    CompIMPInitialise *component = fixture.component;
    fixture.component = nullptr;
    // The host's thread blocks in Release until the GUI thread has disposed of the
    // component, as long as this thread keeps running the GUI thread's events.
    std::atomic<bool> returned{false};
    std::atomic<ULONG> modelUsesAtReturn{99};
    std::thread host([&] {
        component->MPDisconnect();
        component->Release();
        modelUsesAtReturn = factory->count.load();
        returned = true;
    });
    QTRY_VERIFY(returned.load());
    host.join();
    // The model was gone before Release returned: the host may unload the editor now.
    QCOMPARE(modelUsesAtReturn.load(), ULONG(0));
    delete factory;
    QTRY_COMPARE(appServerUses(), 0);
}

void tst_PropertyPage::lastReleaseWithModalDialogOpen()
{
    PageFixture fixture;
    fixture.page->Release();
    fixture.page = nullptr;
    CompIMPInitialise *component = fixture.component;
    fixture.component = nullptr;
    component->MPDisconnect();
    QDialog dialog;
    bool disposingInsideDialog = true;
    QTimer::singleShot(0, &dialog, [&] {
        component->Release();
        disposingInsideDialog = component->disposing();
    });
    // The release rejects the dialog, which the editor runs; the disposal goes on once it
    // has closed.
    {
        const TNestedEventsScope_orbix editorRunsIt(&dialog);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    QVERIFY(!disposingInsideDialog);
    QTRY_COMPARE(appServerUses(), 0);
}

// The host releases the component inside a dialog of its own: the editor neither closes
// it nor waits for it.
void tst_PropertyPage::lastReleaseInsideTheHostsDialog()
{
    PageFixture fixture;
    fixture.page->Release();
    fixture.page = nullptr;
    CompIMPInitialise *component = std::exchange(fixture.component, nullptr);
    component->MPDisconnect();
    QDialog dialog;
    bool goneInsideDialog = false;
    bool shownAfterwards = false;
    QTimer::singleShot(0, &dialog, [&] {
        component->Release();
        goneInsideDialog = QTest::qWaitFor([] { return appServerUses() == 0; });
        shownAfterwards = dialog.isVisible();
        dialog.accept();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(goneInsideDialog);
    QVERIFY(shownAfterwards);
}

// The host deactivates the page while a dialog of the editor runs over it: the dialog is
// rejected, not deleted with the page's main window, and goes once its exec has returned.
void tst_PropertyPage::deactivationRejectsTheRunningDialog()
{
    PageFixture fixture;
    QCOMPARE(fixture.activate(), S_OK);
    QPointer<QDialog> dialog = new QDialog(fixture.mainWindow());
    QTimer::singleShot(0, dialog, [&] { fixture.page->Deactivate(); });
    int answer = -1;
    {
        const TNestedEventsScope_orbix editorRunsIt(dialog);
        answer = dialog->exec();
        QVERIFY(dialog);
    }
    QCOMPARE(answer, int(QDialog::Rejected));
    QVERIFY(!fixture.mainWindow());
    QTRY_VERIFY(!dialog);
}

QTEST_MAIN(tst_PropertyPage)
#include "tst_propertypage.moc"

// The user interface server with the entries fixture plug-in and the console model: how
// entries become windows in the workspace, the registry of open windows, closing, and the
// services the plug-ins reach. After every test the model's busy bracket is closed.
#include <appserveruses.h>
#include <editorsession.h>
#include <fixtureids.h>
#include <fixtureplugins.h>
#include <fixturewindowtesting.h>
#include <scripteddocumentopener.h>
#include <scriptedpromptprovider.h>
#include <whenmodal.h>

#include <compimpinitialise.h>
#include <consolememapi.h>
#include <cuserinterfaceserver.h>
#include <editoriprefsquery.h>
#include <taddondescriptor.h>
#include <taddonlist.h>

#include <appserver.h>
#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>
#include <nsutilities.h>
#include <tdocusaveload_orbix.h>
#include <orbixbundle.h>

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <cstring>
#include <functional>
#include <thread>

namespace {

using TestLib::frameOf;
using TestLib::pageOf;

QUuid entriesClassId()
{
    return TestLib::quuidOf(kFixtureEntriesClassId);
}

int appCount(const char *name)
{
    return qApp->property(name).toInt();
}

void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

using TestLib::whenModal;

// A few turns of the loop, as the code inside a dialog lets events run: the disposal's
// retry passes come here too.
void letPassesRun()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

// A component that loaded the entries fixture, connected to a host and the console model,
// with its workspace shown. The plug-in's class id is known, as after the first menu build.
class EditorSession : public TestLib::EditorSession
{
public:
    EditorSession()
        : TestLib::EditorSession(TestLib::kFixtureEntriesFolder)
    {
        descriptor = component->plugInList()->isEmpty() ? nullptr : component->plugInList()->at(0);
        if (descriptor)
            descriptor->classId = swapGuidByteOrder(kFixtureEntriesClassId);
    }

    QWidget *open(int index, unsigned modifiers = 0, const QRect *geometry = nullptr)
    {
        QWidget *out = nullptr;
        server->openAddOnEntries(true, index, descriptor, &out, geometry, modifiers);
        return out;
    }
    QString key(int windowId) const { return CUserInterfaceServer::makeWindowKey(entriesClassId(), windowId); }

    TAddOnDescriptor *descriptor = nullptr;
};

} // namespace

class tst_UserInterfaceServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondOpening_data();
    void secondOpening();
    void controlFetchesTheMenuEntry();
    void newWindowGetsTheSystemFont();
    void menusByTitleAndId();
    void modalDialogRunsWithoutBusyAndIsDeleted();
    void returnedDialogIsNotRun();
    void closedSingleDialogIsNotHandedOutAgain();
    void componentGoesWhileItsDialogRuns();
    void lastReleaseInsideAPlugInsDialog();
    void lastReleaseInsideTheFileDialogOfALoad();
    void lastReleaseInsideOperationsThatRunEvents_data();
    void lastReleaseInsideOperationsThatRunEvents();
    void indexZeroOpensTheOpenWithAllEntries();
    void commandEntryCreatesNoWindow();
    void geometry_data();
    void geometry();
    void windowsWithoutGeometryCascade();
    void newWindowsOpenInsideTheWorkspace_data();
    void newWindowsOpenInsideTheWorkspace();
    void newWindowsLeaveRoomForTheScrollBars();
    void openingRestoresTheMaximizedActiveWindow_data();
    void openingRestoresTheMaximizedActiveWindow();
    void toolWindowStaysOnTop();
    void toolWindowFloatsOverMaximizedWindow();
    void fixedSizeWindowHasNoMaximizeControl();
    void exclusiveEntryClosesItsSiblings();
    void keptWindowSurvivesItsFrameAndComesBack();
    void closeAllClosesThenDeletesHidden();
    void windowClosingItselfTakesItsFrame();
    void closingActivatesTheNextWindow_data();
    void closingActivatesTheNextWindow();
    void registryForgetsDestroyedWindows();
    void deletionBracketIsPerWindow_data();
    void deletionBracketIsPerWindow();
    void reparentingTurnsTheIdAndMakesNoBusyCalls();
    void openEditorWindowNeedsVisibleWorkspace();
    void servicesWithoutTheirObject();
    void findAddOnAndFolder();
    void systemColorFromAnotherThread();
    void helpDocumentFromTheEditorsBundle();
    void workspaceScreenshot();

private:
    std::unique_ptr<EditorSession> m_session;
};

void tst_UserInterfaceServer::init()
{
    m_session = std::make_unique<EditorSession>();
    QVERIFY(m_session->descriptor);
    QVERIFY(m_session->model);
    QCOMPARE(m_session->connected, S_OK);
    qApp->setProperty("fixtureEntriesEditors", 0);
    qApp->setProperty("fixtureEntriesCommands", 0);
}

void tst_UserInterfaceServer::cleanup()
{
    if (m_session) {
        runDeferredDeletes();
        const CConsoleMemAPI_orbix::TBracket busy = m_session->model->busyBracket();
        QCOMPARE(busy.depth, 0);
        QCOMPARE(busy.imbalance, 0);
        QCOMPARE(m_session->model->windowClosingBracket().imbalance, 0);
    }
    m_session.reset();
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

void tst_UserInterfaceServer::secondOpening_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("sameWindow");
    QTest::addColumn<int>("windowId"); // of the second opening
    QTest::addColumn<int>("page"); // shown after it, 0-based
    QTest::newRow("single instance, again") << 1 << 1 << true << 1 << 0;
    QTest::newRow("shared window id, other page") << 1 << 2 << true << 1 << 3;
    QTest::newRow("no window id: the index") << 3 << 3 << true << 3 << 2;
    QTest::newRow("index above 0x3FFF: its low bits") << 3 << 0x4003 << true << 3 << 2;
    QTest::newRow("not single instance") << 11 << 11 << false << 11 << 10;
}

void tst_UserInterfaceServer::secondOpening()
{
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, sameWindow);
    QFETCH(int, windowId);
    QFETCH(int, page);
    EditorSession &s = *m_session;
    QPointer<QWidget> one = s.open(first);
    QVERIFY(one);
    QMdiSubWindow *frame = frameOf(one);
    QVERIFY(frame);
    frame->move(40, 30);
    const QRect frameGeometry = frame->geometry();
    QCOMPARE(appCount("fixtureEntriesEditors"), 1);

    QWidget *two = s.open(second);
    QVERIFY(two);
    QCOMPARE(two == one, sameWindow);
    QCOMPARE(appCount("fixtureEntriesEditors"), sameWindow ? 1 : 2);
    QCOMPARE(s.server->windowId(two), windowId);
    QCOMPARE(pageOf(two), page);
    // The first window of a key keeps it; a reused one keeps its place.
    QCOMPARE(s.server->registeredWindow(s.key(windowId)), one.data());
    if (sameWindow)
        QCOMPARE(frame->geometry(), frameGeometry);
    QCOMPARE(s.workspace->currentSubWindow(), frameOf(two));
}

void tst_UserInterfaceServer::controlFetchesTheMenuEntry()
{
    EditorSession &s = *m_session;
    QWidget *window = s.open(1, NS_Utilities::kControlButton);
    QVERIFY(window);
    QCOMPARE(pageOf(window), 8); // the menu entry's page 9
}

void tst_UserInterfaceServer::newWindowGetsTheSystemFont()
{
    EditorSession &s = *m_session;
    QWidget *window = s.open(1);
    // 8 points, adjusted for the Mac: 10, shown as the Mac shows them (a point a pixel).
    QCOMPARE(window->font().pixelSize(), 10);
    QVERIFY(window->testAttribute(Qt::WA_SetFont));
    QWidget outer;
    auto *own = new QWidget(&outer);
    QFont font = own->font();
    font.setPointSize(12);
    own->setFont(font);
    auto *inherited = new QWidget(own);
    auto *inPixels = new QWidget(&outer);
    font.setPixelSize(9);
    inPixels->setFont(font);
    CUserInterfaceServer::adjustFontsForMac(&outer);
    QCOMPARE(own->font().pixelSize(), 15);
    QCOMPARE(inherited->font().pixelSize(), 15); // follows its parent, not adjusted twice
    QCOMPARE(inPixels->font().pixelSize(), 9); // sized for the screen already
    // The windows' families have their stand-ins.
    QVERIFY(!QFont::substitutes(QStringLiteral("Tarnhold Dot Font 1")).isEmpty());
}

void tst_UserInterfaceServer::menusByTitleAndId()
{
    EditorSession &s = *m_session;
    QMenu *file = nullptr;
    QCOMPARE(s.server->getMenu(QStringLiteral("&File"), &file), S_OK);
    QVERIFY(file);
    QMenu *again = nullptr;
    QCOMPARE(s.server->getMenu(QStringLiteral("&File"), &again), S_OK);
    QCOMPARE(again, file);
    QCOMPARE(s.server->getMenu(QStringLiteral("&File"), nullptr), E_FAIL);
    s.server->menuRecord(QStringLiteral("&Windows"), 80);
    QMenu *found = file;
    QCOMPARE(s.server->getMenuById(80, &found), S_OK);
    QCOMPARE(found, s.server->menuRecord(QStringLiteral("&Windows"), 80)->popup.data());
    // getMenu gives the title the id -1.
    QCOMPARE(s.server->getMenu(QStringLiteral("&Windows"), &found), S_OK);
    found = file;
    QCOMPARE(s.server->getMenuById(80, &found), E_FAIL);
    QCOMPARE(found, file); // written only on a match
    // A new user interface starts with new popups.
    s.server->setUserInterface(nullptr, s.workspace);
    QCOMPARE(s.server->getMenu(QStringLiteral("&File"), &again), S_OK);
    QVERIFY(again != file);
}

void tst_UserInterfaceServer::modalDialogRunsWithoutBusyAndIsDeleted()
{
    EditorSession &s = *m_session;
    QPointer<QWidget> ran;
    int busyWhileRunning = -1;
    QTimer::singleShot(0, this, [&] {
        ran = QApplication::activeModalWidget();
        busyWhileRunning = s.model->busyBracket().depth;
        if (auto *dialog = qobject_cast<QDialog *>(ran.data()))
            dialog->accept();
    });
    QWidget *out = s.workspace;
    s.server->openAddOnEntries(true, 4, s.descriptor, &out, nullptr, 0);
    QVERIFY(ran);
    QCOMPARE(busyWhileRunning, 0);
    QCOMPARE(out, nullptr);
    QVERIFY(!s.server->registeredWindow(s.key(20)) || s.server->registeredWindow(s.key(20)) == ran);
    runDeferredDeletes();
    QVERIFY(!ran);
    QCOMPARE(s.server->registeredWindow(s.key(20)), nullptr);
}

void tst_UserInterfaceServer::componentGoesWhileItsDialogRuns()
{
    EditorSession &s = *m_session;
    QPointer<CUserInterfaceServer> server = s.server;
    QPointer<QWidget> dialog;
    QTimer::singleShot(0, this, [&] {
        dialog = QApplication::activeModalWidget();
        // The component's disposal lets the server go while the dialog runs, and runs the
        // deferred deletes there, as unloading the plug-ins does.
        s.server->componentGone();
        runDeferredDeletes();
        if (auto *running = qobject_cast<QDialog *>(dialog.data()))
            running->accept();
    });
    s.server->openAddOnEntries(true, 4, s.descriptor, nullptr, nullptr, 0);
    QVERIFY(dialog);
    QVERIFY(server); // not deleted under the opening that ran the dialog
    runDeferredDeletes();
    QVERIFY(!server);
    QVERIFY(!dialog);
}

// The host's last release comes while a modal dialog runs: the release rejects it, and
// passes run inside its loop; nothing of the component goes until its exec has returned.
void tst_UserInterfaceServer::lastReleaseInsideAPlugInsDialog()
{
    EditorSession &s = *m_session;
    CompIMPInitialise *component = std::exchange(s.component, nullptr);
    const int uses = TestLib::appServerUses();
    int usesInside = -1;
    QPointer<QWidget> dialog;
    whenModal([&](QWidget *modal) {
        dialog = modal;
        component->MPDisconnect();
        component->Release();
        letPassesRun();
        usesInside = TestLib::appServerUses();
    });
    s.server->openAddOnEntries(true, 4, s.descriptor, nullptr, nullptr, 0);
    QVERIFY(dialog);
    QCOMPARE(usesInside, uses);
    m_session.reset();
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

// The same inside the file dialog of a session being loaded: the document is still there
// when the load goes on, cancelled.
void tst_UserInterfaceServer::lastReleaseInsideTheFileDialogOfALoad()
{
    EditorSession &s = *m_session;
    NS_Utilities::TDocuSaveLoad_orbix *document = CompIMPInitialise::sessionDocument(s.model);
    QVERIFY(document);
    CompIMPInitialise *component = std::exchange(s.component, nullptr);
    const int uses = TestLib::appServerUses();
    int usesInside = -1;
    whenModal([&](QWidget *) {
        component->MPDisconnect();
        component->Release();
        letPassesRun();
        usesInside = TestLib::appServerUses();
    });
    QCOMPARE(document->DSL_load(s.workspace, 0), E_ABORT);
    QCOMPARE(usesInside, uses);
    m_session.reset();
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

void tst_UserInterfaceServer::lastReleaseInsideOperationsThatRunEvents_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("destroying hidden windows") << 0;
    QTest::newRow("closing a window") << 1;
    QTest::newRow("opening by class id, closing siblings") << 2;
    QTest::newRow("reopening, letting queued work run") << 3;
}

// The release arrives from the host's thread and runs in events that an operation of the
// editor lets run: the component stays until the operation has returned.
void tst_UserInterfaceServer::lastReleaseInsideOperationsThatRunEvents()
{
    QFETCH(int, operation);
    EditorSession &s = *m_session;
    QPointer<QWidget> window = s.open(1);
    QVERIFY(s.open(3));
    CompIMPInitialise *component = std::exchange(s.component, nullptr);
    component->MPDisconnect();
    qApp->setProperty("componentToRelease", QVariant::fromValue(static_cast<void *>(component)));
    QVERIFY(CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, [](QObject *) {
        static_cast<CompIMPInitialise *>(qApp->property("componentToRelease").value<void *>())->Release();
    })));
    const int uses = TestLib::appServerUses();
    switch (operation) {
    case 0:
        s.server->destroyHiddenWindows();
        break;
    case 1:
        s.server->closeWindow(window);
        break;
    case 2: {
        const QUuid id = entriesClassId();
        QWidget *out = nullptr;
        component->openEditorByClassId(0, true, &id, 9, &out, s.server, nullptr);
        break;
    }
    default:
        s.server->reopenEditorWindows(false);
        break;
    }
    QCOMPARE(TestLib::appServerUses(), uses);
    QVERIFY(!component->disposing());
    m_session.reset();
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

void tst_UserInterfaceServer::returnedDialogIsNotRun()
{
    EditorSession &s = *m_session;
    bool modalSeen = false;
    QTimer probe;
    connect(&probe, &QTimer::timeout, this, [&] { modalSeen = modalSeen || QApplication::activeModalWidget(); });
    probe.start(0);
    const QUuid id = entriesClassId();
    QWidget *out = nullptr;
    QCOMPARE(s.server->openEditorWindow(&id, 5, &out, nullptr, false), S_OK);
    QPointer<QDialog> dialog = qobject_cast<QDialog *>(out);
    QVERIFY(dialog);
    QVERIFY(!modalSeen);
    QVERIFY(!dialog->isVisible());
    QVERIFY(!frameOf(dialog)); // never placed in the workspace
    // Through the menus (no out pointer) the same entry is run.
    QTimer::singleShot(0, this, [] {
        if (auto *running = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            running->reject();
    });
    s.server->editor_helper(5, s.descriptor, 0);
    QVERIFY(dialog); // the returned one is the caller's
    delete dialog.data();
}

void tst_UserInterfaceServer::closedSingleDialogIsNotHandedOutAgain()
{
    // A single-instance dialog handed back, run, and deleted later as its run ends: an opening
    // before that deletion gets a new dialog, not the closed one on its way out.
    EditorSession &s = *m_session;
    const QUuid id = entriesClassId();
    QWidget *out = nullptr;
    QCOMPARE(s.server->openEditorWindow(&id, 14, &out, nullptr, false), S_OK);
    QPointer<QWidget> first = out;
    auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(first.data());
    QVERIFY(extensions);
    QTimer::singleShot(0, this, [] {
        if (auto *running = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            running->reject();
    });
    extensions->execute();
    first->deleteLater();

    QCOMPARE(s.server->openEditorWindow(&id, 14, &out, nullptr, false), S_OK);
    QPointer<QWidget> second = out;
    QVERIFY(second);
    QVERIFY(second != first);
    QVERIFY(!second->isVisible());
    QCOMPARE(s.server->registeredWindow(s.key(22)), second.data());
    QTRY_VERIFY(!first);
    QCOMPARE(s.server->registeredWindow(s.key(22)), second.data());
    delete second.data();
    QVERIFY(!s.server->registeredWindow(s.key(22)));
}

void tst_UserInterfaceServer::indexZeroOpensTheOpenWithAllEntries()
{
    EditorSession &s = *m_session;
    QWidget *last = s.open(0);
    QCOMPARE(appCount("fixtureEntriesEditors"), 2);
    QVERIFY(s.server->registeredWindow(s.key(6)));
    QVERIFY(s.server->registeredWindow(s.key(7)));
    QCOMPARE(last, s.server->registeredWindow(s.key(7)));
    QCOMPARE(s.workspace->subWindowList().size(), 2);

    // The null class id opens them through every plug-in; the open ones are reused.
    const QUuid none;
    QWidget *out = nullptr;
    QCOMPARE(s.server->openEditorWindow(&none, 1, &out, nullptr, true), S_OK);
    QCOMPARE(out, last);
    QCOMPARE(appCount("fixtureEntriesEditors"), 2);
}

void tst_UserInterfaceServer::commandEntryCreatesNoWindow()
{
    EditorSession &s = *m_session;
    const int callsBefore = s.model->busyBracket().calls;
    QCOMPARE(s.open(10), nullptr);
    QCOMPARE(appCount("fixtureEntriesCommands"), 1);
    QCOMPARE(s.workspace->subWindowList().size(), 0);
    QCOMPARE(s.model->busyBracket().calls, callsBefore); // no bracket around a command
}

void tst_UserInterfaceServer::geometry_data()
{
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<int>("shrink"); // taken from the size that fills the workspace
    QTest::addColumn<bool>("maximized");
    QTest::newRow("fills the workspace at 0,0") << QPoint(0, 0) << 0 << true;
    QTest::newRow("same size at 1,0") << QPoint(1, 0) << 0 << false;
    QTest::newRow("smaller at 0,0") << QPoint(0, 0) << 10 << false;
}

void tst_UserInterfaceServer::geometry()
{
    QFETCH(QPoint, topLeft);
    QFETCH(int, shrink);
    QFETCH(bool, maximized);
    EditorSession &s = *m_session;
    // The frame's decoration, from a window opened without geometry.
    QWidget *probe = s.open(11);
    const QSize decoration = frameOf(probe)->size() - probe->size();
    delete frameOf(probe);
    const QSize fill = s.workspace->viewport()->size() - decoration;

    const QRect geometry(topLeft, fill - QSize(shrink, shrink));
    QWidget *window = s.open(6, 0, &geometry);
    QVERIFY(window);
    QMdiSubWindow *frame = frameOf(window);
    QCOMPARE(frame->isMaximized(), maximized);
    if (!maximized) {
        QCOMPARE(frame->pos(), topLeft);
        QCOMPARE(window->size(), geometry.size());
    }
}

void tst_UserInterfaceServer::windowsWithoutGeometryCascade()
{
    EditorSession &s = *m_session;
    // Entry 11 is not single instance: a new window at each opening.
    QList<QPointer<QWidget>> windows;
    for (int n = 0; n < 3; ++n)
        windows << s.open(11);
    QCOMPARE(frameOf(windows[0])->pos(), QPoint(0, 0));
    const int step = frameOf(windows[1])->pos().x();
    QVERIFY(step > 0);
    QCOMPARE(frameOf(windows[1])->pos(), QPoint(step, step));
    QCOMPARE(frameOf(windows[2])->pos(), QPoint(2 * step, 2 * step));

    // A place left free is taken again; a hidden window holds none.
    frameOf(windows[0])->move(300, 40);
    frameOf(windows[1])->hide();
    QCOMPARE(frameOf(s.open(11))->pos(), QPoint(0, 0));
    QCOMPARE(frameOf(s.open(11))->pos(), QPoint(step, step));

    // A saved geometry still holds, also on a taken place.
    const QRect geometry(QPoint(step, step), QSize(200, 100));
    QWidget *placed = s.open(6, 0, &geometry);
    QVERIFY(placed);
    QCOMPARE(frameOf(placed)->pos(), geometry.topLeft());
    QCOMPARE(placed->size(), geometry.size());
}

void tst_UserInterfaceServer::newWindowsOpenInsideTheWorkspace_data()
{
    QTest::addColumn<QSize>("extra"); // the workspace's room beyond one frame
    QTest::addColumn<QPoint>("second"); // where the second window goes, in steps; -1: the far edge
    QTest::newRow("room for the cascade") << QSize(100, 100) << QPoint(1, 1);
    QTest::newRow("too little room: pulled back in") << QSize(5, 8) << QPoint(-1, -1);
    QTest::newRow("too low: pulled up") << QSize(100, 8) << QPoint(1, -1);
    QTest::newRow("too narrow for the window: its left edge shows") << QSize(-30, 100) << QPoint(0, 1);
}

void tst_UserInterfaceServer::newWindowsOpenInsideTheWorkspace()
{
    QFETCH(QSize, extra);
    QFETCH(QPoint, second);
    EditorSession &s = *m_session;
    // Entry 11 is not single instance: a new window at each opening.
    QMdiSubWindow *first = frameOf(s.open(11));
    QCOMPARE(first->pos(), QPoint(0, 0));
    QWidget *area = first->parentWidget();
    s.workspace->resize(s.workspace->size() - area->size() + first->size() + extra);
    QCOMPARE(area->size(), first->size() + extra);
    const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
    // A step is more than the rows' little room: the cascade alone would run past.
    QVERIFY(step > 8);

    QMdiSubWindow *next = frameOf(s.open(11));
    QCOMPARE(next->size(), first->size());
    const auto expected = [&](int steps, int room) { return steps < 0 ? room : steps * step; };
    QCOMPARE(next->pos(), QPoint(expected(second.x(), extra.width()), expected(second.y(), extra.height())));
    if (extra.width() >= 0 && extra.height() >= 0)
        QVERIFY(area->rect().contains(next->geometry()));
}

// A window too tall for the workspace makes it show a scroll bar, which takes room from
// the next window.
void tst_UserInterfaceServer::newWindowsLeaveRoomForTheScrollBars()
{
#if defined(__SANITIZE_THREAD__)
    // The large workspace's paints run Qt's image conversions on its thread pool, whose
    // hand-overs lie inside the uninstrumented library; nothing of ours is threaded here.
    QSKIP("Qt's pooled image conversions are not visible to ThreadSanitizer");
#endif
    EditorSession &s = *m_session;
    s.workspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    s.workspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPointer<QWidget> tall = s.open(11);
    QMdiSubWindow *first = frameOf(tall);
    const int step = first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first);
    const int bar = s.workspace->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, s.workspace);
    QVERIFY(bar > 4);
    QWidget *area = first->parentWidget();
    // Without the bar, the cascade's next place just fits.
    s.workspace->resize(s.workspace->size() - area->size() + first->size() + QSize(step + 4, step + 100));
    // The workspace shows the bar later, when its layout runs.
    first->resize(first->width(), area->height() * 2);
    QMdiSubWindow *next = frameOf(s.open(11));
    QTRY_VERIFY(s.workspace->verticalScrollBar()->isVisible());
    QCOMPARE(area->width(), s.workspace->maximumViewportSize().width() - bar);
    QVERIFY2(next->geometry().right() < area->width(), qPrintable(QString::number(next->geometry().right())));
    QVERIFY(!s.workspace->horizontalScrollBar()->isVisible());
}

void tst_UserInterfaceServer::openingRestoresTheMaximizedActiveWindow_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("stillMaximized");
    QTest::newRow("window") << 6 << false;
    QTest::newRow("dialog") << 4 << true;
    QTest::newRow("command") << 10 << true;
}

void tst_UserInterfaceServer::openingRestoresTheMaximizedActiveWindow()
{
    QFETCH(int, index);
    QFETCH(bool, stillMaximized);
    EditorSession &s = *m_session;
    QMdiSubWindow *frame = frameOf(s.open(1));
    frame->showMaximized();
    QVERIFY(frame->isMaximized());
    QTimer::singleShot(0, this, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    s.open(index);
    QCOMPARE(frame->isMaximized(), stillMaximized);
}

void tst_UserInterfaceServer::toolWindowStaysOnTop()
{
    EditorSession &s = *m_session;
    QMdiSubWindow *tool = frameOf(s.open(8));
    QMdiSubWindow *plain = frameOf(s.open(1));
    s.workspace->setActiveSubWindow(plain);
    QCOMPARE(s.workspace->subWindowList(QMdiArea::StackingOrder).constLast(), tool);
    QVERIFY(tool->windowFlags() & Qt::WindowStaysOnTopHint);
}

void tst_UserInterfaceServer::toolWindowFloatsOverMaximizedWindow()
{
    EditorSession &s = *m_session;
    QMdiSubWindow *maximized = frameOf(s.open(1));
    maximized->showMaximized();
    QWidget *tool = s.open(8);
    QMdiSubWindow *toolFrame = frameOf(tool);
    QVERIFY(maximized->isMaximized());
    QVERIFY(!toolFrame->isMaximized());
    QVERIFY(toolFrame->isVisible());
    QCOMPARE(tool->size(), QSize(240, 120)); // its own size
    QCOMPARE(s.workspace->subWindowList(QMdiArea::StackingOrder).constLast(), toolFrame);
}

void tst_UserInterfaceServer::fixedSizeWindowHasNoMaximizeControl()
{
    EditorSession &s = *m_session;
    QMdiSubWindow *fixed = frameOf(s.open(12));
    QMdiSubWindow *plain = frameOf(s.open(1));
    QVERIFY(!(fixed->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(fixed->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(plain->windowFlags() & Qt::WindowMaximizeButtonHint);
}

void tst_UserInterfaceServer::exclusiveEntryClosesItsSiblings()
{
    EditorSession &s = *m_session;
    QPointer<QWidget> pages = s.open(1);
    QPointer<QWidget> own = s.open(3);
    QPointer<QWidget> tool = s.open(8);
    QPointer<QWidget> apart = s.open(13);
    QWidget *exclusive = s.open(9);
    QVERIFY(exclusive);
    runDeferredDeletes();
    // Each sibling is found under its own window id: 1, 3, 8 and 14 (entry 13).
    QVERIFY(!pages);
    QVERIFY(!own);
    QVERIFY(!tool);
    QVERIFY(!apart);
    QCOMPARE(s.workspace->subWindowList().size(), 1);
}

void tst_UserInterfaceServer::keptWindowSurvivesItsFrameAndComesBack()
{
    EditorSession &s = *m_session;
    QPointer<QWidget> kept = s.open(7);
    QPointer<QMdiSubWindow> frame = frameOf(kept);
    frame->move(25, 35);
    kept->resize(300, 170);
    frame->close(); // the user's close box
    runDeferredDeletes();
    QVERIFY(kept);
    QVERIFY(kept->isHidden());
    QVERIFY(frame && frame->isHidden());
    QCOMPARE(s.server->registeredWindow(s.key(7)), kept.data());
    QCOMPARE(s.server->closingGeometry(s.key(7)), QRect(25, 35, 300, 170));
    // Moved meanwhile: the next opening puts it back where it was closed.
    frame->move(200, 200);
    QCOMPARE(s.open(7), kept.data());
    QCOMPARE(appCount("fixtureEntriesEditors"), 1);
    QVERIFY(kept->isVisible());
    QCOMPARE(frame->pos(), QPoint(25, 35));
    QCOMPARE(kept->size(), QSize(300, 170));

    s.server->closeWindow(kept);
    s.server->destroyHiddenWindows();
    QVERIFY(!kept);
    QCOMPARE(s.server->registeredWindow(s.key(7)), nullptr);
    runDeferredDeletes();
    QVERIFY(!frame);
}

void tst_UserInterfaceServer::closeAllClosesThenDeletesHidden()
{
    EditorSession &s = *m_session;
    QPointer<QWidget> kept = s.open(7);
    QPointer<QWidget> plain = s.open(1);
    QPointer<QWidget> many = s.open(11);
    QCOMPARE(s.server->closeEditorWindow(nullptr), S_OK);
    QVERIFY(!kept); // hidden, so deleted at once
    runDeferredDeletes();
    QVERIFY(!plain);
    QVERIFY(!many);
    QCOMPARE(s.server->editorWindows().size(), 0);
    QTRY_COMPARE(s.workspace->subWindowList().size(), 0);

    std::thread other([&] { QCOMPARE(s.server->closeEditorWindow(nullptr), E_FAIL); });
    other.join();
}

void tst_UserInterfaceServer::windowClosingItselfTakesItsFrame()
{
    EditorSession &s = *m_session;
    QPointer<QWidget> window = s.open(1);
    QPointer<QMdiSubWindow> frame = frameOf(window);
    window->close();
    QVERIFY(frame->isHidden());
    runDeferredDeletes();
    QVERIFY(!window);
    runDeferredDeletes();
    QVERIFY(!frame);
}

void tst_UserInterfaceServer::closingActivatesTheNextWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("front");
    QTest::newRow("Close of the menu") << "menu" << 11;
    QTest::newRow("the frame's close button") << "button" << 11;
    QTest::newRow("the frame's close button, a kept window") << "button" << 7;
    QTest::newRow("the window closing itself") << "itself" << 11;
}

// Whichever way the front window closes, the one below it comes to the front and is the
// active window that the menus act on.
void tst_UserInterfaceServer::closingActivatesTheNextWindow()
{
    QFETCH(QString, how);
    QFETCH(int, front);
    EditorSession &s = *m_session;
    s.workspace->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.workspace));
    QPointer<QWidget> below = s.open(1);
    QPointer<QWidget> middle = s.open(6);
    QPointer<QWidget> top = s.open(front);
    QCOMPARE(s.workspace->activeSubWindow(), frameOf(top));
    QMdiSubWindow *frame = frameOf(top);
    if (how == "menu") {
        s.server->doCloseWindow();
    } else if (how == "button") {
        QStyleOptionTitleBar option;
        option.initFrom(frame);
        option.titleBarFlags = frame->windowFlags();
        option.rect.setHeight(frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame));
        const QPoint button = frame->style()
                                  ->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, frame)
                                  .center();
        // The frame learns which button is under the mouse as it moves there.
        QTest::mouseMove(frame, button - QPoint(40, 0));
        QTest::mouseMove(frame, button);
        QTest::mouseClick(frame, Qt::LeftButton, {}, button);
    } else {
        top->close();
    }
    QVERIFY(frame->isHidden());
    QTRY_COMPARE(s.workspace->activeSubWindow(), frameOf(middle));
    // It stays so once the closed window and its frame are gone.
    runDeferredDeletes();
    runDeferredDeletes();
    QCoreApplication::processEvents();
    QCOMPARE(s.workspace->activeSubWindow(), frameOf(middle));
    QWidget *active = nullptr;
    QCOMPARE(s.server->getActiveEditorWindow(&active), S_OK);
    QCOMPARE(active, middle.data());
}

void tst_UserInterfaceServer::registryForgetsDestroyedWindows()
{
    EditorSession &s = *m_session;
    QWidget *window = s.open(1);
    delete frameOf(window);
    QCOMPARE(s.server->registeredWindow(s.key(1)), nullptr);
    QCOMPARE(s.server->editorWindows().size(), 0);
    // Whatever takes the address next is no editor window.
    auto *other = new QWidget;
    QCOMPARE(s.server->windowId(other), 0);
    delete other;
    QWidget *again = s.open(1);
    QVERIFY(again);
    QCOMPARE(appCount("fixtureEntriesEditors"), 2);
}

void tst_UserInterfaceServer::deletionBracketIsPerWindow_data()
{
    QTest::addColumn<bool>("closeFirst"); // a deferred delete is pending when the frame goes
    QTest::newRow("deleted directly") << false;
    QTest::newRow("deleted directly while its deferred delete waits") << true;
}

void tst_UserInterfaceServer::deletionBracketIsPerWindow()
{
    QFETCH(bool, closeFirst);
    EditorSession &s = *m_session;
    QPointer<QWidget> window = s.open(1);
    QPointer<QWidget> other = s.open(11);
    if (closeFirst)
        window->close();
    delete frameOf(window);
    QVERIFY(!window);
    QCOMPARE(s.model->busyBracket().depth, 0);
    other->close();
    runDeferredDeletes();
    QVERIFY(!other);
    QCOMPARE(s.model->busyBracket().depth, 0);
    QCOMPARE(s.model->busyBracket().imbalance, 0);
}

void tst_UserInterfaceServer::reparentingTurnsTheIdAndMakesNoBusyCalls()
{
    EditorSession &s = *m_session;
    QWidget page;
    QPointer<QWidget> window = s.open(6);
    QPointer<QMdiSubWindow> frame = frameOf(window);
    QCOMPARE(s.server->reparentEditorWindow(window, &page, QPoint(0, 0), true), S_OK);
    QCOMPARE(s.server->windowId(window), -6);
    QCOMPARE(window->parentWidget(), &page);
    // A page of its parent, not a window of its own over it.
    QVERIFY(!window->isWindow());
    runDeferredDeletes();
    QVERIFY(!frame); // no empty frame is left in the workspace
    QCOMPARE(s.server->reparentEditorWindow(window, nullptr, QPoint(0, 0), false), S_OK);
    QCOMPARE(s.server->windowId(window), 6);
    QVERIFY(window->isWindow());
    QCOMPARE(s.server->reparentEditorWindow(window, &page, QPoint(0, 0), true), S_OK);
    QCOMPARE(s.server->reparentEditorWindow(nullptr, &page, QPoint(0, 0), true), E_FAIL);

    const int calls = s.model->busyBracket().calls;
    window->deleteLater();
    runDeferredDeletes();
    QVERIFY(!window);
    QCOMPARE(s.model->busyBracket().calls, calls);
    QCOMPARE(s.server->registeredWindow(s.key(6)), nullptr);
}

void tst_UserInterfaceServer::openEditorWindowNeedsVisibleWorkspace()
{
    EditorSession &s = *m_session;
    const QUuid id = entriesClassId();
    QWidget *out = s.workspace;
    s.workspace->hide();
    QCOMPARE(s.server->openEditorWindow(&id, 1, &out, nullptr, true), E_FAIL);
    QCOMPARE(out, nullptr);
    QCOMPARE(s.server->openEditorWindow(&id, 1, nullptr, nullptr, true), E_FAIL);
    s.workspace->show();
    QCOMPARE(s.server->openEditorWindow(&id, 2, &out, nullptr, true), S_OK);
    QCOMPARE(pageOf(out), 3);
    const QUuid unknown = QUuid::createUuid();
    QCOMPARE(s.server->openEditorWindow(&unknown, 1, &out, nullptr, true), E_FAIL);
    QCOMPARE(out, nullptr);
}

void tst_UserInterfaceServer::servicesWithoutTheirObject()
{
    EditorSession &s = *m_session;
    QWidget *out = s.workspace;
    QCOMPARE(s.server->getWorkspace(nullptr), E_FAIL);
    QCOMPARE(s.server->findEditorWindow(nullptr, 1, &out), E_FAIL);
    const QUuid id = entriesClassId();
    QCOMPARE(s.server->findEditorWindow(&id, 0, &out), E_FAIL);
    QCOMPARE(out, nullptr);
    QCOMPARE(s.server->findEditorWindow(&id, 1, &out), S_OK);
    QCOMPARE(out, nullptr);
    QWidget *window = s.open(1);
    QCOMPARE(s.server->findEditorWindow(&id, 1, &out), S_OK);
    QCOMPARE(out, window);
    QCOMPARE(s.server->getActiveEditorWindow(&out), S_OK);
    QCOMPARE(out, window);
    const QUuid unknown = QUuid::createUuid();
    QCOMPARE(s.server->createObject(&unknown), nullptr);
    QCOMPARE(s.server->createObject(nullptr), nullptr);

    s.server->setUserInterface(nullptr, nullptr);
    QCOMPARE(s.server->getWorkspace(&out), S_OK);
    QCOMPARE(out, nullptr);
    QCOMPARE(s.server->closeEditorFrame(), E_FAIL);
    QCOMPARE(s.server->getActiveEditorWindow(&out), S_OK);
    QCOMPARE(out, nullptr);
    // Without workspace no window is made.
    QCOMPARE(s.open(3), nullptr);
    QCOMPARE(appCount("fixtureEntriesEditors"), 1);
}

void tst_UserInterfaceServer::findAddOnAndFolder()
{
    EditorSession &s = *m_session;
    const QUuid id = entriesClassId();
    IGenericEditorPluginInterface_orbix *found = nullptr;
    s.descriptor->classId = V_GUID_orbix{}; // as before the first menu build
    QCOMPARE(s.server->findAddOn(&id, &found), E_FAIL);
    QCOMPARE(found, nullptr);
    s.descriptor->classId = swapGuidByteOrder(kFixtureEntriesClassId);
    QCOMPARE(s.server->findAddOn(&id, &found), S_OK);
    QCOMPARE(found, s.descriptor->addOn);
    QCOMPARE(s.server->findAddOn(&id, nullptr), E_FAIL);

    QString folder;
    QCOMPARE(s.server->getAddOnFolder(found, &folder), S_OK);
    QCOMPARE(folder, QDir(TestLib::fixturePluginPath(TestLib::kFixtureEntriesFolder)).absolutePath());
    QCOMPARE(s.server->getAddOnFolder(nullptr, &folder), E_FAIL);
    QCOMPARE(s.server->getComponent(), s.component);
}

void tst_UserInterfaceServer::systemColorFromAnotherThread()
{
    EditorSession &s = *m_session;
    s.server->updateSystemColor();
    QCOMPARE(s.workspace->background().color(), QColor(172, 168, 153));
    std::thread other([&] { s.component->preferences()->setValue(23, 20); });
    other.join();
    QCOMPARE(s.workspace->background().color(), QColor(172, 168, 153)); // not from that thread
    QTRY_COMPARE(s.workspace->background().color(), QColor(20, 168, 153));
}

void tst_UserInterfaceServer::helpDocumentFromTheEditorsBundle()
{
    EditorSession &s = *m_session;
    ScriptedPromptProvider prompts;
    ScriptedDocumentOpener opener;
    // Not shipped with the test build: the warning names where it was looked for, beside
    // the Resources folder of the editor's own bundle, and the name stays a plain name.
    QString editor = QString::fromLatin1(kOrbixBundleIdentifier);
    const QString contents = QFileInfo(NS_Utilities::moduleLocation(&editor)).path();
    QVERIFY(!contents.isEmpty());
    QCOMPARE(s.server->showHelpDocument(QStringLiteral("../../TH_Missing")), S_OK);
    QVERIFY(opener.opened.isEmpty());
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().caption, QStringLiteral("ORBIX"));
    QVERIFY2(prompts.prompts.first().text.contains(contents + QStringLiteral("/TH_Missing.pdf")),
             qPrintable(prompts.prompts.first().text));

    // The guide the build typesets into the bundle is what Help opens.
    const QString guide = contents + QStringLiteral("/TH_ORBIX.pdf");
    QCOMPARE(s.server->showHelpDocument(QStringLiteral("TH_ORBIX")), S_OK);
    QCOMPARE(opener.opened, QStringList{guide});
    QCOMPARE(prompts.prompts.size(), 1);
    QFile pdf(guide);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
}

// What the user sees: windows where their geometry puts them, the tool window on top, the
// system colour behind. ORBIX_WORKSPACE_PNG=<file> keeps the picture.
void tst_UserInterfaceServer::workspaceScreenshot()
{
    EditorSession &s = *m_session;
    s.server->updateSystemColor();
    const QRect pages(20, 20, 300, 160), fixed(380, 20, 260, 140), own(60, 230, 280, 150), tool(300, 120, 240, 120);
    QCOMPARE(frameOf(s.open(1, 0, &pages))->pos(), pages.topLeft());
    s.open(12, 0, &fixed);
    QWidget *third = s.open(3, 0, &own);
    QCOMPARE(third->size(), own.size());
    QMdiSubWindow *toolFrame = frameOf(s.open(8, 0, &tool));
    s.workspace->setActiveSubWindow(frameOf(third));
    const QImage shot = s.workspace->grab().toImage();
    if (const QString file = qEnvironmentVariable("ORBIX_WORKSPACE_PNG"); !file.isEmpty())
        QVERIFY(shot.save(file));
    QCOMPARE(shot.size(), s.workspace->size() * shot.devicePixelRatio());
    QCOMPARE(shot.pixelColor(shot.width() - 3, 3), QColor(172, 168, 153));
    QCOMPARE(s.workspace->subWindowList(QMdiArea::StackingOrder).constLast(), toolFrame);
    QCOMPARE(s.workspace->subWindowList().size(), 4);
}

QTEST_MAIN(tst_UserInterfaceServer)
#include "tst_userinterfaceserver.moc"

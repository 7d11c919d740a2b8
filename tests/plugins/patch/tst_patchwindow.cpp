// The patch plug-in's six entries open one tab window on their pages; the first page is
// always made, the others on their first visit, and the window keeps its tab in the layout.
#include <patchaddon.h>
#include <patchieditorextensions.h>

#include <appserveruse.h>
#include <tabpageservices.h>

#include <cthtabwidget_orbix.h>
#include <ieditorextensions_orbix.h>
#include <imemapi.h>
#include <taddonentry.h>

#include <QKeySequence>
#include <QUuid>

#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <cstring>

namespace {

// Delivers what is posted without waiting or running timers, so a test can count passes. Deferred
// deletes are asked for by type, because Qt does not deliver them in a plain sendPostedEvents call
// made outside an event loop.
void runOnePass()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Holds one reference to the add-on and gives it back even when a failing check leaves the test
// early. Declare it before any window: locals are destroyed in reverse order, so the window then
// goes before the add-on is released. A copy would release the same reference twice.
struct AddOnRef
{
    AddOnRef()
        : addOn(orbix_factory())
    { }
    ~AddOnRef() { addOn->Release(); }
    IGenericEditorPluginInterface_orbix *addOn;
};

// The window classes of the pages whose plug-ins are delivered.
const QUuid kInputPatchClass(QStringLiteral("{476D943C-48C1-45B5-BBE2-868F6D85BCD8}"));
const QUuid kOutputPatchClass(QStringLiteral("{5BDE2640-6FD6-45AB-B501-6A532D9324FF}"));
const QUuid kDirectOutPatchClass(QStringLiteral("{60689D89-8CA3-4A49-93DB-1FB8AEAE22D2}"));

} // namespace

class tst_PatchWindow : public QObject
{
    Q_OBJECT

    AppServerUse m_server;
    // Shared by all tests of the class. It records the page requests and knows which page classes
    // can be made, so it has to start afresh each time.
    TestLib::TabPageServices m_services;

    // Gives null both when the add-on reports an error and when the window is of another class.
    // The caller owns the window.
    PatchIEditorExtensions *open(IGenericEditorPluginInterface_orbix *addOn, int windowId)
    {
        HRESULT result = E_UNEXPECTED;
        QWidget *window = addOn->createEditor(windowId, &result);
        if (result != S_OK)
            return nullptr;
        return dynamic_cast<PatchIEditorExtensions *>(window);
    }

private slots:
    // Qt Test calls this before every test and every data row, so request counts never carry over
    // from one row to the next.
    void init()
    {
        QVERIFY(m_server.isRunning());
        m_services = TestLib::TabPageServices();
        // Only the pages of entries 1, 2 and 5 can be made. A request for another page is still
        // recorded, but yields no page.
        m_services.installed = {kInputPatchClass, kOutputPatchClass, kDirectOutPatchClass};
    }

    // Only the first entry has a shortcut; the empty sequences stand for entries without one.
    void entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("menuPath");
        QTest::addColumn<QKeySequence>("shortcut");
        const QString path = QStringLiteral("&Windows[/]Patch Editor[/]%1");
        QTest::newRow("1") << 1 << "Patch Editor -Input" << path.arg("Input") << QKeySequence(QStringLiteral("Ctrl+5"));
        QTest::newRow("2") << 2 << "Patch Editor -Output" << path.arg("Output") << QKeySequence();
        QTest::newRow("3") << 3 << "Patch Editor -Input Insert" << path.arg("Input Insert") << QKeySequence();
        QTest::newRow("4") << 4 << "Patch Editor -Output Insert" << path.arg("Output Insert") << QKeySequence();
        QTest::newRow("5") << 5 << "Patch Editor -Direct Out" << path.arg("Direct Out") << QKeySequence();
        QTest::newRow("6") << 6 << "Patch Editor -Patch List" << path.arg("Patch List") << QKeySequence();
    }
    void entries()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, menuPath);
        QFETCH(QKeySequence, shortcut);
        AddOnRef ref;
        HRESULT result = E_UNEXPECTED;
        QCOMPARE(ref.addOn->getEntryCount(&result), 6);
        QCOMPARE(result, S_OK);
        TAddOnEntry *entry = ref.addOn->getEntry(index, &result);
        QVERIFY(entry);
        QCOMPARE(result, S_OK);
        QUuid classId;
        std::memcpy(&classId, entry->classId.bytes, sizeof classId); // native layout
        QCOMPARE(classId, QUuid(QStringLiteral("{E0F7CBE2-78CC-405C-AE96-6734DA916E08}")));
        QCOMPARE(*entry->caption, caption);
        QCOMPARE(*entry->menuPath, menuPath);
        // An entry may leave the shortcut pointer null, which counts here as an empty sequence.
        QCOMPARE(entry->shortcut ? *entry->shortcut : QKeySequence(), shortcut);
        QCOMPARE(entry->menuOrder, 300);
        // Runs from 501 to 506, keeping the entries in order inside the menu. Window id, page id,
        // tag and class are the same for all six, as they open one shared window.
        QCOMPARE(entry->itemOrder, 500 + index);
        QCOMPARE(QByteArray(entry->tag), QByteArray("PTCHEDIT"));
        QCOMPARE(entry->windowId, 1);
        QCOMPARE(entry->pageId, 0);
        QCOMPARE(entry->flags, kEntrySingleInstance);
        // The add-on that made the entry also frees it. The caption, path and shortcut are reached
        // through the entry, so nothing may read them after this.
        QCOMPARE(ref.addOn->freeEntry(entry), S_OK);
    }

    // Entries count from 1 to 6, so 0 and 7 are the nearest wrong numbers on either side.
    void indicesOutsideTheEntriesGiveNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0;
        QTest::newRow("7") << 7;
        QTest::newRow("-1") << -1;
    }
    void indicesOutsideTheEntriesGiveNothing()
    {
        QFETCH(int, index);
        AddOnRef ref;
        // Starts as success, so a call that returns null but forgets to set the result is caught.
        // The tests that expect S_OK start from E_UNEXPECTED for the same reason.
        HRESULT result = S_OK;
        QVERIFY(!ref.addOn->getEntry(index, &result));
        QCOMPARE(result, E_FAIL);
        result = S_OK;
        QVERIFY(!ref.addOn->createEditor(index, &result));
        QCOMPARE(result, E_FAIL);
    }

    void theWindowHasSixTabsAndGrows()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        QPointer<PatchIEditorExtensions> window = open(ref.addOn, 1);
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("Patch Editor"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Patch Editor"));
        QCOMPARE(window->metaObject()->className(), "PatchIEditorExtensions");
        QCOMPARE(window->tabWidget()->titleString(),
                 QStringLiteral("INPUT PATCH;OUTPUT PATCH;INPUT INSERT PATCH;OUTPUT INSERT PATCH;DIRECT OUT PATCH;"
                                "PATCH LIST"));
        // The minimum is fixed while the maximum stays at Qt's own limit, so the window can grow
        // but not shrink below its pages' room.
        QCOMPARE(window->minimumSize(), QSize(785, 592));
        QVERIFY(window->width() >= 785 && window->height() >= 592);
        QCOMPARE(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        delete window;
    }

    // Entries count from 1 and tabs from 0, so entry 5 ends on tab 4. The last column says whether
    // that entry's page is among the installed ones.
    void eachEntryMakesTheFirstPageThenItsOwn_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("pageMade");
        QTest::newRow("Input") << 1 << true;
        QTest::newRow("Output") << 2 << true;
        QTest::newRow("Output Insert (none of ours)") << 4 << false;
        QTest::newRow("Direct Out") << 5 << true;
        QTest::newRow("Patch List (none of ours)") << 6 << false;
    }
    void eachEntryMakesTheFirstPageThenItsOwn()
    {
        QFETCH(int, entry);
        QFETCH(bool, pageMade);
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        // As the editor opens an entry: the window of the entry's window id, then its page.
        std::unique_ptr<PatchIEditorExtensions> window(open(ref.addOn, 1));
        QVERIFY(window);
        QCOMPARE(ref.addOn->showEditorPage(window.get(), entry), S_OK);
        // The call only queues the page. No service is asked until events are delivered, which the
        // next line does while it waits.
        QVERIFY(m_services.requests.isEmpty());
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        QCOMPARE(window->tabWidget()->tabId(), entry - 1);
        QCOMPARE(window->pageStack()->currentIndex(), entry - 1);
        QCOMPARE(m_services.requestsFor(kInputPatchClass), 1);
        QVERIFY(window->pageInfo(0)->created);
        QCOMPARE(window->pageInfo(entry - 1)->created, pageMade);
        // Entry 1 is itself the first page, so one request serves both. Any other entry adds its
        // own, even one whose page cannot be made: entry 4 gives 2 requests with its page not
        // created.
        QCOMPARE(m_services.requests.size(), entry == 1 ? 1 : 2);
    }

    // A foreign or null window fails, and page 0 is an invalid argument. Page 9 is accepted by the
    // call but changes nothing once the queue has run: the window opened for entry 2 stays on tab
    // 1.
    void showEditorPageRefusesOtherWindowsAndPages()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        QWidget other;
        QCOMPARE(ref.addOn->showEditorPage(&other, 1), E_FAIL);
        QCOMPARE(ref.addOn->showEditorPage(nullptr, 1), E_FAIL);
        std::unique_ptr<PatchIEditorExtensions> window(open(ref.addOn, 2));
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        // Forgets the requests made by opening the window, so the final check sees only what the
        // refused pages caused.
        m_services.requests.clear();
        // Page 0 would otherwise be shown at once, inside the call.
        QCOMPARE(ref.addOn->showEditorPage(window.get(), 0), E_INVALIDARG);
        QCOMPARE(window->pendingPageRequests(), 0);
        QCOMPARE(ref.addOn->showEditorPage(window.get(), 9), S_OK);
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        QCOMPARE(window->tabWidget()->tabId(), 1);
        QVERIFY(m_services.requests.isEmpty());
    }

    // A window made for an entry, its entry's page asked for and the saved tab restored,
    // all before any event ran: every request runs once, the restored tab ends on top.
    void aRestoredTabWinsOverTheQueuedPages()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        std::unique_ptr<PatchIEditorExtensions> window(open(ref.addOn, 1));
        IEditorExtensions_orbix *extensions = ref.addOn->getEditorExtensions(window.get(), nullptr);
        QVERIFY(extensions);
        QCOMPARE(ref.addOn->showEditorPage(window.get(), 6), S_OK);
        // The saved value is a tab index counted from 0, so 3 is the fourth tab. The page asked
        // for just before, entry 6, would be tab 5, which tells the two apart.
        const QVariant saved(3);
        QCOMPARE(extensions->restorePrivateData(&saved), S_OK);
        int passes = 0;
        // The limit of 10 ends the loop even if requests kept queuing new ones; the check after it
        // then allows no more than 2 passes.
        while (window->pendingPageRequests() > 0 && passes < 10) {
            runOnePass();
            ++passes;
        }
        QVERIFY(passes <= 2);
        QCOMPARE(window->pendingPageRequests(), 0);
        QCOMPARE(window->tabWidget()->tabId(), 3);
        QCOMPARE(window->pageStack()->currentIndex(), 3);
        // Opening, the page call and the restore all happen before the first page exists, yet it
        // is requested just once.
        QCOMPARE(m_services.requestsFor(kInputPatchClass), 1);
        QVariant tab;
        // Saving gives back the same number that was restored, so a layout written now opens on
        // the same tab next time.
        QCOMPARE(extensions->savePrivateData(&tab), S_OK);
        QCOMPARE(tab, QVariant(3));
    }
};

QTEST_MAIN(tst_PatchWindow)
#include "tst_patchwindow.moc"

// The meter plug-in's four entries open one fixed-size tab window on the meter pages; the
// first page is always made, the others on their first visit, and the window keeps its
// tab in the layout.
#include <meteraddon.h>
#include <meterieditorextensions.h>

#include <appserveruse.h>
#include <tabpageservices.h>

#include <cthtabwidget_orbix.h>
#include <ieditorextensions_orbix.h>
#include <taddonentry.h>

#include <QKeySequence>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QUuid>

#include <cstring>
#include <memory>

namespace {

// Holds the one reference that orbix_factory() hands out and releases it when the test leaves its
// scope, also when a failed check returns early. Tests declare it before the window, so the window
// is destroyed first and the add-on outlives it. It must not be copied, since a copy would release
// the same reference a second time.
struct AddOnRef
{
    AddOnRef()
        : addOn(orbix_factory())
    { }
    ~AddOnRef() { addOn->Release(); }
    IGenericEditorPluginInterface_orbix *addOn;
};

// The pages' window classes: input, output, input GR meter and the absent output GR.
QUuid pageClass(int page)
{
    // Indexed by page, counted from zero, while menu entries count from one: entry 4 shows page 3.
    // There is no range check, so callers must stay within 0 to 3.
    static const QUuid classes[] = {QUuid(QStringLiteral("{42D0D534-3D24-44F1-B668-B559CBFC18D5}")),
                                    QUuid(QStringLiteral("{C743D322-4638-4F51-9992-90DFE9B1DD45}")),
                                    QUuid(QStringLiteral("{DCDD1F33-10BB-4173-A465-C6BCCB935A7A}")),
                                    QUuid(QStringLiteral("{B9F5AD79-0E54-4591-9079-2BDD88EAD51E}"))};
    return classes[page];
}

} // namespace

class tst_MeterWindow : public QObject
{
    Q_OBJECT

    AppServerUse m_server;
    TestLib::TabPageServices m_services;

    // Makes a window through the add-on and returns null when the call fails or the widget is of
    // another class. The caller owns the result.
    MeterIEditorExtensions *open(IGenericEditorPluginInterface_orbix *addOn, int windowId)
    {
        // Starts as a failure code, so a createEditor() that leaves it unwritten counts as failed.
        HRESULT result = E_UNEXPECTED;
        QWidget *window = addOn->createEditor(windowId, &result);
        if (result != S_OK)
            return nullptr;
        return dynamic_cast<MeterIEditorExtensions *>(window);
    }

    // As the editor opens entry k: the window (window id 1) when there is none, then its page.
    MeterIEditorExtensions *pick(IGenericEditorPluginInterface_orbix *addOn, MeterIEditorExtensions *window, int entry)
    {
        // A window passed in is used again, so picking twice with the same pointer tests the reuse
        // of a window; only a null pointer makes a new one.
        if (!window)
            window = open(addOn, 1);
        if (!window || addOn->showEditorPage(window, entry) != S_OK)
            return nullptr;
        return window;
    }

private slots:
    void init()
    {
        QVERIFY(m_server.isRunning());
        // The test object lives through the whole run, so the request and page lists are emptied
        // here; otherwise the counts of one test would carry over into the next.
        m_services = TestLib::TabPageServices();
        // Our three page plug-ins; OUTPUT GR has none.
        m_services.installed = {pageClass(0), pageClass(1), pageClass(2)};
    }

    // The index counts from one, as getEntry() takes it. Only the first entry has a shortcut; the
    // empty key sequence stands for none in the others.
    void entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("1") << 1 << "INPUT METER" << QKeySequence(QStringLiteral("Ctrl+9"));
        QTest::newRow("2") << 2 << "OUTPUT METER" << QKeySequence();
        QTest::newRow("3") << 3 << "INPUT GR" << QKeySequence();
        QTest::newRow("4") << 4 << "OUTPUT GR" << QKeySequence();
    }
    void entries()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        AddOnRef ref;
        HRESULT result = E_UNEXPECTED;
        QCOMPARE(ref.addOn->getEntryCount(&result), 4);
        QCOMPARE(result, S_OK);
        TAddOnEntry *entry = ref.addOn->getEntry(index, &result);
        QVERIFY(entry);
        QCOMPARE(result, S_OK);
        QUuid classId;
        std::memcpy(&classId, entry->classId.bytes, sizeof classId); // native layout
        QCOMPARE(classId, QUuid(QStringLiteral("{43E8E2A4-68E3-4A4D-9030-5A1C02DEE859}")));
        QCOMPARE(*entry->caption, caption);
        QCOMPARE(*entry->menuPath, QStringLiteral("&Windows[/]Meter[/]%1").arg(caption));
        // The entry may carry a null shortcut pointer, which is read as an empty sequence so that
        // it compares equal to the rows without one.
        QCOMPARE(entry->shortcut ? *entry->shortcut : QKeySequence(), shortcut);
        QCOMPARE(entry->menuOrder, 300);
        // The order follows the index: entry 1 gives 901 and entry 4 gives 904, which keeps the
        // items in tab order.
        QCOMPARE(entry->itemOrder, 900 + index);
        QCOMPARE(QByteArray(entry->tag), QByteArray("METER___"));
        QCOMPARE(entry->windowId, 1);
        QCOMPARE(entry->pageId, 0);
        QCOMPARE(entry->flags, kEntrySingleInstance);
        // Gives the entry back to the add-on that made it, so every read of its strings has to
        // come before this line.
        QCOMPARE(ref.addOn->freeEntry(entry), S_OK);
    }

    void entriesOutsideOneToFourGiveNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0;
        QTest::newRow("5") << 5;
    }
    void entriesOutsideOneToFourGiveNothing()
    {
        QFETCH(int, index);
        AddOnRef ref;
        // Starts as success, so the E_FAIL checked below must have been written by the call
        // itself.
        HRESULT result = S_OK;
        QVERIFY(!ref.addOn->getEntry(index, &result));
        QCOMPARE(result, E_FAIL);
    }

    void theWindowHasFourTabsAtAFixedSize()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        // The window deletes itself when closed, but this test does not close it, so the smart
        // pointer is its only deleter.
        std::unique_ptr<MeterIEditorExtensions> window(open(ref.addOn, 1));
        QVERIFY(window);
        QCOMPARE(window->objectName(), QStringLiteral("Meter"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Meter"));
        QCOMPARE(window->tabWidget()->titleString(), QStringLiteral("INPUT METER;OUTPUT METER;INPUT GR;OUTPUT GR"));
        QCOMPARE(window->minimumSize(), QSize(763, 663));
        QCOMPARE(window->maximumSize(), QSize(763, 663));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        // Opening only queues page requests. The event loop has to run until none is left before
        // the sizes are measured.
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        // A page of 703 x 576 shows whole in the page stack.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The fixed size leaves 60 pixels across (763 - 703) and 87 down (663 - 576) for what
        // surrounds the page.
        QVERIFY(window->pageStack()->width() >= 703);
        QVERIFY(window->pageStack()->height() >= 576);
        QCOMPARE(window->size(), QSize(763, 663));
    }

    // Entry 4 selects tab 3, whose class is not among the installed ones. Page 0 is still made
    // first; page 3 is asked for once, is not created, and its placeholder stays without children.
    void entryFourFirstMakesPageZeroAndEndsEmpty()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        std::unique_ptr<MeterIEditorExtensions> window(pick(ref.addOn, nullptr, 4));
        QVERIFY(window);
        // This must be checked before anything runs the event loop, as the queued requests would
        // be served there.
        QVERIFY(m_services.requests.isEmpty()); // deferred
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        QCOMPARE(window->tabWidget()->tabId(), 3);
        QCOMPARE(window->pageStack()->currentIndex(), 3);
        QVERIFY(window->pageInfo(0)->created);
        QVERIFY(!window->pageInfo(3)->created);
        QCOMPARE(window->pageInfo(3)->placeholder->children().size(), 0);
        QCOMPARE(m_services.requestsFor(pageClass(0)), 1);
        QCOMPARE(m_services.requestsFor(pageClass(3)), 1);
    }

    // The second pick finds page 0 already created, so it adds no request: one request and one
    // page remain after both.
    void entryOneTwiceMakesOneWindowAndOnePage()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        std::unique_ptr<MeterIEditorExtensions> window(pick(ref.addOn, nullptr, 1));
        QVERIFY(window);
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        QCOMPARE(pick(ref.addOn, window.get(), 1), window.get());
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        QCOMPARE(m_services.requests.size(), 1);
        QCOMPARE(m_services.made.size(), 1);
        QCOMPARE(window->tabWidget()->tabId(), 0);
    }

    void closingAndPickingAgainMakesEverythingAfresh()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        // A guarded pointer and not an owning one, because close() makes the window delete itself;
        // an owner would delete it again.
        QPointer<MeterIEditorExtensions> window = pick(ref.addOn, nullptr, 2);
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        // Entry 2 makes page 0 first and then page 1, so the page wanted is the second one made.
        QPointer<QWidget> page = m_services.made.value(1);
        QVERIFY(page);
        QVERIFY(window->close());
        // The deletion happens in the event loop, hence the retrying check. The page must be gone
        // with its window.
        QTRY_VERIFY(!window);
        QVERIFY(!page);
        std::unique_ptr<MeterIEditorExtensions> again(pick(ref.addOn, nullptr, 2));
        QTRY_COMPARE(again->pendingPageRequests(), 0);
        // The services were not reset between the two windows, so each page class counts one
        // request per window.
        QCOMPARE(m_services.requestsFor(pageClass(0)), 2);
        QCOMPARE(m_services.requestsFor(pageClass(1)), 2);
        QVERIFY(again->pageInfo(1)->created);
    }

    void privateDataIsTheCurrentTab()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        std::unique_ptr<MeterIEditorExtensions> window(pick(ref.addOn, nullptr, 2));
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        IEditorExtensions_orbix *extensions = ref.addOn->getEditorExtensions(window.get(), nullptr);
        QVERIFY(extensions);
        QVariant tab;
        QCOMPARE(extensions->savePrivateData(&tab), S_OK);
        // Entry 2 was picked, so the saved value is tab 1, counted from zero.
        QCOMPARE(tab, QVariant(1));
        QVERIFY(extensions->savePrivateData(nullptr) < 0);
        QVERIFY(extensions->restorePrivateData(nullptr) < 0);
        // Restoring tab 2 takes the same deferred route as a pick, so the page is there only after
        // the queue has emptied.
        const QVariant saved(2);
        QCOMPARE(extensions->restorePrivateData(&saved), S_OK);
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        QCOMPARE(window->tabWidget()->tabId(), 2);
        QVERIFY(window->pageInfo(2)->created);
        QCOMPARE(extensions->execute(), E_NOTIMPL);
        IGenericEditorPluginInterface_orbix *owner = nullptr;
        QCOMPARE(extensions->getAddOn(&owner), S_OK);
        QCOMPARE(owner, ref.addOn);
    }

    void showEditorPageRefusesOtherWindows()
    {
        AddOnRef ref;
        QCOMPARE(ref.addOn->initialise(nullptr, &m_services), S_OK);
        QWidget other;
        QCOMPARE(ref.addOn->showEditorPage(&other, 1), E_FAIL);
        QCOMPARE(ref.addOn->showEditorPage(nullptr, 1), E_FAIL);
        // A foreign widget yields no extensions but still S_OK, whereas showEditorPage() answers
        // E_FAIL for it. Callers must therefore test the pointer and not the result alone.
        HRESULT result = S_OK;
        QVERIFY(!ref.addOn->getEditorExtensions(&other, &result));
        QCOMPARE(result, S_OK);
    }
};

QTEST_MAIN(tst_MeterWindow)
#include "tst_meterwindow.moc"

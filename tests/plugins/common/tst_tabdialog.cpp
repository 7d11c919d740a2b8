// The tab window makes a page's window on the page's first visit, from the event loop,
// once; leaves a page without plug-in empty and asks again; and ends every sequence of
// queued requests with the last requested page on top.
#include <ctabdialog.h>

#include <appserveruse.h>
#include <tabpageservices.h>

#include <cthtabwidget_orbix.h>
#include <guiduuid.h>

#include <QCoreApplication>
#include <QStackedWidget>
#include <QTest>
#include <QVariant>

using NSTabCommon::CTabDialog;

namespace {

// clang-format off
constexpr V_GUID_orbix kPageA{0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x01};
constexpr V_GUID_orbix kPageB{0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x02};
constexpr V_GUID_orbix kPageC{0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x03};
// Left out of the installed list in init(), so the services have no plug-in for it.
constexpr V_GUID_orbix kMissing{0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x04};
// clang-format on

// One pass of the host's loop: the posted calls, then the deferred deletes.
void runOnePass()
{
    QCoreApplication::sendPostedEvents();
    // The type has to be named: without an event loop in control, the call above can leave
    // DeferredDelete events in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class tst_TabDialog : public QObject
{
    Q_OBJECT

    AppServerUse m_server;
    TestLib::TabPageServices m_services;

    // Four pages, the fourth without plug-in.
    std::unique_ptr<CTabDialog> makeWindow(unsigned char capacity = 4)
    {
        // The default capacity equals the four pages added below; a page over the capacity would
        // be refused.
        auto window = std::make_unique<CTabDialog>(capacity, &m_services, nullptr, "Tabs");
        window->addPage(kPageA, QStringLiteral("A"));
        window->addPage(kPageB, QStringLiteral("B"));
        window->addPage(kPageC, QStringLiteral("C"));
        window->addPage(kMissing, QStringLiteral("D"));
        return window;
    }

private slots:
    // Qt Test calls this before each test function and each data row. The services are reset by
    // assignment, so the member keeps the address the windows are given.
    void init()
    {
        QVERIFY(m_server.isRunning());
        m_services = TestLib::TabPageServices();
        m_services.installed = {uuidFromGuid(kPageA), uuidFromGuid(kPageB), uuidFromGuid(kPageC)};
    }

    void pagesGiveTitlesAndPlaceholdersButNoWindows()
    {
        CTabDialog window(3, &m_services, nullptr, "Tabs");
        window.addPage(kPageA, QStringLiteral("A"));
        window.addPage(kPageB, QStringLiteral("B"));
        window.addPage(kPageC, QStringLiteral("C"));
        QCOMPARE(window.objectName(), QStringLiteral("Tabs"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tabs"));
        QCOMPARE(window.tabWidget()->titleString(), QStringLiteral("A;B;C"));
        for (int page = 0; page < 3; ++page) {
            const NSTabCommon::tabDialogInfo *info = window.pageInfo(page);
            QVERIFY(info);
            QCOMPARE(info->placeholder->objectName(), QStringLiteral("page%1").arg(page));
            QCOMPARE(info->placeholder->parentWidget(), window.pageStack());
            // Page number and stack index are the same, which the checks of currentIndex() in the
            // later tests rely on.
            QCOMPARE(window.pageStack()->indexOf(info->placeholder), page);
            QVERIFY(!info->created);
        }
        QCOMPARE(window.pageStack()->parentWidget(), window.tabWidget());
        QCOMPARE(window.pageStack()->objectName(), QStringLiteral("pageStack"));
        QVERIFY(window.width() >= 711 && window.height() >= 601);
        // Adding pages asks for none.
        runOnePass();
        QVERIFY(m_services.requests.isEmpty());
        QCOMPARE(window.pendingPageRequests(), 0);
    }

    void aPageBeyondThePageCountIsRefused()
    {
        CTabDialog window(2, &m_services);
        window.addPage(kPageA, QStringLiteral("A"));
        window.addPage(kPageB, QStringLiteral("B"));
        window.addPage(kPageC, QStringLiteral("C"));
        QCOMPARE(window.pageCount(), 2);
        QCOMPARE(window.tabWidget()->titleString(), QStringLiteral("A;B"));
        QCOMPARE(window.pageStack()->count(), 2);
        // A refused page leaves no trace: no title, no placeholder in the stack and no entry to
        // ask for.
        QVERIFY(!window.pageInfo(2));
    }

    void aPageIsMadeOnItsFirstShowFromTheEventLoopOnce()
    {
        auto window = makeWindow();
        window->showPage(2);
        // Not inside the call that asked.
        QVERIFY(m_services.requests.isEmpty());
        // Runs the event loop until the posted request has been delivered.
        QTRY_VERIFY(window->pageInfo(2)->created);
        QCOMPARE(m_services.requests, (QList<QPair<QUuid, int>>{{uuidFromGuid(kPageC), 1}}));
        QCOMPARE(window->tabWidget()->tabId(), 2);
        QCOMPARE(window->pageStack()->currentIndex(), 2);
        QWidget *page = m_services.made.front();
        QCOMPARE(page->parentWidget(), window->pageInfo(2)->placeholder);
        QCOMPARE(page->palette().color(QPalette::Window), QColor(67, 68, 78));

        // Two requests are queued at once. Page C exists by now and is just brought to the front,
        // so its count stays at 1, while A is made on the way.
        window->showPage(0);
        window->showPage(2);
        // The queue has to run empty first: tab 2 was current before these requests, so checking
        // the tab alone could pass too early.
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        QTRY_COMPARE(window->tabWidget()->tabId(), 2);
        QCOMPARE(m_services.requestsFor(uuidFromGuid(kPageC)), 1);
        QCOMPARE(m_services.requestsFor(uuidFromGuid(kPageA)), 1);
    }

    void aPageWithoutPlugInStaysEmptyAndIsAskedForAgain()
    {
        auto window = makeWindow();
        window->showPage(3);
        QTRY_COMPARE(m_services.requestsFor(uuidFromGuid(kMissing)), 1);
        // The page does not count as created after a failed attempt, and a later visit asks the
        // services again.
        QVERIFY(!window->pageInfo(3)->created);
        QCOMPARE(window->tabWidget()->tabId(), 3);
        QVERIFY(window->pageInfo(3)->placeholder->children().isEmpty());
        // Another page comes to the front first, and has to arrive there, so that the second
        // showPage(3) is a visit of its own.
        window->showPage(0);
        QTRY_COMPARE(window->tabWidget()->tabId(), 0);
        window->showPage(3);
        QTRY_COMPARE(m_services.requestsFor(uuidFromGuid(kMissing)), 2);
        QCOMPARE(window->tabWidget()->tabId(), 3);
    }

    void aPageBeyondThoseAddedChangesNothing()
    {
        auto window = makeWindow();
        window->showPage(5);
        // ~7 is -8, so a number below zero is covered as well as 5, which lies past the four
        // pages.
        window->showPage(~7);
        QTRY_COMPARE(window->pendingPageRequests(), 0);
        QVERIFY(m_services.requests.isEmpty());
        QCOMPARE(window->tabWidget()->tabId(), 0);
    }

    void aWindowGoneBeforeDeliveryMakesNothing_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("closed") << false;
        QTest::newRow("deleted") << true;
    }
    void aWindowGoneBeforeDeliveryMakesNothing()
    {
        QFETCH(bool, deleted);
        auto window = makeWindow();
        // close() must not delete the window: the unique_ptr owns it, and pendingPageRequests() is
        // called on it afterwards.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        window->showPage(1);
        window->showPage(2);
        // Both requests are still waiting here, so the passes below would ask for two pages if
        // closing or deleting did not drop them.
        QCOMPARE(window->pendingPageRequests(), 2);
        if (deleted) {
            window.reset();
        } else {
            QVERIFY(window->close());
            QCOMPARE(window->pendingPageRequests(), 0);
        }
        // Several passes, in case a delivered call posts another.
        for (int pass = 0; pass < 3; ++pass)
            runOnePass();
        QVERIFY(m_services.requests.isEmpty());
    }

    // Requests queued for different pages: the window's own tab change asks for no
    // further one, so each runs once, in order, and the last one asked for ends on top.
    void queuedRequestsForDifferentPagesEndOnTheLastOne()
    {
        auto window = makeWindow();
        window->showPage(0);
        window->showPage(3);
        const QVariant restored(2);
        QCOMPARE(window->restoreCurrentTab(&restored), S_OK); // a tab change posts one too
        QCOMPARE(window->pendingPageRequests(), 3);
        int passes = 0;
        // The limit of 10 ends the loop if requests kept asking for one another; the test then
        // fails instead of hanging.
        while (window->pendingPageRequests() > 0 && passes < 10) {
            runOnePass();
            ++passes;
        }
        QCOMPARE(window->pendingPageRequests(), 0);
        // Three requests are done in at most two passes, so they do not queue follow-ups one after
        // the other.
        QVERIFY(passes <= 2);
        QCOMPARE(window->tabWidget()->tabId(), 2);
        QCOMPARE(window->pageStack()->currentIndex(), 2);
        // One request for each page, in the order asked. The page without plug-in in the middle
        // does not stop the one behind it.
        QCOMPARE(m_services.requests,
                 (QList<QPair<QUuid, int>>{
                     {uuidFromGuid(kPageA), 1}, {uuidFromGuid(kMissing), 1}, {uuidFromGuid(kPageC), 1}}));
    }

    void aTabClickAsksForItsPage()
    {
        auto window = makeWindow();
        window->show();
        // The click goes to a position taken from the tab's rectangle, so the window has to be
        // laid out and on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        CTHTabWidget_orbix *tabs = window->tabWidget();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QCOMPARE(window->pendingPageRequests(), 1);
        QTRY_VERIFY(window->pageInfo(1)->created);
        QCOMPARE(tabs->tabId(), 1);
        QCOMPARE(window->pageStack()->currentIndex(), 1);
        // The click's tab change and the window's own switch to page 1 together give a single
        // request.
        QCOMPARE(m_services.requests.size(), 1);
    }

    void theCurrentTabIsSavedAndRestored()
    {
        auto window = makeWindow();
        QCOMPARE(window->saveCurrentTab(nullptr), E_FAIL);
        QCOMPARE(window->restoreCurrentTab(nullptr), E_FAIL);
        const QVariant two(2);
        QCOMPARE(window->restoreCurrentTab(&two), S_OK);
        // The tab is current as soon as restoreCurrentTab() returns; the request for its page
        // waits for the event loop.
        QCOMPARE(window->tabWidget()->tabId(), 2);
        QVariant saved;
        QCOMPARE(window->saveCurrentTab(&saved), S_OK);
        QCOMPARE(saved.typeId(), QMetaType::Int);
        QCOMPARE(saved.toInt(), 2);
        // A damaged layout changes nothing.
        for (const QVariant &bad : {QVariant(QStringLiteral("x")), QVariant(9), QVariant(-1), QVariant()}) {
            // Text, a number past the last page, a negative one and an invalid variant all fail,
            // and tab 2 stays.
            QVERIFY(FAILED(window->restoreCurrentTab(&bad)));
            QCOMPARE(window->tabWidget()->tabId(), 2);
        }
    }

    void aLargerFontWidensTheWindowToItsTabs()
    {
        auto window = makeWindow();
        window->tabWidget()->setTitleString(QStringLiteral("A VERY LONG FIRST TITLE;AND A SECOND ONE;THIRD;FOURTH"));
        // Starts the window narrow against its long titles, so that the font change has something
        // to widen.
        window->resize(300, 601);
        QFont font = window->font();
        font.setPointSize(font.pointSize() + 4);
        window->setFont(font);
        QVERIFY(window->width() >= window->tabWidget()->sizeHint().width() + 22);
        // A window of fixed width keeps it.
        window->setFixedWidth(300);
        // setFixedWidth() makes minimum and maximum width equal, so this second font change must
        // not widen the window though the titles grow again.
        font.setPointSize(font.pointSize() + 4);
        window->setFont(font);
        QCOMPARE(window->width(), 300);
    }

    void thePageStackFillsTheTabWidget()
    {
        auto window = makeWindow();
        window->resize(763, 663);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect stack = window->pageStack()->geometry();
        // geometry() is relative to the parent, here the tab widget: the stack begins 19 pixels
        // from its left edge and 42 down.
        QCOMPARE(stack.topLeft(), QPoint(19, 42));
        // QRect::bottom() is top + height - 1, so equality with height() - 1 means the stack
        // reaches the last pixel row of the tab widget.
        QCOMPARE(stack.bottom(), window->tabWidget()->height() - 1);
        // Room for a meter page of 705 x 578.
        QVERIFY(stack.width() >= 705 && stack.height() >= 578);
    }
};

QTEST_MAIN(tst_TabDialog)
#include "tst_tabdialog.moc"

// The menus built from the plug-ins' entries: order and nesting, the parts of a path,
// separators, one popup per title, menus by id, the "&Windows" items and the modifier
// keys a choice carries. The menus fixture's entries are scripted per test.
#include <appserveruses.h>
#include <editorsession.h>
#include <fixtureids.h>
#include <fixtureplugins.h>
#include <fixturewindowtesting.h>

#include <compimpinitialise.h>
#include <consolememapi.h>
#include <cuserinterfaceserver.h>
#include <taddondescriptor.h>
#include <taddonlist.h>
#include <tslotrouter.h>

#include <keymodifiers.h>
#include <nsutilities.h>
#include <taddonentry.h>

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <cstring>

namespace {

// The keys the fixture reads for one entry. "[/]" divides the parts of a path: the last part names
// the item and those before it name popups. Tests that need "itemId", "menuId", "shortcut" or
// "tag" insert them into the returned map.
QVariantMap entry(const QString &path, int menuOrder, int itemOrder, int flags = kEntrySingleInstance)
{
    return {{"path", path}, {"menuOrder", menuOrder}, {"itemOrder", itemOrder}, {"flags", flags}};
}

// The list sits in a property of the application object and so outlives the test that set it;
// cleanup() puts an empty one back. Each test scripts its entries before it makes its session.
void scriptEntries(const QVariantList &entries)
{
    qApp->setProperty("fixtureMenuEntries", entries);
}

// "Title{item,-,Sub{…}}" for every menu of the bar, separated by blanks; items with an id
// of their own show it after "#".
QString dump(const QList<QAction *> &actions)
{
    QStringList parts;
    for (const QAction *action : actions) {
        // The test for a popup has to come before the one for an id: an action whose data was
        // never set reads as 0 and would show "#0". So an item printed without "#" has a negative
        // id, not a missing one.
        if (action->isSeparator())
            parts << QStringLiteral("-");
        else if (action->menu())
            parts << action->text() + '{' + dump(action->menu()->actions()) + '}';
        else if (action->data().toInt() >= 0)
            parts << action->text() + '#' + QString::number(action->data().toInt());
        else
            parts << action->text();
    }
    return parts.join(',');
}

// Each action of the bar goes through dump() as a list of one, so that commas stay inside the
// braces and blanks divide the menus. A bar without menus gives an empty text.
QString dumpBar(const QMenuBar *bar)
{
    QStringList menus;
    for (QAction *action : bar->actions())
        menus << dump({action});
    return menus.join(' ');
}

// Takes the keyboard's place once it is given to SetKeyModifierSource(): Ctrl counts as held
// although no key is pressed.
std::uint32_t controlHeld()
{
    return NS_Platform::controlKey;
}

// The bar has no parent, so the session deletes it. A QMainWindow also takes ownership of a bar it
// is given, so a test that uses one has to make sure that only one of the two deletes it.
class MenuSession : public TestLib::EditorSession
{
public:
    MenuSession()
        : TestLib::EditorSession(TestLib::kFixtureMenusFolder)
    {
        bar = new QMenuBar;
        server->setUserInterface(bar, workspace);
    }
    ~MenuSession() override { delete bar; }

    // Hands the bar and the workspace over again before it builds, so that one call stands for a
    // whole activation and can be repeated on the same session.
    void build()
    {
        server->setUserInterface(bar, workspace);
        component->buildMenus();
    }
    // Not a plain look-up: getMenu() sets the id of the record it finds to -1 and makes a new
    // popup for a title it does not know. A test that needs a menu's id must call getMenuById()
    // first.
    QMenu *menu(const QString &title)
    {
        QMenu *popup = nullptr;
        server->getMenu(title, &popup);
        return popup;
    }

    QMenuBar *bar;
};

} // namespace

class tst_EditorMenus : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void orderAndNesting_data();
    void orderAndNesting();
    void menusById();
    void itemIdsAndShortcuts();
    void closeItemsFollowTheShownWindows_data();
    void closeItemsFollowTheShownWindows();
    void closeShortcutsPressedOnAWindow_data();
    void closeShortcutsPressedOnAWindow();
    void controlModifierReachesTheHandler();
    void rebuildingLeavesNoRoutersBehind();
    void buildWithoutConsoleModel();
    void menuScreenshot();
};

// Runs after every data row, also after one that stopped at a failed check, so no scripted entry
// or modifier source reaches the next row. QTRY_COMPARE runs events while it waits, which lets
// queued releases finish; a use that stays fails the row that left it.
void tst_EditorMenus::cleanup()
{
    NS_Platform::SetKeyModifierSource(nullptr);
    scriptEntries({});
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

void tst_EditorMenus::orderAndNesting_data()
{
    QTest::addColumn<QVariantList>("entries");
    QTest::addColumn<QString>("bar");

    const int sep = kEntrySingleInstance | kEntrySeparatorBefore;
    // 100 comes before 300 although the entries are listed the other way round. The close items
    // and their separator stand ahead of the plug-in's entries.
    QTest::newRow("menu order decides the bar")
        << QVariantList{entry("&Windows[/]Scene[/]Scene Memory", 300, 1201), entry("&File[/]New Session", 100, 100)}
        << "&File{New Session} &Windows{Close#82,Close All#81,-,Scene{Scene Memory}}";
    QTest::newRow("item order within a menu")
        << QVariantList{entry("M[/]late", 100, 300), entry("M[/]early", 100, 200)} << "M{early,late}";
    // Paths are compared with regard to case: "B" comes before "a", as capitals have the lower
    // character codes.
    QTest::newRow("equal orders: path order")
        << QVariantList{entry("M[/]b", 100, 100), entry("M[/]B", 100, 100), entry("M[/]a", 100, 100)} << "M{B,a,b}";
    // Splitting gives "A", "", "B" and ""; without the empty parts it is the item "B" in the menu
    // "A".
    QTest::newRow("an empty part is dropped") << QVariantList{entry("A[/][/]B[/]", 100, 100)} << "A{B}";
    // An item needs a popup to stand in. "[/]A[/]" also comes down to the single part "A", so
    // neither entry puts anything on the bar.
    QTest::newRow("one part makes no item") << QVariantList{entry("A", 100, 100), entry("[/]A[/]", 100, 100)} << "";
    // "X" is first made for "A". The second entry finds it by its title and adds its item there,
    // so "B" is made but stays empty.
    QTest::newRow("one popup per title, whatever its parent")
        << QVariantList{entry("A[/]X[/]1", 100, 100), entry("B[/]X[/]2", 200, 100)} << "A{X{1,2}} B{}";
    // Both entries ask for a separator. The first one's is dropped because "A" is still empty.
    QTest::newRow("no separator before a popup's first item")
        << QVariantList{entry("A[/]1", 100, 101, sep), entry("A[/]2", 100, 102, sep)} << "A{1,-,2}";
    // 200 divides by 100, so "A" gets a separator before the new popup "B"; "C" gets none as the
    // first item in it. At 300 "B" already exists, and only "D" is set off.
    QTest::newRow("a hundred: separators before the popup and the item")
        << QVariantList{entry("A[/]0", 100, 100), entry("A[/]B[/]C", 100, 200, sep), entry("A[/]B[/]D", 100, 300, sep)}
        << "A{0,-,B{C,-,D}}";
    // 201 and 301 leave a remainder of 1, so "A" has no separator before "B", while "D" still has
    // its own inside the popup.
    QTest::newRow("not a hundred: only before the item")
        << QVariantList{entry("A[/]0", 100, 100), entry("A[/]B[/]C", 100, 201, sep), entry("A[/]B[/]D", 100, 301, sep)}
        << "A{0,B{C,-,D}}";
}

void tst_EditorMenus::orderAndNesting()
{
    QFETCH(QVariantList, entries);
    QFETCH(QString, bar);
    scriptEntries(entries);
    MenuSession s;
    s.build();
    QCOMPARE(dumpBar(s.bar), bar);
}

void tst_EditorMenus::menusById()
{
    scriptEntries({entry("&Windows[/]W", 300, 100), entry("&Tools[/]T", 400, 100)});
    MenuSession s;
    QMenu *found = nullptr;
    // No record has the id 80 before the first build.
    QCOMPARE(s.server->getMenuById(80, &found), E_FAIL);
    s.build();
    QCOMPARE(s.server->getMenuById(80, nullptr), E_FAIL);
    QCOMPARE(s.server->getMenuById(80, &found), S_OK);
    QCOMPARE(found->title(), QStringLiteral("&Windows"));

    // Asking by title gives the record the id -1: it is no longer found by 80.
    QCOMPARE(s.menu(QStringLiteral("&Windows")), found);
    found = nullptr;
    // The pointer was cleared beforehand, so the next check shows that a failed search hands out
    // no menu.
    QCOMPARE(s.server->getMenuById(80, &found), E_FAIL);
    QCOMPARE(found, nullptr);
    QCOMPARE(s.server->getMenuById(-1, &found), S_OK);

    // A title without record gets an empty popup that is in no menu.
    QMenu *fresh = s.menu(QStringLiteral("&View"));
    QVERIFY(fresh);
    QVERIFY(fresh->actions().isEmpty());
    QVERIFY(!s.bar->actions().contains(fresh->menuAction()));
    // The layer menu is refilled for the active window: without a layered one it holds
    // only a greyed item, so that it still opens.
    fresh->addAction(QStringLiteral("stale"));
    // The slot is called directly, without opening the popup. The "stale" item shows that a refill
    // empties the popup first: one item is left, not two.
    s.server->layerMenuAboutToShow();
    QCOMPARE(fresh->actions().size(), 1);
    QCOMPARE(fresh->actions().constFirst()->text(), QStringLiteral("N/A"));
    QVERIFY(!fresh->actions().constFirst()->isEnabled());
}

void tst_EditorMenus::itemIdsAndShortcuts()
{
    QVariantMap withId = entry("A[/]B[/]Item", 100, 100);
    withId.insert("itemId", 7);
    withId.insert("menuId", 42);
    withId.insert("shortcut", "Ctrl+Alt+3");
    scriptEntries({withId, entry("A[/]Other", 100, 200)});
    MenuSession s;
    s.build();
    // The "itemId" of the entry is the key under which the server finds the action again.
    QAction *item = s.server->menuAction(7);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Item"));
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+3")));
    // The popups of the path took the entry's menu id; "A" took the next entry's since.
    QMenu *popup = nullptr;
    QCOMPARE(s.server->getMenuById(42, &popup), S_OK);
    QCOMPARE(popup->title(), QStringLiteral("B"));
    // Items without an id of their own get distinct ids below -1.
    QAction *other = s.menu(QStringLiteral("A"))->actions().constLast();
    // -1 is kept out because it stands for "no id"; a generated id has to lead back to its own
    // action, as the next check shows.
    QVERIFY(other->data().toInt() < -1);
    QCOMPARE(s.server->menuAction(other->data().toInt()), other);
    // No entry here names "&Windows", yet 81 and 82 exist: each build makes that popup, and it
    // stays off the bar while no entry uses it.
    QCOMPARE(s.server->menuAction(82)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    QCOMPARE(s.server->menuAction(81)->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
}

void tst_EditorMenus::closeItemsFollowTheShownWindows_data()
{
    QTest::addColumn<QString>("windows");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("none") << "none" << false;
    QTest::newRow("only a kept, closed one") << "hidden" << false;
    QTest::newRow("one shown") << "shown" << true;
}

void tst_EditorMenus::closeItemsFollowTheShownWindows()
{
    QFETCH(QString, windows);
    QFETCH(bool, enabled);
    // With kEntryKeepOnClose a closed window is hidden and stays in the workspace. The "hidden"
    // row depends on this: the list has a window, but none is shown.
    scriptEntries({entry("&Windows[/]Kept", 300, 100, kEntrySingleInstance | kEntryKeepOnClose)});
    MenuSession s;
    s.build();
    QMenu *popup = s.menu(QStringLiteral("&Windows"));
    QCOMPARE(dump(popup->actions()), QStringLiteral("Close#82,Close All#81,-,Kept"));
    QAction *kept = popup->actions().constLast();
    if (windows != "none") {
        kept->trigger();
        QCOMPARE(s.workspace->subWindowList().size(), 1);
    }
    if (windows == "hidden")
        s.server->closeWindow(s.workspace->subWindowList().constFirst()->widget());
    // The enabled state is brought up to date when the popup is about to show, so the signal is
    // sent by hand before the items are checked.
    emit popup->aboutToShow();
    QCOMPARE(s.server->menuAction(82)->isEnabled(), enabled);
    QCOMPARE(s.server->menuAction(81)->isEnabled(), enabled);

    // Close on a shown window closes it, and the items follow.
    s.server->menuAction(82)->trigger();
    // In the rows "none" and "hidden" the trigger had no effect, as Qt ignores it on a disabled
    // action; in "shown" it hid the only window. All three rows end with the item disabled.
    emit popup->aboutToShow();
    QVERIFY(!s.server->menuAction(82)->isEnabled());
}

void tst_EditorMenus::closeShortcutsPressedOnAWindow_data()
{
    // "left" is the number of windows still shown out of two: Ctrl+W closes the front one,
    // Ctrl+Alt+W both.
    QTest::addColumn<QKeyCombination>("keys");
    QTest::addColumn<int>("left");
    QTest::newRow("Close") << (Qt::CTRL | Qt::Key_W) << 1;
    QTest::newRow("Close All") << (Qt::CTRL | Qt::ALT | Qt::Key_W) << 0;
}

// The keys as a person presses them in a window of the page: the menus' items own them,
// not the windows' frames.
void tst_EditorMenus::closeShortcutsPressedOnAWindow()
{
    QFETCH(QKeyCombination, keys);
    QFETCH(int, left);
    scriptEntries({entry("&Windows[/]One", 300, 100), entry("&Windows[/]Two", 300, 200)});
    // Declared before the session and so destroyed after it: the session deletes the bar while the
    // page still exists, and the bar takes itself out of the page.
    QMainWindow page;
    MenuSession s;
    page.setMenuBar(s.bar);
    page.setCentralWidget(s.workspace);
    page.resize(640, 480);
    s.build();
    page.show();
    page.activateWindow();
    // Qt matches shortcuts for the active window only, so the key press below would do nothing
    // without this.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    // Skips "Close", "Close All" and the separator, which leaves "One" and "Two".
    for (QAction *item : s.menu(QStringLiteral("&Windows"))->actions().mid(3))
        item->trigger();
    // Counts visible frames instead of the list's size, since a closed window may still be in the
    // list.
    const auto shown = [&] {
        int count = 0;
        for (const QMdiSubWindow *frame : s.workspace->subWindowList())
            count += frame->isVisible() ? 1 : 0;
        return count;
    };
    QCOMPARE(shown(), 2);
    QWidget *front = s.workspace->currentSubWindow()->widget();
    // If a frame's own close action had the same keys, Qt would find two owners, print this
    // warning and trigger neither.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
    QTest::keyClick(front, keys.key(), keys.keyboardModifiers());
    QTRY_COMPARE(shown(), left);
}

void tst_EditorMenus::controlModifierReachesTheHandler()
{
    scriptEntries({entry("&Windows[/]W", 300, 100)});
    MenuSession s;
    s.build();
    auto *router = s.menu(QStringLiteral("&Windows"))->findChild<TSlotRouter *>();
    QVERIFY(router);
    QSignalSpy routed(router, &TSlotRouter::trigger_editor_helper);
    // Set after the build and before the trigger: the modifiers are read when the item is chosen,
    // not when the menu is made.
    NS_Platform::SetKeyModifierSource(controlHeld);
    s.menu(QStringLiteral("&Windows"))->actions().constLast()->trigger();
    QCOMPARE(routed.size(), 1);
    QCOMPARE(routed.at(0).at(0).toUInt(), 1u);
    // Only the control bit is looked at, so other bits in the argument do not disturb the check.
    QCOMPARE(routed.at(0).at(2).toUInt() & NS_Utilities::kControlButton, quint32(NS_Utilities::kControlButton));
    // The server got it: the entry's window is open.
    QCOMPARE(s.workspace->subWindowList().size(), 1);
}

void tst_EditorMenus::rebuildingLeavesNoRoutersBehind()
{
    scriptEntries({entry("A[/]1", 100, 100), entry("A[/]B[/]2", 100, 200)});
    MenuSession s;
    for (int activation = 0; activation < 3; ++activation) {
        s.build();
        // No event loop runs here, so objects given to deleteLater() would pile up and be counted.
        // This deletes them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The count has to be the same in all three rounds; 4 or 6 would mean that earlier routers
        // were left behind.
        QCOMPARE(s.workspace->findChildren<TSlotRouter *>().size(), 2);
        QCOMPARE(s.server->findChildren<TSlotRouter *>().size(), 0);
        // A, B and "&Windows".
        QCOMPARE(s.workspace->findChildren<QMenu *>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
    }
    // The plug-in's class id is learnt by the build.
    const QUuid id = TestLib::quuidOf(kFixtureMenusClassId);
    IGenericEditorPluginInterface_orbix *addOn = nullptr;
    QCOMPARE(s.server->findAddOn(&id, &addOn), S_OK);
}

void tst_EditorMenus::buildWithoutConsoleModel()
{
    QVariantMap tagged = entry("A[/]1", 100, 100);
    tagged.insert("tag", "TAGGED__");
    scriptEntries({tagged});
    auto *component = new CompIMPInitialise;
    component->initialise(TestLib::fixturePluginPath(TestLib::kFixtureMenusFolder), nullptr);
    // Bar and workspace live on the stack, so the server has to let go of them, by the call with
    // two null pointers, before the component is released and they go out of scope.
    QMenuBar bar;
    QMdiArea workspace;
    component->userInterfaceServer()->setUserInterface(&bar, &workspace);
    component->buildMenus();
    QCOMPARE(dumpBar(&bar), QStringLiteral("A{1}"));
    component->userInterfaceServer()->setUserInterface(nullptr, nullptr);
    component->Release();
}

// The bar and the open "&Windows" menu as a user sees them (ORBIX_MENUS_PNG=… keeps it).
void tst_EditorMenus::menuScreenshot()
{
    const int sep = kEntrySingleInstance | kEntrySeparatorBefore;
    scriptEntries(
        {entry("&File[/]New Session", 100, 100), entry("&File[/]Open Session...", 100, 200),
         entry("&Windows[/]Scene[/]Scene Memory", 300, 1201), entry("&Windows[/]Scene[/]Fade Time", 300, 1204),
         entry("&Windows[/]System[/]Output Port Att", 300, 1400, sep), entry("&Help[/]Editor Help", 600, 100)});
    MenuSession s;
    QMainWindow page;
    page.setMenuBar(s.bar);
    page.setCentralWidget(s.workspace);
    page.resize(640, 360);
    s.server->setUserInterface(s.bar, s.workspace);
    s.component->buildMenus();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QMenu *windows = s.menu(QStringLiteral("&Windows"));
    // popup() returns at once, where exec() would wait for a choice. It also sends aboutToShow,
    // which disables the close items for the last check.
    windows->popup(page.mapToGlobal(s.bar->actionGeometry(windows->menuAction()).bottomLeft()));
    QVERIFY(QTest::qWaitForWindowExposed(windows));
    QImage shot(page.size().expandedTo(QSize(640, 360)), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    // An open menu is a window of its own and is missing from the page's picture, so it is painted
    // on top, its screen position turned into the page's coordinates.
    painter.drawPixmap(0, 0, page.grab());
    painter.drawPixmap(page.mapFromGlobal(windows->pos()), windows->grab());
    painter.end();
    if (const QString file = qEnvironmentVariable("ORBIX_MENUS_PNG"); !file.isEmpty())
        QVERIFY(shot.save(file));
    // 1400 divides by 100, so "System" has a separator before it; 1201 does not, and that entry
    // asks for none.
    QCOMPARE(dumpBar(s.bar),
             QStringLiteral("&File{New Session,Open Session...} "
                            "&Windows{Close#82,Close All#81,-,Scene{Scene Memory,Fade Time},-,"
                            "System{Output Port Att}} &Help{Editor Help}"));
    // Nothing open: "Close" and "Close All" show disabled.
    QVERIFY(!s.server->menuAction(82)->isEnabled());
    windows->hide();
    // The page was made after the session and is destroyed first, together with its children. Bar
    // and workspace are taken out so that the session does not delete a bar that is already gone.
    page.setMenuBar(new QMenuBar);
    page.takeCentralWidget();
    s.bar->setParent(nullptr);
}

QTEST_MAIN(tst_EditorMenus)
#include "tst_editormenus.moc"

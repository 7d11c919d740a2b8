// The surround plug-in object: its eight entries, the Synchronization and Edit menu items
// it keeps current, Offline Edit and the channel clipboard commands.
#include "surroundtestsupport.h"

#include <surroundaddon.h>
#include <surroundqobject.h>

#include <taddonentry.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace SurroundTest;

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace {

// One plug-in object together with the fake model and menu services it works against. Tests
// declare it as a local, so each test, and each row of a table, starts with a fresh plug-in and
// empty fakes.
struct AddOn
{
    // The downcast holds only while the factory makes a SurroundAddOn; the tests need that type
    // for menuRefresher(). Nothing is initialised here, so a test can also look at the state
    // before initialise().
    AddOn()
        : object(orbix_factory())
        , plugIn(static_cast<SurroundAddOn *>(object))
    { }
    // The destructor body runs before the members are destroyed, so the plug-in lets go of the
    // model and the services while both still exist.
    ~AddOn() { object->Release(); }

    void initialise()
    {
        model.services = &services;
        // A failed QCOMPARE returns from this helper only. The calling test is marked as failed
        // but runs on with a plug-in that did not initialise.
        QCOMPARE(object->initialise(&model, &services), S_OK);
    }
    // As the editor builds its menus: every entry once, the menus filled after.
    void buildMenus(bool withUndo = true)
    {
        // Entry numbers start at 1. Fetching is what counts here: after initialise(), getEntry()
        // brings the menu refresher into being, so each entry can be handed back at once.
        for (int index = 1; index <= 8; ++index)
            object->freeEntry(object->getEntry(index, nullptr));
        // withUndo chooses whether the Edit menu also gets Undo and Redo, which
        // editMenuAsksTheConsole() uses to check that the plug-in leaves them enabled.
        services.fillMenus(withUndo);
    }
    // Runs an entry that acts instead of opening a window. Such an entry must return no widget and
    // report through the result alone, so a widget coming back is turned into E_UNEXPECTED.
    HRESULT command(int windowId)
    {
        // The preset differs from S_OK, E_FAIL and E_ABORT, the codes the tests expect, so a call
        // that never writes its result cannot pass.
        HRESULT result = E_UNEXPECTED;
        if (object->createEditor(windowId, &result))
            return E_UNEXPECTED;
        return result;
    }

    FakeConsoleModel model;
    MenuServices services;
    IGenericEditorPluginInterface_orbix *object;
    SurroundAddOn *plugIn;
};

} // namespace

class tst_SurroundAddOn : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void entriesOutsideTheTable();
    void nothingConnectedBeforeInitialise();
    void synchronizationMenuFollowsTheOnlineState_data();
    void synchronizationMenuFollowsTheOnlineState();
    void editMenuAsksTheConsole_data();
    void editMenuAsksTheConsole();
    void entriesFetchedAgainConnectNothingMore();
    void offlineEditTogglesOnlineBit();
    void channelClipboard_data();
    void channelClipboard();
    void releaseDeletesTheMenuRefresher();
};

// An empty caption, shortcut or path in this table also stands for a null pointer in the entry.
// The part of menuPath before "[/]" is the menu and the part after it the item, which is how the
// later tests look them up: "&Edit", then "Ch Paste".
void tst_SurroundAddOn::entries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("menuPath");
    QTest::addColumn<int>("menuOrder");
    QTest::addColumn<int>("itemOrder");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("tagValue");
    QTest::newRow("surround") << 1 << "Surround"
                              << "Ctrl+6"
                              << "&Windows[/]Surround Editor" << 300 << 601 << 0x01 << QByteArray("SURREDIT") << 0;
    // Pairing has no menu path. Its dialog is asked for by number, as createEditor(2).
    QTest::newRow("pairing") << 2 << "Pairing?" << QString() << QString() << 2900 << 2900 << 0x29 << QByteArray() << 0;
    QTest::newRow("sync") << 3 << "Sync"
                          << "Ctrl+1"
                          << "&Windows[/]Sync" << 300 << 100 << 0x81 << QByteArray("SYNC____") << 2;
    QTest::newRow("offline edit") << 4 << QString() << QString() << "&Synchronization[/]Offline Edit" << 400 << 200
                                  << 0x01 << QByteArray() << 0;
    QTest::newRow("re-synchronize") << 5 << QString() << QString() << "&Synchronization[/]Re-Synchronize..." << 400
                                    << 100 << 0x28 << QByteArray() << 0;
    QTest::newRow("ch copy") << 6 << QString() << "Ctrl+C"
                             << "&Edit[/]Ch Copy" << 200 << 300 << 0x13 << QByteArray() << 0;
    QTest::newRow("ch paste") << 7 << QString() << "Ctrl+V"
                              << "&Edit[/]Ch Paste" << 200 << 400 << 0x11 << QByteArray() << 0;
    QTest::newRow("ch move") << 8 << "Ch Move" << QString() << "&Edit[/]Ch Move..." << 200 << 500 << 0x29
                             << QByteArray() << 0;
}

void tst_SurroundAddOn::entries()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(QString, menuPath);
    QFETCH(int, menuOrder);
    QFETCH(int, itemOrder);
    QFETCH(int, flags);
    QFETCH(QByteArray, tag);
    QFETCH(int, tagValue);
    AddOn addOn;
    HRESULT result = E_UNEXPECTED;
    TAddOnEntry *entry = addOn.object->getEntry(index, &result);
    QVERIFY(entry);
    QCOMPARE(result, S_OK);
    QUuid classId;
    // The bytes are copied into a QUuid so that the id can be compared with a readable GUID. This
    // relies on the entry's member having the size and layout of a QUuid. All eight entries carry
    // the same id.
    std::memcpy(static_cast<void *>(&classId), &entry->classId, sizeof classId);
    QCOMPARE(classId, QUuid(QStringLiteral("{86188FFD-1AD8-4BC1-92B0-B39A689EBFC7}")));
    QCOMPARE(entry->caption ? *entry->caption : QString(), caption);
    // PortableText gives "Ctrl+6" on every platform, where the native form would differ on macOS.
    QCOMPARE(entry->shortcut ? entry->shortcut->toString(QKeySequence::PortableText) : QString(), shortcut);
    QCOMPARE(entry->menuPath ? *entry->menuPath : QString(), menuPath);
    QCOMPARE(int(entry->menuOrder), menuOrder);
    QCOMPARE(int(entry->itemOrder), itemOrder);
    QCOMPARE(int(entry->flags), flags);
    QCOMPARE(QByteArray(entry->tag), tag);
    QCOMPARE(int(entry->tagValue), tagValue);
    // The entry's own windowId is 0 in every row, although createEditor() is called with the
    // entry's number.
    QCOMPARE(int(entry->windowId), 0);
    QCOMPARE(addOn.object->freeEntry(entry), S_OK);
}

void tst_SurroundAddOn::entriesOutsideTheTable()
{
    AddOn addOn;
    QCOMPARE(addOn.object->getEntryCount(nullptr), 8);
    // 0 and 9 are the nearest numbers outside the valid range 1 to 8. The result is preset to
    // S_OK, so E_FAIL has to come from the call.
    for (int index : {0, 9}) {
        HRESULT result = S_OK;
        QCOMPARE(addOn.object->getEntry(index, &result), nullptr);
        QCOMPARE(result, E_FAIL);
    }
    HRESULT result = S_OK;
    QCOMPARE(addOn.object->createEditor(9, &result), nullptr);
    QCOMPARE(result, E_FAIL);
}

void tst_SurroundAddOn::nothingConnectedBeforeInitialise()
{
    AddOn addOn;
    // The same fetches as in buildMenus(), but without initialise(): they must neither make a
    // refresher nor connect anything to the model.
    for (int index = 1; index <= 8; ++index)
        addOn.object->freeEntry(addOn.object->getEntry(index, nullptr));
    QVERIFY(!addOn.plugIn->menuRefresher());
    QVERIFY(addOn.services.menus.isEmpty());
    QVERIFY(addOn.model.connections.isEmpty());
    // Without a model the commands refuse.
    QCOMPARE(addOn.command(SurroundAddOn::kOfflineEditEntry), E_FAIL);
    QCOMPARE(addOn.command(SurroundAddOn::kChCopyEntry), E_FAIL);
}

void tst_SurroundAddOn::synchronizationMenuFollowsTheOnlineState_data()
{
    // The state is made of two bits: bit 0 is online, bit 1 is a console being there. Offline Edit
    // is checked when bit 0 is clear, and Re-Synchronize is enabled only for 3, when both are set.
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("withUndo");
    QTest::addColumn<bool>("offlineChecked");
    QTest::addColumn<bool>("reSyncEnabled");
    for (bool withUndo : {false, true}) {
        const char *menus = withUndo ? "with undo" : "without undo";
        QTest::addRow("offline, no console, %s", menus) << 0 << withUndo << true << false;
        QTest::addRow("online, no console, %s", menus) << 1 << withUndo << false << false;
        QTest::addRow("offline, console, %s", menus) << 2 << withUndo << true << false;
        QTest::addRow("online, console, %s", menus) << 3 << withUndo << false << true;
    }
}

void tst_SurroundAddOn::synchronizationMenuFollowsTheOnlineState()
{
    QFETCH(int, state);
    QFETCH(bool, withUndo);
    QFETCH(bool, offlineChecked);
    QFETCH(bool, reSyncEnabled);
    AddOn addOn;
    addOn.initialise();
    addOn.buildMenus(withUndo);
    // The state is set after the menus are built, so the right answer can only come from reading
    // the model again when the menu is about to show.
    addOn.model.state = state;
    const QString sync = QStringLiteral("&Synchronization");
    // Emitting the signal stands for the user opening the menu. The key includes the ampersand; a
    // menu missing from the map would give a null pointer here.
    emit addOn.services.menus.value(sync)->aboutToShow();
    QCOMPARE(addOn.services.item(sync, QStringLiteral("Offline Edit"))->isChecked(), offlineChecked);
    QCOMPARE(addOn.services.item(sync, QStringLiteral("Re-Synchronize..."))->isEnabled(), reSyncEnabled);
    // The re-synchronise dialog is made exactly when its item is enabled.
    HRESULT result = E_UNEXPECTED;
    // The caller owns the dialog. Being declared after addOn, it is destroyed first, while the
    // plug-in is still there.
    std::unique_ptr<QWidget> dialog(addOn.object->createEditor(SurroundAddOn::kReSynchronizeEntry, &result));
    QCOMPARE(dialog != nullptr, reSyncEnabled);
    QCOMPARE(result, reSyncEnabled ? S_OK : E_FAIL);
}

void tst_SurroundAddOn::editMenuAsksTheConsole_data()
{
    QTest::addColumn<bool>("withUndo");
    QTest::addColumn<int>("canPaste");
    QTest::addColumn<int>("canMove");
    QTest::addColumn<bool>("pasteEnabled");
    QTest::addColumn<bool>("moveEnabled");
    for (bool withUndo : {false, true}) {
        const char *menus = withUndo ? "with undo" : "without undo";
        QTest::addRow("neither, %s", menus) << withUndo << 0 << 0 << false << false;
        QTest::addRow("both, %s", menus) << withUndo << 1 << 0x41 << true << true;
        // Only the low byte of the model's answer counts: 0x100 and 0x7F00 have a low byte of 0
        // and disable the item, while 0x80 and 0x41 in the other rows enable it.
        QTest::addRow("high bytes only, %s", menus) << withUndo << 0x100 << 0x7F00 << false << false;
        QTest::addRow("paste only, %s", menus) << withUndo << 0x80 << 0 << true << false;
    }
}

void tst_SurroundAddOn::editMenuAsksTheConsole()
{
    QFETCH(bool, withUndo);
    QFETCH(int, canPaste);
    QFETCH(int, canMove);
    QFETCH(bool, pasteEnabled);
    QFETCH(bool, moveEnabled);
    AddOn addOn;
    addOn.initialise();
    addOn.buildMenus(withUndo);
    addOn.model.canPaste = canPaste;
    addOn.model.canMove = canMove;
    const QString edit = QStringLiteral("&Edit");
    emit addOn.services.menus.value(edit)->aboutToShow();
    QCOMPARE(addOn.services.item(edit, QStringLiteral("Ch Paste"))->isEnabled(), pasteEnabled);
    QCOMPARE(addOn.services.item(edit, QStringLiteral("Ch Move..."))->isEnabled(), moveEnabled);
    QVERIFY(addOn.services.item(edit, QStringLiteral("Ch Copy"))->isEnabled());
    if (withUndo) {
        QVERIFY(addOn.services.item(edit, QStringLiteral("Undo"))->isEnabled());
        QVERIFY(addOn.services.item(edit, QStringLiteral("Redo"))->isEnabled());
    }

    // The model's editMenuChanged() refreshes the same items.
    QCOMPARE(addOn.model.connections.size(), 1);
    // The fake model records the connection without making it, so the test has to call the slot
    // itself.
    const FakeConsoleModel::Connection &connection = addOn.model.connections.constFirst();
    QCOMPARE(connection.signal, QByteArray(SIGNAL(editMenuChanged())));
    QVERIFY(connection.connect);
    // The answer is turned round, so the item must change: in the row "both" paste goes from
    // enabled to disabled. A slot that did nothing would leave the old state and fail.
    addOn.model.canPaste = pasteEnabled ? 0 : 1;
    // The SLOT() text is "1name()". Dropping the leading digit and the two brackets leaves "name",
    // the form invokeMethod() takes, which works for a slot without arguments. Sender and receiver
    // share a thread, so the call is made at once.
    QVERIFY(QMetaObject::invokeMethod(connection.receiver, connection.slot.mid(1).chopped(2).constData()));
    QCOMPARE(addOn.services.item(edit, QStringLiteral("Ch Paste"))->isEnabled(), !pasteEnabled);
}

void tst_SurroundAddOn::entriesFetchedAgainConnectNothingMore()
{
    AddOn addOn;
    addOn.initialise();
    addOn.buildMenus();
    // buildMenus() has already fetched these two, one from each menu. A second connection to
    // aboutToShow would double the reads counted below.
    for (int index : {SurroundAddOn::kOfflineEditEntry, SurroundAddOn::kChMoveEntry})
        addOn.object->freeEntry(addOn.object->getEntry(index, nullptr));
    // The counter is cleared after all the fetching, so only reads caused by showing the menu are
    // counted.
    addOn.model.onlineStateReads = 0;
    emit addOn.services.menus.value(QStringLiteral("&Synchronization"))->aboutToShow();
    QCOMPARE(addOn.model.onlineStateReads, 1);
    addOn.model.canPasteAsked = 0;
    emit addOn.services.menus.value(QStringLiteral("&Edit"))->aboutToShow();
    QCOMPARE(addOn.model.canPasteAsked, 1);
}

void tst_SurroundAddOn::offlineEditTogglesOnlineBit()
{
    AddOn addOn;
    addOn.initialise();
    // 3 is online with a console. The command flips bit 0 and keeps bit 1: 3 becomes 2, then 3
    // again.
    addOn.model.state = 3;
    QCOMPARE(addOn.command(SurroundAddOn::kOfflineEditEntry), S_OK);
    QCOMPARE(addOn.model.state, 2);
    QCOMPARE(addOn.command(SurroundAddOn::kOfflineEditEntry), S_OK);
    QCOMPARE(addOn.model.state, 3);
}

void tst_SurroundAddOn::channelClipboard_data()
{
    QTest::addColumn<int>("windowId");
    QTest::addColumn<bool>("withConsole");
    QTest::addColumn<int>("pasteResult");
    QTest::addColumn<int>("result");
    QTest::addColumn<QList<int>>("copied");
    QTest::addColumn<QList<int>>("pasted");
    QTest::newRow("copy") << int(SurroundAddOn::kChCopyEntry) << true << int(S_OK) << int(S_OK) << QList<int>{12}
                          << QList<int>{};
    QTest::newRow("paste") << int(SurroundAddOn::kChPasteEntry) << true << int(S_OK) << int(S_OK) << QList<int>{}
                           << QList<int>{12};
    // A refused paste still reaches the model, so channel 12 is recorded, and the model's own code
    // comes back unchanged.
    QTest::newRow("paste refused") << int(SurroundAddOn::kChPasteEntry) << true << int(E_ABORT) << int(E_ABORT)
                                   << QList<int>{} << QList<int>{12};
    QTest::newRow("copy without console")
        << int(SurroundAddOn::kChCopyEntry) << false << int(S_OK) << int(E_FAIL) << QList<int>{} << QList<int>{};
    // The model would accept the paste here, so E_FAIL and the empty list show that it was never
    // asked.
    QTest::newRow("paste without console")
        << int(SurroundAddOn::kChPasteEntry) << false << int(S_OK) << int(E_FAIL) << QList<int>{} << QList<int>{};
}

void tst_SurroundAddOn::channelClipboard()
{
    QFETCH(int, windowId);
    QFETCH(bool, withConsole);
    QFETCH(int, pasteResult);
    QFETCH(int, result);
    QFETCH(QList<int>, copied);
    QFETCH(QList<int>, pasted);
    AddOn addOn;
    addOn.initialise();
    addOn.model.withConsole = withConsole;
    addOn.model.selectedChannel = 12;
    addOn.model.pasteResult = pasteResult;
    QCOMPARE(addOn.command(windowId), result);
    QCOMPARE(addOn.model.copied, copied);
    QCOMPARE(addOn.model.pasted, pasted);
}

void tst_SurroundAddOn::releaseDeletesTheMenuRefresher()
{
    // The AddOn fixture is not used because the test needs the count that Release() returns and
    // has to look at the refresher afterwards. The fakes are declared first and outlive the
    // object.
    FakeConsoleModel model;
    MenuServices services;
    IGenericEditorPluginInterface_orbix *object = orbix_factory();
    object->initialise(&model, &services);
    object->freeEntry(object->getEntry(SurroundAddOn::kOfflineEditEntry, nullptr));
    QPointer<SurroundQObject> refresher = static_cast<SurroundAddOn *>(object)->menuRefresher();
    QVERIFY(refresher);
    // 0 means this was the last reference. No event loop runs before the next check, so the
    // refresher must be deleted within Release() and not by deleteLater().
    QCOMPARE(object->Release(), 0u);
    QVERIFY(!refresher);
}

QTEST_MAIN(tst_SurroundAddOn)
#include "tst_surroundaddon.moc"

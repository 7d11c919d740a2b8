// The session commands as the editor calls them: the busy bracket around the 50 ms wait,
// what Open, Save, Save As and New do with the document's answers, one command at a
// time, the working folder, and the Edit and View menus.
#include <editorsidedoubles.h>
#include <scriptedpromptprovider.h>
#include <sessiondocumentdouble.h>

#include <appserveruse.h>
#include <clayerhandler.h>
#include <igenericeditorplugininterface_orbix.h>
#include <layerbase_orbix.h>
#include <taddonentry.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <thread>

// Drives the plug-in object from the factory through a fresh Fixture in each test: an entry index
// goes into createEditor(), the plug-in works on doubles of the model, services, preferences and
// document, and the checks read what those doubles noted down. A session command is only accepted
// at the call and runs later from the event loop, so a test must let events run before it looks
// for the document's calls. Message boxes go to a scripted provider, set up before the command is
// chosen.
extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

using namespace EditorSide;

namespace {

// Fixture stores these numbers as the data of its Undo and Redo actions and editItem() searches by
// them, so the checks depend on neither the position nor the text of an item.
constexpr int kUndoItemId = 200100;
constexpr int kRedoItemId = 200200;
// Indices count from 1, so kView is 8, the same as the entry count. The order matters: one test
// loops from kNew to kView to reach every entry.
enum Entry { kNew = 1, kOpen, kSave, kSaveAs, kHelp, kUndo, kRedo, kView };

// A document whose dialogs are scripted: each operation answers its result and notes
// the busy state and the working folder it met.
class Document final : public TestLib::SessionDocumentDouble
{
public:
    explicit Document(Model &model)
        : m_model(model)
    { }

    HRESULT DSL_load(QWidget *parent, int) override { return call("load", parent); }
    HRESULT DSL_save(QWidget *parent, int) override { return call("save", parent); }
    HRESULT DSL_saveAs(QWidget *parent, int) override { return call("save as", parent); }
    // Does not pass through call(), so New leaves its name in calls but adds nothing to busyDepths
    // or foldersMet and has no result to give.
    void DSL_newDocument() override { calls.append("new"); }

    HRESULT result = S_OK;
    // The document has shown the failure's message itself.
    bool tells = false;
    // Stands for the folder the user moved to in the dialog. It differs from the folder in the
    // preferences, so a command that fails to carry it back is noticed.
    QString folderAfter;
    QStringList calls;
    QList<int> busyDepths;
    QStringList foldersMet;
    // Runs while the "dialog" is up.
    std::function<void()> duringDialog;

private:
    // Takes its notes before it changes anything: the folder must be read before folderAfter
    // overwrites it, and the busy depth before duringDialog can choose further commands.
    HRESULT call(const char *what, QWidget *)
    {
        calls.append(QString::fromLatin1(what));
        busyDepths.append(m_model.busyDepth());
        foldersMet.append(DSL_getWorkingDirectry());
        if (duringDialog)
            duringDialog();
        DSL_setWorkingDirectry(folderAfter);
        // Set on every call, so one command's value does not linger into the next.
        m_failureShown = tells;
        return result;
    }

    // Held by reference, so the model has to be built first and go last; Fixture declares it above
    // the document for that.
    Model &m_model;
};

// A window with two layers, as the strip windows are.
class LayerWindow final : public QWidget, public layerBase_orbix
{
public:
    LayerWindow()
        : m_handler(new CLayerHandler(this))
    { }
    // Index 0 gives EQ, 1 gives DYN, and from 2 on the answer is null, so the window offers
    // exactly the two layers that viewMenu() expects.
    const char *layerName(int *index) const override { return *index < 2 ? kNames[*index] : nullptr; }
    bool isLayerFolded(int) const override { return false; }
    bool isLayerAvailable(int) const override { return true; }
    void setLayerFolded(int, bool) override { }
    int stripCount() const override { return 1; }
    void applyLayerMask(unsigned int) override { }
    // All bits set, whatever applyLayerMask() was given, since that override drops its argument.
    unsigned int layerMask() const override { return ~0u; }
    CLayerHandler *layerHandler() const override { return m_handler; }

private:
    static constexpr const char *kNames[2] = {"EQ", "DYN"};
    CLayerHandler *m_handler;
};

struct Fixture
{
    Fixture()
        : document(model)
    {
        model.document = &document;
        model.prefs = &prefs;
        model.services = &services;
        QDir(folders.path()).mkpath(QStringLiteral("sessions"));
        QDir(folders.path()).mkpath(QStringLiteral("chosen"));
        // Key 1025 of set 0 holds the working folder: commands() expects the document to start
        // from this value and finds the document's new folder under the same key afterwards.
        prefs.sets[0][1025] = folder("sessions");
        document.folderAfter = folder("chosen");
        // Other plug-ins' items may come before Undo and Redo.
        edit.addAction(QStringLiteral("Ch Copy"));
        edit.addAction(QStringLiteral("Undo"))->setData(kUndoItemId);
        edit.addAction(QStringLiteral("Redo"))->setData(kRedoItemId);
        view.addAction(QStringLiteral("N/A"));
        services.menus.insert(QStringLiteral("&Edit"), &edit);
        services.menus.insert(QStringLiteral("&View"), &view);
        addOn = orbix_factory();
        // The doubles are wired up before this call, because the plug-in gets pointers to the
        // model and services here and reaches the document and preferences through the model.
        addOn->initialise(&model, &services);
    }
    // The body runs before the members are destroyed, so the plug-in lets go while the model,
    // services and menus it was given still exist.
    ~Fixture() { addOn->Release(); }

    HRESULT choose(int entry)
    {
        // Starts as a failure, so an entry that never writes its result cannot pass for S_OK. For
        // a session command S_OK means accepted, not finished.
        HRESULT result = E_UNEXPECTED;
        if (addOn->createEditor(entry, &result))
            return E_UNEXPECTED; // a command never makes a window
        return result;
    }
    // Chooses a session command and waits until it has run.
    HRESULT run(int entry)
    {
        // One command adds two busy calls, one to begin and one to end. With 4 noted before, the
        // wait is over at 6. A refused command adds none, so run() returns its result without
        // waiting.
        const int before = int(model.busyCalls.size());
        const HRESULT result = choose(entry);
        if (result == S_OK && !QTest::qWaitFor([&] { return model.busyCalls.size() >= before + 2; }))
            return E_UNEXPECTED;
        // Objects handed to deleteLater() stay until such events are delivered. Doing it here has
        // them gone before the caller chooses the next command.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return result;
    }
    QAction *editItem(int id) const
    {
        // An action without data converts to 0, so Ch Copy matches neither id. Null means no item
        // carries the id.
        for (QAction *action : edit.actions()) {
            if (action->data().toInt() == id)
                return action;
        }
        return nullptr;
    }

    // The working folders must exist.
    QString folder(const char *name) const { return folders.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir folders;
    Preferences prefs;
    Services services;
    Model model;
    Document document;
    QMenu edit;
    QMenu view;
    IGenericEditorPluginInterface_orbix *addOn = nullptr;
};

} // namespace

class tst_SaveLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entries_data();
    void entries();
    void commands_data();
    void commands();
    void newAsksAboutChangesFirst_data();
    void newAsksAboutChangesFirst();
    void oneCommandAtATime();
    void withoutDocumentEveryEntryFails();
    void editMenu();
    void viewMenu();
    void theViewMenuOpensEveryTime();

private:
    // Shared by all the tests and kept until the test object goes.
    std::unique_ptr<AppServerUse> m_server;
};

void tst_SaveLoad::initTestCase()
{
    // The Edit menu's handler reaches the GUI thread through the application server.
    m_server = std::make_unique<AppServerUse>();
    // A failure in initTestCase() makes Qt Test skip all the test functions, so none of them runs
    // without the server.
    QVERIFY(m_server->isRunning());
}

void tst_SaveLoad::entries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("menuPath");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("menuOrder");
    QTest::addColumn<int>("itemOrder");
    QTest::newRow("New") << 1 << "&File[/]New Session"
                         << "SaveLoad Actions" << QKeySequence("Ctrl+N") << 100 << 100;
    QTest::newRow("Save As") << 4 << "&File[/]Save Session As..."
                             << "SaveLoad Actions" << QKeySequence() << 100 << 400;
    QTest::newRow("Help") << 5 << "&Help[/]Help"
                          << "Help" << QKeySequence("F1") << 600 << 100;
    QTest::newRow("Redo") << 7 << "&Edit[/]Redo"
                          << "SaveLoad Actions" << QKeySequence("Ctrl+Y") << 200 << 200;
    QTest::newRow("View") << 8 << "&View[/]N/A"
                          << "SaveLoad Actions" << QKeySequence() << 500 << 100;
    // 0 and 9 lie just outside the valid range of 1 to 8. Their empty menu path tells entries() to
    // expect no entry and E_FAIL.
    QTest::newRow("0") << 0 << QString() << QString() << QKeySequence() << 0 << 0;
    QTest::newRow("9") << 9 << QString() << QString() << QKeySequence() << 0 << 0;
}

void tst_SaveLoad::entries()
{
    QFETCH(int, index);
    QFETCH(QString, menuPath);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, menuOrder);
    QFETCH(int, itemOrder);
    Fixture f;
    HRESULT result = E_UNEXPECTED;
    QCOMPARE(f.addOn->getEntryCount(&result), 8);
    TAddOnEntry *entry = f.addOn->getEntry(index, &result);
    if (menuPath.isEmpty()) {
        QVERIFY(!entry);
        QCOMPARE(result, E_FAIL);
        return;
    }
    QVERIFY(entry);
    QCOMPARE(result, S_OK);
    QCOMPARE(*entry->menuPath, menuPath);
    QCOMPARE(*entry->caption, caption);
    // A null shortcut counts as an empty key sequence, so the Save As and View rows accept either
    // form.
    QCOMPARE(entry->shortcut ? *entry->shortcut : QKeySequence(), shortcut);
    QCOMPARE(int(entry->menuOrder), menuOrder);
    QCOMPARE(int(entry->itemOrder), itemOrder);
    QCOMPARE(int(entry->flags), 0x0011);
    // The entry's strings are read before this, since the entry is given back to the plug-in here.
    f.addOn->freeEntry(entry);
}

void tst_SaveLoad::commands_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<HRESULT>("documentResult");
    QTest::addColumn<bool>("documentTells");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<bool>>("reopenings");
    // Open reopens the session's windows whatever its result.
    QTest::newRow("Open") << int(kOpen) << S_OK << false << QString() << QList<bool>{true};
    QTest::newRow("Open cancelled") << int(kOpen) << E_ABORT << false << QString() << QList<bool>{true};
    // This status is positive, so a test for negative values would not see it as a failure; it has
    // to be treated as a cancel, without a box.
    QTest::newRow("Open cancelled, 1223") << int(kOpen) << HRESULT(1223) << false << QString() << QList<bool>{true};
    QTest::newRow("Open fails") << int(kOpen) << HRESULT(-4711) << false
                                << "Load operation not complete due to an error.\n\nstatus -4711 explained"
                                << QList<bool>{true};
    // A failure the document told about gets no second box.
    QTest::newRow("Open fails, told") << int(kOpen) << E_FAIL << true << QString() << QList<bool>{true};
    QTest::newRow("Save") << int(kSave) << S_OK << false << QString() << QList<bool>{};
    // The number is E_FAIL printed as a signed 32-bit value: 0x80000008 is -2147483648 + 8 =
    // -2147483640. Save shows the bare number where Open shows the explained status.
    QTest::newRow("Save fails") << int(kSave) << E_FAIL << false << "Action failed!\n\n[error:-2147483640]"
                                << QList<bool>{};
    QTest::newRow("Save fails, told") << int(kSave) << E_FAIL << true << QString() << QList<bool>{};
    QTest::newRow("Save As cancelled") << int(kSaveAs) << E_ABORT << false << QString() << QList<bool>{};
    QTest::newRow("Save As fails") << int(kSaveAs) << HRESULT(-3) << false << "Action failed!\n\n[error:-3]"
                                   << QList<bool>{};
    QTest::newRow("Save As fails, told") << int(kSaveAs) << HRESULT(-3) << true << QString() << QList<bool>{};
}

void tst_SaveLoad::commands()
{
    QFETCH(int, entry);
    QFETCH(HRESULT, documentResult);
    QFETCH(bool, documentTells);
    QFETCH(QString, message);
    QFETCH(QList<bool>, reopenings);
    Fixture f;
    ScriptedPromptProvider prompts;
    f.document.result = documentResult;
    f.document.tells = documentTells;
    QCOMPARE(f.choose(entry), S_OK);
    // Busy from the choice until the command starts; the dialogs run without.
    QCOMPARE(f.model.busyDepth(), 1);
    QVERIFY(f.document.calls.isEmpty());
    // Runs the event loop until the document is called. The command goes on to its end within the
    // same event, so the checks below need no wait of their own.
    QTRY_COMPARE(f.document.calls.size(), 1);
    QCOMPARE(f.document.busyDepths, QList<int>{0});
    QCOMPARE(f.model.busyDepth(), 0);
    // The working folder goes in from the preferences and back, whatever the result.
    QCOMPARE(f.document.foldersMet.size(), 1);
    // Compared as QDir, so a different spelling of the same folder does not count as a difference.
    QCOMPARE(QDir(f.document.foldersMet.first()), QDir(f.folder("sessions")));
    QCOMPARE(QDir(f.prefs.sets[0].value(1025).toString()), QDir(f.folder("chosen")));
    QCOMPARE(f.services.reopenings, reopenings);
    // An empty message means no box at all, and a text means exactly one, so a second box for the
    // same failure would make the lists differ.
    const QStringList expected = message.isEmpty() ? QStringList() : QStringList{message};
    QStringList shown;
    for (const ScriptedPromptProvider::Prompt &prompt : prompts.messages()) {
        shown.append(prompt.text);
        QVERIFY(prompt.caption.isEmpty());
        QVERIFY(!prompt.parent);
    }
    QCOMPARE(shown, expected);
}

void tst_SaveLoad::newAsksAboutChangesFirst_data()
{
    QTest::addColumn<int>("answer"); // 0 Yes, 1 No, 2 Cancel
    QTest::addColumn<QStringList>("calls");
    // The document's result stays S_OK here, so the save succeeds, shows no box of its own and
    // lets New go on.
    QTest::newRow("saved first") << 0 << QStringList{"save", "new"};
    QTest::newRow("changes dropped") << 1 << QStringList{"new"};
    QTest::newRow("cancelled") << 2 << QStringList{};
}

void tst_SaveLoad::newAsksAboutChangesFirst()
{
    QFETCH(int, answer);
    QFETCH(QStringList, calls);
    Fixture f;
    ScriptedPromptProvider prompts;
    prompts.buttonAnswers = {answer};
    f.document.m_dirty = true;
    // S_OK in the Cancel row as well: the command was accepted and its busy bracket closed,
    // although the document was never called.
    QCOMPARE(f.run(kNew), S_OK);
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().first().icon, NS_Utilities::IPromptProvider_orbix::Question);
    QCOMPARE(f.document.calls, calls);
    QCOMPARE(f.model.busyDepth(), 0);
}

void tst_SaveLoad::oneCommandAtATime()
{
    Fixture f;
    ScriptedPromptProvider prompts;
    // While the first command waits for its turn, another is refused.
    QCOMPARE(f.choose(kSave), S_OK);
    QCOMPARE(f.choose(kOpen), E_FAIL);
    // Undo is refused too, although it is not a session command, since it would change the
    // document that is about to be saved.
    QCOMPARE(f.choose(kUndo), E_FAIL);
    // And while its dialog is up.
    QList<HRESULT> during;
    f.document.duringDialog = [&] {
        during = {f.choose(kOpen), f.choose(kSaveAs), f.choose(kRedo)};
        f.document.duringDialog = nullptr;
    };
    QTRY_COMPARE(f.document.calls, QStringList{"save"});
    // The list would be empty if the dialog hook had not run, so this also proves that the three
    // choices were really made.
    QCOMPARE(during, (QList<HRESULT>{E_FAIL, E_FAIL, E_FAIL}));
    QCOMPARE(f.model.busyDepth(), 0);
    // A refused Undo or Redo must not reach the model either, whatever it answered.
    QCOMPARE(f.model.undoRedoCalls, QList<bool>{});
    // Once it is done the next one runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.run(kOpen), S_OK);
    QCOMPARE(f.document.calls, (QStringList{"save", "load"}));
    // A command still waiting when the plug-in goes leaves the model not busy.
    QCOMPARE(f.choose(kSave), S_OK);
    f.addOn->Release();
    // ~Fixture() releases addOn once more, so a new object has to take the place of the released
    // one. It is not initialised, as nothing else is asked of it.
    f.addOn = orbix_factory();
    QCOMPARE(f.model.busyDepth(), 0);
}

void tst_SaveLoad::withoutDocumentEveryEntryFails()
{
    Fixture f;
    // Taken away after initialise(), so the plug-in has to look at the model's document at each
    // choice and not rely on what it saw at the start.
    f.model.document = nullptr;
    for (int entry = kNew; entry <= kView; ++entry)
        QCOMPARE(f.choose(entry), E_FAIL);
    QVERIFY(f.services.helpDocuments.isEmpty());
    // The refusal comes before the busy bracket opens, so there is nothing left to close.
    QVERIFY(f.model.busyCalls.isEmpty());
    f.model.document = &f.document;
    QCOMPARE(f.choose(kHelp), S_OK);
    QCOMPARE(f.services.helpDocuments, QStringList{"TH_ORBIX"});
    QCOMPARE(f.choose(kUndo), S_OK);
    QCOMPARE(f.choose(kRedo), S_OK);
    // True stands for Undo and false for Redo, in the order they were chosen. Both have reached
    // the model without a wait, unlike the session commands.
    QCOMPARE(f.model.undoRedoCalls, (QList<bool>{true, false}));
}

void tst_SaveLoad::editMenu()
{
    Fixture f;
    // Asking for the entry is what ties the plug-in to the menu, and doing it three times shows
    // that the tie is made once. A null result pointer is allowed.
    for (int i = 0; i < 3; ++i)
        f.addOn->freeEntry(f.addOn->getEntry(kRedo, nullptr));
    // One connection from the model, however often the entry is asked for.
    QCOMPARE(f.model.connections.size(), 1);
    f.model.undo = true;
    f.model.redo = false;
    // Emitted by hand, so the items are updated from the model's two flags without the menu being
    // opened.
    emit f.edit.aboutToShow();
    QVERIFY(f.editItem(kUndoItemId)->isEnabled());
    QVERIFY(!f.editItem(kRedoItemId)->isEnabled());
    // The first item is Ch Copy, which belongs to someone else and must keep its state.
    QVERIFY(f.edit.actions().first()->isEnabled());

    // From another thread, the menu changes on the GUI thread.
    f.model.undo = false;
    // join() blocks the GUI thread until the emit returns, so a handler that waited for the GUI
    // thread would hang here. The change has to be queued, and the next line runs the events that
    // carry it out.
    std::thread([&] { f.model.emitEditMenuChanged(); }).join();
    QTRY_VERIFY(!f.editItem(kUndoItemId)->isEnabled());
}

void tst_SaveLoad::viewMenu()
{
    Fixture f;
    // Asked for twice on purpose: a second connection or a second filling must not double the five
    // items expected below.
    f.addOn->freeEntry(f.addOn->getEntry(kView, nullptr));
    f.addOn->freeEntry(f.addOn->getEntry(kView, nullptr));
    emit f.view.aboutToShow();
    // Without an active window the placeholder stays as the only item, disabled.
    QCOMPARE(f.view.actions().size(), 1);
    QVERIFY(!f.view.actions().constFirst()->isEnabled());
    LayerWindow window;
    f.services.activeWindow = &window;
    emit f.view.aboutToShow();
    QStringList items;
    for (QAction *action : f.view.actions())
        items.append(action->text());
    // The empty string is the separator's text, so the five actions are two commands, the
    // separator and one item for each layer.
    QCOMPARE(items, (QStringList{"Show All", "Hide All", QString(), "EQ", "DYN"}));
}

void tst_SaveLoad::theViewMenuOpensEveryTime()
{
    // Clicked in the menu bar with nothing to fold, then again with a strip window active.
    Fixture f;
    f.addOn->freeEntry(f.addOn->getEntry(kView, nullptr));
    QMenuBar bar;
    // The bar shows the title of the menu's action, so without one there would be nothing to
    // click.
    f.view.setTitle(QStringLiteral("&View"));
    bar.addMenu(&f.view);
    bar.show();
    // The bar has to be on screen before its item's position is read and clicked.
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    const QPoint view = bar.actionGeometry(f.view.menuAction()).center();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, view);
    // An open menu with an empty geometry would show the user nothing, so being visible is not
    // enough.
    QTRY_VERIFY(f.view.isVisible() && !f.view.geometry().isEmpty());
    QVERIFY(!f.view.actions().isEmpty());
    for (QAction *action : f.view.actions())
        QVERIFY(!action->isEnabled());
    // Closed and seen to be gone before the second click, which would otherwise meet a menu that
    // is still open.
    f.view.close();
    QTRY_VERIFY(!f.view.isVisible());

    LayerWindow window;
    f.services.activeWindow = &window;
    QTest::mouseClick(&bar, Qt::LeftButton, {}, view);
    QTRY_VERIFY(f.view.isVisible() && !f.view.geometry().isEmpty());
    // Shows that the second opening filled the menu afresh for the window that became active in
    // between.
    QCOMPARE(f.view.actions().value(0)->text(), QStringLiteral("Show All"));
    f.view.close();
}

QTEST_MAIN(tst_SaveLoad)
#include "tst_saveload.moc"

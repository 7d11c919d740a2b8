// The DCA group assign plug-in and its window against the console model and the
// simulated console: the entry, the DCA names and their editors, the grids' cells (the
// OUT grid's rows being DCA 7 and 8), the clear commands with their undo, the scrolling
// views and the watchers per model. Set ORBIX_DCA_ASSIGN_PNG to a file name stem to keep
// pictures of the window in both pair modes (STEM-pair0.png, STEM-pair1.png):
//   ORBIX_DCA_ASSIGN_PNG=/tmp/dca build/debug/tests/tst_dcagroupassign screenshots
#include "recallwindowfixture.h"

#include <appserveruse.h>
#include <groupassigntesting.h>

#include <dcaaddon.h>
#include <dcaieditorextensions.h>

#include <cnameeditor_orbix.h>
#include <csimplenotifier.h>
#include <tnameobserver.h>

using namespace RecallTest;
using namespace GroupAssignTest;
using Fixture = TWindowFixture<DCAIEditorExtensions>;

namespace {

const QUuid kClassId(QStringLiteral("{A0C5F605-06AE-42A5-BC95-36F4EFB7D563}"));

} // namespace

// Each test body builds its own Fixture, so the model, the simulated console and the window start
// afresh and no test relies on what another left behind. Only the m_server member lasts for the
// whole run. The usual path is: words or names are set at the console side, the window is opened,
// a widget is driven, and the result is read back from the console.
class tst_DCAGroupAssign : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    // Qt Test runs this before the other slots, and a failure here keeps them from running at all.
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void entries();
    void window();
    void names_data();
    void names();
    void typedNameIsSharedAndShort();
    void gridCells_data();
    void gridCells();
    void clearRow_data();
    void clearRow();
    void windowGoneWhileAskingToClear();
    void scrolling();
    void watchersOncePerModel();
    void screenshots();
};

void tst_DCAGroupAssign::entries()
{
    Fixture f;
    checkEntries(f.addOn, QStringLiteral("DCA Assign"), kClassId);
}

void tst_DCAGroupAssign::window()
{
    Fixture f;
    QVERIFY(f.open());
    QCOMPARE(f.window->objectName(), QStringLiteral("DCAMuteGroupAssign"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("DCA Group"));
    QCOMPARE(f.window->size(), QSize(682, 550));
    IGenericEditorPluginInterface_orbix *owner = nullptr;
    QCOMPARE(f.window->getAddOn(&owner), S_OK);
    QCOMPARE(owner, f.addOn);
    QVariant data;
    // This window has no private data to save and nothing to execute, so both calls answer
    // E_NOTIMPL rather than S_OK.
    QCOMPARE(f.window->savePrivateData(&data), E_NOTIMPL);
    QCOMPARE(f.window->execute(), E_NOTIMPL);
    QCOMPARE(f.window->findChildren<QAbstractButton *>().size(), 10);
    // Eight IN editors, one for each DCA, and two OUT editors for DCA 7 and 8 make ten.
    // findChildren searches the whole widget tree, so a stray editor at any depth would break the
    // count.
    QCOMPARE(f.window->findChildren<CNameEditor_orbix *>().size(), 10);
}

// DCA n is element n - 1 of the name block. DCA 7 and 8 have two editors each, one beside the IN
// grid and one beside the OUT grid, so their rows name both.
void tst_DCAGroupAssign::names_data()
{
    QTest::addColumn<QStringList>("editors");
    QTest::addColumn<int>("element");
    for (int n = 1; n <= 6; ++n)
        QTest::addRow("DCA %d", n) << QStringList{QStringLiteral("dcag_in_name%1").arg(n)} << n - 1;
    QTest::newRow("DCA 7") << QStringList{QStringLiteral("dcag_in_name7"), QStringLiteral("dcag_out_name1")} << 6;
    QTest::newRow("DCA 8") << QStringList{QStringLiteral("dcag_in_name8"), QStringLiteral("dcag_out_name2")} << 7;
}

void tst_DCAGroupAssign::names()
{
    QFETCH(QStringList, editors);
    QFETCH(int, element);
    Fixture f;
    QVERIFY(f.open());
    // The literal 0 before the element digit makes a two-digit prefix, so element 6 gives
    // 06kDCAName/kNameShort. That holds only because the elements stay within 0 to 7.
    const QString address = QStringLiteral("0%1kDCAName/kNameShort").arg(element);
    const QString name = QStringLiteral("GR%1").arg(element);
    // The name is set after the window has opened, so the editors have to follow a change and not
    // merely read the name once while opening.
    f.link.console.setName(moduleOf("kDCAName"), 0, element, name);
    f.link.pump();
    for (const QString &editorName : editors) {
        auto *editor = f.window->findChild<CNameEditor_orbix *>(editorName);
        QVERIFY(editor);
        const QList<TNameObserver_orbix *> observers = editor->findChildren<TNameObserver_orbix *>();
        // Exactly one observer for each editor: a second one would mean the name is being watched
        // twice.
        QCOMPARE(observers.size(), 1);
        QCOMPARE(observers.first()->namedAddress(), address);
        QCOMPARE(editor->maxLength(), 4);
        QTRY_COMPARE(editor->text(), name);
    }
}

void tst_DCAGroupAssign::typedNameIsSharedAndShort()
{
    Fixture f;
    QVERIFY(f.open());
    // The typing below needs keyboard focus, so the window is really shown and waited for, unlike
    // in the tests that only read values.
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    auto *in = f.window->findChild<CNameEditor_orbix *>(QStringLiteral("dcag_in_name7"));
    auto *out = f.window->findChild<CNameEditor_orbix *>(QStringLiteral("dcag_out_name1"));
    in->setFocus();
    // Selecting everything makes the typed letters replace the present text. Without it, text
    // already there would use up part of the four characters allowed.
    in->selectAll();
    QTest::keyClicks(in, QStringLiteral("VOXES"));
    // Five letters are typed and the last is dropped by the editor's limit of 4, so VOXES becomes
    // VOXE before anything is sent.
    QCOMPARE(in->text(), QStringLiteral("VOXE"));
    QTest::keyClick(in, Qt::Key_Return);
    QTRY_COMPARE(f.link.console.name(moduleOf("kDCAName"), 0, 6), QStringLiteral("VOXE"));
    // The OUT editor was never touched. It shows the name because both editors watch the same
    // element, 6.
    QTRY_COMPARE(out->text(), QStringLiteral("VOXE"));
}

// The OUT grid's columns run through three blocks: 24 mixes, then 8 matrices, then the stereo
// outputs. Column 31 is therefore matrix element 31 - 24 = 7. Column 33 is the second stereo
// column and stands for element 2, as the odd stereo elements have no column. OUT rows 0 and 1 are
// bits 6 and 7, while an IN row is its own bit number.
void tst_DCAGroupAssign::gridCells_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("bit");
    QTest::newRow("DCA 3 of input 11") << "dcag_in_cGrid" << 2 << 10 << "kInputDCA" << 10 << 2;
    QTest::newRow("DCA 8 of fx return 4R") << "dcag_in_cGrid" << 7 << 63 << "kInputDCA" << 63 << 7;
    QTest::newRow("DCA 7 of mix 1") << "dcag_out_cGrid" << 0 << 0 << "kMixDCA" << 0 << 6;
    QTest::newRow("DCA 8 of matrix 8") << "dcag_out_cGrid" << 1 << 31 << "kMatrixDCA" << 7 << 7;
    QTest::newRow("DCA 7 of stereo B") << "dcag_out_cGrid" << 0 << 33 << "kStereoDCA" << 2 << 6;
}

void tst_DCAGroupAssign::gridCells()
{
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, block);
    QFETCH(int, element);
    QFETCH(int, bit);
    Fixture f;
    QVERIFY(f.open());
    auto *cells = f.window->findChild<CGrid_orbix *>(grid);
    QVERIFY(cells);
    const int module = moduleOf(block.toLatin1().constData());
    // Only the bit under test is set, so the whole word can be compared afterwards. For bit 6 the
    // word is 1 << 6 = 64.
    f.fromConsole(module, 0, element, 1 << bit);
    QTRY_COMPARE(cells->valueAt(row, column), 1);
    // The point takes the column as x and the row as y, the reverse of valueAt's order. The cell
    // starts assigned, so the first click clears the bit and the second sets it again.
    QTest::mouseClick(cells, Qt::LeftButton, {}, cells->index2PixelRect(QPoint(column, row)).center());
    // Compared at once, without waiting: the click's change has to be at the console by the time
    // mouseClick returns.
    QCOMPARE(f.link.console.value(module, 0, element), 0);
    QTest::mouseClick(cells, Qt::LeftButton, {}, cells->index2PixelRect(QPoint(column, row)).center());
    QCOMPARE(f.link.console.value(module, 0, element), 1 << bit);
}

// 0xC4 has bits 2, 6 and 7 set. Clearing DCA 8 takes away 0x80 and leaves 0x44, DCA 7 takes away
// 0x40 and leaves 0x84, DCA 3 takes away 0x04 and leaves 0xC0. An IN button changes input words
// only and an OUT button changes output words only, so the other word stays at 0xC4.
void tst_DCAGroupAssign::clearRow_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("inWord");
    QTest::addColumn<int>("outWord");
    // Every channel starts in DCA 3, 7 and 8 (0xC4).
    QTest::newRow("OUT 2, yes") << "dcag_out_clear2" << Answer::Yes << "Clear DCA 8 Assigns?" << 0xC4 << 0x44;
    QTest::newRow("OUT 1, yes") << "dcag_out_clear1" << Answer::Yes << "Clear DCA 7 Assigns?" << 0xC4 << 0x84;
    QTest::newRow("OUT 2, escape") << "dcag_out_clear2" << Answer::Escape << "Clear DCA 8 Assigns?" << 0xC4 << 0xC4;
    QTest::newRow("IN 3, yes") << "dcag_in_clear3" << Answer::Yes << "Clear DCA 3 Assigns?" << 0xC0 << 0xC4;
    QTest::newRow("IN 3, no") << "dcag_in_clear3" << Answer::No << "Clear DCA 3 Assigns?" << 0xC4 << 0xC4;
    // Return leaves the words unchanged, just as No and Escape do: a clear needs an explicit Yes.
    QTest::newRow("IN 8, return") << "dcag_in_clear8" << Answer::Return << "Clear DCA 8 Assigns?" << 0xC4 << 0xC4;
}

void tst_DCAGroupAssign::clearRow()
{
    QFETCH(QString, button);
    QFETCH(Answer, answer);
    QFETCH(QString, question);
    QFETCH(int, inWord);
    QFETCH(int, outWord);
    Fixture f;
    // The order matters: the checks below recognise the inputs as blocks[0] and the stereo outputs
    // as blocks[3], by comparing the name pointers themselves and not their text.
    const std::pair<const char *, int> blocks[]
        = {{"kInputDCA", 64}, {"kMixDCA", 24}, {"kMatrixDCA", 8}, {"kStereoDCA", 4}};
    for (const auto &[block, count] : blocks) {
        for (int element = 0; element < count; ++element)
            f.fromConsole(moduleOf(block), 0, element, 0xC4);
    }
    QVERIFY(f.open());
    clickClear(f.window, button, answer, question);
    for (const auto &[block, count] : blocks) {
        for (int element = 0; element < count; ++element) {
            // STEREO elements 1 and 3 have no column: no clear reaches them.
            const bool shown = block != blocks[3].first || element % 2 == 0;
            // Inputs must hold inWord, outputs with a column outWord, and stereo elements 1 and 3
            // the 0xC4 they started with.
            QCOMPARE(f.value(block, 0, element), block == blocks[0].first ? inWord : shown ? outWord : 0xC4);
        }
    }
    QCOMPARE(f.link.console.value(moduleOf("kStereoDCA"), 0, 2), outWord);
    // A question that was not answered with Yes changed nothing, so there is no step to undo.
    if (inWord == 0xC4 && outWord == 0xC4)
        return;
    // One undo puts every channel back.
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    for (const auto &[block, count] : blocks) {
        for (int element = 0; element < count; ++element)
            QCOMPARE(f.value(block, 0, element), 0xC4);
    }
}

// The window goes while its clear question is open (the editor closing): the Yes that
// answers it then clears nothing.
void tst_DCAGroupAssign::windowGoneWhileAskingToClear()
{
    Fixture f;
    f.fromConsole(moduleOf("kInputDCA"), 0, 0, 0xC4);
    QVERIFY(f.open());
    ScriptedPromptProvider prompts;
    prompts.buttonAnswers << 0;
    // The deletion happens inside the slot that is asking. When the question returns, the slot is
    // running for a window that no longer exists.
    prompts.whileAsking = [&f] { delete f.window.data(); };
    // The slot is invoked by name and runs directly, being on the same thread, so the question has
    // been asked and answered when this line returns.
    QVERIFY(QMetaObject::invokeMethod(f.window, "clear_Dca_InputGrid", Q_ARG(int, 2)));
    QVERIFY(!f.window);
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(f.value("kInputDCA", 0, 0), 0xC4);
}

void tst_DCAGroupAssign::scrolling()
{
    Fixture f;
    QVERIFY(f.open());
    checkScrolling(f.window, f.window->inScrollView, f.window->outScrollView,
                   f.window->findChild<CGrid_orbix *>(QStringLiteral("dcag_in_cGrid")),
                   f.window->findChild<CGrid_orbix *>(QStringLiteral("dcag_out_cGrid")), QSize(928, 154),
                   QSize(494, 64));
}

void tst_DCAGroupAssign::watchersOncePerModel()
{
    Fixture f;
    QVERIFY(f.open());
    // The lambda searches the tree again at each call, so the counts follow what setMemAPI adds
    // and removes.
    const auto notifiers = [&] {
        return f.window->findChildren<CSimpleNotifier_orbix *>().size();
    };
    const auto observers = [&] {
        return f.window->findChildren<TNameObserver_orbix *>().size();
    };
    QCOMPARE(notifiers(), 100);
    QCOMPARE(observers(), 10);
    // Giving the window the model it already has must not attach a second set of watchers.
    QCOMPARE(f.window->setMemAPI(&f.link.model), S_OK);
    QCOMPARE(notifiers(), 100);
    QCOMPARE(observers(), 10);

    // Another model: its watchers and names replace the first model's.
    ConsoleLink other;
    // The name is set before the window meets this model, so the window has to fetch it on
    // attaching.
    other.console.setName(moduleOf("kDCAName"), 0, 6, QStringLiteral("BASS"));
    other.connect();
    QCOMPARE(f.window->setMemAPI(&other.model), S_OK);
    QCOMPARE(notifiers(), 100);
    QCOMPARE(observers(), 10);
    QTRY_COMPARE(f.window->findChild<CNameEditor_orbix *>(QStringLiteral("dcag_out_name1"))->text(),
                 QStringLiteral("BASS"));
    // The second link is declared after the fixture and is destroyed first. Detaching here keeps
    // the window from holding a model that has gone.
    QCOMPARE(f.window->setMemAPI(nullptr), S_OK);
}

void tst_DCAGroupAssign::screenshots()
{
    Fixture f;
    // Input words follow a pattern that spreads over all eight rows with gaps: element 9 gets 1 <<
    // 1 = 2, while element 10, a multiple of 5, gets 0.
    for (int element = 0; element < 64; ++element)
        f.fromConsole(moduleOf("kInputDCA"), 0, element, element % 5 ? 1 << (element % 8) : 0);
    // 0x40 is DCA 7, the upper OUT row. The stereo word below, 0x80, is DCA 8, so both OUT rows
    // have something to show.
    for (int element = 0; element < 24; element += 3)
        f.fromConsole(moduleOf("kMixDCA"), 0, element, 0x40);
    f.fromConsole(moduleOf("kStereoDCA"), 0, 2, 0x80);
    const char *names[] = {"DRUM", "BASS", "GTR", "KEYS", "VOX", "BRS", "FX", "MAIN"};
    for (int element = 0; element < 8; ++element)
        f.link.console.setName(moduleOf("kDCAName"), 0, element, QString::fromLatin1(names[element]));
    f.link.pump();
    QVERIFY(f.open());
    // The lambda lets the helper switch the pair mode from the console side between pictures. The
    // file name stem is empty when the environment variable is not set.
    pairModeScreenshots(f.window, QStringLiteral("dcag_in_label"), qEnvironmentVariable("ORBIX_DCA_ASSIGN_PNG"),
                        [&](int pairMode) { f.fromConsole(moduleOf("kSetupPairMode"), 0, 0, pairMode); });
}

QTEST_MAIN(tst_DCAGroupAssign)
#include "tst_dcagroupassign.moc"

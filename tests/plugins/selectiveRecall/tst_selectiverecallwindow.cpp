// The selective recall plug-in and its window against the console model and the
// simulated console: entries, rows and their labels, pair mode, the column and block
// commands with their undo, the selection mode and its question, the active effects, the
// cursor highlight and a picture. Set ORBIX_SELECTIVERECALL_PNG to a file name stem to
// keep pictures of the page in modes 0 and 1 (STEM-mode0.png, STEM-mode1.png):
//   ORBIX_SELECTIVERECALL_PNG=/tmp/selective build/debug/tests/tst_selectiverecallwindow
#include "recallwindowfixture.h"

#include <appserveruse.h>
#include <fakememapi.h>
#include <scriptedpromptprovider.h>

#include <selectiverecalladdon.h>
#include <selectiverecallieditorextensions.h>

#include <cgrid_orbix.h>
#include <csimplenotifier.h>
#include <nsutilities.h>
#include <recallrows.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <cstring>

using namespace RecallTest;
using Fixture = TWindowFixture<SelectiveRecallIEditorExtensions>;

namespace {

// Compared byte for byte with the entry's class id in entries(). The scene window opens the editor
// by this id, so the value here and the add-on's have to stay equal.
const QUuid kClassId(QStringLiteral("{1083A0FA-FFEB-4388-84C3-F1AF1A1BB96D}"));

// A model that resolves no name and names every channel by its pair flag.
class UnresolvingModel : public TestLib::FakeMemAPI
{
public:
    // Writes the number and the pair flag it was asked for, so a label shows how the window asked:
    // row 3 with pair mode off reads "3/0".
    HRESULT valueText(short, int, QString *text, int, int value, int flags, int, int) override
    {
        *text = QStringLiteral("%1/%2").arg(value).arg(flags);
        return S_OK;
    }
};

} // namespace

// Each test builds its own Fixture, so console values and undo steps do not carry over from one
// test to the next. What the process itself remembers does, and Qt Test runs the slots in the
// order they are declared, so the order matters for the first one.
class tst_SelectiveRecallWindow : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    // First: the pair mode's name is still unresolved in this process.
    void pairModeAfterAFailedResolve();

    void entries();
    void entriesOutsideTheTable();
    void pageAndRows_data();
    void pageAndRows();
    void gridSettings();
    void oneModelTwiceDoesNothing();
    void secondModelReplacesTheRows();
    void pairModeRelabelsInputRowsOnly();

    void columns_data();
    void columns();
    void channelSafeSetAllOneStep_data();
    void channelSafeSetAllOneStep();
    void otherClearAll();

    void selectionModeBalls();
    void selectionModeQuestion_data();
    void selectionModeQuestion();

    void activeEffects();
    void cursorHighlight();
    void keyboardCursorScrolls();

    void screenshots();
};

// Opens two windows in turn. The first gets a model without the pair mode's name: it has to open
// all the same, with pair mode off and its rows labelled. The second shows that the failed lookup
// was not remembered, since a remembered failure would leave its pair mode deaf to the console.
void tst_SelectiveRecallWindow::pairModeAfterAFailedResolve()
{
    // Declared before the window, which is deleted by hand below, so the model outlives the window
    // that uses it.
    UnresolvingModel unresolving;
    SelectiveRecallIEditorExtensions *window = newEditorWindow<SelectiveRecallIEditorExtensions>({});
    QCOMPARE(window->setMemAPI(&unresolving), S_OK);
    QVERIFY(!window->isPairMode());
    QCOMPARE(window->inputLabelList()[3]->text(), QStringLiteral("3/0"));
    delete window;

    // The next model resolves the name.
    Fixture f;
    // The window is open before the console switches pair mode on, so the new value has to arrive
    // as a change and not as part of the first read.
    QVERIFY(f.open());
    f.fromConsole(moduleOf("kSetupPairMode"), 0, 0, 1);
    QVERIFY(f.window->isPairMode());
}

// The table has one entry and counts from 1. The result starts as E_UNEXPECTED, so finding S_OK
// afterwards proves that getEntry() wrote it.
void tst_SelectiveRecallWindow::entries()
{
    Fixture f;
    QCOMPARE(f.addOn->getEntryCount(nullptr), 1);
    HRESULT result = E_UNEXPECTED;
    TAddOnEntry *entry = f.addOn->getEntry(1, &result);
    QVERIFY(entry);
    // A failing QCOMPARE returns from the test at once; the guard still hands the entry back to
    // the add-on that made it.
    const auto freeEntry = qScopeGuard([&] { f.addOn->freeEntry(entry); });
    QCOMPARE(result, S_OK);
    QUuid classId;
    // The id is copied as 16 raw bytes into a QUuid, which avoids reading the entry's own type
    // through a pointer to another one. Both have to share the same byte layout.
    std::memcpy(static_cast<void *>(&classId), &entry->classId, sizeof classId);
    QCOMPARE(classId, kClassId);
    QCOMPARE(*entry->caption, QStringLiteral("SelectiveRecall Editor"));
    QCOMPARE(int(entry->flags), 0x01);
    // No menu item: the scene window opens it by class id.
    QVERIFY(!entry->menuPath || entry->menuPath->isEmpty());
}

// Tries the numbers on both sides of the only valid one, 0 and 2, for the entry and for the
// editor. Here the result starts as S_OK, so E_FAIL can only come from the call.
void tst_SelectiveRecallWindow::entriesOutsideTheTable()
{
    Fixture f;
    for (int index : {0, 2}) {
        HRESULT result = S_OK;
        QVERIFY(!f.addOn->getEntry(index, &result));
        QCOMPARE(result, E_FAIL);
    }
    for (int windowId : {0, 2}) {
        HRESULT result = S_OK;
        QVERIFY(!f.addOn->createEditor(windowId, &result));
        QCOMPARE(result, E_FAIL);
    }
    QVERIFY(f.open());
    // Saving private data succeeds without storing a thing: the 42 put in has to come out
    // unchanged.
    QVariant data(42);
    QCOMPARE(f.window->savePrivateData(&data), S_OK);
    QCOMPARE(data, QVariant(42));
    IGenericEditorPluginInterface_orbix *owner = nullptr;
    QCOMPARE(f.window->getAddOn(&owner), S_OK);
    QCOMPARE(owner, f.addOn);
    QCOMPARE(f.window->execute(), E_NOTIMPL);
}

// An address is the element in two hex digits, then the block and the parameter. Names count from
// 1 and elements from 0, so geq_20 is element 19, written 13, and chsafe_onoff_64 is element 63,
// written 3F. An empty address marks a command button, which is bound to no value.
void tst_SelectiveRecallWindow::pageAndRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("address");

    QTest::newRow("enable") << "selective_recall_enable" << QRect(116, 19, 63, 16)
                            << "00kSceneRecallSafeMaster/kRecallSafeOn";
    // Both mode buttons carry the same address: one value, 0 for safe and 1 for recall, decides
    // which of the two is on.
    QTest::newRow("safe mode") << "selection_mode_safe" << QRect(299, 19, 87, 16)
                               << "00kSceneRecallSafeMaster/kRecallSafeMode";
    QTest::newRow("recall mode") << "selection_mode_recall" << QRect(389, 19, 87, 16)
                                 << "00kSceneRecallSafeMaster/kRecallSafeMode";
    QTest::newRow("dca name") << "dca_name" << QRect(619, 244, 37, 20) << "01kSceneRecallSafeMuteMaster/kRecallSafeOn";
    QTest::newRow("geq 20") << "geq_20" << QRect(697, 253, 37, 11) << "13kSceneRecallSafeGEQ/kRecallSafeOn";
    // Element 4, not 0: the plug-in buttons share the block with the MIDI remote ones. The
    // position is relative to the button's parent, as geometry() gives it.
    QTest::newRow("plug-in 1") << "plugin_1" << QRect(0, 67, 16, 16) << "04kSceneRecallSafeMIDIRemote/kRecallSafeOn";
    QTest::newRow("input channel 64") << "chsafe_onoff_64" << QRect(89, NSRecallRows::rowY(63), 41, 13)
                                      << "3FkSceneRecallSafeIn/kRecallSafeOn";
    QTest::newRow("input safe set") << "input_set_all_ch_safe_onoff" << QRect(100, 519, 41, 11) << "";
    QTest::newRow("output all clear") << "output_clr_all_all" << QRect(448, 534, 28, 11) << "";
    QTest::newRow("output on set") << "output_set_all_on" << QRect(537, 519, 13, 11) << "";
}

void tst_SelectiveRecallWindow::pageAndRows()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, address);
    Fixture f;
    // GEQ 20 is bound only while the effects leave it free.
    f.fromConsole(117, 0, 0, 0);
    QVERIFY(f.open());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Selective Recall Safe Editor"));
    QCOMPARE(f.child<QFrame>("background")->size(), QSize(800, 555));
    // Looked up by object name, so renaming a button on the page breaks its row here.
    auto *button = f.window->findChild<COnOffButton_orbix *>(name);
    QVERIFY(button);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->namedAddress(), address);
    // Without a focus policy, a click on a button leaves the keyboard focus where it was.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(!button->combinedImage().isNull());
    if (!address.isEmpty())
        QVERIFY(button->isBound());
    // The MIDI remote and plug-in buttons are bound, never seen.
    QVERIFY(f.child<QFrame>("midiremote_and_plugin_frame")->isHidden());
}

// A bit order gives the range of rows, then the bit behind each column from the left. Input column
// 7 is bit 9, so its cell stands for 0x200 in the row's word; output column 7 is bit 6, 0x40.
// Despite its name, horCount() is the number of rows.
void tst_SelectiveRecallWindow::gridSettings()
{
    Fixture f;
    QVERIFY(f.open());
    CGrid_orbix *input = f.window->inputGrid();
    CGrid_orbix *output = f.window->outputGrid();
    QCOMPARE(input->horCount(), 64);
    QCOMPARE(input->bitOrder(), QStringLiteral("0,63:0,1,2,3,4,6,5,9,7"));
    QCOMPARE(output->horCount(), 36);
    QCOMPARE(output->bitOrder(), QStringLiteral("0,35:0,1,2,4,3,7,5,6"));
    QVERIFY(input->autoUpdates() && output->autoUpdates());
    // Columns line up with their buttons, rows with their labels.
    const QRect on = input->index2PixelRect(QPoint(7, 0)).translated(input->mapTo(f.window, QPoint(0, 0)));
    QCOMPARE(on.left(), f.child("input_set_all_on")->geometry().left());
    const QRect all = output->index2PixelRect(QPoint(0, 0)).translated(output->mapTo(f.window, QPoint(0, 0)));
    QCOMPARE(all.left(), f.child("output_set_all_all")->geometry().left());
    // The cell's rectangle is in the grid's own coordinates; adding the grid's y brings it into
    // those of the rows.
    QCOMPARE(input->index2PixelRect(QPoint(0, 4)).top() + input->y(), NSRecallRows::rowY(4));
    // isCellEnabled() takes the row first, while the points above hold the column first. Row 56 is
    // the first effect return, 24 is MTRX1 and 35 is ST BR; a column command has to pass over
    // cells like these.
    QVERIFY(!input->isCellEnabled(56, 3));
    QVERIFY(!output->isCellEnabled(24, 6));
    QVERIFY(!output->isCellEnabled(35, 7));
}

// Setting the same model again must keep the existing objects. Comparing pointers, not just
// counts, shows that nothing was torn down and built again.
void tst_SelectiveRecallWindow::oneModelTwiceDoesNothing()
{
    Fixture f;
    QVERIFY(f.open());
    auto *watchers = f.window->findChild<QObject *>(QStringLiteral("watchers"));
    QVERIFY(watchers);
    // A copy of the list, so the comparison at the end is against the labels as they were before
    // the second call.
    const QList<QLabel *> labels = f.window->inputLabelList();
    // Pair mode, 64 + 36 mode words, the selection mode, the active effects.
    QCOMPARE(int(watchers->findChildren<CSimpleNotifier_orbix *>().size()), 1 + 64 + 36 + 1 + 1);
    QCOMPARE(f.window->setMemAPI(&f.link.model), S_OK);
    QCOMPARE(f.window->findChild<QObject *>(QStringLiteral("watchers")), watchers);
    QCOMPARE(f.window->inputLabelList(), labels);
}

// A new model has to replace the watchers, labels and safe buttons, not add to them. Leftovers
// would show as 128 input labels in place of 64, or as a second "watchers" object.
void tst_SelectiveRecallWindow::secondModelReplacesTheRows()
{
    Fixture f;
    QVERIFY(f.open());
    ConsoleLink second;
    second.connect();
    QCOMPARE(f.window->setMemAPI(&second.model), S_OK);
    // Delivers the events still queued by the change of model before the children are counted.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(f.window->findChildren<QObject *>(QStringLiteral("watchers")).size(), 1);
    auto *inputRows = f.child<QFrame>("input_labels_frame");
    auto *outputRows = f.child<QFrame>("output_labels_frame");
    QCOMPARE(inputRows->findChildren<QLabel *>().size(), 64);
    QCOMPARE(inputRows->findChildren<COnOffButton_orbix *>().size(), 64);
    QCOMPARE(outputRows->findChildren<QLabel *>().size(), 36);
    QCOMPARE(outputRows->findChildren<COnOffButton_orbix *>().size(), 36);
    QCOMPARE(f.window->outputLabelList().size(), 36);
    QCOMPARE(f.window->outputSafeButtonList().size(), 36);
    // The second model's console reaches the rows.
    second.model.setValue(moduleOf("kSceneRecallSafeMix"), 0, 2, 1, kFromConsole, 0);
    QVERIFY(f.window->outputSafeButtonList()[2]->isOn());
    // The second link is declared after the fixture and so is destroyed before it. Deleting the
    // window here keeps it from outliving the model it is using.
    delete f.window.data();
}

void tst_SelectiveRecallWindow::pairModeRelabelsInputRowsOnly()
{
    Fixture f;
    QVERIFY(f.open());
    const QList<QLabel *> &inputs = f.window->inputLabelList();
    const QList<QLabel *> &outputs = f.window->outputLabelList();
    // Asks the same model for the expected text, so the test pins the row and the pair flag the
    // window passes on and leaves the wording of the names to the model.
    const auto expectedInput = [&](int row, int flag) {
        QString text;
        f.link.model.valueText(0, 23, &text, 0, row, flag, 0, 0);
        return text;
    };
    for (int row : {0, 1, 47, 63})
        QCOMPARE(inputs[row]->text(), expectedInput(row, 0));
    f.fromConsole(moduleOf("kSetupPairMode"), 0, 0, 1);
    for (int row : {0, 1, 47, 63})
        QCOMPARE(inputs[row]->text(), expectedInput(row, 1));
    // Checked after pair mode went on. The rows are the ends of the three output blocks: 0 to 23
    // are the mixes, 24 to 31 the matrices and 32 to 35 the stereo channels. Row 24 is therefore
    // element 0 of the matrix block.
    const QList<QPair<int, QString>> outputTexts = {{0, "MIX 1"},  {23, "MIX24"}, {24, "MTRX1"}, {31, "MTRX8"},
                                                    {32, "ST AL"}, {33, "ST AR"}, {34, "ST BL"}, {35, "ST BR"}};
    for (const auto &[row, text] : outputTexts)
        QCOMPARE(outputs[row]->text(), text);
}

// The word is what one element holds after the click, starting from 0: bit 9 gives 0x200, bit 6
// gives 0x40. A word of 0 means that the column does not exist for that element and the command
// has to leave it alone.
void tst_SelectiveRecallWindow::columns_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("word");

    QTest::newRow("input ON is bit 9") << "input_set_all_on"
                                       << "kSceneRecallSafeIn" << 0 << 0x200;
    QTest::newRow("input ATT is bit 1") << "input_set_all_att"
                                        << "kSceneRecallSafeIn" << 63 << 0x2;
    QTest::newRow("input DELAY is bit 6") << "input_set_all_delay"
                                          << "kSceneRecallSafeIn" << 55 << 0x40;
    QTest::newRow("input GATE leaves the effect returns") << "input_set_all_gate"
                                                          << "kSceneRecallSafeIn" << 56 << 0;
    QTest::newRow("output TO MATRIX leaves the matrices") << "output_set_all_tomatrix"
                                                          << "kSceneRecallSafeMatrix" << 0 << 0;
    QTest::newRow("output CH TO MIX on a mix bus") << "output_set_all_chtomix"
                                                   << "kSceneRecallSafeMix" << 23 << 0x40;
}

void tst_SelectiveRecallWindow::columns()
{
    QFETCH(QString, button);
    QFETCH(QString, block);
    QFETCH(int, element);
    QFETCH(int, word);
    Fixture f;
    QVERIFY(f.open());
    // No undo step may exist before the click, or the check after it would prove nothing.
    QVERIFY(!f.link.model.canUndo());
    QTest::mouseClick(f.window->findChild<COnOffButton_orbix *>(button), Qt::LeftButton);
    QCOMPARE(f.value(block.toLatin1().constData(), 1, element), word);
    // One click, one undo step.
    QVERIFY(f.link.model.canUndo());
    // Passing true undoes. One call has to empty the undo list although the click wrote many
    // words. Rows that expect a word of 0 get a step too, since the click changes other elements
    // of the column.
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    QVERIFY(!f.link.model.canUndo());
    QCOMPARE(f.value(block.toLatin1().constData(), 1, element), 0);
}

void tst_SelectiveRecallWindow::channelSafeSetAllOneStep_data()
{
    QTest::addColumn<bool>("output");
    QTest::newRow("inputs") << false;
    QTest::newRow("outputs") << true;
}

void tst_SelectiveRecallWindow::channelSafeSetAllOneStep()
{
    QFETCH(bool, output);
    Fixture f;
    QVERIFY(f.open());
    // Called to drop what was sent so far, so the count below covers the click alone.
    f.sentChanges();
    QTest::mouseClick(f.child(output ? "output_set_all_ch_safe_onoff" : "input_set_all_ch_safe_onoff"), Qt::LeftButton);
    const QList<COnOffButton_orbix *> &buttons
        = output ? f.window->outputSafeButtonList() : f.window->inputSafeButtonList();
    // One change for each row reaches the console, 64 or 36, yet together they make a single undo
    // step.
    QCOMPARE(f.sentChanges().size(), output ? 36 : 64);
    for (COnOffButton_orbix *button : buttons)
        QVERIFY(button->isOn());
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    QVERIFY(!f.link.model.canUndo());
    for (COnOffButton_orbix *button : buttons)
        QVERIFY(!button->isOn());
    // Looks past the buttons at the model itself. Element 3 of the stereo block is output row 35,
    // the last one, so the undo has to reach the end of the rows.
    QCOMPARE(f.value(output ? "kSceneRecallSafeStereo" : "kSceneRecallSafeIn", 0, 3), 0);
}

// Sets values in two blocks, clears them with one click and brings them back with one undo. The
// values come from the console, which adds no undo steps of its own; that is why nothing is left
// to undo at the end.
void tst_SelectiveRecallWindow::otherClearAll()
{
    Fixture f;
    QVERIFY(f.open());
    const int midiRemote = moduleOf("kSceneRecallSafeMIDIRemote");
    const int master = moduleOf("kSceneRecallSafeMaster");
    for (int element = 0; element < 8; ++element)
        f.fromConsole(midiRemote, 0, element, 1);
    f.fromConsole(moduleOf("kSceneRecallSafeDCA"), 0, 4, 1);
    f.fromConsole(master, 0, 0, 1);
    f.fromConsole(master, 1, 0, 1);
    QTest::mouseClick(f.child("other_clr_all"), Qt::LeftButton);
    for (int element = 0; element < 8; ++element)
        QCOMPARE(f.value("kSceneRecallSafeMIDIRemote", 0, element), 0);
    QCOMPARE(f.value("kSceneRecallSafeDCA", 0, 4), 0);
    // Neither the enable nor the selection mode is in the block.
    QCOMPARE(f.value("kSceneRecallSafeMaster", 0, 0), 1);
    QCOMPARE(f.value("kSceneRecallSafeMaster", 1, 0), 1);
    QCOMPARE(f.window->otherSafeButtonList().size(), 46);
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    QVERIFY(!f.link.model.canUndo());
    for (int element = 0; element < 8; ++element)
        QCOMPARE(f.value("kSceneRecallSafeMIDIRemote", 0, element), 1);
    QCOMPARE(f.value("kSceneRecallSafeDCA", 0, 4), 1);
}

void tst_SelectiveRecallWindow::selectionModeBalls()
{
    Fixture f;
    QVERIFY(f.open());
    const int master = moduleOf("kSceneRecallSafeMaster");
    const QImage green = NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_bal_green.png")).toImage();
    const QImage blue = NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_bal_blue.png")).toImage();
    // If both pictures were the same, the comparisons below would pass with the wrong ball in
    // place.
    QVERIFY(!green.isNull() && green != blue);
    f.fromConsole(master, 1, 0, 1);
    QCOMPARE(f.window->inputGrid()->ballImg().toImage(), blue);
    QCOMPARE(f.window->outputGrid()->ballImg().toImage(), blue);
    f.fromConsole(master, 1, 0, 0);
    QCOMPARE(f.window->inputGrid()->ballImg().toImage(), green);
    // Any other mode keeps the balls.
    f.window->slotRecallSafeModeChange(2);
    QCOMPARE(f.window->outputGrid()->ballImg().toImage(), green);
}

// Modes are 0 for safe and 1 for recall. Answers are button positions in the prompt: 0 is OK, 1 is
// Cancel. Clicking the mode that is already set asks nothing and changes nothing.
void tst_SelectiveRecallWindow::selectionModeQuestion_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer"); // -1: not asked
    QTest::addColumn<int>("after");

    QTest::newRow("safe while safe") << 0 << "selection_mode_safe" << -1 << 0;
    QTest::newRow("recall while recall") << 1 << "selection_mode_recall" << -1 << 1;
    QTest::newRow("recall, cancelled") << 0 << "selection_mode_recall" << 1 << 0;
    QTest::newRow("recall, OK") << 0 << "selection_mode_recall" << 0 << 1;
    QTest::newRow("safe, OK") << 1 << "selection_mode_safe" << 0 << 0;
}

void tst_SelectiveRecallWindow::selectionModeQuestion()
{
    QFETCH(int, mode);
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(int, after);
    Fixture f;
    QVERIFY(f.open());
    f.fromConsole(moduleOf("kSceneRecallSafeMaster"), 1, 0, mode);
    // Has to exist before the click, because the question is answered while the click is being
    // handled.
    ScriptedPromptProvider prompts;
    if (answer >= 0)
        prompts.buttonAnswers = {answer};
    f.sentChanges();
    QTest::mouseClick(f.window->findChild<COnOffButton_orbix *>(button), Qt::LeftButton);
    if (answer < 0) {
        QVERIFY(prompts.prompts.isEmpty());
    } else {
        QCOMPARE(prompts.messages().size(), 1);
        const auto asked = prompts.messages().first();
        QCOMPARE(asked.caption, QStringLiteral("Confirm"));
        QCOMPARE(asked.text, QStringLiteral("Change SELECTION MODE?"));
        // Cancel is both the default and the escape button, so Enter or Escape keeps the mode.
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(asked.escapeButton, 1);
    }
    QCOMPARE(f.value("kSceneRecallSafeMaster", 1, 0), after);
    // A refused question sends nothing: cancelled from mode 0, the value stays 0 and the count is
    // 0. With OK it goes to 1 and exactly one change is sent.
    QCOMPARE(f.sentChanges().size(), after == mode ? 0 : 1);
    // After a refusal the clicked button must not stay on; both buttons follow the stored mode and
    // not the click.
    QCOMPARE(f.child("selection_mode_safe")->isOn(), after == 0);
    QCOMPARE(f.child("selection_mode_recall")->isOn(), after == 1);
}

// Active effects take their places from the top of the GEQ buttons. With 3 active, effects 1 to 3
// are shown and bound, and GEQ indices 17 to 19 are hidden, leaving 12 to 16. An effect that is
// not active also loses its address.
void tst_SelectiveRecallWindow::activeEffects()
{
    Fixture f;
    QVERIFY(f.open());
    f.fromConsole(117, 0, 0, 3);
    for (int n = 1; n <= 8; ++n) {
        COnOffButton_orbix *effect = f.window->effectButton(n - 1);
        QCOMPARE(effect->isHidden(), n > 3);
        QCOMPARE(effect->namedAddress(),
                 n <= 3 ? QString::asprintf("%02xkSceneRecallSafeEffect/kRecallSafeOn", n - 1) : QString());
        COnOffButton_orbix *geq = f.window->geqButton(12 + n - 1);
        QCOMPARE(geq->isHidden(), n > 5);
    }
    // Index 11 lies below the shared places and stays visible whatever the effects do. Index 20 is
    // past the last button and gives null.
    QVERIFY(!f.window->geqButton(11)->isHidden());
    QVERIFY(!f.window->geqButton(20));
}

// The highlight depends on the remembered row and on whether the pointer is in the grid. Leaving
// restores the normal colours but keeps the row, which is why entering again can light row 5
// without a cursor move.
void tst_SelectiveRecallWindow::cursorHighlight()
{
    Fixture f;
    QVERIFY(f.open());
    const QList<QLabel *> &labels = f.window->inputLabelList();
    f.window->inputCursorMoved(0, 5);
    QCOMPARE(backgroundColour(labels[5]), QColor(204, 204, 204));
    QCOMPARE(textColour(labels[5]), QColor(51, 102, 214));
    // Leaving the grid takes the highlight away; entering brings it back on row 5.
    QEvent leave(QEvent::Leave);
    // sendEvent() delivers at once, so the colours can be read on the next line, with no window
    // shown and no real pointer.
    QCoreApplication::sendEvent(f.window->inputGrid(), &leave);
    QCOMPARE(backgroundColour(labels[5]), QColor(31, 32, 42));
    QCOMPARE(textColour(labels[5]), QColor(165, 207, 211));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(f.window->inputGrid(), &enter);
    QCOMPARE(backgroundColour(labels[5]), QColor(204, 204, 204));
    // Rows outside the labels read nothing and keep the remembered row.
    for (int row : {-1, 64}) {
        f.window->inputCursorMoved(0, row);
        QCOMPARE(f.window->inputCursor(), 5);
    }
    // The last output row. Its highlighted text has a colour of its own, different from that of
    // the inputs.
    f.window->outputCursorMoved(0, 35);
    QCOMPARE(textColour(f.window->outputLabelList()[35]), QColor(128, 75, 0));
}

// The window is shown first because the scroll area needs its real size before scrolling means
// anything. Row 60 starts out below the visible part.
void tst_SelectiveRecallWindow::keyboardCursorScrolls()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    QScrollArea *area = f.window->inputScrollView();
    f.window->inputGridKbCursorMoved(0, 60);
    // A moved scroll bar alone could still stop short of the row; the next check makes sure that
    // the cell itself came into view.
    QVERIFY(area->verticalScrollBar()->value() > 0);
    QVERIFY(cellSeen(f.window->inputGrid(), area, QPoint(0, 60)));
}

// Runs with or without the environment variable: an empty stem only skips the saving, while the
// size and the highlight are still checked in both modes.
void tst_SelectiveRecallWindow::screenshots()
{
    Fixture f;
    QVERIFY(f.open());
    // Something to see: a few safes, words and names, three active effects.
    f.fromConsole(117, 0, 0, 3);
    f.fromConsole(moduleOf("kSceneRecallSafeMaster"), 0, 0, 1);
    for (int element : {0, 1, 4, 9})
        f.fromConsole(moduleOf("kSceneRecallSafeIn"), 0, element, 1);
    for (int element : {0, 1, 2, 6})
        f.fromConsole(moduleOf("kSceneRecallSafeIn"), 1, element, 0x2B5);
    // Bits 0 and 6, which the output bit order puts in columns 0 and 7. The input word 0x2B5 holds
    // bits 0, 2, 4, 5, 7 and 9 and fills columns 0, 2, 4, 6, 8 and 7.
    f.fromConsole(moduleOf("kSceneRecallSafeMix"), 1, 3, 0x41);
    f.fromConsole(moduleOf("kSceneRecallSafeGEQ"), 0, 2, 1);
    f.window->inputCursorMoved(0, 2);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    const QString stem = qEnvironmentVariable("ORBIX_SELECTIVERECALL_PNG");
    for (int mode : {0, 1}) {
        f.fromConsole(moduleOf("kSceneRecallSafeMaster"), 1, 0, mode);
        const QImage image = f.window->grab().toImage();
        // Equal sizes mean one image pixel for each window pixel, so the label's position can be
        // used as a pixel position below.
        QCOMPARE(image.size(), f.window->size());
        const QLabel *label = f.window->inputLabelList()[2];
        // A point near the top right corner of the label, away from the text, shows the background
        // of the highlighted row 2.
        QCOMPARE(image.pixelColor(label->mapTo(f.window, QPoint(label->width() - 2, 1))), QColor(204, 204, 204));
        if (!stem.isEmpty())
            QVERIFY(image.save(stem + QStringLiteral("-mode%1.png").arg(mode)));
    }
}

// Widgets and pixmaps need a full application object, which this macro creates.
QTEST_MAIN(tst_SelectiveRecallWindow)
#include "tst_selectiverecallwindow.moc"

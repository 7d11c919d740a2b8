// The recall safe plug-in and its window against the console model and the simulated
// console: entries, the form's controls and rows, the head-amp binding, the active effects,
// the block commands and their undo, the paste, the cursor highlight, the SETUP button and
// round trips through the console. Set ORBIX_RECALLSAFE_PNG to a file name to keep a
// picture of the window bound to the simulated console, a row highlighted:
//   ORBIX_RECALLSAFE_PNG=/tmp/recallsafe.png build/debug/tests/tst_recallsafewindow
#include "recallsafetestsupport.h"

#include <appserveruse.h>
#include <scriptedpromptprovider.h>

#include <cgrid_orbix.h>
#include <cnameeditor_orbix.h>
#include <csimplenotifier.h>
#include <guiduuid.h>
#include <inputsources.h>
#include <recallrows.h>
#include <teditorwindow_orbix.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

#include <cstring>

using namespace RecallSafeTest;

namespace {

// One class id serves both entries of the plug-in; the window and the dialog are told apart by
// their index, 1 and 2.
const QUuid kClassId(QStringLiteral("{6DB05177-93B1-4D19-B4B0-8D8B1260AC5E}"));

// The output isolation dialog as the editor hands it back: counts its runs.
class CountingDialog : public TEditorWindow_orbix<QDialog>
{
public:
    explicit CountingDialog(int *runs)
        : TEditorWindow_orbix<QDialog>(TEditorWindowContext_orbix{})
        , m_runs(runs)
    { }

protected:
    // Stands in for a modal run: it counts, asks for its own deletion and returns at once, so a
    // test that clicks SETUP does not block in a dialog's event loop.
    HRESULT runDialog() override
    {
        ++*m_runs;
        deleteLater();
        return S_OK;
    }

private:
    // Belongs to the test, which must keep the counter alive as long as the dialog.
    int *m_runs;
};

// Takes the block by number, for loops and tables that hold ids; the fixture's own value() takes
// the block's name.
int setupValue(Fixture &f, int module, int parameter, int element)
{
    return f.link.model.getValue(module, parameter, element, 0, 0);
}

// Every copy the paste makes, in its order: (scene block, setup block, parameter, element).
QList<std::tuple<int, int, int, int>> pasteTable()
{
    struct Step
    {
        // The scene block read, the setup block written, the first element, how many elements, and
        // how many parameters of each: 2 copies parameters 0 and 1, 1 copies parameter 0 alone.
        int from, to, first, count, parameters;
    };
    // The order of the rows is part of what is tested. Blocks 13 and 258 stand in two rows, as
    // element 0 is copied in the middle and element 1 at the very end. The first four rows give 2
    // * (64 + 24 + 8 + 4) = 200 copies, the other six 46, so 246 in all.
    const Step steps[]
        = {{6, 251, 0, 64, 2}, {7, 252, 0, 24, 2},  {8, 253, 0, 8, 2},  {9, 254, 0, 4, 2},  {12, 257, 0, 8, 1},
           {13, 258, 0, 1, 1}, {11, 256, 0, 20, 1}, {10, 255, 0, 8, 1}, {14, 259, 0, 8, 1}, {13, 258, 1, 1, 1}};
    QList<std::tuple<int, int, int, int>> copies;
    for (const Step &step : steps) {
        // Elements outside, parameters inside: both parameters of element 0 are copied before
        // element 1 is begun. Swapping the loops would break the comparison with the order in
        // which the paste writes.
        for (int element = step.first; element < step.first + step.count; ++element) {
            for (int parameter = 0; parameter < step.parameters; ++parameter)
                copies.append({step.from, step.to, parameter, element});
        }
    }
    return copies;
}

} // namespace

class tst_RecallSafeWindow : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void entries_data();
    void entries();
    void entriesOutsideTheTable();

    void fixedPage();
    void controls_data();
    void controls();
    void rowWidgets_data();
    void rowWidgets();
    void gridSettings();

    void oneModelBindsOnce();
    void secondModelReplacesLabelsAndWatchers();
    void inputLabels();
    void pairModeRelabelsChannelsOnly();

    void headAmpBinding_data();
    void headAmpBinding();
    void headAmpHiddenAndShownAgain();
    void headAmpSharedWithItsRow();

    void activeEffects_data();
    void activeEffects();

    void otherSetAllOneUndoStep();
    void headAmpClearAll();
    void inputGateColumn();
    void outputColumns();

    void pasteWritesTheTableInOrder();
    void pasteRefused_data();
    void pasteRefused();
    void pasteDisabledWhileRecallMode();

    void cursorOutsideTheLabels_data();
    void cursorOutsideTheLabels();
    void cursorBeforeStartUp();
    void cursorHighlight();
    void leavingTheGridRestoresColours();
    void keyboardCursorScrolls();
    void enteringTheGridTakesFocusOnlyWhenActive();

    void setupWithoutServices();
    void setupRunsTheDialogOnce();
    void setupFailures();

    void roundTripsThroughTheConsole();
    void screenshotBoundToTheConsole();
};

void tst_RecallSafeWindow::entries_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("flags");
    QTest::newRow("window") << 1 << "RecallSafe Editor" << 0x01;
    QTest::newRow("output isolation dialog") << 2 << "Output Isolation Setup" << 0x29;
}

void tst_RecallSafeWindow::entries()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    QFETCH(int, flags);
    Fixture f;
    // Starts as an error, so the S_OK below shows that getEntry wrote it.
    HRESULT result = E_UNEXPECTED;
    TAddOnEntry *entry = f.addOn->getEntry(index, &result);
    QVERIFY(entry);
    // The guard frees the entry even when a failing QCOMPARE returns from the test early.
    const auto freeEntry = qScopeGuard([&] { f.addOn->freeEntry(entry); });
    QCOMPARE(result, S_OK);
    QUuid classId;
    // The entry's id is copied as raw bytes into a QUuid, which relies on both having the same
    // size and layout.
    std::memcpy(static_cast<void *>(&classId), &entry->classId, sizeof classId);
    QCOMPARE(classId, kClassId);
    QVERIFY(entry->caption);
    QCOMPARE(*entry->caption, caption);
    QCOMPARE(int(entry->flags), flags);
    // No menu item: the windows open by class id.
    QVERIFY(!entry->menuPath || entry->menuPath->isEmpty());
    QCOMPARE(entry->windowId, 0);
    QCOMPARE(entry->pageId, 0);
}

// Indexes and window ids count from 1, so with two entries 0 and 3 are the nearest wrong values on
// either side. Each result starts as S_OK, so E_FAIL must have been written by the call.
void tst_RecallSafeWindow::entriesOutsideTheTable()
{
    Fixture f;
    QCOMPARE(f.addOn->getEntryCount(nullptr), 2);
    for (int index : {0, 3}) {
        HRESULT result = S_OK;
        QVERIFY(!f.addOn->getEntry(index, &result));
        QCOMPARE(result, E_FAIL);
    }
    for (int windowId : {0, 3}) {
        HRESULT result = S_OK;
        QVERIFY(!f.addOn->createEditor(windowId, &result));
        QCOMPARE(result, E_FAIL);
    }
}

void tst_RecallSafeWindow::fixedPage()
{
    Fixture f;
    QVERIFY(f.open());
    QCOMPARE(f.window->objectName(), QStringLiteral("RecallSafe"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Recall Safe Editor"));
    auto *page = f.window->findChild<QFrame *>(QStringLiteral("background"));
    QVERIFY(page);
    // Equal minimum and maximum sizes pin the page: the window around it may change size, the page
    // may not.
    QCOMPARE(page->minimumSize(), QSize(800, 555));
    QCOMPARE(page->maximumSize(), QSize(800, 555));
    QVERIFY(f.window->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(f.child<QFrame>("midiremote_and_plugin_frame")->isHidden());
}

// An address starts with the element as two hex digits, then the block and the parameter: geq_12
// is element 0x0B = 11. Controls with an address latch. The command buttons have none and spring
// back.
void tst_RecallSafeWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("clipValue");
    QTest::addColumn<bool>("latching");

    const QString none;
    // This key and the next share one address and differ in the clip value, 2 or 1, so the pair
    // shows one parameter as a choice between two buttons.
    QTest::newRow("safe key HA and channel")
        << "safeKeyModeHaCh" << QRect(152, 19, 63, 16) << "07kSetupPreferenceByte/kPreference" << 2 << true;
    QTest::newRow("safe key channel") << "safeKeyModeCh" << QRect(218, 19, 63, 16)
                                      << "07kSetupPreferenceByte/kPreference" << 1 << true;
    QTest::newRow("isolation") << "outputIsolateOnOff" << QRect(449, 19, 63, 16)
                               << "00kSetupOutputIsolate/kOutputIsolate" << -1 << true;
    QTest::newRow("setup") << "outputIsolateSetup" << QRect(515, 19, 63, 16) << none << -1 << false;
    QTest::newRow("paste") << "paste" << QRect(716, 19, 63, 16) << none << -1 << false;
    QTest::newRow("dca 8") << "dca_8" << QRect(619, 223, 37, 11) << "07kSetupRecallSafeDCA/kRecallSafeOn" << -1 << true;
    // DCA NAME is no part of the DCA block: it is element 1 of the mute master block, whose
    // element 0 is the mute master button.
    QTest::newRow("dca name") << "dca_name" << QRect(619, 244, 37, 20) << "01kSetupRecallSafeMuteMaster/kRecallSafeOn"
                              << -1 << true;
    QTest::newRow("geq 1") << "geq_1" << QRect(658, 118, 37, 11) << "00kSetupRecallSafeGEQ/kRecallSafeOn" << -1 << true;
    QTest::newRow("geq 12") << "geq_12" << QRect(697, 193, 37, 11) << "0BkSetupRecallSafeGEQ/kRecallSafeOn" << -1
                            << true;
    QTest::newRow("mute master") << "mutemaster" << QRect(662, 342, 82, 16)
                                 << "00kSetupRecallSafeMuteMaster/kRecallSafeOn" << -1 << true;
    QTest::newRow("midi remote d") << "midiremote_d" << QRect(66, 18, 16, 16)
                                   << "03kSetupRecallSafeMIDIRemote/kRecallSafeOn" << -1 << true;
    QTest::newRow("plug-in 4") << "plugin_4" << QRect(66, 67, 16, 16) << "07kSetupRecallSafeMIDIRemote/kRecallSafeOn"
                               << -1 << true;
    QTest::newRow("input set all") << "input_set_all_all" << QRect(143, 519, 28, 11) << none << -1 << false;
    QTest::newRow("input clear mix send") << "input_clr_all_mixsend" << QRect(278, 534, 13, 11) << none << -1 << false;
    QTest::newRow("head amps clear") << "input_clr_all_ha_safe_onoff" << QRect(100, 534, 20, 11) << none << -1 << false;
    QTest::newRow("channels set") << "input_set_all_ch_safe_onoff" << QRect(121, 519, 20, 11) << none << -1 << false;
    QTest::newRow("outputs set") << "output_set_all_ch_safe_onoff" << QRect(426, 519, 20, 11) << none << -1 << false;
    QTest::newRow("output clear ch to mix")
        << "output_clr_all_chtomix" << QRect(574, 534, 13, 11) << none << -1 << false;
    QTest::newRow("other set") << "other_set_all" << QRect(754, 519, 35, 11) << none << -1 << false;
}

void tst_RecallSafeWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, address);
    QFETCH(int, clipValue);
    QFETCH(bool, latching);
    Fixture f;
    QVERIFY(f.open());
    auto *button = f.window->findChild<COnOffButton_orbix *>(name);
    QVERIFY(button);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->namedAddress(), address);
    QCOMPARE(button->boolClipValue(), clipValue);
    QCOMPARE(button->isLatching(), latching);
    // With no focus policy a click on a button leaves the keyboard focus where it was, for
    // instance in a grid.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(!button->combinedImage().isNull());
    QCOMPARE(button->text(), QString());
}

// The number in a widget's name is its row plus 1, but the element in the address counts within
// the row's own block. Output row 35 is chsafe_onoff_36 and element 35 - 32 = 3 of the stereo
// block.
void tst_RecallSafeWindow::rowWidgets_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("address");

    QTest::newRow("A/D 1 head amp") << false << "ha_safe_onoff_65" << 64 << 89 << "48kSetupRecallSafeHA/kRecallSafeOn";
    QTest::newRow("stereo A/D 4 R head amp")
        << false << "ha_safe_onoff_120" << 119 << 89 << "7FkSetupRecallSafeHA/kRecallSafeOn";
    QTest::newRow("first external head amp")
        << false << "ha_safe_onoff_121" << 120 << 89 << "00kSetupRecallSafeHA/kRecallSafeOn";
    QTest::newRow("last external head amp")
        << false << "ha_safe_onoff_184" << 183 << 89 << "3FkSetupRecallSafeHA/kRecallSafeOn";
    QTest::newRow("channel 64 safe") << false << "chsafe_onoff_64" << 63 << 110 << "3FkSetupRecallSafeIn/kRecallSafeOn";
    QTest::newRow("mix 24 safe") << true << "chsafe_onoff_24" << 23 << 89 << "17kSetupRecallSafeMix/kRecallSafeOn";
    QTest::newRow("matrix 1 safe") << true << "chsafe_onoff_25" << 24 << 89 << "00kSetupRecallSafeMatrix/kRecallSafeOn";
    QTest::newRow("stereo BR safe") << true << "chsafe_onoff_36" << 35 << 89
                                    << "03kSetupRecallSafeStereo/kRecallSafeOn";
}

void tst_RecallSafeWindow::rowWidgets()
{
    QFETCH(bool, output);
    QFETCH(QString, name);
    QFETCH(int, row);
    QFETCH(int, x);
    QFETCH(QString, address);
    Fixture f;
    QVERIFY(f.open());
    // The search starts at the frame, not at the window, because input and output rows both use
    // names of the form chsafe_onoff_N.
    auto *labels = f.child<QFrame>(output ? "output_labels_frame" : "input_labels_frame");
    auto *button = labels->findChild<COnOffButton_orbix *>(name);
    QVERIFY(button);
    QCOMPARE(button->geometry(), QRect(x, NSRecallRows::rowY(row), 20, 13));
    QCOMPARE(button->namedAddress(), address);
    QVERIFY(button->isBound());
}

void tst_RecallSafeWindow::gridSettings()
{
    Fixture f;
    QVERIFY(f.open());
    CGrid_orbix *input = f.window->inputGrid();
    CGrid_orbix *output = f.window->outputGrid();
    // horCount is the number of rows: 64 channels and 120 head-amp rows.
    QCOMPARE(input->horCount(), 184);
    QCOMPARE(input->verCount(), 9);
    // The last nine numbers give the bit of the mode word behind each of the nine columns, so
    // columns and bits do not run in step throughout: the sixth column has bit 6, the seventh bit
    // 5. GATE, column 3, has bit 3.
    QCOMPARE(input->bitOrder(), QStringLiteral("0,63:0,1,2,3,4,6,5,9,7"));
    QCOMPARE(output->horCount(), 36);
    QCOMPARE(output->verCount(), 8);
    QVERIFY(input->autoUpdates());
    QVERIFY(output->autoUpdates());
    // Columns and their SET ALL buttons line up; rows and their labels too.
    const QPoint gridOrigin = input->mapTo(f.window, QPoint(0, 0));
    // QPoint takes the column first, here column 3 of row 0. isCellEnabled and valueAt below take
    // the row first, so the two numbers are easily swapped.
    const QRect gate = input->index2PixelRect(QPoint(3, 0)).translated(gridOrigin);
    QCOMPARE(gate.left(), f.child("input_set_all_gate")->geometry().left());
    const QRect row4 = input->index2PixelRect(QPoint(0, 4));
    QCOMPARE(row4.top() + input->y(), NSRecallRows::rowY(4));
    // Head-amp rows and the effect returns' dynamics have no cells.
    QVERIFY(!input->isCellEnabled(64, 0));
    // Rows 56 to 63 are the effect returns. Column 3 is GATE, one of their missing dynamics, while
    // column 2 next to it does have a cell.
    QVERIFY(!input->isCellEnabled(56, 3));
    QVERIFY(input->isCellEnabled(56, 2));
    // Row 24 is the first matrix and row 35 the last stereo output; columns 6 and 7 have no cells
    // there. Row 23, the last mix, has them.
    QVERIFY(!output->isCellEnabled(24, 6));
    QVERIFY(!output->isCellEnabled(35, 7));
    QVERIFY(output->isCellEnabled(23, 7));
}

void tst_RecallSafeWindow::oneModelBindsOnce()
{
    Fixture f;
    QVERIFY(f.open());
    auto *watchers = f.window->findChild<QObject *>(QStringLiteral("watchers"));
    QVERIFY(watchers);
    // Counted before the same model is set again. An equal count and the same watchers object
    // afterwards show that the second call built nothing new; doubled notifiers would run each
    // slot twice.
    const int notifiers = int(watchers->findChildren<CSimpleNotifier_orbix *>().size());
    QCOMPARE(f.window->setMemAPI(&f.link.model), S_OK);
    QCOMPARE(f.window->findChild<QObject *>(QStringLiteral("watchers")), watchers);
    QCOMPARE(int(watchers->findChildren<CSimpleNotifier_orbix *>().size()), notifiers);
    QCOMPARE(f.window->inputLabelList().size(), 184);
    // Patch, converter ports, converter host, pair mode, 64 + 36 mode words, selective
    // recall mode, active effects.
    QCOMPARE(notifiers, 64 + 8 + 1 + 1 + 64 + 36 + 1 + 1);
}

void tst_RecallSafeWindow::secondModelReplacesLabelsAndWatchers()
{
    Fixture f;
    QVERIFY(f.open());
    // A QPointer turns null when its object is deleted, which is how the test sees that the old
    // watchers are gone.
    QPointer<QObject> oldWatchers = f.window->findChild<QObject *>(QStringLiteral("watchers"));
    const QList<QLabel *> oldLabels = f.window->inputLabelList();
    ConsoleLink second;
    second.connect();
    QCOMPARE(f.window->setMemAPI(&second.model), S_OK);
    QCoreApplication::sendPostedEvents();
    QVERIFY(!oldWatchers);
    QCOMPARE(f.window->findChildren<QObject *>(QStringLiteral("watchers")).size(), 1);
    QCOMPARE(f.window->inputLabelList().size(), 184);
    // Counts the labels in the frame itself, not in the window's list, so old labels left behind
    // beneath the new ones would be found.
    QCOMPARE(f.child<QFrame>("input_labels_frame")->findChildren<QLabel *>().size(), 184);
    // The second model's changes reach the window, the first one's no longer.
    second.model.setValue(moduleOf("kSceneRecallSafeMaster"), 1, 0, 1, kFromConsole, 0);
    QVERIFY(!f.child("paste")->isEnabled());
    second.model.setValue(moduleOf("kSceneRecallSafeMaster"), 1, 0, 0, kFromConsole, 0);
    QVERIFY(f.child("paste")->isEnabled());
    // The old model makes a change that would disable PASTE if its watcher were still connected.
    f.link.model.setValue(moduleOf("kSceneRecallSafeMaster"), 1, 0, 1, kFromConsole, 0);
    QVERIFY(f.child("paste")->isEnabled());
    // The second model is declared after the fixture and so is destroyed before it. The window is
    // bound to that model and has to go first.
    delete f.window.data();
}

void tst_RecallSafeWindow::inputLabels()
{
    Fixture f;
    QVERIFY(f.open());
    const QList<QLabel *> &labels = f.window->inputLabelList();
    QCOMPARE(labels.size(), 184);
    for (int row : {0, 63, 64, 112, 183}) {
        // Object names count from 1, list positions from 0: row 64 is input_ch_65 and reads "AD
        // 1".
        QCOMPARE(labels[row]->objectName(), QStringLiteral("input_ch_%1").arg(row + 1));
        QCOMPARE(labels[row]->text(), f.window->inputRowLabel(row));
        QCOMPARE(labels[row]->geometry(), QRect(1, NSRecallRows::rowY(row), 47, 13));
        QCOMPARE(textColour(labels[row]), RecallSafe::labelTextColour(false, row, false));
    }
    QCOMPARE(labels[64]->text(), QStringLiteral("AD 1"));
    QCOMPARE(textColour(labels[0]), QColor(165, 207, 211));
    QCOMPARE(textColour(labels[64]), QColor(255, 255, 255));
    QCOMPARE(f.window->outputLabelList()[0]->text(), QStringLiteral("MIX 1"));
    QCOMPARE(textColour(f.window->outputLabelList()[0]), QColor(255, 150, 0));
}

void tst_RecallSafeWindow::pairModeRelabelsChannelsOnly()
{
    Fixture f;
    QVERIFY(f.open());
    const QList<QLabel *> &labels = f.window->inputLabelList();
    // The marks make a relabelling visible: a row whose text is made anew loses its "?", an
    // untouched row keeps it.
    for (QLabel *label : labels)
        label->setText(QStringLiteral("?"));
    f.fromConsole(moduleOf("kSetupPairMode"), 0, 0, 1);
    QVERIFY(f.window->isPairMode());
    QCOMPARE(labels[0]->text(), f.window->inputRowLabel(0));
    QCOMPARE(labels[63]->text(), f.window->inputRowLabel(63));
    // Row 64 is the first head-amp row. Its label does not depend on the pair mode, so it is left
    // alone.
    QCOMPARE(labels[64]->text(), QStringLiteral("?"));
}

// An element is slot * 8 + port. A/D 1 is slot 9, port 0: 72 = 0x48. For an external unit the slot
// is the unit that feeds the patched group of eight inputs, not the group itself.
void tst_RecallSafeWindow::headAmpBinding_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("patch");
    QTest::addColumn<int>("unit"); // the external unit fed (0-based), or -1
    QTest::addColumn<int>("unitGroup"); // the slot input group it feeds, 1-based
    QTest::addColumn<int>("element"); // -1: hidden

    using namespace InputSources;
    QTest::newRow("A/D 1: slot 9 port 0") << 0 << kFirstAD << -1 << 0 << 0x48;
    QTest::newRow("stereo A/D 4 R") << 47 << kFirstStereoAD + 7 << -1 << 0 << 0x7F;
    // Input 4 * 8 + 2 lies in group 5, port index 2. The unit with index 1 is set to feed group 5,
    // so the element is 1 * 8 + 2 = 0x0A. With no unit on the group, as in the next row, there is
    // no head amp to bind.
    QTest::newRow("unit 2 port 3: slot 1 port 2") << 5 << kFirstSlotInput + 4 * 8 + 2 << 1 << 5 << 0x0A;
    QTest::newRow("slot input without unit") << 6 << kFirstSlotInput + 3 << -1 << 0 << -1;
    QTest::newRow("effect return") << 63 << kFirstEffectReturn << -1 << 0 << -1;
    QTest::newRow("no source") << 10 << kNone << -1 << 0 << -1;
}

void tst_RecallSafeWindow::headAmpBinding()
{
    QFETCH(int, channel);
    QFETCH(int, patch);
    QFETCH(int, unit);
    QFETCH(int, unitGroup);
    QFETCH(int, element);
    Fixture f;
    QVERIFY(f.open());
    if (unit >= 0)
        f.fromConsole(moduleOf("kSetupRX812"), 0, unit, unitGroup);
    f.fromConsole(moduleOf("kPatchInInput"), 0, channel, patch);
    COnOffButton_orbix *button = f.window->channelHeadAmpSafeButton(channel);
    QVERIFY(button);
    if (element < 0) {
        // Has to wait, because a patch change rebinds the buttons later, from the event loop, and
        // not within the report itself.
        QTRY_VERIFY(button->isHidden());
        // A hidden button has no address either, so a block command that includes it writes
        // nothing through it.
        QCOMPARE(button->namedAddress(), QString());
    } else {
        QTRY_COMPARE(button->namedAddress(), QString::asprintf("%02XkSetupRecallSafeHA/kRecallSafeOn", element));
        QVERIFY(!button->isHidden());
        QVERIFY(button->isBound());
    }
}

void tst_RecallSafeWindow::headAmpHiddenAndShownAgain()
{
    Fixture f;
    QVERIFY(f.open());
    COnOffButton_orbix *button = f.window->channelHeadAmpSafeButton(20);
    // At start-up nothing is patched: no channel has a head amp.
    QVERIFY(button->isHidden());
    f.fromConsole(moduleOf("kPatchInInput"), 0, 20, InputSources::kFirstAD + 2);
    QTRY_VERIFY(!button->isHidden());
    // The patch is the third A/D input: 0x48 + 2 = 0x4A.
    QCOMPARE(button->namedAddress(), QStringLiteral("4AkSetupRecallSafeHA/kRecallSafeOn"));
    f.fromConsole(moduleOf("kPatchInInput"), 0, 20, InputSources::kNone);
    QTRY_VERIFY(button->isHidden());
    // Hidden, it writes nothing: the block is left as it was.
    button->setValue(1);
    // The element read is the one the button was bound to before it was hidden; a binding left
    // over would have written 1 there.
    QCOMPARE(f.value("kSetupRecallSafeHA", 0, 0x4A), 0);
}

// Two channels patched to one A/D input and that input's own row make three buttons on element
// 0x48. They know nothing of each other: a click changes the model, and the model tells all three.
void tst_RecallSafeWindow::headAmpSharedWithItsRow()
{
    Fixture f;
    QVERIFY(f.open());
    f.fromConsole(moduleOf("kPatchInInput"), 0, 0, InputSources::kFirstAD);
    f.fromConsole(moduleOf("kPatchInInput"), 0, 1, InputSources::kFirstAD);
    COnOffButton_orbix *first = f.window->channelHeadAmpSafeButton(0);
    COnOffButton_orbix *second = f.window->channelHeadAmpSafeButton(1);
    COnOffButton_orbix *row = f.child("ha_safe_onoff_65");
    // Both channel buttons must be bound before the click, and the rebinding runs from the event
    // loop.
    QTRY_VERIFY(!first->isHidden() && !second->isHidden());
    QTest::mouseClick(first, Qt::LeftButton);
    QVERIFY(first->isOn());
    QVERIFY(second->isOn());
    QVERIFY(row->isOn());
    QTest::mouseClick(row, Qt::LeftButton);
    QVERIFY(!first->isOn());
    QVERIFY(!second->isOn());
    QCOMPARE(f.value("kSetupRecallSafeHA", 0, 0x48), 0);
}

// Eight places are shared out: each active effect takes one from the last eight GEQ buttons, so
// the two shown counts add up to 8.
void tst_RecallSafeWindow::activeEffects_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("geqShown");
    QTest::addColumn<int>("effectsShown");
    QTest::newRow("none") << 0 << 8 << 0;
    QTest::newRow("three") << 3 << 5 << 3;
    QTest::newRow("eight") << 8 << 0 << 8;
}

void tst_RecallSafeWindow::activeEffects()
{
    QFETCH(int, count);
    QFETCH(int, geqShown);
    QFETCH(int, effectsShown);
    Fixture f;
    QVERIFY(f.open());
    f.fromConsole(117, 0, 0, count);
    QCOMPARE(f.link.model.getValue(117, 0, 0, 0, 0), count);
    for (int j = 0; j < 8; ++j) {
        // The GEQ buttons lose their places from the end. With three effects, buttons 12 to 16
        // stay and 17 to 19 hide, while effect buttons 0 to 2 appear.
        COnOffButton_orbix *geq = f.window->geqButton(12 + j);
        const bool geqVisible = j < geqShown;
        QCOMPARE(!geq->isHidden(), geqVisible);
        // The address goes with the visibility: a hidden button is left without one, so the block
        // commands pass it over.
        QCOMPARE(geq->namedAddress(),
                 geqVisible ? QString::asprintf("%02xkSetupRecallSafeGEQ/kRecallSafeOn", 12 + j) : QString());
        COnOffButton_orbix *effect = f.window->effectButton(j);
        const bool effectVisible = j < effectsShown;
        QCOMPARE(!effect->isHidden(), effectVisible);
        QCOMPARE(effect->namedAddress(),
                 effectVisible ? QString::asprintf("%02xkSetupRecallSafeEffect/kRecallSafeOn", j) : QString());
    }
    // Lower-case digits, as the design writes them.
    if (geqShown == 8)
        QCOMPARE(f.window->geqButton(15)->namedAddress(), QStringLiteral("0fkSetupRecallSafeGEQ/kRecallSafeOn"));
    // The first twelve GEQ buttons do not depend on the effect count. Indexes outside 0 to 19, or
    // 0 to 7 for the effects, give a null pointer.
    QVERIFY(!f.window->geqButton(11)->isHidden());
    QVERIFY(!f.window->geqButton(20));
    QVERIFY(!f.window->effectButton(8));
    QVERIFY(!f.window->effectButton(-1));
}

void tst_RecallSafeWindow::otherSetAllOneUndoStep()
{
    Fixture f;
    QVERIFY(f.open());
    // No active effect: the eight effect buttons have no address and write nothing.
    f.fromConsole(117, 0, 0, 0);
    // DCA NAME shows its switch inverted: set writes 0.
    f.fromConsole(moduleOf("kSetupRecallSafeMuteMaster"), 0, 1, 1);
    // Empties the log of changes, so the count below holds just what the click sends.
    f.sentChanges();
    QVERIFY(!f.link.model.canUndo());
    QTest::mouseClick(f.child("other_set_all"), Qt::LeftButton);
    const QList<TParameterKey> sent = f.sentChanges();
    // 2 in the mute master block, 8 DCA, 20 GEQ and 8 MIDI remote and plug-in switches; the
    // effects add none. With active effects the split between GEQ and effects would change.
    QCOMPARE(sent.size(), 38);
    // The hidden MIDI remote and plug-in switches are written too.
    QCOMPARE(f.value("kSetupRecallSafeMIDIRemote", 0, 7), 1);
    QCOMPARE(f.value("kSetupRecallSafeGEQ", 0, 19), 1);
    QCOMPARE(f.value("kSetupRecallSafeEffect", 0, 0), 0);
    QCOMPARE(f.value("kSetupRecallSafeMuteMaster", 0, 1), 0);
    QCOMPARE(f.value("kSetupRecallSafeMuteMaster", 0, 0), 1);
    // One step takes all of them back.
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    QVERIFY(!f.link.model.canUndo());
    // Every written value must be back at 0 except DCA NAME, element 1 of the mute master block,
    // which stood at 1 before the click.
    for (const TParameterKey &key : sent)
        QCOMPARE(f.link.model.getValue(key.moduleId, key.parameter, key.index, 0, 0),
                 key.index == 1 && key.moduleId == moduleOf("kSetupRecallSafeMuteMaster") ? 1 : 0);
}

// All 128 elements are set first, including the eight of slot 8, 0x40 to 0x47, which belong to no
// head amp. The clear must send 128 - 8 = 120 changes and leave those eight at 1.
void tst_RecallSafeWindow::headAmpClearAll()
{
    Fixture f;
    QVERIFY(f.open());
    const int headAmps = moduleOf("kSetupRecallSafeHA");
    for (int element = 0; element < 128; ++element)
        f.link.model.setValue(headAmps, 0, element, 1, kFromConsole, 0);
    f.fromConsole(moduleOf("kPatchInInput"), 0, 3, InputSources::kFirstAD + 47);
    COnOffButton_orbix *channel = f.window->channelHeadAmpSafeButton(3);
    // Channel index 3 is patched to A/D 48, element 0x48 + 47 = 0x77. The wait makes sure its
    // button is bound before its state is read.
    QTRY_VERIFY(!channel->isHidden());
    QVERIFY(channel->isOn());
    f.sentChanges();
    QTest::mouseClick(f.child("input_clr_all_ha_safe_onoff"), Qt::LeftButton);
    QCOMPARE(f.sentChanges().size(), 120);
    for (int element = 0; element < 128; ++element)
        QCOMPARE(setupValue(f, headAmps, 0, element), NSRecallRows::isHeadAmpElement(element) ? 0 : 1);
    // The channel row shows the same parameter.
    QVERIFY(!channel->isOn());
    QTest::mouseClick(f.child("input_set_all_ha_safe_onoff"), Qt::LeftButton);
    QVERIFY(channel->isOn());
}

void tst_RecallSafeWindow::inputGateColumn()
{
    Fixture f;
    QVERIFY(f.open());
    const int module = moduleOf("kSetupRecallSafeIn");
    // GATE is bit 3, so 0x8 in the mode word, parameter 1. Elements 56 to 63 are the effect
    // returns, which have no gate cell, and must stay 0.
    QTest::mouseClick(f.child("input_set_all_gate"), Qt::LeftButton);
    for (int element = 0; element < 64; ++element)
        QCOMPARE(setupValue(f, module, 1, element), element < 56 ? 0x8 : 0);
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    QCOMPARE(setupValue(f, module, 1, 0), 0);
    QVERIFY(!f.link.model.canUndo());
    // Set, then clear: MIX SEND is bit 7.
    QTest::mouseClick(f.child("input_set_all_mixsend"), Qt::LeftButton);
    // Element 63 is an effect return: it has no gate, but it does have MIX SEND, so this column
    // reaches all the way down.
    QCOMPARE(setupValue(f, module, 1, 63), 0x80);
    QTest::mouseClick(f.child("input_clr_all_mixsend"), Qt::LeftButton);
    QCOMPARE(setupValue(f, module, 1, 63), 0);
}

// Two columns are set one after the other. The mix buses end up with 0x40 + 0x08 = 0x48, which
// shows that the second command adds its bit and keeps the first. Matrices and stereo outputs have
// no CH TO MIX and get 0x08 alone.
void tst_RecallSafeWindow::outputColumns()
{
    Fixture f;
    QVERIFY(f.open());
    QTest::mouseClick(f.child("output_set_all_chtomix"), Qt::LeftButton);
    QTest::mouseClick(f.child("output_set_all_fader"), Qt::LeftButton);
    // CH TO MIX is bit 6, mix buses only; FADER bit 3 on every output.
    QCOMPARE(f.value("kSetupRecallSafeMix", 1, 23), 0x48);
    QCOMPARE(f.value("kSetupRecallSafeMatrix", 1, 0), 0x08);
    QCOMPARE(f.value("kSetupRecallSafeStereo", 1, 3), 0x08);
    QTest::mouseClick(f.child("output_set_all_ch_safe_onoff"), Qt::LeftButton);
    // The safe buttons write parameter 0, apart from the mode words in parameter 1 that the column
    // commands change.
    QCOMPARE(f.value("kSetupRecallSafeStereo", 0, 3), 1);
    QCOMPARE(f.value("kSetupRecallSafeMatrix", 0, 7), 1);
}

void tst_RecallSafeWindow::pasteWritesTheTableInOrder()
{
    Fixture f;
    QVERIFY(f.open());
    ScriptedPromptProvider prompts;
    // Button 0 confirms the paste; button 1 refuses it.
    prompts.buttonAnswers = {0};
    // Every scene-side value differs from its setup twin.
    const QList<std::tuple<int, int, int, int>> table = pasteTable();
    QCOMPARE(table.size(), 246);
    // Each source holds 1, each target 0 or, in the mode words, 0x2. A paste that merged bits
    // would leave 0x3 in the mode words, so the 1 checked below proves a plain copy.
    for (const auto &[from, to, parameter, element] : table) {
        f.link.model.setValue(from, parameter, element, 1, kFromConsole, 0);
        f.link.model.setValue(to, parameter, element, parameter == 1 ? 0x2 : 0, kFromConsole, 0);
    }
    f.sentChanges();
    QTest::mouseClick(f.child("paste"), Qt::LeftButton);
    QCOMPARE(prompts.messages().size(), 1);
    const auto prompt = prompts.messages().first();
    QCOMPARE(prompt.caption, QStringLiteral("Confirmation"));
    QCOMPARE(prompt.text, QStringLiteral("Paste SELECTIVE RECALL Parameters to RECALL SAFE?"));
    QCOMPARE(prompt.icon, NS_Utilities::IPromptProvider_orbix::Question);
    // Button 1 is both the default and the escape answer, so neither Enter nor Escape starts a
    // paste by accident.
    QCOMPARE(prompt.defaultButton, 1);
    QCOMPARE(prompt.escapeButton, 1);
    QCOMPARE(prompt.parent.data(), static_cast<QWidget *>(f.window.data()));

    const QList<TParameterKey> sent = f.sentChanges();
    QCOMPARE(sent.size(), table.size());
    // Compares position by position, since the order of the writes counts as well as their number.
    // The values are read from the setup side.
    for (int i = 0; i < sent.size(); ++i) {
        const auto &[from, to, parameter, element] = table[i];
        QCOMPARE(sent[i], (TParameterKey{to, parameter, element}));
        QCOMPARE(setupValue(f, to, parameter, element), 1);
    }
    // Mute master: element 0 after the effects, element 1 last.
    QCOMPARE(sent.last(), (TParameterKey{258, 0, 1}));
    // 200 copies from the four blocks with two parameters and 8 from block 257 come first, so the
    // mute master stands at index 208.
    QCOMPARE(sent[200 + 8], (TParameterKey{258, 0, 0}));
    // The window shows what was pasted.
    QVERIFY(f.child("chsafe_onoff_1")->isOn());
    // The grid takes its cells from the mode words: the pasted 1 is bit 0, the first column of row
    // 0.
    QCOMPARE(f.window->inputGrid()->valueAt(0, 0), 1);

    // One undo step restores every setup value.
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    QVERIFY(!f.link.model.canUndo());
    // Back to 0x2 in the mode words and 0 elsewhere, the values from before the paste and not
    // merely cleared ones.
    for (const auto &[from, to, parameter, element] : table)
        QCOMPARE(setupValue(f, to, parameter, element), parameter == 1 ? 0x2 : 0);
}

void tst_RecallSafeWindow::pasteRefused_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("cancel") << 1;
    QTest::newRow("escape") << -1;
}

void tst_RecallSafeWindow::pasteRefused()
{
    QFETCH(int, answer);
    Fixture f;
    QVERIFY(f.open());
    ScriptedPromptProvider prompts;
    // The prompt gives button 1 as its escape answer, so the row for escape, -1, is scripted as 1.
    prompts.buttonAnswers = {answer == -1 ? 1 : answer};
    // Gives the scene side a value unlike its setup twin, so that a paste made in spite of the
    // refusal would show.
    f.link.model.setValue(6, 0, 0, 1, kFromConsole, 0);
    f.sentChanges();
    QSignalSpy clicked(f.child("paste"), &COnOffButton_orbix::clicked);
    QTest::mouseClick(f.child("paste"), Qt::LeftButton);
    QCOMPARE(prompts.messages().size(), 1);
    // The question comes before the click is reported: after a refusal the button does not emit
    // clicked, so nothing connected to it runs.
    QCOMPARE(clicked.count(), 0);
    QVERIFY(f.sentChanges().isEmpty());
    QCOMPARE(setupValue(f, 251, 0, 0), 0);
    QVERIFY(!f.link.model.canUndo());
}

void tst_RecallSafeWindow::pasteDisabledWhileRecallMode()
{
    Fixture f;
    QVERIFY(f.open());
    ScriptedPromptProvider prompts;
    COnOffButton_orbix *paste = f.child("paste");
    QVERIFY(paste->isEnabled());
    QVERIFY(paste->hasDisableImage());
    // The disabled picture is one of the four sub-images, so PASTE can show that it is locked.
    QCOMPARE(paste->nSubImages(), 4);
    f.fromConsole(moduleOf("kSceneRecallSafeMaster"), 1, 0, 1);
    QVERIFY(!paste->isEnabled());
    QTest::mouseClick(paste, Qt::LeftButton);
    // A click on the disabled button does not even bring up the question.
    QVERIFY(prompts.prompts.isEmpty());
    f.fromConsole(moduleOf("kSceneRecallSafeMaster"), 1, 0, 0);
    QVERIFY(paste->isEnabled());
}

// Valid rows are 0 to 183 for inputs and 0 to 35 for outputs. These are the nearest rows outside
// on both sides.
void tst_RecallSafeWindow::cursorOutsideTheLabels_data()
{
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("row");
    QTest::newRow("input above") << false << -1;
    QTest::newRow("input past") << false << 184;
    QTest::newRow("output above") << true << -1;
    QTest::newRow("output past") << true << 36;
}

void tst_RecallSafeWindow::cursorOutsideTheLabels()
{
    QFETCH(bool, output);
    QFETCH(int, row);
    Fixture f;
    QVERIFY(f.open());
    // The same checks serve both grids; the flag picks the label list and, below, the slot to
    // call.
    const QList<QLabel *> &labels = output ? f.window->outputLabelList() : f.window->inputLabelList();
    if (output)
        f.window->outputCursorMoved(0, 5);
    else
        f.window->inputCursorMoved(0, 5);
    QCOMPARE(backgroundColour(labels[5]), QColor(204, 204, 204));
    if (output)
        f.window->outputCursorMoved(0, row);
    else
        f.window->inputCursorMoved(0, row);
    // The old row goes back to normal; nothing outside the list is touched.
    QCOMPARE(backgroundColour(labels[5]), QColor(31, 32, 42));
    // The cursor stays at 5 although its highlight is gone: a row outside the labels is not
    // stored, so a later move still starts from a row that exists.
    QCOMPARE(output ? f.window->outputCursor() : f.window->inputCursor(), 5);
}

void tst_RecallSafeWindow::cursorBeforeStartUp()
{
    // The form alone: no labels yet.
    RecallSafe form;
    form.inputCursorMoved(0, 7);
    form.inputCursorMoved(0, -1);
    form.inputCursorMoved(0, 184);
    // Row 7 would be valid in a started window. Without labels it is not stored, so the cursor is
    // still at its start value, 0.
    QCOMPARE(form.inputCursor(), 0);
    QEvent leave(QEvent::Leave);
    // Leaving and entering the grid recolour the cursor's label, and here there is none: the
    // handlers must cope with an empty list.
    QCoreApplication::sendEvent(form.inputGrid(), &leave);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(form.inputGrid(), &enter);
    QVERIFY(form.inputLabelList().isEmpty());
    // postInitialize without a model: no labels, but the grids update and the frame hides.
    form.postInitialize(-1);
    QVERIFY(form.inputLabelList().isEmpty());
    QVERIFY(form.inputGrid()->autoUpdates());
    QVERIFY(form.findChild<QFrame *>(QStringLiteral("midiremote_and_plugin_frame"))->isHidden());
}

void tst_RecallSafeWindow::cursorHighlight()
{
    Fixture f;
    QVERIFY(f.open());
    const QList<QLabel *> &labels = f.window->inputLabelList();
    // The first move to row 0 changes nothing.
    f.window->inputCursorMoved(0, 0);
    // The cursor starts at 0, so a move to row 0 is no change and leaves the row unlit.
    QCOMPARE(backgroundColour(labels[0]), QColor(31, 32, 42));
    f.window->inputCursorMoved(2, 3);
    QCOMPARE(backgroundColour(labels[3]), QColor(204, 204, 204));
    QCOMPARE(textColour(labels[3]), QColor(51, 102, 214));
    f.window->inputCursorMoved(2, 70);
    QCOMPARE(backgroundColour(labels[3]), QColor(31, 32, 42));
    QCOMPARE(textColour(labels[3]), QColor(165, 207, 211));
    // The highlighted text colour depends on the kind of row: blue for the channel in row 3, black
    // for the head amp in row 70, a dark orange for an output.
    QCOMPARE(textColour(labels[70]), QColor(0, 0, 0));
    f.window->outputCursorMoved(0, 30);
    QCOMPARE(textColour(f.window->outputLabelList()[30]), QColor(128, 75, 0));
    // Moving the grid's cursor by keys reaches the labels too.
    f.window->inputGrid()->setFocus();
    QTest::keyClick(f.window->inputGrid(), Qt::Key_Down);
    // The row is compared with the grid's own cursor, not with a fixed number, so the test does
    // not depend on where the grid started.
    QCOMPARE(f.window->inputCursor(), f.window->inputGrid()->cursor().y());
}

// Leaving takes the highlight away but keeps the cursor: entering again lights row 100 with no
// move in between.
void tst_RecallSafeWindow::leavingTheGridRestoresColours()
{
    Fixture f;
    QVERIFY(f.open());
    const QList<QLabel *> &labels = f.window->inputLabelList();
    f.window->inputCursorMoved(0, 100);
    QCOMPARE(textColour(labels[100]), QColor(0, 0, 0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.window->inputGrid(), &leave);
    QCOMPARE(textColour(labels[100]), QColor(255, 255, 255));
    QCOMPARE(backgroundColour(labels[100]), QColor(31, 32, 42));
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(f.window->inputGrid(), &enter);
    QCOMPARE(textColour(labels[100]), QColor(0, 0, 0));
}

void tst_RecallSafeWindow::keyboardCursorScrolls()
{
    Fixture f;
    QVERIFY(f.open());
    // The window has to be on screen, as the scroll area gets its real size and range with the
    // layout.
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    QScrollArea *area = f.window->inputScrollView();
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    // Row 150 lies at y = 15 * 150 + 2 * 37 + 1 = 2325, far below the part first shown, so it can
    // be seen only if the slot scrolls.
    f.window->inputGridKbCursorMoved(0, 150);
    QVERIFY(cellSeen(f.window->inputGrid(), area, QPoint(0, 150)));
}

void tst_RecallSafeWindow::enteringTheGridTakesFocusOnlyWhenActive()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    f.window->activateWindow();
    // Some other widget must hold the focus first, or the check that the grid does not take it
    // would have nothing to compare with.
    auto *editor = f.child<QFrame>("input_labels_frame")->findChild<CNameEditor_orbix *>(QStringLiteral("name_edit_1"));
    editor->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());
    CGrid_orbix *grid = f.window->inputGrid();
    QEvent enter(QEvent::Enter);

    // Another editor window is the active one: the focus stays where it is.
    QWidget other;
    // The services say which editor window is active. The grid goes by that answer and not just by
    // the state of the platform's windows, as this window is activated above.
    f.services.activeWindow = &other;
    QCoreApplication::sendEvent(grid, &enter);
    QVERIFY(!grid->hasFocus());
    // This window is: the grid takes the keys.
    f.services.activeWindow = f.window.data();
    QCoreApplication::sendEvent(grid, &enter);
    QTRY_VERIFY(grid->hasFocus());
}

void tst_RecallSafeWindow::setupWithoutServices()
{
    // The fixture is built without services here. The bare form below has neither services nor a
    // model; both must answer E_FAIL and open nothing.
    Fixture f(false);
    QVERIFY(f.open());
    QCOMPARE(f.window->output_isolation_setup_clicked(), E_FAIL);
    RecallSafe form;
    QCOMPARE(form.output_isolation_setup_clicked(), E_FAIL);
    QVERIFY(f.services.opened.isEmpty());
}

void tst_RecallSafeWindow::setupRunsTheDialogOnce()
{
    Fixture f;
    QVERIFY(f.open());
    int runs = 0;
    // The dialog gets a pointer to the local counter, which lives until the end of the test.
    f.services.makeDialog = [&runs] {
        return new CountingDialog(&runs);
    };
    QTest::mouseClick(f.child("outputIsolateSetup"), Qt::LeftButton);
    QCOMPARE(runs, 1);
    QCOMPARE(f.services.opened.size(), 1);
    QCOMPARE(f.services.opened.first().first, kClassId);
    // Window id 2 is the plug-in's second entry, the output isolation dialog.
    QCOMPARE(f.services.opened.first().second, 2);
    // A command button: it does not stay on.
    QVERIFY(!f.child("outputIsolateSetup")->isOn());
}

void tst_RecallSafeWindow::setupFailures()
{
    Fixture f;
    QVERIFY(f.open());
    f.services.openResult = E_OUTOFMEMORY;
    f.services.makeDialog = [] {
        return new QDialog;
    };
    // The error from opening is handed on unchanged, even though a dialog could have been made.
    QCOMPARE(f.window->output_isolation_setup_clicked(), E_OUTOFMEMORY);
    // A window that is no editor window is not run.
    f.services.openResult = S_OK;
    QPointer<QWidget> plain;
    f.services.makeDialog = [&plain] {
        return plain = new QDialog;
    };
    // Still S_OK: the window was opened, it just has no runDialog to call. It must not be shown by
    // some other way.
    QCOMPARE(f.window->output_isolation_setup_clicked(), S_OK);
    QVERIFY(plain);
    QVERIFY(!plain->isVisible());
    // A window that is not run does not delete itself as CountingDialog does, so the test has to
    // do it.
    delete plain.data();
}

void tst_RecallSafeWindow::roundTripsThroughTheConsole()
{
    Fixture f;
    QVERIFY(f.open());
    // A safe button: the console takes the edit, and the console's change comes back.
    COnOffButton_orbix *safe = f.child("chsafe_onoff_10");
    QTest::mouseClick(safe, Qt::LeftButton);
    // Read from the simulated console, not from the model, so the edit must have crossed the link.
    // Button 10 is element 9.
    QCOMPARE(f.link.console.value(moduleOf("kSetupRecallSafeIn"), 0, 9), 1);
    f.fromConsole(moduleOf("kSetupRecallSafeIn"), 0, 9, 0);
    QVERIFY(!safe->isOn());

    // A grid cell: EQ of channel 5.
    CGrid_orbix *grid = f.window->inputGrid();
    const QRect cell = grid->index2PixelRect(QPoint(2, 4));
    // The cell is column 2 of row 4, which is bit 2 of element 4, so the console must hold 0x4.
    QTest::mouseClick(grid, Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.link.console.value(moduleOf("kSetupRecallSafeIn"), 1, 4), 0x4);
    f.fromConsole(moduleOf("kSetupRecallSafeIn"), 1, 4, 0x6);
    // 0x6 is bits 1 and 2. Read at row 4, column 1, the cell that the click did not touch, so the
    // 1 can come only from the console.
    QCOMPARE(grid->valueAt(4, 1), 1);

    // A name typed into a channel's name editor.
    auto *editor = f.child<QFrame>("input_labels_frame")->findChild<CNameEditor_orbix *>(QStringLiteral("name_edit_3"));
    QVERIFY(editor);
    editor->setFocus();
    // Selects the old name, so the typed one replaces it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("KICK"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f.link.console.name(moduleOf("kNameInputChannel"), 0, 2), QStringLiteral("KICK"));
    // The name is changed on the console's side and reaches the editor after the link has been
    // pumped.
    f.link.console.setName(moduleOf("kNameInputChannel"), 0, 2, QStringLiteral("SNR"));
    f.link.pump();
    QTRY_COMPARE(editor->text(), QStringLiteral("SNR"));
}

void tst_RecallSafeWindow::screenshotBoundToTheConsole()
{
    Fixture f;
    QVERIFY(f.open());
    // Something to see: a few patched channels, safes and modes, three active effects.
    using namespace InputSources;
    // Channels 1 to 8 get A/D 1 to 8, so their head-amp buttons appear. Channel 1 shares element
    // 0x48 with the safe set below.
    for (int channel = 0; channel < 8; ++channel)
        f.fromConsole(moduleOf("kPatchInInput"), 0, channel, kFirstAD + channel);
    f.fromConsole(117, 0, 0, 3);
    for (int element : {0, 2, 3, 7})
        f.fromConsole(moduleOf("kSetupRecallSafeIn"), 0, element, 1);
    for (int element : {0, 1, 5})
        f.fromConsole(moduleOf("kSetupRecallSafeIn"), 1, element, 0x3F);
    f.fromConsole(moduleOf("kSetupRecallSafeMix"), 1, 2, 0x21);
    f.fromConsole(moduleOf("kSetupRecallSafeHA"), 0, 0x48, 1);
    f.fromConsole(moduleOf("kSetupRecallSafeDCA"), 0, 1, 1);
    f.fromConsole(moduleOf("kSetupPreferenceByte"), 0, 7, 2);
    // Row 2 is highlighted by hand; its background is checked in the picture below.
    f.window->inputCursorMoved(0, 2);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    // The head-amp buttons are bound from the event loop. Without this wait the picture could be
    // taken before they show.
    QTRY_VERIFY(!f.window->channelHeadAmpSafeButton(7)->isHidden());
    const QImage image = f.window->grab().toImage();
    QCOMPARE(image.size(), f.window->size());
    // The highlighted row reads dark on light.
    const QLabel *label = f.window->inputLabelList()[2];
    // A point one pixel from the top and two from the right edge lies clear of the text, so the
    // pixel read is background.
    const QPoint inside = label->mapTo(f.window, QPoint(label->width() - 2, 1));
    QCOMPARE(image.pixelColor(inside), QColor(204, 204, 204));
    const QString file = qEnvironmentVariable("ORBIX_RECALLSAFE_PNG");
    if (!file.isEmpty())
        QVERIFY(image.save(file));
}

QTEST_MAIN(tst_RecallSafeWindow)
#include "tst_recallsafewindow.moc"

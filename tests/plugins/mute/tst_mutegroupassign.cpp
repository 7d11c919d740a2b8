// The mute group assign plug-in and its window against the console model and the
// simulated console: the entry, the addresses of masters and safes, the grids' cells,
// the clear commands with their undo, the scrolling views, the watchers per model and
// reports from the console's thread. Set ORBIX_MUTE_ASSIGN_PNG to a file name stem to
// keep pictures of the window in both pair modes (STEM-pair0.png, STEM-pair1.png):
//   ORBIX_MUTE_ASSIGN_PNG=/tmp/mute build/debug/tests/tst_mutegroupassign screenshots
#include "recallwindowfixture.h"

#include <appserveruse.h>
#include <groupassigntesting.h>

#include <muteaddon.h>
#include <muteieditorextensions.h>

#include <csimplenotifier.h>

#include <QPaintEvent>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <thread>

using namespace RecallTest;
using namespace GroupAssignTest;
using Fixture = TWindowFixture<MuteIEditorExtensions>;

namespace {

// The id that entries() expects the add-on to report along with the name Mute Assign.
const QUuid kClassId(QStringLiteral("{ECBC421C-A96B-47A8-860F-C6DB13313140}"));

// Counts the paints of a widget, and those off the GUI thread.
class PaintCounter : public QObject
{
public:
    // Atomic because an event filter runs on whichever thread delivers the event. A paint sent
    // from the console's thread would be counted there while the test reads the counters on the
    // GUI thread.
    std::atomic<int> paints{0};
    std::atomic<int> offGuiThread{0};

protected:
    // Only counts: the base class's answer lets every event through, so the watched widget still
    // paints as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (QThread::currentThread() != qApp->thread())
                ++offGuiThread;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// Each test builds its own Fixture, so values, undo steps and windows do not carry over from one
// test to the next. Only m_server is shared, and it lives as long as the test object.
class tst_MuteGroupAssign : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    // A failure here makes Qt Test skip all the other tests, so none of them runs without the
    // dispatcher.
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void entries();
    void window();
    void addresses_data();
    void addresses();
    void mastersSharedByBothSides();
    void gridCells_data();
    void gridCells();
    void outputColumnsSkipStereoOddElements();
    void clearRow_data();
    void clearRow();
    void scrolling();
    void watchersOncePerModel();
    void consoleThreadChangeRepaintsOnGuiThread();
    void screenshots();
};

void tst_MuteGroupAssign::entries()
{
    Fixture f;
    checkEntries(f.addOn, QStringLiteral("Mute Assign"), kClassId);
}

void tst_MuteGroupAssign::window()
{
    Fixture f;
    // open() has to succeed before f.window is used; QVERIFY leaves the test otherwise.
    QVERIFY(f.open());
    QCOMPARE(f.window->objectName(), QStringLiteral("MuteGroupAssign"));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Mute Group"));
    QCOMPARE(f.window->size(), QSize(682, 550));
    QVERIFY(f.window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(f.window->getMemAPI(), static_cast<IMemAPI *>(&f.link.model));

    // Starts as a failure code, so the S_OK compared below can only have been written by the call.
    HRESULT result = E_UNEXPECTED;
    QCOMPARE(f.addOn->getEditorExtensions(f.window, &result), static_cast<IEditorExtensions_orbix *>(f.window));
    QCOMPARE(result, S_OK);
    IGenericEditorPluginInterface_orbix *owner = nullptr;
    QCOMPARE(f.window->getAddOn(&owner), S_OK);
    QCOMPARE(owner, f.addOn);
    // A null out pointer is answered with E_FAIL, while the three optional calls after it answer
    // E_NOTIMPL.
    QCOMPARE(f.window->getAddOn(nullptr), E_FAIL);
    QVariant data(42);
    QCOMPARE(f.window->savePrivateData(&data), E_NOTIMPL);
    QCOMPARE(f.window->restorePrivateData(&data), E_NOTIMPL);
    QCOMPARE(f.window->execute(), E_NOTIMPL);
    // 130 buttons: 16 masters, 64 + 34 safes, 16 clear buttons, none with a text.
    const QList<QAbstractButton *> buttons = f.window->findChildren<QAbstractButton *>();
    QCOMPARE(buttons.size(), 130);
    QVERIFY(std::all_of(buttons.cbegin(), buttons.cend(), [](QAbstractButton *b) { return b->text().isEmpty(); }));
}

void tst_MuteGroupAssign::addresses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("block");
    // The address is what the button itself must carry; block and element name the same value for
    // the model and the console. The two digits that open an address are the element in
    // hexadecimal, so element 48 reads 30 and element 63 reads 3f.
    QTest::addColumn<int>("element");
    // Input safes by button id: a blank-padded lower-case element field.
    QTest::newRow("input 1 (id 0)") << "mutg_in_safe_1"
                                    << " 0kMuteSafeInput/kMuteSafeOn"
                                    << "kMuteSafeInput" << 0;
    QTest::newRow("input 11 (id 10)") << "mutg_in_safe_11"
                                      << " akMuteSafeInput/kMuteSafeOn"
                                      << "kMuteSafeInput" << 10;
    QTest::newRow("input 16 (id 15)") << "mutg_in_safe_16"
                                      << " fkMuteSafeInput/kMuteSafeOn"
                                      << "kMuteSafeInput" << 15;
    QTest::newRow("input 17 (id 16)") << "mutg_in_safe_17"
                                      << "10kMuteSafeInput/kMuteSafeOn"
                                      << "kMuteSafeInput" << 16;
    QTest::newRow("stereo in 1L (id 48)") << "mutg_in_safe_1L"
                                          << "30kMuteSafeInput/kMuteSafeOn"
                                          << "kMuteSafeInput" << 48;
    QTest::newRow("fx return 4R (id 63)") << "mutg_in_safe_F4R"
                                          << "3fkMuteSafeInput/kMuteSafeOn"
                                          << "kMuteSafeInput" << 63;
    // Output safes and masters use a zero-padded, upper-case field instead: element 10 is 0A here
    // but a blank and a lower-case a for input 11. The addresses are compared as text, so the two
    // forms are not interchangeable.
    QTest::newRow("mix 11") << "mutg_out_safe_11"
                            << "0AkMuteSafeMix/kMuteSafeOn"
                            << "kMuteSafeMix" << 10;
    QTest::newRow("matrix 8") << "mutg_out_safe_M8"
                              << "07kMuteSafeMatrix/kMuteSafeOn"
                              << "kMuteSafeMatrix" << 7;
    QTest::newRow("stereo A") << "mutg_out_safe_STA"
                              << "00kMuteSafeStereo/kMuteSafeOn"
                              << "kMuteSafeStereo" << 0;
    // Stereo B is element 2, not 1: the second stereo output starts two elements after the first.
    QTest::newRow("stereo B") << "mutg_out_safe_STB"
                              << "02kMuteSafeStereo/kMuteSafeOn"
                              << "kMuteSafeStereo" << 2;
    // The input side's master names the same block as the output side's, which is why
    // mastersSharedByBothSides() can expect one to follow the other.
    QTest::newRow("in master 1") << "mutg_in_mute1_2"
                                 << "00kSceneMuteMaster/kMuteMaster"
                                 << "kSceneMuteMaster" << 0;
    QTest::newRow("out master 8") << "mutg_out_mute8"
                                  << "07kSceneMuteMaster/kMuteMaster"
                                  << "kSceneMuteMaster" << 7;
}

void tst_MuteGroupAssign::addresses()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, block);
    QFETCH(int, element);
    Fixture f;
    QVERIFY(f.open());
    auto *button = f.child(name.toLatin1().constData());
    QVERIFY(button);
    QCOMPARE(button->namedAddress(), address);
    // Another language pass keeps every address, the input safes' included.
    f.window->languageChange();
    QCOMPARE(button->namedAddress(), address);

    const int module = moduleOf(block.toLatin1().constData());
    // The click starts from off, so it must write 1, and the value is checked at both ends: in the
    // fixture's value and on the simulated console.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(f.value(block.toLatin1().constData(), 0, element), 1);
    QCOMPARE(f.link.console.value(module, 0, element), 1);
    // The click left the button on, so the report of 0 must turn it off and the report of 1 must
    // turn it on again. Each report thus causes a visible change, and QTRY_VERIFY runs the event
    // loop until it arrives.
    f.fromConsole(module, 0, element, 0);
    QTRY_VERIFY(!button->isOn());
    f.fromConsole(module, 0, element, 1);
    QTRY_VERIFY(button->isOn());
}

void tst_MuteGroupAssign::mastersSharedByBothSides()
{
    Fixture f;
    QVERIFY(f.open());
    // Master n is element n - 1. Clicking the input side's button switches the pair on and
    // clicking the output side's switches it off, so both directions are covered and each pair
    // ends as it began.
    for (int n = 1; n <= 8; ++n) {
        auto *in = f.child(qPrintable(QStringLiteral("mutg_in_mute%1_2").arg(n)));
        auto *out = f.child(qPrintable(QStringLiteral("mutg_out_mute%1").arg(n)));
        QVERIFY(in && out);
        QTest::mouseClick(in, Qt::LeftButton);
        QTRY_VERIFY(out->isOn());
        QCOMPARE(f.value("kSceneMuteMaster", 0, n - 1), 1);
        QTest::mouseClick(out, Qt::LeftButton);
        QTRY_VERIFY(!in->isOn());
    }
}

void tst_MuteGroupAssign::gridCells_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("element");
    // Rows are groups and columns are channels, both counted from 0. On the output grid the
    // columns run through mix 0 to 23, matrix 24 to 31 and stereo 32 and 33, so matrix 8 is column
    // 24 + 7 = 31 but element 7 of its own block.
    QTest::newRow("group 3 of input 11") << "mutg_in_cGrid" << 2 << 10 << "kInputMute" << 10;
    QTest::newRow("group 1 of fx return 4R") << "mutg_in_cGrid" << 0 << 63 << "kInputMute" << 63;
    QTest::newRow("group 8 of mix 1") << "mutg_out_cGrid" << 7 << 0 << "kMixGroup" << 0;
    QTest::newRow("group 2 of matrix 8") << "mutg_out_cGrid" << 1 << 31 << "kMatrixGroup" << 7;
    QTest::newRow("group 1 of stereo A") << "mutg_out_cGrid" << 0 << 32 << "kStereoGroup" << 0;
    QTest::newRow("group 5 of stereo B") << "mutg_out_cGrid" << 4 << 33 << "kStereoGroup" << 2;
}

void tst_MuteGroupAssign::gridCells()
{
    QFETCH(QString, grid);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, block);
    QFETCH(int, element);
    Fixture f;
    QVERIFY(f.open());
    auto *cells = f.window->findChild<CGrid_orbix *>(grid);
    QVERIFY(cells);
    const int module = moduleOf(block.toLatin1().constData());

    // A channel's groups are one word with a bit per row: group 3 is row 2, so the console reports
    // 1 << 2 = 4.
    f.fromConsole(module, 0, element, 1 << row);
    QTRY_COMPARE(cells->valueAt(row, column), 1);
    // A neighbouring row must stay clear, which shows that the bit was not spread over the column.
    // Row 0 has no row above it and looks at row 1.
    QCOMPARE(cells->valueAt(row == 0 ? 1 : row - 1, column), 0);

    // The point takes the column first, whereas valueAt() takes the row first. The cell is set at
    // this moment, so the first click clears the word to 0 and the second sets the same bit again.
    QTest::mouseClick(cells, Qt::LeftButton, {}, cells->index2PixelRect(QPoint(column, row)).center());
    QCOMPARE(f.value(block.toLatin1().constData(), 0, element), 0);
    QCOMPARE(f.link.console.value(module, 0, element), 0);
    QTest::mouseClick(cells, Qt::LeftButton, {}, cells->index2PixelRect(QPoint(column, row)).center());
    QCOMPARE(f.link.console.value(module, 0, element), 1 << row);
}

void tst_MuteGroupAssign::outputColumnsSkipStereoOddElements()
{
    // 36 output elements over 34 columns: STEREO elements 1 and 3 have no column.
    Fixture f;
    QVERIFY(f.open());
    auto *grid = f.window->findChild<CGrid_orbix *>(QStringLiteral("mutg_out_cGrid"));
    const int stereo = moduleOf("kStereoGroup");
    // All eight bits are set, so if an odd element were wrongly shown in a stereo column, every
    // row would reveal it.
    f.fromConsole(stereo, 0, 1, 0xFF);
    f.fromConsole(stereo, 0, 3, 0xFF);
    for (int row = 0; row < 8; ++row) {
        QCOMPARE(grid->valueAt(row, 32), 0);
        QCOMPARE(grid->valueAt(row, 33), 0);
    }
    grid->setFocus();
    // Column 33 must write to element 2, bit 0, and leave the word of element 1 at 0xFF.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->index2PixelRect(QPoint(33, 0)).center());
    QCOMPARE(f.value("kStereoGroup", 0, 2), 1);
    QCOMPARE(f.value("kStereoGroup", 0, 1), 0xFF);
    QVERIFY(f.window->findChildren<QAbstractButton *>(QRegularExpression(QStringLiteral("^mutg_out_safe_"))).size()
            == 34);
}

void tst_MuteGroupAssign::clearRow_data()
{
    QTest::addColumn<QString>("button");
    // Only Yes clears. Return is listed beside No and Escape because pressing it at the question
    // must also leave the assigns alone.
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("IN 3, yes") << "mutg_in_clear3" << Answer::Yes << "in"
                               << "Clear MUTE MASTER 3 Assigns?" << true;
    QTest::newRow("IN 3, no") << "mutg_in_clear3" << Answer::No << "in"
                              << "Clear MUTE MASTER 3 Assigns?" << false;
    QTest::newRow("IN 3, escape") << "mutg_in_clear3" << Answer::Escape << "in"
                                  << "Clear MUTE MASTER 3 Assigns?" << false;
    QTest::newRow("IN 3, return") << "mutg_in_clear3" << Answer::Return << "in"
                                  << "Clear MUTE MASTER 3 Assigns?" << false;
    QTest::newRow("OUT 3, yes") << "mutg_out_clear3" << Answer::Yes << "out"
                                << "Clear MUTE MASTER 3 Assigns?" << true;
}

void tst_MuteGroupAssign::clearRow()
{
    QFETCH(QString, button);
    QFETCH(Answer, answer);
    QFETCH(QString, grid);
    QFETCH(QString, question);
    QFETCH(bool, cleared);
    Fixture f;
    // Every channel in groups 2, 3 and 4, on both sides.
    const int input = moduleOf("kInputMute");
    // 0x0E is bits 1, 2 and 3. The groups on either side of group 3 are filled so that a clear
    // which removes too much shows up.
    for (int element = 0; element < 64; ++element)
        f.fromConsole(input, 0, element, 0x0E);
    const std::pair<const char *, int> outputs[] = {{"kMixGroup", 24}, {"kMatrixGroup", 8}, {"kStereoGroup", 4}};
    for (const auto &[block, count] : outputs) {
        for (int element = 0; element < count; ++element)
            f.fromConsole(moduleOf(block), 0, element, 0x0E);
    }
    // Opened after the reports, so the window starts on a model that already holds the assigns.
    QVERIFY(f.open());
    const bool in = grid == QLatin1String("in");

    clickClear(f.window, button, answer, question);
    // Clearing group 3 takes away bit 2 alone: 0x0E without 0x04 is 0x0A.
    const int word = cleared ? 0x0A : 0x0E;
    // The side whose button was not clicked must keep 0x0E in every case, since the two sides have
    // separate clear buttons for the same master.
    for (int element = 0; element < 64; ++element)
        QCOMPARE(f.value("kInputMute", 0, element), in ? word : 0x0E);
    for (int element = 0; element < 24; ++element)
        QCOMPARE(f.value("kMixGroup", 0, element), in ? 0x0E : word);
    QCOMPARE(f.value("kStereoGroup", 0, 2), in ? 0x0E : word);
    // A refused clear has nothing to undo, so the undo below is tried only after a real one.
    if (!cleared)
        return;
    // Element 23 exists in both blocks and is the last mix, so one line checks that the clear
    // reached the console on either side.
    QCOMPARE(f.link.console.value(in ? input : moduleOf("kMixGroup"), 0, 23), 0x0A);
    // One undo puts every channel back.
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    for (int element = 0; element < 64; ++element)
        QCOMPARE(f.value("kInputMute", 0, element), 0x0E);
    QCOMPARE(f.value("kMixGroup", 0, 23), 0x0E);
    QCOMPARE(f.value("kStereoGroup", 0, 2), 0x0E);
}

void tst_MuteGroupAssign::scrolling()
{
    Fixture f;
    QVERIFY(f.open());
    // The views, the grids and the sizes are each passed with the input side first.
    checkScrolling(f.window, f.window->inScrollView, f.window->outScrollView,
                   f.window->findChild<CGrid_orbix *>(QStringLiteral("mutg_in_cGrid")),
                   f.window->findChild<CGrid_orbix *>(QStringLiteral("mutg_out_cGrid")), QSize(928, 167),
                   QSize(492, 167));
}

void tst_MuteGroupAssign::watchersOncePerModel()
{
    Fixture f;
    QVERIFY(f.open());
    // Counted afresh at each call, through all levels of the window's children.
    const auto watchers = [&] {
        return f.window->findChildren<CSimpleNotifier_orbix *>().size();
    };
    // 64 input elements and 36 output elements (24 mix, 8 matrix, 4 stereo) make 100. Attaching
    // the same model again must not add a second set, and attaching another must replace the set,
    // not double it.
    QCOMPARE(watchers(), 100);
    QCOMPARE(f.window->setMemAPI(&f.link.model), S_OK);
    QCOMPARE(watchers(), 100);

    ConsoleLink other;
    other.connect();
    QCOMPARE(f.window->setMemAPI(&other.model), S_OK);
    QCOMPARE(watchers(), 100);
    // The grids follow the model now attached.
    other.model.setValue(moduleOf("kInputMute"), 0, 5, 0x80, kFromConsole, 0);
    auto *grid = f.window->findChild<CGrid_orbix *>(QStringLiteral("mutg_in_cGrid"));
    QTRY_COMPARE(grid->valueAt(7, 5), 1);
    // The second link is declared after the fixture and so is destroyed before it. Detaching here
    // keeps the window from holding a model that is already gone.
    QCOMPARE(f.window->setMemAPI(nullptr), S_OK);
}

void tst_MuteGroupAssign::consoleThreadChangeRepaintsOnGuiThread()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->show();
    // A widget gets no paints until its window is exposed, so without this wait the count could
    // stay at 0.
    QVERIFY(QTest::qWaitForWindowExposed(f.window));
    auto *grid = f.window->findChild<CGrid_orbix *>(QStringLiteral("mutg_in_cGrid"));
    PaintCounter counter;
    grid->installEventFilter(&counter);
    // Paints left over from showing the window are worked off before the count is reset, so that
    // only those caused by the reports are counted.
    QCoreApplication::processEvents();
    counter.paints = 0;

    // A dump's worth of reports on the console's thread.
    std::thread console([&] {
        for (int element = 0; element < 64; ++element)
            f.link.model.setValue(moduleOf("kInputMute"), 0, element, 1 << (element % 8), kFromConsole, 0);
    });
    // The join blocks the GUI thread until all 64 reports are made, so no repaint can come in
    // between. It also means that a report which waited for the GUI thread would hang here.
    console.join();
    QTRY_VERIFY(counter.paints.load() > 0);
    // Lets any further repaint already queued arrive before the two counts are judged.
    QCoreApplication::processEvents();
    QCOMPARE(counter.offGuiThread.load(), 0);
    // The 64 changes must be merged into at most two paints, not one for each report.
    QVERIFY(counter.paints.load() <= 2);
    // Element 11 was given 1 << (11 % 8) = 8, which is bit 3, so row 3 of column 11 is set.
    QCOMPARE(grid->valueAt(3, 11), 1);
}

void tst_MuteGroupAssign::screenshots()
{
    Fixture f;
    // Every third input stays empty and the others form diagonals: element 10 gets 1 << 2, which
    // is group 3.
    for (int element = 0; element < 64; ++element)
        f.fromConsole(moduleOf("kInputMute"), 0, element, element % 3 ? 1 << (element % 8) : 0);
    // Every fourth mix is in groups 1 and 8, the top and bottom rows, since 0x81 is bits 0 and 7.
    for (int element = 0; element < 24; ++element)
        f.fromConsole(moduleOf("kMixGroup"), 0, element, element % 4 ? 0 : 0x81);
    f.fromConsole(moduleOf("kStereoGroup"), 0, 2, 0x10);
    f.fromConsole(moduleOf("kSceneMuteMaster"), 0, 0, 1);
    f.fromConsole(moduleOf("kSceneMuteMaster"), 0, 4, 1);
    // Input 1, input 11, stereo in 1L and fx return 4R, the ids also used in addresses_data().
    for (int element : {0, 10, 48, 63})
        f.fromConsole(moduleOf("kMuteSafeInput"), 0, element, 1);
    f.fromConsole(moduleOf("kMuteSafeStereo"), 0, 2, 1);
    QVERIFY(f.open());
    // The variable reads as an empty string when it is not set. The pair mode is changed through a
    // console report, as the other values here are.
    pairModeScreenshots(f.window, QStringLiteral("mutg_in_label"), qEnvironmentVariable("ORBIX_MUTE_ASSIGN_PNG"),
                        [&](int pairMode) { f.fromConsole(moduleOf("kSetupPairMode"), 0, 0, pairMode); });
}

// The widgets need a full QApplication, which this macro creates on the main thread; PaintCounter
// compares against that thread.
QTEST_MAIN(tst_MuteGroupAssign)
#include "tst_mutegroupassign.moc"

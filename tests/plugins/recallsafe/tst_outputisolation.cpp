// The output isolation setup dialog against the console model and the simulated
// console: its entry, short names, the grid's write hook, what OK writes and its one undo
// step, Cancel, pair mirroring, the GEQ and effect lamps, the row highlight and its run.
// Set ORBIX_OUTPUTISOLATION_PNG to a file name to keep a picture of the dialog with a
// row highlighted:
//   ORBIX_OUTPUTISOLATION_PNG=/tmp/isolation.png build/debug/tests/tst_outputisolation
#include "recallsafetestsupport.h"

#include <appserveruse.h>

#include <outputisolationsetupieditorextensions.h>

#include <cgrid_orbix.h>
#include <cnameeditor_orbix.h>
#include <cpixmapswitcher_orbix.h>
#include <recallrows.h>

#include <QLabel>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>

using namespace RecallSafeTest;

namespace {

using Dialog = OutputIsolationSetupIEditorExtensions;

// The dialog of entry 2, bound to the fixture's model.
struct DialogFixture : Fixture
{
    // The base fixture has already made the plug-in object and connected the model when this runs,
    // so the dialog reads its rows from a console that answers. A failed createEditor leaves the
    // pointer null; entryAndWindow is the test that checks for it.
    DialogFixture()
    {
        HRESULT result = E_FAIL;
        dialog = dynamic_cast<Dialog *>(addOn->createEditor(2, &result));
        if (dialog && result == S_OK)
            dialog->setMemAPI(&link.model);
    }
    // The dialog must go before the base destructor releases the plug-in object and before the
    // model is destroyed. Where a test has already deleted it, the QPointer is null and the delete
    // does nothing.
    ~DialogFixture() { delete dialog.data(); }

    CGrid_orbix *grid() const { return dialog->outputGrid(); }
    // Rows run from 0 to 35: 0-23 are the MIX channels, 24-31 the matrices and 32-35 the stereo
    // sides. The index is not checked here.
    COnOffButton_orbix *row(int c) const { return dialog->rowButtons()[c]; }
    void clickCell(int c, int column)
    {
        // The arguments are channel then column, but index2PixelRect takes a point of (column,
        // row), hence the swap. isCellEnabled and valueAt take the row first. A click toggles the
        // cell, so a second one on the same cell takes it back.
        QTest::mouseClick(grid(), Qt::LeftButton, {}, grid()->index2PixelRect(QPoint(column, c)).center());
    }
    // Image 0 is the lit lamp and image 1 the dark one, so a comparison with 1 below checks for
    // darkness.
    int lamp(CPixmapSwitcher_orbix *indicator) const { return indicator->currentImage(); }

    // A guarded pointer, because several tests delete the dialog themselves or let it delete
    // itself, and executeRunsAndDeletes reads from it whether that has happened.
    QPointer<Dialog> dialog;
};

// In these modules parameter 0 is a channel's isolate switch and parameter 1 its word of grid
// bits. The element counts within the module: row 31 is element 7 of the matrix module and row 35
// element 3 of the stereo one.
constexpr int kMixIsolate = 275, kMatrixIsolate = 276, kStereoIsolate = 277;

} // namespace

// Tests that need a dialog build their own DialogFixture, so console values, undo steps and held
// writes do not carry over from one test or data row to the next.
class tst_OutputIsolation : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void entryAndWindow();
    void withoutModelNothingIsBuilt();
    void secondModelBuildsNothing();
    void layout();

    void shortNamesRead_data();
    void shortNamesRead();
    void shortNamesWritten_data();
    void shortNamesWritten();
    void untouchedNameGoesBackAsItCame();

    void writeHook_data();
    void writeHook();

    void cancelWritesNothing();
    void okWritesAllInOneUndoStep();
    void okWithoutChangesMakesNoStep();
    void okKeepsWhatTheConsoleChangedMeanwhile();
    void rowSetAndClearRecordNoUndo();

    void mirroring_data();
    void mirroring();
    void gridRowMirroredOnce();
    void rowsOutsideTheChannelsChangeNothing_data();
    void rowsOutsideTheChannelsChangeNothing();

    void geqLamp();
    void effectLamps();
    void activeEffects();

    void cursor();
    void executeRunsAndDeletes_data();
    void executeRunsAndDeletes();
    void screenshot();
};

void tst_OutputIsolation::entryAndWindow()
{
    DialogFixture f;
    QVERIFY(f.dialog);
    QCOMPARE(f.dialog->objectName(), QStringLiteral("OutputIsolationSetup"));
    QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Output Isolation Setup"));
    QVERIFY(f.dialog->isModal());
    // The 7 is a marker: it must still be there after both failed calls, which shows that neither
    // wrote to the caller's variant.
    QVariant data(7);
    QCOMPARE(f.dialog->savePrivateData(&data), E_FAIL);
    QCOMPARE(f.dialog->restorePrivateData(&data), E_FAIL);
    QCOMPARE(data, QVariant(7));
    // Starts as a valid pointer, so that finding it null afterwards proves getAddOn cleared it
    // while returning failure.
    IGenericEditorPluginInterface_orbix *owner = f.addOn;
    QCOMPARE(f.dialog->getAddOn(&owner), E_FAIL);
    QVERIFY(!owner);
    QCOMPARE(f.dialog->getAddOn(nullptr), E_FAIL);
}

void tst_OutputIsolation::withoutModelNothingIsBuilt()
{
    Fixture f;
    HRESULT result = E_FAIL;
    QPointer<Dialog> dialog = dynamic_cast<Dialog *>(f.addOn->createEditor(2, &result));
    QVERIFY(dialog);
    // Binding to no model counts as success, yet builds no rows and gives the grid no address. OK
    // must then cope with having nothing to compare or write.
    QCOMPARE(dialog->setMemAPI(nullptr), S_OK);
    QVERIFY(dialog->rowButtons().isEmpty());
    QVERIFY(dialog->outputGrid()->namedAddress().isEmpty());
    // Empties the port of what was sent so far, so that the check after accept sees that call's
    // messages alone. Other tests drain it for the same reason.
    f.sentChanges();
    dialog->accept();
    QVERIFY(f.sentChanges().isEmpty());
    delete dialog.data();
}

void tst_OutputIsolation::secondModelBuildsNothing()
{
    DialogFixture f;
    ConsoleLink second;
    second.connect();
    // A second bind also returns success, but the dialog keeps its first model. Building again
    // would double the counts below from 36 to 72.
    QCOMPARE(f.dialog->setMemAPI(&second.model), S_OK);
    QCOMPARE(f.dialog->getMemAPI(), static_cast<IMemAPI *>(&f.link.model));
    QCOMPARE(f.dialog->rowButtons().size(), 36);
    QCOMPARE(f.dialog->findChildren<SafeOnOffButtonSignalBridge *>().size(), 36);
    QCOMPARE(f.dialog->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^output_ch_"))).size(), 36);
    // Before the second model goes.
    delete f.dialog.data();
}

void tst_OutputIsolation::layout()
{
    DialogFixture f;
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
    QCOMPARE(f.dialog->size(), QSize(500, 569));
    QCOMPARE(f.dialog->minimumSize(), QSize(500, 569));
    QCOMPARE(f.dialog->maximumSize(), QSize(500, 569));
    CGrid_orbix *grid = f.grid();
    QCOMPARE(grid->horCount(), 36);
    QCOMPARE(grid->verCount(), 10);
    // After the row range 0-35 the list gives the bit for each column in turn. Column 3 is bit 4
    // and column 5 is bit 7, so a click in column 5 sets 0x80 and not 0x20. Tests that compare
    // words depend on this order.
    QCOMPARE(grid->bitOrder(), QStringLiteral("0,35:0,1,2,4,3,7,5,6,9,8"));
    QVERIFY(grid->useParamBuffer());
    // Each column's SET ALL stands under it.
    const QPoint origin = grid->mapTo(f.dialog, QPoint(0, 0));
    const char *const columns[]
        = {"all", "eq", "comp", "delay", "fader", "on", "tomatrix", "chtomix", "insert", "patch"};
    for (int column = 0; column < 10; ++column) {
        auto *set = f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("output_set_all_") + columns[column]);
        QVERIFY(set);
        // The cell's rectangle is relative to the grid and the button's x to the dialog, so the
        // grid's origin is added before the two are compared.
        QCOMPARE(grid->index2PixelRect(QPoint(column, 0)).translated(origin).left(), set->x());
        QCOMPARE(set->y(), 475);
    }
    // The first argument is the row. Matrix rows have no "tomatrix" cell (column 6) and row 35 has
    // no "chtomix" cell (column 7), while row 32 does have column 6.
    QVERIFY(!grid->isCellEnabled(24, 6));
    QVERIFY(!grid->isCellEnabled(31, 6));
    QVERIFY(!grid->isCellEnabled(35, 7));
    QVERIFY(grid->isCellEnabled(32, 6));
    const QList<QLabel *> &labels = f.dialog->labels();
    QCOMPARE(labels[8]->text(), QStringLiteral("MIX 9"));
    QCOMPARE(labels[9]->text(), QStringLiteral("MIX10"));
    QCOMPARE(labels[31]->text(), QStringLiteral("MTRX8"));
    QCOMPARE(labels[35]->text(), QStringLiteral("ST BR"));
    QCOMPARE(labels[3]->y(), 46);
    QCOMPARE(labels[4]->y(), 63);
}

void tst_OutputIsolation::shortNamesRead_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    // The first character is in the highest byte: 4D 49 58 31 reads as M, I, X, 1.
    QTest::newRow("four characters") << int(0x4D495831) << "MIX1";
    // Reading ends at the first zero byte, so the 41 42 behind it does not show up as "AB".
    QTest::newRow("second byte zero") << int(0x4D004142) << "M";
    QTest::newRow("zero") << 0 << "";
    // The top bit makes this int negative, which would expose a sign-extending shift. The expected
    // text is split in two because the B and C after \xC4 would otherwise be taken as further hex
    // digits.
    QTest::newRow("Latin-1") << int(0xC4424300)
                             << QString::fromLatin1("\xC4"
                                                    "BC");
}

void tst_OutputIsolation::shortNamesRead()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    QCOMPARE(unpackShortName(value), name);
}

void tst_OutputIsolation::shortNamesWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("value");
    // Unused places are filled with spaces (0x20), not with the zeros the console may hold. The
    // two forms read alike but differ as numbers, which is why untouched names need the test
    // further down.
    QTest::newRow("two characters, spaces after") << "AB" << int(0x41422020);
    QTest::newRow("four characters") << "KICK" << int(0x4B49434B);
    QTest::newRow("empty") << "" << int(0x20202020);
    QTest::newRow("only the first four") << "SNARE" << int(0x534E4152);
}

void tst_OutputIsolation::shortNamesWritten()
{
    QFETCH(QString, name);
    QFETCH(int, value);
    QCOMPARE(packShortName(name), value);
}

void tst_OutputIsolation::untouchedNameGoesBackAsItCame()
{
    DialogFixture f;
    // "AB" as the console holds it: zero padded.
    f.link.console.setName(140, 0, 3, QStringLiteral("AB"));
    f.link.pump();
    QCOMPARE(f.link.model.getValue(140, 0, 3, 0, 0), 0x41420000);
    // The fixture's dialog read its names before the console changed this one, so a new dialog is
    // opened to start from the zero-padded value.
    delete f.dialog.data();
    HRESULT result = E_FAIL;
    f.dialog = dynamic_cast<Dialog *>(f.addOn->createEditor(2, &result));
    f.dialog->setMemAPI(&f.link.model);
    QCOMPARE(f.dialog->nameEditors()[3]->text(), QStringLiteral("AB"));
    // Another name is typed: that one goes out with spaces.
    f.dialog->nameEditors()[4]->setText(QStringLiteral("CD"));
    f.sentChanges();
    f.dialog->accept();
    QCOMPARE(f.link.model.getValue(140, 0, 3, 0, 0), 0x41420000);
    QCOMPARE(f.link.model.getValue(140, 0, 4, 0, 0), 0x43442020);
    // One key proves that row 3 was left out altogether. Packing its text "AB" again would have
    // given 0x41422020, which differs from the stored 0x41420000 and would have been sent.
    QCOMPARE(f.sentChanges(true), (QList<TParameterKey>{{140, 0, 4}}));
}

void tst_OutputIsolation::writeHook_data()
{
    QTest::addColumn<bool>("setsOtherBit");
    QTest::addColumn<int>("word");
    QTest::addColumn<int>("written");
    // Here the row holds 0x82 and 0x83 is written: the new bit is bit 0, ALL, so ALL wins and the
    // others are dropped, leaving 0x1. In the third case the row holds 0x1 and the same 0x83 adds
    // other bits, so ALL is dropped and 0x82 remains.
    QTest::newRow("ALL with others, ALL set") << false << 0x83 << 0x1;
    QTest::newRow("others without ALL") << false << 0x82 << 0x82;
    QTest::newRow("ALL with others, another set") << true << 0x83 << 0x82;
    QTest::newRow("ALL alone, another set") << true << 0x1 << 0x1;
    QTest::newRow("nothing") << true << 0x0 << 0x0;
}

void tst_OutputIsolation::writeHook()
{
    QFETCH(bool, setsOtherBit);
    QFETCH(int, word);
    QFETCH(int, written);
    DialogFixture f;
    // The row's word before the write, and the write the hook sees.
    const int before = setsOtherBit ? (word & 1) : (word & ~1);
    // A row that should start at zero needs no first write. Otherwise this sets the starting word,
    // because the result depends on which bits are new and not on the written word alone.
    if (before)
        QCOMPARE(f.grid()->setBitParam(kMixIsolate, 1, 0, before), S_OK);
    QCOMPARE(f.grid()->setBitParam(kMixIsolate, 1, 0, word), S_OK);
    QCOMPARE(f.grid()->getBitParam(kMixIsolate, 1, 0), written);
}

void tst_OutputIsolation::cancelWritesNothing()
{
    DialogFixture f;
    f.clickCell(2, 3);
    QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("output_set_all_eq")), Qt::LeftButton);
    QTest::mouseClick(f.row(5), Qt::LeftButton);
    QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("output_set_all_ch_safe_onoff")),
                      Qt::LeftButton);
    f.dialog->nameEditors()[0]->setText(QStringLiteral("XY"));
    // Confirms that there is something to throw away; without held writes and a switched row the
    // checks after Cancel would prove nothing.
    QVERIFY(f.grid()->hasHeldWrites());
    QVERIFY(f.row(5)->isOn());
    QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("cancelButton")), Qt::LeftButton);
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QVERIFY(f.sentChanges(true).isEmpty());
    QVERIFY(!f.link.model.canUndo());
    // Had the click on row 2, column 3 gone through, this word would hold bit 4 (0x10), and bit 1
    // as well from the SET ALL of the eq column.
    QCOMPARE(f.value("kSetupOutputIsolateMix", 1, 2), 0);
    QCOMPARE(f.value("kSetupOutputIsolateMix", 0, 5), 0);
}

void tst_OutputIsolation::okWritesAllInOneUndoStep()
{
    DialogFixture f;
    f.fromConsole(kStereoIsolate, 1, 3, 0x10);
    // MTRX8's switch is on before the dialog opens and on again at OK, so it is the one switch
    // that is not written: 35 are expected, not 36.
    f.fromConsole(kMatrixIsolate, 0, 7, 1);
    delete f.dialog.data();
    HRESULT result = E_FAIL;
    f.dialog = dynamic_cast<Dialog *>(f.addOn->createEditor(2, &result));
    f.dialog->setMemAPI(&f.link.model);
    // Snapshot of the words, switches and names in the model, taken in a fixed order so that the
    // lists before OK and after undo can be compared directly.
    const auto before = [&] {
        QList<int> values;
        for (int module : {kMixIsolate, kMatrixIsolate, kStereoIsolate}) {
            for (int element = 0; element < f.link.model.elementCount(module, 0); ++element)
                values << f.link.model.getValue(module, 0, element, 0, 0)
                       << f.link.model.getValue(module, 1, element, 0, 0);
        }
        for (int module : {140, 141, 142}) {
            for (int element = 0; element < f.link.model.elementCount(module, 0); ++element)
                values << f.link.model.getValue(module, 0, element, 0, 0);
        }
        return values;
    };
    const QList<int> old = before();
    // Every word, every switch and every name changes.
    QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("output_set_all_eq")), Qt::LeftButton);
    // Clearing and then setting all rows turns MTRX8 off and on again. It ends as it was read and
    // must count as unchanged, however often it was toggled.
    QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("output_clr_all_ch_safe_onoff")),
                      Qt::LeftButton);
    QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("output_set_all_ch_safe_onoff")),
                      Qt::LeftButton);
    // The text is N and what follows the tenth character of the editor's object name. That gives
    // each row its own name, such as "N25" for row 24, so a name written to the wrong row would
    // show.
    for (CNameEditor_orbix *editor : f.dialog->nameEditors())
        editor->setText(QStringLiteral("N%1").arg(editor->objectName().mid(10)));
    QVERIFY(!f.link.model.canUndo());
    f.sentChanges();
    QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("okButton")), Qt::LeftButton);
    QCOMPARE(f.dialog->result(), int(QDialog::Accepted));

    // The held words, then the 36 switches, then the 36 names, in row order.
    const QList<TParameterKey> sent = f.sentChanges(true);
    QCOMPARE(sent.size(), 36 + 35 + 36);
    // The held words may leave in any order, so they are gathered in a set: 36 different module
    // and element pairs mean that each row's word went out once.
    QSet<QPair<int, int>> words;
    for (int i = 0; i < 36; ++i) {
        QCOMPARE(sent[i].parameter, 1);
        words.insert({sent[i].moduleId, sent[i].index});
    }
    QCOMPARE(words.size(), 36);
    QList<TParameterKey> switches;
    for (int i = 0; i < 36; ++i) {
        const TParamId on = isolateOnParam(i);
        if (!(on.moduleId == kMatrixIsolate && on.index == 7))
            switches.append({on.moduleId, 0, on.index});
    }
    // Positions 0-35 hold the words, 36-70 the 35 switches and 71-106 the 36 names. If the number
    // of switches changes, the offset 71 below has to follow.
    QCOMPARE(sent.mid(36, 35), switches);
    for (int i = 0; i < 36; ++i) {
        const TParamId name = shortNameParam(i);
        QCOMPARE(sent[71 + i], (TParameterKey{name.moduleId, 0, name.index}));
    }
    // The console's 0x10 was in the word already and SET ALL of the eq column adds bit 1: 0x10 |
    // 0x02 = 0x12. Writing the column's bit alone would have lost the console's.
    QCOMPARE(f.value("kSetupOutputIsolateStereo", 1, 3), 0x12);
    QCOMPARE(f.link.console.name(141, 0, 0), QStringLiteral("N25 "));

    // One step gives every word, switch and whole name back.
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    QVERIFY(!f.link.model.canUndo());
    QCOMPARE(before(), old);
    // Read on the console's side, which shows that the undo was sent out too and did not just
    // restore the model.
    QCOMPARE(f.link.console.name(140, 0, 9), QStringLiteral("MX10"));
}

void tst_OutputIsolation::okWithoutChangesMakesNoStep()
{
    DialogFixture f;
    f.sentChanges();
    f.dialog->accept();
    QVERIFY(f.sentChanges(true).isEmpty());
    QVERIFY(!f.link.model.canUndo());
    // The names stay as the console holds them.
    QCOMPARE(f.link.console.name(140, 0, 9), QStringLiteral("MX10"));
}

// OK writes what the user changed in the dialog, not the rest as it was read.
void tst_OutputIsolation::okKeepsWhatTheConsoleChangedMeanwhile()
{
    DialogFixture f;
    // While the dialog is open: MIX 3's switch and MIX 4's name change on the console.
    f.fromConsole(kMixIsolate, 0, 2, 1);
    f.link.console.setName(140, 0, 3, QStringLiteral("VOX"));
    f.link.pump();
    // The open dialog does not follow the console: the model now has this switch on while the
    // button still shows off. OK therefore has to compare with what the dialog read at the start;
    // comparing with the model would switch MIX 3 off again.
    QVERIFY(!f.row(2)->isOn());
    // The user switches MIX 6 on and names MIX 7.
    QTest::mouseClick(f.row(5), Qt::LeftButton);
    f.dialog->nameEditors()[6]->setText(QStringLiteral("BASS"));
    f.sentChanges();
    f.dialog->accept();
    // Two keys, the user's own changes. MIX 3's switch or MIX 4's name here would mean that stale
    // values had overwritten the console's.
    QCOMPARE(f.sentChanges(true), (QList<TParameterKey>{{kMixIsolate, 0, 5}, {140, 0, 6}}));
    QCOMPARE(f.value("kSetupOutputIsolateMix", 0, 2), 1);
    QCOMPARE(f.link.console.value(kMixIsolate, 0, 2), 1);
    QCOMPARE(f.link.console.name(140, 0, 3), QStringLiteral("VOX"));
    QCOMPARE(f.link.console.value(kMixIsolate, 0, 5), 1);
    QCOMPARE(f.link.console.name(140, 0, 6), QStringLiteral("BASS"));
    // One step takes back the user's changes alone.
    QCOMPARE(f.link.model.undoRedo(true), S_OK);
    // Undo takes MIX 6 back to 0 while MIX 3 stays at 1, since the console's change is no part of
    // the dialog's step.
    QCOMPARE(f.value("kSetupOutputIsolateMix", 0, 5), 0);
    QCOMPARE(f.value("kSetupOutputIsolateMix", 0, 2), 1);
    QCOMPARE(f.link.console.name(140, 0, 3), QStringLiteral("VOX"));
    QCOMPARE(f.link.console.name(140, 0, 6), QStringLiteral("MIX7"));
}

void tst_OutputIsolation::rowSetAndClearRecordNoUndo()
{
    DialogFixture f;
    QSignalSpy toggled(f.row(7), &COnOffButton_orbix::toggled);
    QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("output_set_all_ch_safe_onoff")),
                      Qt::LeftButton);
    // The bulk button must make a row report its change exactly once, as the mirroring and the
    // lamps work from such reports.
    QCOMPARE(toggled.count(), 1);
    for (COnOffButton_orbix *row : f.dialog->rowButtons())
        QVERIFY(row->isOn());
    QVERIFY(!f.link.model.canUndo());
    QVERIFY(f.sentChanges().isEmpty());
}

void tst_OutputIsolation::mirroring_data()
{
    QTest::addColumn<int>("pairModule");
    QTest::addColumn<int>("pairIndex");
    QTest::addColumn<int>("row");
    // The row expected to follow. Partners are an even row and the odd one after it, so row 5
    // pairs with row 4, not with row 6.
    QTest::addColumn<int>("partner");
    QTest::newRow("MIX 1 and MIX 2") << 28 << 0 << 0 << 1;
    QTest::newRow("MIX 6 and MIX 5") << 28 << 5 << 5 << 4;
    // Module 90 holds the stereo pairing and counts from row 32: element 2 is row 34, whose
    // partner is row 35.
    QTest::newRow("ST BL and ST BR") << 90 << 2 << 34 << 35;
    QTest::newRow("unpaired") << 28 << -1 << 2 << 3;
}

void tst_OutputIsolation::mirroring()
{
    QFETCH(int, pairModule);
    QFETCH(int, pairIndex);
    QFETCH(int, row);
    QFETCH(int, partner);
    DialogFixture f;
    // An index of -1 stands for no pairing. Otherwise just one element of the pair is set, the
    // clicked row's own.
    if (pairIndex >= 0)
        f.fromConsole(pairModule, 0, pairIndex, 1);
    QTest::mouseClick(f.row(row), Qt::LeftButton);
    QVERIFY(f.row(row)->isOn());
    QCOMPARE(f.row(partner)->isOn(), pairIndex >= 0);
    // Switching off must be mirrored as well. In the unpaired case the partner was never on, so
    // this check holds there too.
    QTest::mouseClick(f.row(row), Qt::LeftButton);
    QVERIFY(!f.row(partner)->isOn());
}

void tst_OutputIsolation::gridRowMirroredOnce()
{
    DialogFixture f;
    f.fromConsole(28, 0, 6, 1);
    QSignalSpy updated(f.grid(), &CGrid_orbix::patchUpdated);
    f.clickCell(6, 5);
    // Column 5 is bit 7, so both words become 0x80. They are read from the grid, which holds them
    // back from the model until OK.
    QCOMPARE(f.grid()->getBitParam(kMixIsolate, 1, 7), 0x80);
    QCOMPARE(f.grid()->getBitParam(kMixIsolate, 1, 6), 0x80);
    // The row and its partner once each; the partner's report sets nothing more.
    QCOMPARE(updated.count(), 2);
    QCOMPARE(QSet<int>({updated[0][0].toInt(), updated[1][0].toInt()}), QSet<int>({6, 7}));
    // Held until OK.
    QCOMPARE(f.value("kSetupOutputIsolateMix", 1, 7), 0);
    // A row outside the channels reads nothing.
    f.dialog->outputGridPatchUpdated(36, 0, true);
    f.dialog->outputGridPatchUpdated(-1, 0, true);
}

void tst_OutputIsolation::rowsOutsideTheChannelsChangeNothing_data()
{
    QTest::addColumn<bool>("grid"); // the grid's report, or a row button's
    QTest::addColumn<int>("row");
    QTest::newRow("grid, -1") << true << -1;
    QTest::newRow("grid, 36") << true << 36;
    QTest::newRow("button, -1") << false << -1;
    QTest::newRow("button, 36") << false << 36;
}

void tst_OutputIsolation::rowsOutsideTheChannelsChangeNothing()
{
    QFETCH(bool, grid);
    QFETCH(int, row);
    DialogFixture f;
    // The first and last pairs differ, then are paired: a mirror would show.
    QTest::mouseClick(f.row(0), Qt::LeftButton);
    f.clickCell(0, 5);
    QTest::mouseClick(f.row(35), Qt::LeftButton);
    f.clickCell(35, 3);
    f.fromConsole(28, 0, 0, 1);
    f.fromConsole(28, 0, 1, 1);
    f.fromConsole(90, 0, 2, 1);
    f.fromConsole(90, 0, 3, 1);
    // Records all a stray mirror could alter: the switch and ten cells of each row, and the lamps
    // of the 20 GEQ units and 8 effects.
    const auto state = [&f] {
        QStringList shown;
        for (int c = 0; c < f.grid()->horCount(); ++c) {
            QString line = f.row(c)->isOn() ? QStringLiteral("on ") : QStringLiteral("off ");
            for (int column = 0; column < f.grid()->verCount(); ++column)
                line += QString::number(f.grid()->valueAt(c, column));
            shown.append(line);
        }
        for (int unit = 0; unit < 20; ++unit)
            shown.append(QStringLiteral("GEQ%1 %2").arg(unit).arg(f.lamp(f.dialog->geqIndicator(unit))));
        for (int unit = 0; unit < 8; ++unit)
            shown.append(QStringLiteral("FX%1 %2").arg(unit).arg(f.lamp(f.dialog->effectIndicator(unit))));
        return shown;
    };
    const QStringList before = state();
    QCOMPARE(before.first().left(3), QStringLiteral("on "));
    // Row 0 is on and row 1 off although they are now paired, so pairing alone does not level the
    // rows. A mirror set off by a wrong index would.
    QCOMPARE(before.at(1).left(4), QStringLiteral("off "));
    f.sentChanges();
    QSignalSpy updated(f.grid(), &CGrid_orbix::patchUpdated);

    // Both values are tried because a wrongly changed row may already have the state that one of
    // them asks for.
    for (bool on : {true, false}) {
        if (grid)
            f.dialog->outputGridPatchUpdated(row, 0, on);
        else
            f.dialog->safeOnOffButtonToggled(row, on);
    }
    QCOMPARE(state(), before);
    QCOMPARE(updated.count(), 0);
    QVERIFY(f.sentChanges().isEmpty());
}

void tst_OutputIsolation::geqLamp()
{
    DialogFixture f;
    // GEQ 1 inserted into MIX 1 (57), GEQ 2 into nothing on an output (10).
    QCOMPARE(f.link.model.setValue(138, 0, 0, 57, kFromConsole, 0), S_OK);
    QCOMPARE(f.link.model.setValue(138, 0, 1, 10, kFromConsole, 0), S_OK);
    f.dialog->updateIsolationIndicators();
    CPixmapSwitcher_orbix *geq1 = f.dialog->geqIndicator(0);
    QCOMPARE(f.lamp(geq1), 1);
    QTest::mouseClick(f.row(0), Qt::LeftButton);
    // The row's switch alone does not light the lamp; the row also needs a cell that covers the
    // insert, which the loop below adds.
    QCOMPARE(f.lamp(geq1), 1);
    // Either column is enough: 0 is "all" and 8 is "insert". The second click clears the cell, so
    // each column is tested without the other.
    for (int column : {0, 8}) {
        f.clickCell(0, column);
        QCOMPARE(f.lamp(geq1), 0);
        f.clickCell(0, column);
        QCOMPARE(f.lamp(geq1), 1);
    }
    f.clickCell(0, 8);
    QCOMPARE(f.lamp(geq1), 0);
    // The insert cell stays set while the row is switched off, which shows that the lamp needs
    // both.
    QTest::mouseClick(f.row(0), Qt::LeftButton);
    QCOMPARE(f.lamp(geq1), 1);
    QCOMPARE(f.lamp(f.dialog->geqIndicator(1)), 1);
}

void tst_OutputIsolation::effectLamps()
{
    DialogFixture f;
    // Effect 1: insert point 0 on MIX 3 (dark), insert point 1 on MTRX1 (lit).
    f.link.model.setValue(137, 0, 0, 81 + 2, kFromConsole, 0);
    // The parameter is the insert point, the element the effect, and the value 81 plus the row: 81
    // + 24 = 105 is MTRX1. With the two points on different channels, a rule that looked at the
    // first alone would keep this effect dark.
    f.link.model.setValue(137, 1, 0, 81 + 24, kFromConsole, 0);
    // Effect 2: both on MIX 3.
    f.link.model.setValue(137, 0, 1, 81 + 2, kFromConsole, 0);
    f.link.model.setValue(137, 1, 1, 81 + 2, kFromConsole, 0);
    f.dialog->updateIsolationIndicators();
    CPixmapSwitcher_orbix *effect1 = f.dialog->effectIndicator(0);
    QCOMPARE(f.lamp(effect1), 1);
    QTest::mouseClick(f.row(24), Qt::LeftButton);
    f.clickCell(24, 0);
    QCOMPARE(f.lamp(effect1), 0);
    // A grid change on the dark channel leaves the effect lit (the rule looks at both).
    f.clickCell(2, 3);
    QCOMPARE(f.lamp(effect1), 0);
    // MIX 3 now has a cell set, but its row is off and the cell is neither "all" nor "insert", so
    // the second effect stays dark until both conditions are met below.
    QCOMPARE(f.lamp(f.dialog->effectIndicator(1)), 1);
    QTest::mouseClick(f.row(2), Qt::LeftButton);
    f.clickCell(2, 8);
    QCOMPARE(f.lamp(f.dialog->effectIndicator(1)), 0);
    // Nothing inserted: dark.
    QCOMPARE(f.lamp(f.dialog->effectIndicator(7)), 1);
}

void tst_OutputIsolation::activeEffects()
{
    DialogFixture f;
    // From the factory all eight effects are active: they take GEQ units 13-20.
    for (int u = 0; u < 20; ++u)
        QCOMPARE(f.dialog->geqIndicator(u)->isHidden(), u >= 12);
    f.fromConsole(117, 0, 0, 0);
    // The dialog takes up the new number of effects through posted work, so the lamps are up to
    // date only once that has been delivered.
    QCoreApplication::sendPostedEvents();
    for (int u = 0; u < 20; ++u)
        QVERIFY(!f.dialog->geqIndicator(u)->isHidden());
    f.fromConsole(117, 0, 0, 3);
    QCoreApplication::sendPostedEvents();
    // isHidden is used since the dialog is never shown in this test, and isVisible would be false
    // for all its lamps.
    for (int e = 0; e < 8; ++e)
        QCOMPARE(f.dialog->effectIndicator(e)->isHidden(), e >= 3);
    // Active effects take units from the end, so hiding starts at 20 minus their number: 17 for
    // three effects, 12 for eight and none for zero.
    for (int u = 12; u < 20; ++u)
        QCOMPARE(f.dialog->geqIndicator(u)->isHidden(), u >= 17);
    QVERIFY(!f.dialog->geqIndicator(0)->isHidden());
}

void tst_OutputIsolation::cursor()
{
    DialogFixture f;
    const QList<QLabel *> &labels = f.dialog->labels();
    // Row 0 is remembered from the start but not painted, so the first real highlight comes with a
    // cursor move or an enter event.
    QCOMPARE(f.dialog->highlightedRow(), 0);
    QVERIFY(!labels[0]->autoFillBackground());
    f.dialog->outputCursorMoved(0, 4);
    QCOMPARE(labels[4]->palette().color(QPalette::Window), QColor(204, 204, 204));
    QCOMPARE(labels[4]->palette().color(QPalette::WindowText), QColor(128, 75, 0));
    // A position outside the rows removes the colours but keeps row 4 as the remembered one, which
    // the enter event below brings back.
    for (int row : {36, -1}) {
        f.dialog->outputCursorMoved(0, row);
        QCOMPARE(labels[4]->palette().color(QPalette::Window), QColor(31, 32, 42));
        QCOMPARE(f.dialog->highlightedRow(), 4);
    }
    // The remembered row again changes nothing.
    f.dialog->outputCursorMoved(0, 4);
    QCOMPARE(labels[4]->palette().color(QPalette::Window), QColor(31, 32, 42));
    // Entering the grid paints the remembered row even though the cursor reports no move; leaving
    // restores the normal colours without forgetting the row.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(f.grid(), &enter);
    QCOMPARE(labels[4]->palette().color(QPalette::Window), QColor(204, 204, 204));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(f.grid(), &leave);
    QCOMPARE(labels[4]->palette().color(QPalette::WindowText), QColor(255, 150, 0));
}

void tst_OutputIsolation::executeRunsAndDeletes_data()
{
    QTest::addColumn<bool>("goneWhileRunning");
    QTest::newRow("cancelled") << false;
    QTest::newRow("destroyed while it runs (the editor closing)") << true;
}

void tst_OutputIsolation::executeRunsAndDeletes()
{
    QFETCH(bool, goneWhileRunning);
    DialogFixture f;
    QTimer answer;
    // execute blocks in the dialog's own event loop, so the answer has to come from a timer
    // started beforehand. It repeats, and does nothing until the dialog is the active modal
    // window.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != f.dialog.data())
            return;
        // The object whose execute is still on the stack disappears here. execute has to notice
        // this after its loop and return S_OK without touching members.
        if (goneWhileRunning)
            delete f.dialog.data();
        else
            QTest::mouseClick(f.dialog->findChild<COnOffButton_orbix *>(QStringLiteral("cancelButton")),
                              Qt::LeftButton);
    });
    answer.start(10);
    QCOMPARE(f.dialog->execute(), S_OK);
    answer.stop();
    // After Cancel the dialog still exists when execute returns, as its deletion is deferred; the
    // explicit DeferredDelete delivery below carries it out.
    QCOMPARE(f.dialog.isNull(), goneWhileRunning);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.dialog);
}

void tst_OutputIsolation::screenshot()
{
    DialogFixture f;
    f.fromConsole(117, 0, 0, 3);
    f.link.model.setValue(137, 0, 0, 81, kFromConsole, 0);
    for (int c : {0, 1, 5, 24})
        QTest::mouseClick(f.row(c), Qt::LeftButton);
    f.clickCell(1, 1);
    f.clickCell(1, 3);
    f.clickCell(5, 9);
    f.clickCell(24, 2);
    f.dialog->outputCursorMoved(0, 5);
    f.dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.dialog));
    const QImage image = f.dialog->grab().toImage();
    QCOMPARE(image.size(), QSize(500, 569));
    const QLabel *label = f.dialog->labels()[5];
    QCOMPARE(image.pixelColor(label->mapTo(f.dialog, QPoint(label->width() - 2, 1))), QColor(204, 204, 204));
    // The first effect is inserted into MIX 1 (81 + 0), whose row is on but has no cell set, so
    // even that lamp stays dark.
    for (int e = 0; e < 8; ++e)
        QCOMPARE(f.lamp(f.dialog->effectIndicator(e)), 1);
    // Without the variable the test still checks size and colour but writes no file.
    const QString file = qEnvironmentVariable("ORBIX_OUTPUTISOLATION_PNG");
    if (!file.isEmpty())
        QVERIFY(image.save(file));
}

QTEST_MAIN(tst_OutputIsolation)
#include "tst_outputisolation.moc"

// The patch pages: the grid editor's headers on their cells, the row names and labels,
// the slot display, the column addresses, the masks, the patch question and the bulk
// commands, against the console model and the simulated console.
#include "patchpagetestsupport.h"

#include <cpatcheditor.h>
#include <patchgrid.h>
#include <patchrowheader.h>

#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <fakememapi.h>
#include <statedisplaywidget_orbix.h>
#include <tnameobserver.h>

#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>

using namespace PatchPageTest;

namespace {

// A model that answers values and texts from tables of the test.
class TableModel : public TestLib::FakeMemAPI
{
public:
    QMap<QPair<int, int>, int> values; // (module, parameter) at element 0
    QList<TMemProxy_orbix *> bound;
    // The element is ignored, and a pair not in the table reads as 0.
    int getValue(int module, int parameter, int, int, int) override { return values.value({module, parameter}); }
    // The text spells out the table, value and flags it was asked for, so a test can read the
    // request from the label: table 23, value 4, flags 0 gives T23:4:0.
    HRESULT valueText(short, int table, QString *text, int, int value, int flags, int, int) override
    {
        *text = QStringLiteral("T%1:%2:%3").arg(table).arg(value).arg(flags);
        return S_OK;
    }
    // Notes the proxy without connecting it to anything. The pointers are not owned and are good
    // for as long as the widget that holds the observer.
    HRESULT bindProxy(TMemProxy_orbix *proxy, int) override
    {
        bound.append(proxy);
        return S_OK;
    }
};

QList<CLabelDisplay_orbix *> labelsOf(QWidget *cell)
{
    return cell->findChildren<CLabelDisplay_orbix *>();
}

// Reads the colour of the first label, so the cell must have at least one.
QColor labelForeground(QWidget *cell)
{
    return labelsOf(cell).front()->palette().color(QPalette::WindowText);
}

} // namespace

// Qt Test runs each function ending in _data first and then the test of the same name once per
// row. Each test builds its own model or Fixture, so values, preferences and scripted answers do
// not carry over from one to the next; the pictures are registered once for all.
class tst_PatchPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerPictures(); }

    // Rows count from 1 here, while the page's row cells count from 0. MIX numbers are padded to
    // two places, so 9 gives "MIX 9" and 10 gives "MIX10". 1 to 43 are the rows of the output
    // page; 0 and 44 lie just outside and give an empty label.
    void outputRowLabels_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1 << "MIX 1";
        QTest::newRow("9") << 9 << "MIX 9";
        QTest::newRow("10") << 10 << "MIX10";
        QTest::newRow("24") << 24 << "MIX24";
        QTest::newRow("25") << 25 << "MTRX 1";
        QTest::newRow("36") << 36 << "ST BR";
        QTest::newRow("37") << 37 << "MONITOR L";
        QTest::newRow("43") << 43 << "CUE R";
        QTest::newRow("44") << 44 << "";
        QTest::newRow("0") << 0 << "";
    }
    void outputRowLabels()
    {
        QFETCH(int, row);
        QFETCH(QString, label);
        // The output labels need no model, so null is passed.
        QCOMPARE(NSPatchGrid::rowDisplayName(nullptr, false, static_cast<signed char>(row), false), label);
    }

    // The row counts from 1 and the model's value from 0, so row 5 asks for value 4 and row 64 for
    // value 63. The last argument arrives as the flags. Without a model the label is empty.
    void inputRowLabelsAreTheConsolesChannelNames()
    {
        TableModel model;
        QCOMPARE(NSPatchGrid::rowDisplayName(nullptr, true, 5, false), QString());
        QCOMPARE(NSPatchGrid::rowDisplayName(&model, true, 5, false), QStringLiteral("T23:4:0"));
        QCOMPARE(NSPatchGrid::rowDisplayName(&model, true, 64, true), QStringLiteral("T23:63:1"));
    }

    // One numbering covers the rows of both sides: channels from 0, mixes from 64, matrices from
    // 88, stereo outs from 96, and from 100 to 106 the monitor rows, which have no name to edit.
    // The address starts with the place inside its block as two hex digits: 63 gives 3f, and 99
    // gives 99 - 96 = 03.
    void rowNameEditors_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("address"); // empty: no observer
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QColor>("colour");
        const QColor green(0, 255, 0), pink(255, 165, 165), untouched(1, 2, 3);
        QTest::newRow("0") << 0 << "00kNameInputChannel/kNameShort" << false << green;
        QTest::newRow("63") << 63 << "3fkNameInputChannel/kNameShort" << false << green;
        QTest::newRow("64") << 64 << "00kNameMixModule/kNameShort" << false << pink;
        QTest::newRow("88") << 88 << "00kNameMatrixModule/kNameShort" << false << pink;
        QTest::newRow("96") << 96 << "00kNameStereoOutModule/kNameShort" << false << pink;
        QTest::newRow("99") << 99 << "03kNameStereoOutModule/kNameShort" << false << pink;
        // A monitor row becomes read-only but keeps its colours; numbers outside the range, 107
        // and -1, leave the editor wholly as it was.
        QTest::newRow("100") << 100 << "" << true << untouched;
        QTest::newRow("106") << 106 << "" << true << untouched;
        QTest::newRow("107") << 107 << "" << false << untouched;
        QTest::newRow("-1") << -1 << "" << false << untouched;
    }
    void rowNameEditors()
    {
        QFETCH(int, number);
        QFETCH(QString, address);
        QFETCH(bool, readOnly);
        QFETCH(QColor, colour);
        TableModel model;
        CNameEditor_orbix editor;
        // A text colour that no row sets, so an editor left alone can be told from one that was
        // coloured.
        editor.setColours(QColor(1, 2, 3), QColor(30, 20, 49));
        NSPatchGrid::bindRowNameEditor(&editor, number, &model);
        QCOMPARE(editor.isReadOnly(), readOnly);
        QCOMPARE(editor.palette().color(QPalette::Text), colour);
        // The observer is made as a child of the editor, which is how it is found here and why it
        // goes when the editor goes.
        auto *observer = editor.findChild<TNameObserver_orbix *>();
        QCOMPARE(observer != nullptr, !address.isEmpty());
        if (observer) {
            QCOMPARE(observer->namedAddress(), address);
            QCOMPARE(model.bound, QList<TMemProxy_orbix *>{observer});
            // Short names have four characters; the limit is checked just where an observer is
            // expected.
            QCOMPARE(editor.maxLength(), 4);
        }
    }

    // With machine 1, 2 or 3 the type picks the state, and the two sides can differ: machine 1
    // with type 4 shows 2 on the input side and 1 on the output side. With machine 0 the ports
    // pick it, each side by its own: port 5 shows 1, output port 3 shows 2, and ports 1, 2 and 6
    // show 0.
    void slotDisplayState_data()
    {
        QTest::addColumn<int>("machine");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("inPort");
        QTest::addColumn<int>("outPort");
        QTest::addColumn<int>("inputSide");
        QTest::addColumn<int>("outputSide");
        QTest::newRow("m1 t2") << 1 << 2 << 0 << 0 << 0 << 0;
        QTest::newRow("m1 t3") << 1 << 3 << 0 << 0 << 1 << 1;
        QTest::newRow("m1 t4") << 1 << 4 << 0 << 0 << 2 << 1;
        QTest::newRow("m1 t5") << 1 << 5 << 0 << 0 << 2 << 1;
        QTest::newRow("m1 t6") << 1 << 6 << 0 << 0 << 2 << 2;
        QTest::newRow("m2 t4") << 2 << 4 << 0 << 0 << 2 << 2;
        QTest::newRow("m2 t5") << 2 << 5 << 0 << 0 << 2 << 2;
        QTest::newRow("m2 t6") << 2 << 6 << 0 << 0 << 1 << 1;
        QTest::newRow("m3 t6") << 3 << 6 << 0 << 0 << 2 << 2;
        QTest::newRow("m1 t7") << 1 << 7 << 0 << 0 << 2 << 2;
        // Type 4 is set here too, yet both sides show 0: with machine 0 the type has no say.
        QTest::newRow("m0 ports 1, 2") << 0 << 4 << 1 << 2 << 0 << 0;
        QTest::newRow("m0 port 5") << 0 << 0 << 5 << 5 << 1 << 1;
        QTest::newRow("m0 port 6") << 0 << 0 << 6 << 6 << 0 << 0;
        QTest::newRow("m0 ports 5, 3") << 0 << 0 << 5 << 3 << 1 << 2;
    }
    void slotDisplayState()
    {
        QFETCH(int, machine);
        QFETCH(int, type);
        QFETCH(int, inPort);
        QFETCH(int, outPort);
        QFETCH(int, inputSide);
        QFETCH(int, outputSide);
        TableModel model;
        // The model answers by module and parameter: 197 holds the machine and type, 354 the two
        // ports.
        model.values = {{{197, 8}, machine}, {{197, 7}, type}, {{354, 1}, inPort}, {{354, 8}, outPort}};
        StateDisplayWidget_orbix display;
        // The states run from 0 to 2, one sub-image for each.
        display.setnSubImages(3);
        NSPatchGrid::showCascadeState(&model, &display, NSPatchGrid::kInputSide);
        QCOMPARE(display.value(), inputSide);
        // The same display is used again, so this call must replace the input side's state.
        NSPatchGrid::showCascadeState(&model, &display, NSPatchGrid::kOutputSide);
        QCOMPARE(display.value(), outputSide);
    }

    // An unresolved name keeps its columns, inert, so the next group's stay in place.
    void unresolvedGroupsKeepTheirColumns()
    {
        // Declared before the grid, so the grid bound to it is destroyed first.
        CConsoleMemAPI_orbix model;
        CGrid_orbix grid;
        grid.setHorCount(43);
        grid.setVerCount(40);
        grid.setPlainNumbers(true);
        // As the pages: the grid's own address binds it, the appended ones make its columns.
        grid.setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));
        TParamNameEntry names[]
            = {{"kNoSuchBlock/kNothing", 0xFFFF, 0xFFFF}, {"kPatchInInput/kPatchIn", 0xFFFF, 0xFFFF}, {nullptr, 0, 0}};
        model.resolveNames(names);
        QCOMPARE(names[0].moduleId, TParamNameEntry::kUnresolved);
        // The first two numbers of a group multiply to its columns: 4 x 2 = 8 for the unresolved
        // name, then 3 x 1 = 3 for the resolved one, 11 in all.
        const TPatchAddressGroup groups[] = {{4, 2, 1, 0}, {3, 1, 1, 0}};
        // A missing grid, name table or group table appends nothing and returns 0. The count of 11
        // below also shows that these calls left no columns behind.
        QCOMPARE(NSPatchGrid::appendAddressGroups(nullptr, names, groups, 2), 0);
        QCOMPARE(NSPatchGrid::appendAddressGroups(&grid, nullptr, groups, 2), 0);
        QCOMPARE(NSPatchGrid::appendAddressGroups(&grid, names, nullptr, 2), 0);
        QCOMPARE(NSPatchGrid::appendAddressGroups(&grid, names, groups, 2), 11);
        QCOMPARE(grid.appendedAddressCount(), 11);
        // The columns' keys are read after binding, as they would be on a page.
        model.bindWidgetTree(&grid, 0);
        TParameterKey key;
        // Columns 0 to 7 belong to the unresolved name and have no key. Were they dropped instead,
        // the second group would start at column 0 and each later ball would stand under the wrong
        // header.
        for (int column = 0; column < 8; ++column)
            QVERIFY(!grid.rowKey(column, &key));
        for (int element = 0; element < 3; ++element) {
            QVERIFY(grid.rowKey(8 + element, &key));
            QCOMPARE(key, (TParameterKey{names[1].moduleId, names[1].parameterId, element}));
        }
    }

    // Scrolled, the header strips stay over and beside their cells, every fourth row
    // followed by two more pixels.
    void headersStayOnTheirCells()
    {
        Fixture fixture;
        auto *window = fixture.open<InputPatchIEditorExtensions>();
        // Smaller than the whole grid, so that there is something to scroll.
        window->resize(785, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CPatchEditor *editor = window->patchEditor();
        CGrid_orbix *grid = editor->grid();
        QCOMPARE(window->rowCells().size(), 64);
        // Everything is mapped to window coordinates, so the check holds before and after
        // scrolling only if headers and grid move together. The rows and columns are taken from
        // the ends and from both sides of a gap, such as 3 and 4.
        const auto check = [&] {
            for (int row : {0, 3, 4, 7, 8, 33, 63}) {
                const QRect cell = grid->index2PixelRect(QPoint(0, row));
                const int cellY = grid->mapTo(window, cell.topLeft()).y();
                QCOMPARE(window->rowCells()[row]->mapTo(window, QPoint(0, 0)).y(), cellY);
            }
            for (int column : {0, 3, 4, 47, 88, 135}) {
                const QRect cell = grid->index2PixelRect(QPoint(column, 0));
                const int cellX = grid->mapTo(window, cell.topLeft()).x();
                const int headerX = editor->columnHeaderGroup()->mapTo(window, QPoint(0, 0)).x();
                // A cell is 14 pixels wide and each full group of four adds 2: column 3 starts at
                // 42, column 4 at 56 + 2 = 58, and column 135 at 1890 + 66 = 1956.
                QCOMPARE(cellX - headerX, 14 * column + 2 * (column / 4));
            }
        };
        check();
        QScrollArea *view = editor->scrollView();
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        // Without a real scroll the second check would only repeat the first.
        QVERIFY(view->verticalScrollBar()->value() > 0);
        check();
    }

    void theFillerFollowsTheScrollBar()
    {
        Fixture fixture;
        auto *window = fixture.open<InputPatchIEditorExtensions>();
        CPatchEditor *editor = window->patchEditor();
        QScrollBar *bar = editor->scrollView()->horizontalScrollBar();
        QFrame *filler = editor->scrollBarFiller();
        QVERIFY(filler);
        // The events are handed straight to the filter, so no layout has to make the bar appear.
        // The filter answers true for the bar's show and hide, and false for its other events and
        // for other widgets.
        QShowEvent show;
        QVERIFY(editor->eventFilter(bar, &show));
        // The window is never shown here, so isVisible() would be false in both cases;
        // isVisibleTo() tells whether the filler would show along with its parent.
        QVERIFY(filler->isVisibleTo(filler->parentWidget()));
        QHideEvent hide;
        QVERIFY(editor->eventFilter(bar, &hide));
        QVERIFY(!filler->isVisibleTo(filler->parentWidget()));
        QEvent other(QEvent::Resize);
        QVERIFY(!editor->eventFilter(bar, &other));
        QVERIFY(!editor->eventFilter(editor->grid(), &show));
    }

    void theCursorRowIsHighlighted()
    {
        Fixture fixture;
        auto *window = fixture.open<OutputPatchIEditorExtensions>();
        const QList<QWidget *> &cells = window->rowCells();
        QCOMPARE(cells.size(), 43);
        // The two resting colours differ, so putting a row back needs to know its kind: row 5 is a
        // bus and row 37 a monitor row.
        const QColor highlighted(51, 102, 214), bus(255, 150, 0), monitor(255, 255, 255);
        window->cursorMoved(0, 5);
        QCOMPARE(labelForeground(cells[5]), highlighted);
        // A move along the same row changes the column alone and keeps the row current.
        window->cursorMoved(3, 5);
        QCOMPARE(window->currentRow(), 5);
        window->cursorMoved(0, 37);
        QCOMPARE(labelForeground(cells[5]), bus);
        QCOMPARE(labelForeground(cells[37]), highlighted);
        // Row 99 is past the 43 rows: the old row gets its colour back and no row is current.
        window->cursorMoved(0, 99);
        QCOMPARE(labelForeground(cells[37]), monitor);
        QCOMPARE(window->currentRow(), -1);
    }

    // A name typed into a row reaches the console; Escape puts back the stored one.
    void rowNamesAreEdited()
    {
        Fixture fixture;
        auto *window = fixture.open<OutputPatchIEditorExtensions>();
        auto *editor = window->rowCells()[2]->findChild<CNameEditor_orbix *>();
        // The stored name must not be empty, or typing over it would prove less.
        const QString stored = editor->text();
        QVERIFY(!stored.isEmpty());
        editor->setFocus();
        // With the old name selected, the typed one replaces it; otherwise the four-character
        // limit would leave no room.
        editor->selectAll();
        QTest::keyClicks(editor, "KEYS");
        QTest::keyClick(editor, Qt::Key_Return);
        // Element 2 is the third mix, the name behind the row cell at index 2. Return sends it to
        // the model at once.
        QCOMPARE(fixture.link.model.name(140, 0, 2), QStringLiteral("KEYS"));
        editor->selectAll();
        QTest::keyClicks(editor, "XY");
        // Escape drops the edit: the editor goes back to the name in the model, and the model is
        // not written.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(editor->text(), QStringLiteral("KEYS"));
        QCOMPARE(fixture.link.model.name(140, 0, 2), QStringLiteral("KEYS"));
        // From the console.
        fixture.link.model.setName(140, 0, 2, QStringLiteral("BASS"), IMemAPI::editToken(0), 1);
        // Waits with the event loop running, because the editor need not have the new name when
        // setName() returns.
        QTRY_COMPARE(editor->text(), QStringLiteral("BASS"));
    }

    void rowCellsOfTheOutputPage()
    {
        Fixture fixture;
        auto *window = fixture.open<OutputPatchIEditorExtensions>();
        // Cells count from 0, so index 36 is row 37, the first monitor row.
        QWidget *monitorL = window->rowCells()[36];
        QCOMPARE(labelsOf(monitorL).front()->text(), QStringLiteral("MONITOR L"));
        QVERIFY(monitorL->findChild<CNameEditor_orbix *>()->isReadOnly());
        // Index 35 is number 35 + 64 = 99 in the row name numbering, the fourth stereo out, hence
        // the prefix 03.
        auto *stBR = window->rowCells()[35]->findChild<CNameEditor_orbix *>();
        QCOMPARE(stBR->findChild<TNameObserver_orbix *>()->namedAddress(),
                 QStringLiteral("03kNameStereoOutModule/kNameShort"));
    }

    // Each of the eight effects has two columns, so a count of n leaves the first 2 x n open and
    // masks the rest: 3 on the input page masks from 120 + 6 = 126, and 8 masks none.
    void effectMasks_data()
    {
        QTest::addColumn<bool>("output");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstMasked"); // -1: none of the effect columns
        // The effect columns come last: they start at 120 on the input page and at 88 on the
        // output page, after 24 OMNI and 64 slot columns.
        const int in = 120, out = 88;
        QTest::newRow("input 0") << false << 0 << in;
        QTest::newRow("input 3") << false << 3 << in + 6;
        QTest::newRow("input 8") << false << 8 << -1;
        QTest::newRow("output 0") << true << 0 << out;
        QTest::newRow("output 3") << true << 3 << out + 6;
        QTest::newRow("output 8") << true << 8 << -1;
    }
    void effectMasks()
    {
        QFETCH(bool, output);
        QFETCH(int, count);
        QFETCH(int, firstMasked);
        Fixture fixture;
        // The cast gives both branches of the choice one type, the base class of the pages.
        CPatchPage *page = output ? static_cast<CPatchPage *>(fixture.open<OutputPatchIEditorExtensions>())
                                  : fixture.open<InputPatchIEditorExtensions>();
        CGrid_orbix *grid = page->grid();
        const int first = output ? 88 : 120;
        page->slotUpdateEffectNums(count);
        // Row 0 stands for the others: it is a channel on one page and a mix on the other, and
        // both may use the effect columns.
        for (int column = first; column < first + 16; ++column)
            QCOMPARE(grid->isCellMasked(0, column), firstMasked >= 0 && column >= firstMasked);
        // Counts outside 0-8 change nothing.
        page->slotUpdateEffectNums(9);
        page->slotUpdateEffectNums(-1);
        // The same expectation again, so a count that is refused must leave the earlier mask
        // standing.
        for (int column = first; column < first + 16; ++column)
            QCOMPARE(grid->isCellMasked(0, column), firstMasked >= 0 && column >= firstMasked);
        if (output) {
            // The monitor rows stay masked on the OMNI and slot outputs.
            QVERIFY(grid->isCellMasked(36, 0) && grid->isCellMasked(38, 87));
            QVERIFY(!grid->isCellMasked(39, 0));
            // Row 24 is the first after the 24 mixes. Its cell on the first effect column is
            // disabled whatever the count, apart from the masks the count sets.
            QVERIFY(!grid->isCellEnabled(24, 88));
        }
    }

    void theConsolesEffectCountMasksAtAttach()
    {
        Fixture fixture;
        // Set before the window exists, so the page has to read the count when the model is
        // attached, without waiting for a change. Three effects open columns 120 to 125.
        fixture.set("kNumActiveFx/kActiveFx", 0, 3);
        auto *window = fixture.open<InputPatchIEditorExtensions>();
        QVERIFY(!window->grid()->isCellMasked(0, 125));
        QVERIFY(window->grid()->isCellMasked(0, 126));
    }

    // Buses are written as their row plus 1: row 4 gives 5 and row 35 gives 36. The monitor rows
    // have values of their own that do not follow the row order: TALKBACK on row 39 is 192, and
    // OSC on row 40 is 191.
    void outputColumnsWriteTheirSources_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("value");
        QTest::newRow("MIX 5 to OMNI 1") << 4 << 0 << QByteArray("kPatchOutOMNIOutSrc/kPatchOut") << 0 << 5;
        QTest::newRow("ST BR to OMNI 24") << 35 << 23 << QByteArray("kPatchOutOMNIOutSrc/kPatchOut") << 23 << 36;
        QTest::newRow("TALKBACK") << 39 << 2 << QByteArray("kPatchOutOMNIOutSrc/kPatchOut") << 2 << 192;
        QTest::newRow("OSC") << 40 << 2 << QByteArray("kPatchOutOMNIOutSrc/kPatchOut") << 2 << 191;
        QTest::newRow("CUE R") << 42 << 2 << QByteArray("kPatchOutOMNIOutSrc/kPatchOut") << 2 << 194;
        // Past the 24 OMNI columns each slot takes 16, so this is column 44. The output number is
        // part of the parameter's name and the slot is the element, counted from 0.
        QTest::newRow("MIX 1 to slot 2 output 5")
            << 0 << 24 + 16 + 4 << QByteArray("kPatchOutSlotOutSrc/kSlotOut5") << 1 << 1;
    }
    void outputColumnsWriteTheirSources()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QByteArray, address);
        QFETCH(int, element);
        QFETCH(int, value);
        Fixture fixture;
        auto *window = fixture.open<OutputPatchIEditorExtensions>();
        // 24 OMNI, 64 slot and 16 effect columns.
        QCOMPARE(window->grid()->appendedAddressCount(), 104);
        Fixture::click(window->grid(), row, column);
        QCOMPARE(fixture.value(address.constData(), element), value);
        // Read by column, the grid gives the row of the ball, not the value written.
        QCOMPARE(window->grid()->getValue(column, true), row);
        // The grid's own address was never written: no input channel changed.
        for (int channel = 0; channel < 64; ++channel)
            QCOMPARE(fixture.value("kPatchInInput/kPatchIn", channel), 0);
    }

    void directOutColumnsWriteTheChannelsDirectOut()
    {
        Fixture fixture;
        auto *window = fixture.open<DirectOutPatchIEditorExtensions>();
        QCOMPARE(window->grid()->appendedAddressCount(), 70);
        // Channel 3 on slot 2, output 5.
        Fixture::click(window->grid(), 2, 16 + 4);
        QCOMPARE(fixture.value("kPatchInSlotOutSrc/kSlotOut5", 1), 39);
        QCOMPARE(fixture.value("kPatchInInput/kPatchIn", 2), 0);
    }

    void aModelAttachedTwiceWatchesOnce()
    {
        Fixture fixture;
        auto *window = fixture.open<InputPatchIEditorExtensions>();
        // Direct children alone are counted, so notifiers that belong to the widgets inside the
        // page stay out of the sum.
        const auto watchers = window->findChildren<CSimpleNotifier_orbix *>(Qt::FindDirectChildrenOnly).size();
        QCOMPARE(watchers, 1 + 64 + 1 + 3);
        // Attaching the same model again succeeds but adds no watchers; a second set would handle
        // each change twice.
        QCOMPARE(window->setMemAPI(&fixture.link.model), S_OK);
        QCOMPARE(window->findChildren<CSimpleNotifier_orbix *>(Qt::FindDirectChildrenOnly).size(), watchers);
    }

    void pairModeRelabelsTheChannels()
    {
        Fixture fixture;
        auto *window = fixture.open<DirectOutPatchIEditorExtensions>();
        QCOMPARE(window->rowCells().size(), 56);
        // Takes the first label of each cell, top to bottom, so the whole page is compared in one
        // go.
        const auto labels = [&] {
            QStringList texts;
            for (QWidget *cell : window->rowCells())
                texts << labelsOf(cell).front()->text();
            return texts;
        };
        QStringList expected;
        for (int row = 1; row <= 56; ++row)
            expected << NSPatchGrid::rowDisplayName(&fixture.link.model, true, static_cast<signed char>(row), false);
        QCOMPARE(labels(), expected);
        // Changed after the page was opened, so the page has to notice it and relabel all rows
        // before set() returns.
        fixture.set("kSetupPairMode/kPairMode", 0, 1);
        expected.clear();
        for (int row = 1; row <= 56; ++row)
            expected << NSPatchGrid::rowDisplayName(&fixture.link.model, true, static_cast<signed char>(row), true);
        QCOMPARE(labels(), expected);
    }

    // The question before a click changes a patch: when the preferences ask, with the
    // destination, its present and its new source; No keeps the patch.
    void patchQuestion_data()
    {
        // Preference 5 asks before a change of any kind in these rows. Preference 13 asks when
        // another source would be replaced, and not for a first patch or a removal.
        QTest::addColumn<int>("page"); // 0 input, 1 output, 2 direct out
        QTest::addColumn<int>("preferences"); // bit 0: preference 5, bit 1: preference 13
        QTest::addColumn<QByteArray>("before"); // a parameter set before the click, or none
        QTest::addColumn<int>("beforeElement");
        QTest::addColumn<int>("beforeValue");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        // The number of the button: 0 is Yes and 1 is No.
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<bool>("removes");
        QTest::addColumn<int>("oldSource");
        QTest::addColumn<int>("after"); // input: the channel's source; else the column's ball row
        const QByteArray in("kPatchInInput/kPatchIn"), none;
        const QByteArray omni("kPatchOutOMNIOutSrc/kPatchOut"), directOmni("kPatchInOMNIOutSrc/kPatchOut");
        const QByteArray busToSlot("kPatchOutSlotOutSrc/kSlotOut1");
        QTest::newRow("input, none asked") << 0 << 0 << in << 0 << 3 << 0 << 4 << -1 << false << 3 << 5;
        QTest::newRow("input, 13, first patch") << 0 << 2 << none << 0 << 0 << 0 << 4 << -1 << false << 0 << 5;
        QTest::newRow("input, 13, replaced, no") << 0 << 2 << in << 0 << 3 << 0 << 4 << 1 << false << 3 << 3;
        QTest::newRow("input, 13, replaced, yes") << 0 << 2 << in << 0 << 3 << 0 << 4 << 0 << false << 3 << 5;
        // Channel 0 already holds source 5, and column 4 is source 5, so the click removes the
        // patch and leaves 0.
        QTest::newRow("input, 13, removed") << 0 << 2 << in << 0 << 5 << 0 << 4 << -1 << true << 5 << 0;
        QTest::newRow("input, 5, first patch") << 0 << 1 << none << 0 << 0 << 0 << 4 << 0 << false << 0 << 5;
        QTest::newRow("input, 5 and 13, no") << 0 << 3 << none << 0 << 0 << 0 << 4 << 1 << false << 0 << 0;
        QTest::newRow("output, 5, first patch") << 1 << 1 << none << 0 << 0 << 4 << 0 << 0 << false << 0 << 4;
        QTest::newRow("output, 13, first patch") << 1 << 2 << none << 0 << 0 << 4 << 0 << -1 << false << 0 << 4;
        QTest::newRow("output, 13, replaced") << 1 << 2 << omni << 0 << 2 << 4 << 0 << 0 << false << 2 << 4;
        QTest::newRow("output, 5, removed, NONE") << 1 << 1 << omni << 0 << 2 << 1 << 0 << 0 << true << 2 << -1;
        QTest::newRow("output, 13, removed") << 1 << 2 << omni << 0 << 2 << 1 << 0 << -1 << true << 2 << -1;
        // The output is held by a direct out, source 40, which has no row on this page. It still
        // counts as a source to be replaced, and after No the column shows no ball, hence -1.
        QTest::newRow("output, 13, a direct out's")
            << 1 << 2 << directOmni << 0 << 40 << 4 << 0 << 1 << false << 40 << -1;
        QTest::newRow("direct out, 5") << 2 << 1 << none << 0 << 0 << 2 << 0 << 0 << false << 0 << 2;
        // The reverse case: the slot output holds bus 3, which has no row on the direct out page.
        QTest::newRow("direct out, 13, a bus's") << 2 << 2 << busToSlot << 0 << 3 << 2 << 0 << 1 << false << 3 << -1;
    }
    void patchQuestion()
    {
        QFETCH(int, page);
        QFETCH(int, preferences);
        QFETCH(QByteArray, before);
        QFETCH(int, beforeElement);
        QFETCH(int, beforeValue);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, answer);
        QFETCH(bool, removes);
        QFETCH(int, oldSource);
        QFETCH(int, after);
        Fixture fixture;
        // Stored before the window opens, so the page starts out with this patch.
        if (!before.isEmpty())
            fixture.set(before.constData(), beforeElement, beforeValue);
        fixture.link.preferences.values = {{5, bool(preferences & 1)}, {13, bool(preferences & 2)}};
        CPatchPage *window = nullptr;
        if (page == 0)
            window = fixture.open<InputPatchIEditorExtensions>();
        else if (page == 1)
            window = fixture.open<OutputPatchIEditorExtensions>();
        else
            window = fixture.open<DirectOutPatchIEditorExtensions>();
        // The answer has to be in place before the click, since the question is asked and answered
        // within it.
        if (answer >= 0)
            fixture.prompts.buttonAnswers = {answer};
        Fixture::click(window->grid(), row, column);
        QCOMPARE(fixture.prompts.unexpected, 0);
        QCOMPARE(fixture.prompts.messages().size(), answer >= 0 ? 1 : 0);
        // On the input page the result is the channel's stored source; on the other two it is the
        // row where the column's ball stands.
        if (page == 0)
            QCOMPARE(fixture.value("kPatchInInput/kPatchIn", row), after);
        else
            QCOMPARE(window->grid()->getValue(column, true), after);
        if (answer < 0)
            return;
        const ScriptedPromptProvider::Prompt asked = fixture.prompts.messages().front();
        QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
        QCOMPARE(asked.buttons.size(), 2);
        // Button 1 is both the default and the escape button, so a hasty Return or Escape keeps
        // the patch.
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(asked.escapeButton, 1);
        IMemAPI *model = &fixture.link.model;
        // Builds the expected words from the model's own texts, so the test does not repeat any
        // names.
        const auto text = [&](int table, int value) {
            return NSPatchGrid::valueText(model, row, table, value);
        };
        QString destination, old, newSource;
        if (page == 0) {
            // The input page names the channel as destination and reads both sources from table
            // 15. For a click at row 0, column 4 over source 3, the new source is 4 + 1 = 5.
            destination = text(23, row);
            old = text(15, oldSource);
            newSource = text(15, column + 1);
        } else {
            // On the output pages the column is the destination, counted from 1. The old source
            // comes from table 17, which covers buses and direct outs alike, so it can be named
            // even when it has no row here. The new one is row + 64 for a bus and row + 37 for a
            // direct out, the same offsets as in the row names and the written values.
            destination = text(page == 1 ? 25 : 24, column + 1);
            old = text(17, oldSource);
            newSource = page == 1 ? text(23, row + 64) : text(17, row + 37);
        }
        // A removal has no new source, whatever row was clicked.
        if (removes)
            newSource = QStringLiteral("NONE");
        QCOMPARE(asked.text, QStringLiteral("Change Patch?\n[%1] : %2 -> %3").arg(destination, old, newSource));
    }

    void thePresetIsOneStep()
    {
        Fixture fixture;
        // With no active effects the effect columns are masked, which the preset has to get past.
        fixture.set("kNumActiveFx/kActiveFx", 0, 0);
        auto *window = fixture.open<InputPatchIEditorExtensions>();
        // One channel gets a value of its own, so the undo below can be told from a plain reset to
        // 0.
        fixture.set("kPatchInInput/kPatchIn", 3, 100);
        // Declined: nothing.
        fixture.prompts.buttonAnswers = {1};
        window->presetButton->click();
        QCOMPARE(fixture.prompts.messages().size(), 1);
        QCOMPARE(fixture.prompts.messages().front().text, QStringLiteral("Load Factory Presets to All Input Patches?"));
        QCOMPARE(fixture.value("kPatchInInput/kPatchIn", 0), 0);

        fixture.prompts.buttonAnswers = {0};
        window->presetButton->click();
        // Channels 0 to 55 take sources 1 to 56; the last eight take 56 + 65 = 121 to 128, the
        // first four effects' left and right returns.
        for (int channel = 0; channel < 64; ++channel)
            QCOMPARE(fixture.value("kPatchInInput/kPatchIn", channel), channel <= 55 ? channel + 1 : channel + 65);
        // FX RTN 1 L on FX OUT 1 L, a column no active effect opens.
        QCOMPARE(window->grid()->getValue(56, false), 121);
        QVERIFY(window->grid()->isCellMasked(56, 120));
        // One undo takes back all 64 writes and stops there: channel 3 is 100 again, so the
        // earlier set() was not undone with them.
        QCOMPARE(fixture.link.model.undoRedo(true), S_OK);
        for (int channel = 0; channel < 64; ++channel)
            QCOMPARE(fixture.value("kPatchInInput/kPatchIn", channel), channel == 3 ? 100 : 0);
    }

    void clearAllIsOneStep()
    {
        Fixture fixture;
        auto *window = fixture.open<InputPatchIEditorExtensions>();
        // The first, a middle and the last channel, holding sources 1, 18 and 64.
        for (int channel : {0, 17, 63})
            fixture.set("kPatchInInput/kPatchIn", channel, channel + 1);
        fixture.prompts.buttonAnswers = {1};
        window->clearAllButton->click();
        QCOMPARE(fixture.prompts.messages().front().text, QStringLiteral("Clear All Input Patches?"));
        QCOMPARE(fixture.value("kPatchInInput/kPatchIn", 17), 18);
        fixture.prompts.buttonAnswers = {0};
        window->clearAllButton->click();
        for (int channel : {0, 17, 63})
            QCOMPARE(fixture.value("kPatchInInput/kPatchIn", channel), 0);
        // A single undo must bring back all three, which it could not if each channel were cleared
        // as a step of its own.
        QCOMPARE(fixture.link.model.undoRedo(true), S_OK);
        for (int channel : {0, 17, 63})
            QCOMPARE(fixture.value("kPatchInInput/kPatchIn", channel), channel + 1);
    }

    void windowGoneWhileAskingChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("command");
        // The name is looked up at run time by invokeMethod(), so it must match a slot or
        // invokable method of the page.
        QTest::newRow("Clear All") << QByteArray("doClearAll");
        QTest::newRow("Preset") << QByteArray("doPreset");
    }

    // The window goes while its question is open (the editor closing): the Yes that
    // answers it then changes nothing.
    void windowGoneWhileAskingChangesNothing()
    {
        QFETCH(QByteArray, command);
        Fixture fixture;
        // Becomes null when the window is deleted, which both this test and the Fixture's clean-up
        // rely on.
        QPointer<InputPatchIEditorExtensions> window = fixture.open<InputPatchIEditorExtensions>();
        fixture.set("kPatchInInput/kPatchIn", 17, 18);
        fixture.prompts.buttonAnswers = {0};
        // Runs while the question is open. When the prompt returns, the command is back in a
        // method of a deleted page and has to find that out before it touches a member.
        fixture.prompts.whileAsking = [&window] { delete window.data(); };
        QVERIFY(QMetaObject::invokeMethod(window, command.constData()));
        QVERIFY(!window);
        QCOMPARE(fixture.prompts.messages().size(), 1);
        // Clear All would have made this 0 and the preset 18 as well, so channel 0 below is what
        // gives the preset away.
        QCOMPARE(fixture.value("kPatchInInput/kPatchIn", 17), 18);
        QCOMPARE(fixture.value("kPatchInInput/kPatchIn", 0), 0);
    }

    // The grid takes the focus while the pointer is over it, and gives it back to the
    // window when it leaves, only for the page the active window shows, and never in
    // the middle of a name's edit.
    void focusFollowsThePointer()
    {
        Fixture fixture;
        // Declared after the fixture, so it goes first and takes the window, by then its child,
        // with it; the fixture then finds a null pointer.
        QWidget frame;
        auto *window = fixture.open<InputPatchIEditorExtensions>();
        window->setParent(&frame);
        frame.setFocusPolicy(Qt::StrongFocus);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.activateWindow();
        frame.setFocus();
        // Activation and focus come through the window system, so they are waited for.
        QTRY_VERIFY(frame.hasFocus());
        CGrid_orbix *grid = window->grid();
        QEvent enter(QEvent::Enter), leave(QEvent::Leave);

        // Another window is active: nothing.
        QWidget other;
        // The page sits in the frame, not in this window, so the pointer entering the grid must
        // not move the focus.
        fixture.services.active = &other;
        QCoreApplication::sendEvent(grid, &enter);
        QVERIFY(frame.hasFocus());

        fixture.services.active = &frame;
        QCoreApplication::sendEvent(grid, &enter);
        QTRY_VERIFY(grid->hasFocus());
        // On leaving, the focus goes to the frame, the active window, and not to the page itself.
        QCoreApplication::sendEvent(grid, &leave);
        QTRY_VERIFY(frame.hasFocus());

        // A name half typed keeps the focus and its text.
        auto *name = window->rowCells()[2]->findChild<CNameEditor_orbix *>();
        name->setFocus();
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClicks(name, "AB");
        // The typed text is kept as it stands, whatever the row's name was before.
        const QString typed = name->text();
        // An unfinished edit is what holds the focus here; without it the next event would test
        // the plain hand-over again.
        QVERIFY(name->isModified());
        QCoreApplication::sendEvent(grid, &enter);
        QVERIFY(name->hasFocus());
        QCOMPARE(name->text(), typed);
    }
};

QTEST_MAIN(tst_PatchPages)
#include "tst_patchpages.moc"

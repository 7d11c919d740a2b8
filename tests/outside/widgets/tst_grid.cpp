// The bit grid against the real console model: which word and bit a cell is, what the
// user's clicks, keys and column commands write (and undo), the write hook, the held
// buffer, and what a console change shows.
#include "widgettestsupport.h"

#include <cgrid_orbix.h>
#include <consolememapi.h>

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace WidgetTest;

namespace {

const int kInputFade = moduleId(u"kInputFadeTime");
const int kMixFade = moduleId(u"kMixFadeTime");
const int kMatrixFade = moduleId(u"kMatrixFadeTime");
const int kStereoFade = moduleId(u"kStereoFadeTime");
// The parameter's number inside the fade modules. The keys in these tests are written as module,
// parameter, element.
constexpr int kFadeTime = 1;

const int kPatchIn = moduleId(u"kPatchInInput");
const int kMuteAssign = moduleId(u"kInputMute");
// The outputs' sources, the side a click of the output patch writes.
const int kOmniOut = moduleId(u"kPatchOutOMNIOutSrc");
const int kSlotOut = moduleId(u"kPatchOutSlotOutSrc");

// FE stands for the element the window is bound with, so row 0 is element 0 in most tests and
// element 8 after binding with 8.
const QString kInputAddress = QStringLiteral("FEkInputFadeTime/kFadeTime");
// Three blocks laid end to end: rows 0-23 are the mix elements, 24-31 the eight matrix elements
// and 32-35 the four stereo elements. Row 30, for example, is matrix element 30 - 24 = 6.
const QString kOutputAddress
    = QStringLiteral("FEkMixFadeTime/kFadeTime;08FEkMatrixFadeTime/kFadeTime;04FEkStereoFadeTime/kFadeTime");

// ALL (bit 0) never stands together with another bit; the flag says which side stays.
class ExclusiveAll : public CGrid_orbix::PreprocessSetBitParam
{
public:
    explicit ExclusiveAll(int *deaths = nullptr)
        : m_deaths(deaths)
    { }
    ~ExclusiveAll() override
    {
        if (m_deaths)
            ++*m_deaths;
    }
    // Receives the word about to be written and returns the one to write instead. With the flag
    // false a set bit 0 wins, with it true the other bits win: 0x83 becomes 0x1 in the first case
    // and 0x82 in the second.
    int operator()(int, int, int, bool setsOtherBit, int word) override
    {
        ++calls;
        if (!setsOtherBit)
            return word & 1 ? 1 : word;
        // If bit 0 is the one bit set there is nothing else to keep, so 0x1 is returned as it is
        // and not turned into 0.
        return word & ~1 ? word & ~1 : word;
    }
    // Lets a test prove that a write passed through the hook, even where the word comes out
    // unchanged.
    int calls = 0;

private:
    int *m_deaths;
};

// A bit grid in a window of its own, bound to a fresh model. Members are destroyed in reverse
// order, so the window and the grid in it go before the model they are bound to.
struct GridFixture
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    // The window owns the grid as its child. A test may delete it early, since Qt then takes it
    // out of the parent's children and the window does not delete it again.
    CGrid_orbix *grid = nullptr;

    GridFixture(const QString &address, int rows, int columns, const QString &bitOrder,
                const QString &disabled = QString())
    {
        grid = new CGrid_orbix(&window, "grid");
        // The horizontal count is the number of rows and the vertical count the number of columns,
        // which is easy to swap when a grid is added.
        grid->setHorCount(rows);
        grid->setVerCount(columns);
        grid->setCellWidths(QStringLiteral("28"));
        grid->setDisabledRects(disabled);
        grid->setNamedAddress(address);
        grid->setBitOrder(bitOrder);
        // Clicks are aimed at cell rectangles, so the grid has to be large enough to contain each
        // of them.
        grid->resize(grid->sizeHint());
        model.bindWidgetTree(&window, 0);
    }

    void click(int row, int column)
    {
        // A cell is given as a point with the column as x and the row as y, the reverse of this
        // method's own argument order.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->index2PixelRect(QPoint(column, row)).center());
    }
};

// A grid of plain numbers: one value per row of its address, or per appended column.
struct NumberFixture
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    CGrid_orbix *grid = nullptr;

    // Each row holds one number, and the ball stands in the column that number names. This
    // replaces the bit per cell of the other fixture, so no bit order is set.
    NumberFixture(int rows, int columns)
    {
        grid = new CGrid_orbix(&window, "patch");
        grid->setHorCount(rows);
        grid->setVerCount(columns);
        grid->setPlainNumbers(true);
        grid->setNamedAddress(QStringLiteral("FEkPatchInInput/kPatchIn"));
        grid->resize(grid->sizeHint());
        model.bindWidgetTree(&window, 0);
    }

    // The output patch's first columns: OMNI 1-24, then slot 1 outputs 1-16.
    void appendOutputs()
    {
        // Every output is a column of its own. The omni outputs differ in the element, the slot
        // outputs in the parameter, so the slot columns 24-39 are parameters 0-15 of element 0.
        for (int e = 0; e < 24; ++e)
            grid->appendAddress(kOmniOut, 0, e, 1, 152);
        for (int p = 0; p < 16; ++p)
            grid->appendAddress(kSlotOut, p, 0, 1, 152);
        // Below row 36 a row means row + 1, from there on row + 152. Row 35 is thus 36, while row
        // 36 jumps to 188.
        grid->setAltChannelThreshold(36);
        // Rows 39 and 40 would come out as 39 + 152 = 191 and 40 + 152 = 192. The exchange gives
        // row 39 the value 192 and row 40 the value 191.
        grid->swapChannels(39, 192, 40, 191);
        grid->resize(grid->sizeHint());
    }

    void click(int row, int column)
    {
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->index2PixelRect(QPoint(column, row)).center());
    }
};

} // namespace

class tst_Grid : public QObject
{
    Q_OBJECT

private slots:
    void clickWritesCellBit_data();
    void clickWritesCellBit();
    void refusedSettingsKeepOld();
    void keysMoveAndToggle();
    void columnCommand();
    void writeHook_data();
    void writeHook();
    void patchUpdatedOnlyForChangedWords();
    void bufferHeldFlushedDropped();
    void hookOwnedByGrid();
    void consoleChangeShown();
    void compositeRowsFromTheBlocks();
    void geometry();
    void cursorDrawnWhole_data();
    void cursorDrawnWhole();

    void numberRowBalls_data();
    void numberRowBalls();
    void numberColumnRows_data();
    void numberColumnRows();
    void numberClickAsksFirst();
    void numberCancelledOrClosed();
    void numberRefusedCells();
    void numberAppendedColumns();
    void numberClearAllOneStep();
    void groupCells_data();
    void groupCells();
    void groupClearRowOneStep();
    void groupCellsShareTheSize();
};

// Every row names a cell and the module, element and word its click must leave in the model. A
// word of 0 stands for a cell that refuses the click.
void tst_Grid::clickWritesCellBit_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("bitOrder");
    QTest::addColumn<QString>("disabled");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("word");

    // Before the colon stand the first and last element, after it the bit of each column. Columns
    // 5, 6 and 7 are bits 6, 5 and 9, so a column's number cannot be used as its bit.
    const QString inputOrder = QStringLiteral("0,63:0,1,2,3,4,6,5,9,7");
    // A rectangle is column, row, width, height. The first covers columns 3-5 of rows 56-63, the
    // second all nine columns of rows 64-183, which lie past the last element.
    const QString inputDisabled = QStringLiteral("(3, 56, 3, 8);(0, 64, 9, 120)");
    QTest::newRow("first cell") << kInputAddress << 184 << inputOrder << inputDisabled << 0 << 0 << kInputFade << 0
                                << 0x1;
    QTest::newRow("delay column is bit 6")
        << kInputAddress << 184 << inputOrder << inputDisabled << 7 << 5 << kInputFade << 7 << 0x40;
    QTest::newRow("on column is bit 9") << kInputAddress << 184 << inputOrder << inputDisabled << 63 << 7 << kInputFade
                                        << 63 << 0x200;
    // The range starts at element 4, so row 1 is element 5, and column 0 is the first listed bit,
    // 2, giving 0x4.
    QTest::newRow("range starts later") << kInputAddress << 10 << QStringLiteral("4,13:2,0") << QString() << 1 << 0
                                        << kInputFade << 5 << 0x4;
    QTest::newRow("effect return gate disabled")
        << kInputAddress << 184 << inputOrder << inputDisabled << 56 << 3 << kInputFade << 56 << 0;
    QTest::newRow("row past the range") << kInputAddress << 184 << inputOrder << inputDisabled << 100 << 0 << kInputFade
                                        << 0 << 0;

    const QString outputOrder = QStringLiteral("0,35:0,1,2,4,3,7,5,6");
    const QString outputDisabled = QStringLiteral("(6, 24, 1, 8);(7, 24, 1, 12)");
    // Column 6 holds the seventh listed bit, 5, hence 0x20. Row 23 is the last of the mix block.
    QTest::newRow("mix bus") << kOutputAddress << 36 << outputOrder << outputDisabled << 23 << 6 << kMixFade << 23
                             << 0x20;
    // Row 24 is the first row after the 24 mixes, so it starts again at element 0 of the matrix
    // module. Column 3 is bit 4, hence 0x10.
    QTest::newRow("first matrix") << kOutputAddress << 36 << outputOrder << outputDisabled << 24 << 3 << kMatrixFade
                                  << 0 << 0x10;
    QTest::newRow("matrix to matrix disabled")
        << kOutputAddress << 36 << outputOrder << outputDisabled << 30 << 6 << kMatrixFade << 6 << 0;
    // Row 35 is 24 + 8 + 3, stereo element 3, and column 5 is bit 7, hence 0x80.
    QTest::newRow("last stereo") << kOutputAddress << 36 << outputOrder << outputDisabled << 35 << 5 << kStereoFade << 3
                                 << 0x80;
    QTest::newRow("stereo ch to mix disabled")
        << kOutputAddress << 36 << outputOrder << outputDisabled << 33 << 7 << kStereoFade << 1 << 0;
}

void tst_Grid::clickWritesCellBit()
{
    QFETCH(QString, address);
    QFETCH(int, rows);
    QFETCH(QString, bitOrder);
    QFETCH(QString, disabled);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, module);
    QFETCH(int, element);
    QFETCH(int, word);

    GridFixture f(address, rows, 9, bitOrder, disabled);
    QSignalSpy patched(f.grid, &CGrid_orbix::patchUpdated);
    f.click(row, column);

    QCOMPARE(valueOf(f.model, {module, kFadeTime, element}), word);
    QCOMPARE(f.grid->valueAt(row, column), word ? 1 : 0);
    // The cursor goes to the clicked cell even when the cell refuses the write.
    QCOMPARE(f.grid->cursor(), QPoint(column, row));
    QCOMPARE(patched.size(), word ? 1 : 0);
    if (!word) {
        // A refused click must not leave an empty undo step behind.
        QCOMPARE(f.model.undoRedo(true), S_FALSE);
        return;
    }
    // This signal gives the row first and then the column, while the cursor's point and signals
    // have the column first.
    QCOMPARE(patched.at(0), QVariantList({row, column, true}));
    // The click again clears it; each click is its own undo step.
    f.click(row, column);
    QCOMPARE(valueOf(f.model, {module, kFadeTime, element}), 0);
    // The newest step is the clearing, so the first undo brings the bit back and the second
    // returns to the empty word.
    QCOMPARE(f.model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(f.model, {module, kFadeTime, element}), word);
    QCOMPARE(f.model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(f.model, {module, kFadeTime, element}), 0);
}

// A settings string that does not read keeps what the grid had.
void tst_Grid::refusedSettingsKeepOld()
{
    GridFixture f(kInputAddress, 8, 3, QStringLiteral("0,7:0,1,2"));
    const QSize size = f.grid->sizeHint();
    // In turn: a range that runs backwards, a bit that is no number, bit 31, text without any
    // range, and a range without bits. None of them may replace the order set by the fixture.
    for (const char *bad : {"7,0:1", "0,7:1,x", "0,7:31", "zero", "0,7"})
        f.grid->setBitOrder(QString::fromLatin1(bad));
    QCOMPARE(f.grid->bitOrder(), QStringLiteral("0,7:0,1,2"));
    f.grid->setCellWidths(QStringLiteral("28,-1"));
    // The widths are separated by commas, so a semicolon makes the string unreadable. The size
    // hint would show either string if it had been taken.
    f.grid->setGridWidths(QStringLiteral("2;2"));
    QCOMPARE(f.grid->sizeHint(), size);
    f.grid->setDisabledRects(QStringLiteral("(0, 1, 1, 1)"));
    // The second rectangle lacks its width and height. Cell (1, 0) stays disabled from the earlier
    // string, and nothing of the incomplete part may disable cell (2, 2).
    f.grid->setDisabledRects(QStringLiteral("(0, 1, 1, 1);(2, 2)"));
    QVERIFY(!f.grid->isCellEnabled(1, 0));
    QVERIFY(f.grid->isCellEnabled(2, 2));
}

void tst_Grid::keysMoveAndToggle()
{
    GridFixture f(kInputAddress, 8, 3, QStringLiteral("0,7:0,1,2"));
    QSignalSpy moved(f.grid, &CGrid_orbix::cursorMoved);
    QSignalSpy keyMoved(f.grid, &CGrid_orbix::kbCursorMoved);
    f.grid->setFocus();

    QTest::keyClick(f.grid, Qt::Key_Down);
    QTest::keyClick(f.grid, Qt::Key_Down);
    QTest::keyClick(f.grid, Qt::Key_Right);
    QCOMPARE(f.grid->cursor(), QPoint(1, 2));
    QCOMPARE(keyMoved.size(), 3);
    // The cursor signals carry the column and then the row: one step right and two down give 1, 2.
    QCOMPARE(keyMoved.last(), QVariantList({1, 2}));
    QCOMPARE(moved.size(), 3);
    // The edge stops the cursor and emits nothing.
    QTest::keyClick(f.grid, Qt::Key_Right);
    // With three columns, the first of these two presses reaches column 2 and the second has
    // nowhere to go, so the count rises from 3 to 4 only.
    QTest::keyClick(f.grid, Qt::Key_Right);
    QCOMPARE(f.grid->cursor(), QPoint(2, 2));
    QCOMPARE(keyMoved.size(), 4);

    // Space toggles the cell under the cursor. Row 2 is element 2 and column 2 is bit 2, hence
    // 0x4.
    QTest::keyClick(f.grid, Qt::Key_Space);
    QCOMPARE(valueOf(f.model, {kInputFade, kFadeTime, 2}), 0x4);
    QCOMPARE(f.model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(f.model, {kInputFade, kFadeTime, 2}), 0);

    // The pointer moves the cursor too, without the keys' signal.
    const QPoint at = f.grid->index2PixelRect(QPoint(0, 5)).center();
    // No button is held in this event: hovering is enough to move the cursor.
    QMouseEvent move(QEvent::MouseMove, at, f.grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(f.grid, &move);
    QCOMPARE(f.grid->cursor(), QPoint(0, 5));
    QCOMPARE(moved.last(), QVariantList({0, 5}));
    QCOMPARE(keyMoved.size(), 4);
}

void tst_Grid::columnCommand()
{
    // The rectangle disables column 1 in rows 2 and 3, so the column command has to pass over
    // elements 2 and 3.
    GridFixture f(kInputAddress, 8, 3, QStringLiteral("0,7:0,1,2"), QStringLiteral("(1, 2, 1, 2)"));
    fromConsole(f.model, {kInputFade, kFadeTime, 0}, 0x2);
    QSignalSpy patched(f.grid, &CGrid_orbix::patchUpdated);

    f.grid->setAllChannelsForField(1, true);
    for (int e = 0; e < 8; ++e)
        QCOMPARE(valueOf(f.model, {kInputFade, kFadeTime, e}), e == 2 || e == 3 ? 0 : 0x2);
    // Row 0 held the bit already: no signal for it.
    QCOMPARE(patched.size(), 5);

    f.grid->setAllChannelsForField(1, false);
    for (int e = 0; e < 8; ++e)
        QCOMPARE(valueOf(f.model, {kInputFade, kFadeTime, e}), 0);
    // One undo step per command.
    QCOMPARE(f.model.undoRedo(true), S_OK);
    for (int e = 0; e < 8; ++e)
        QCOMPARE(valueOf(f.model, {kInputFade, kFadeTime, e}), e == 2 || e == 3 ? 0 : 0x2);
    QCOMPARE(f.model.undoRedo(true), S_OK);
    // Undoing the setting leaves row 0 at 0x2, because that bit came from the console before the
    // command and is not part of its step.
    QCOMPARE(valueOf(f.model, {kInputFade, kFadeTime, 0}), 0x2);
    QCOMPARE(valueOf(f.model, {kInputFade, kFadeTime, 1}), 0);
    QCOMPARE(f.model.undoRedo(true), S_FALSE);

    // Columns outside the grid do nothing.
    f.grid->setAllChannelsForField(7, true);
    f.grid->setAllChannelsForField(-1, true);
    QCOMPARE(f.model.undoRedo(true), S_FALSE);
}

// The expected word is the one after the hook. Every row acts on element 1, starting from the
// given word.
void tst_Grid::writeHook_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("argument");
    QTest::addColumn<int>("word");

    // The click turns 0x2 into 0x3. As bit 0 is the one being set, the hook keeps it alone and 0x1
    // is written.
    QTest::newRow("ALL clicked beside EQ") << 0x2 << "click" << 0 << 0x1;
    // The word before the hook is the same 0x3 as in the row above. The flag alone makes the
    // result 0x2 here.
    QTest::newRow("EQ clicked beside ALL") << 0x1 << "click" << 1 << 0x2;
    QTest::newRow("EQ cleared") << 0x6 << "click" << 1 << 0x4;
    // A column command runs through the hook as a click does: 0x82 with bit 0 added is 0x83, which
    // is cut down to 0x1.
    QTest::newRow("ALL column set") << 0x82 << "set" << 0 << 0x1;
    QTest::newRow("EQ column set over ALL") << 0x1 << "set" << 1 << 0x2;
    // A whole word written by setBitParam counts as setting another bit, so bit 0 gives way and
    // 0x83 becomes 0x82.
    QTest::newRow("word with both, from ALL") << 0x0 << "word" << 0x83 << 0x82;
    QTest::newRow("ALL alone") << 0x0 << "word" << 0x1 << 0x1;
    QTest::newRow("nothing") << 0x2 << "word" << 0x0 << 0x0;
}

void tst_Grid::writeHook()
{
    QFETCH(int, start);
    QFETCH(QString, action);
    QFETCH(int, argument);
    QFETCH(int, word);

    GridFixture f(kInputAddress, 4, 8, QStringLiteral("0,3:0,1,2,4,3,7,5,6"));
    // The grid takes ownership of the hook. The plain pointer is kept to read its call count while
    // the grid is alive.
    auto *hook = new ExclusiveAll;
    f.grid->setPreprocessSetBitParam(hook);
    fromConsole(f.model, {kInputFade, kFadeTime, 1}, start);

    if (action == QLatin1String("click"))
        f.click(1, argument);
    else if (action == QLatin1String("set"))
        f.grid->setAllChannelsForField(argument, true);
    else
        QCOMPARE(f.grid->setBitParam(kInputFade, kFadeTime, 1, argument), S_OK);

    QCOMPARE(valueOf(f.model, {kInputFade, kFadeTime, 1}), word);
    QVERIFY(hook->calls >= 1);
}

// A paired channel mirrors its partner's word through setBitParam and patchUpdated: a
// write that changes nothing must not answer, or the pair would mirror for ever.
void tst_Grid::patchUpdatedOnlyForChangedWords()
{
    GridFixture f(kInputAddress, 4, 3, QStringLiteral("0,3:0,1,2"));
    f.grid->setUseParamBuffer(true);
    int mirrored = 0;
    QObject::connect(f.grid, &CGrid_orbix::patchUpdated, f.grid, [&](int row, int, bool) {
        ++mirrored;
        // Stops the mirroring after a few rounds, so that a grid which answers unchanged writes
        // fails the test instead of recursing without end.
        QVERIFY(mirrored < 10);
        // Flipping the lowest bit pairs the rows 0 with 1 and 2 with 3, and leads from either one
        // to the other.
        const int partner = row ^ 1;
        f.grid->setBitParam(kInputFade, kFadeTime, partner, f.grid->getBitParam(kInputFade, kFadeTime, row));
    });

    f.click(0, 2);
    QCOMPARE(f.grid->getBitParam(kInputFade, kFadeTime, 1), 0x4);
    // The click changes row 0, the first signal, and mirroring it changes row 1, the second.
    // Mirroring back finds 0x4 in row 0 already, and there the chain ends.
    QCOMPARE(mirrored, 2);
    // Writing the word that is already there succeeds, and it stays silent.
    QCOMPARE(f.grid->setBitParam(kInputFade, kFadeTime, 1, 0x4), S_OK);
    QCOMPARE(mirrored, 2);
    // The grid covers elements 0 to 3, so element 9 is not one of its words and is refused with an
    // error.
    QCOMPARE(f.grid->setBitParam(kInputFade, kFadeTime, 9, 0x4), E_INVALIDARG);
}

void tst_Grid::bufferHeldFlushedDropped()
{
    auto f = std::make_unique<GridFixture>(kOutputAddress, 36, 8, QStringLiteral("0,35:0,1,2,4,3,7,5,6"));
    // From here on writes stay in the grid until they are flushed. The model must not see them
    // before.
    f->grid->setUseParamBuffer(true);
    f->click(0, 1);
    f->grid->setAllChannelsForField(3, true);
    // Replaces the whole word. The column command had already put 0x10 there, and the 0x80 read
    // back below shows that the two are not combined.
    QCOMPARE(f->grid->setBitParam(kStereoFade, kFadeTime, 2, 0x80), S_OK);

    // Held: shown and read back, not written, no undo step.
    QCOMPARE(valueOf(f->model, {kMixFade, kFadeTime, 0}), 0);
    QCOMPARE(valueOf(f->model, {kMatrixFade, kFadeTime, 7}), 0);
    QCOMPARE(f->grid->valueAt(0, 1), 1);
    // Row 31 is 24 + 7, the last matrix element, so the held column command reached the second
    // block as well.
    QCOMPARE(f->grid->valueAt(31, 3), 1);
    // Two held writes to the same word add up: column 1 is bit 1, 0x2, and column 3 is bit 4,
    // 0x10, together 0x12.
    QCOMPARE(f->grid->getBitParam(kMixFade, kFadeTime, 0), 0x12);
    QCOMPARE(f->grid->getBitParam(kStereoFade, kFadeTime, 2), 0x80);
    QCOMPARE(f->model.undoRedo(true), S_FALSE);

    QCOMPARE(f->grid->flushParamBuffer(), S_OK);
    QVERIFY(!f->grid->hasHeldWrites());
    QCOMPARE(valueOf(f->model, {kMixFade, kFadeTime, 0}), 0x12);
    QCOMPARE(valueOf(f->model, {kMatrixFade, kFadeTime, 7}), 0x10);
    QCOMPARE(valueOf(f->model, {kStereoFade, kFadeTime, 2}), 0x80);
    // Nothing is held any more, and a flush with nothing to write says so with S_FALSE, which is
    // no error.
    QCOMPARE(f->grid->flushParamBuffer(), S_FALSE);

    // Held again, then the grid dies: nothing is written.
    f->click(5, 0);
    QCOMPARE(f->grid->valueAt(5, 0), 1);
    delete f->grid;
    // The flushed column command left 0x10 here. Had the destructor flushed the held click on bit
    // 0, the word would be 0x11.
    QCOMPARE(valueOf(f->model, {kMixFade, kFadeTime, 5}), 0x10);
}

void tst_Grid::hookOwnedByGrid()
{
    int deaths = 0;
    {
        CGrid_orbix grid;
        grid.setPreprocessSetBitParam(new ExclusiveAll(&deaths));
        auto *second = new ExclusiveAll(&deaths);
        grid.setPreprocessSetBitParam(second);
        // Setting a second hook deletes the first.
        QCOMPARE(deaths, 1);
        // Setting the hook it already has must not delete it, or the grid would be left with a
        // dangling pointer. The second death comes with the grid itself.
        grid.setPreprocessSetBitParam(second);
        QCOMPARE(deaths, 1);
    }
    QCOMPARE(deaths, 2);
}

// A console change of any row, also one past what the address itself names, is shown.
void tst_Grid::consoleChangeShown()
{
    GridFixture f(kInputAddress, 8, 3, QStringLiteral("0,7:0,1,2"));
    f.grid->setAutoUpdates(true);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const QPoint centre = f.grid->index2PixelRect(QPoint(2, 6)).center();
    // The empty cell's colour is taken from the screen first, so the test does not depend on how a
    // set cell is painted, just on it looking different.
    const QColor empty = f.grid->grab().toImage().pixelColor(centre);

    fromConsole(f.model, {kInputFade, kFadeTime, 6}, 0x4);
    QCOMPARE(f.grid->valueAt(6, 2), 1);
    QVERIFY(f.grid->grab().toImage().pixelColor(centre) != empty);
    fromConsole(f.model, {kInputFade, kFadeTime, 6}, 0);
    QCOMPARE(f.grid->grab().toImage().pixelColor(centre), empty);

    // Bound again with another element, the rows move with it.
    f.model.bindWidgetTree(&f.window, 8);
    // Bound with 8, row 6 is element 8 + 6 = 14.
    fromConsole(f.model, {kInputFade, kFadeTime, 14}, 0x1);
    QCOMPARE(f.grid->valueAt(6, 0), 1);
    TParameterKey key;
    QVERIFY(f.grid->rowKey(0, &key));
    QCOMPARE(key.index, 8);
}

// A composite lays its rows out from its blocks' own elements, whatever element the
// window binds with, and the grid watches every row.
void tst_Grid::compositeRowsFromTheBlocks()
{
    GridFixture f(kOutputAddress, 36, 8, QStringLiteral("0,35:0,1,2,4,3,7,5,6"));
    // Element 5 would move every row of a single address. Here row 0 has to stay mix element 0.
    f.model.bindWidgetTree(&f.window, 5);
    TParameterKey key;
    QVERIFY(f.grid->rowKey(0, &key));
    QCOMPARE(key, (TParameterKey{kMixFade, kFadeTime, 0}));
    QVERIFY(f.grid->rowKey(35, &key));
    QCOMPARE(key, (TParameterKey{kStereoFade, kFadeTime, 3}));
    // Matrix element 6 is row 24 + 6 = 30, and 0x10 is bit 4, which the bit order puts in column
    // 3.
    fromConsole(f.model, {kMatrixFade, kFadeTime, 6}, 0x10);
    QCOMPARE(f.grid->valueAt(30, 3), 1);
    QCOMPARE(f.grid->getBitParam(kMatrixFade, kFadeTime, 6), 0x10);
}

void tst_Grid::geometry()
{
    // The recall safe input grid: rows of 13 with gaps 2, 2, 2, 4; first column 28.
    CGrid_orbix grid;
    grid.setHorCount(184);
    grid.setVerCount(9);
    grid.setCellWidths(QStringLiteral("28"));
    grid.setGridWidths(QStringLiteral("2,2,2,2,2,2,2,2,2"));
    // One gap per row, 46 times four making 184. The comma left at the end of the repeated string
    // is accepted.
    grid.setGridHeights(QStringLiteral("2,2,2,4,").repeated(46));
    // The gap after the last cell does not count. Width: 28 + 8 * 13 + 8 * 2 = 148. Height: 184 *
    // 13 + 46 * 10 - 4 = 2848.
    QCOMPARE(grid.sizeHint(), QSize(148, 2848));
    // Four rows of 13 and the gaps 2, 2, 2, 4 lie above row 4: 52 + 10 = 62.
    QCOMPARE(grid.index2PixelRect(QPoint(0, 4)), QRect(0, 62, 28, 13));
    QCOMPARE(grid.index2PixelRect(QPoint(1, 3)), QRect(30, 45, 13, 13));
    // Columns run from 0 to 8, so this cell does not exist and gives a null rectangle.
    QCOMPARE(grid.index2PixelRect(QPoint(9, 0)), QRect());
    // The first column takes the pixels 0-27 and its gap 28-29. A point in a gap belongs to no
    // cell.
    QCOMPARE(grid.pixel2Index(QPoint(29, 10)), QPoint(-1, -1));
    QCOMPARE(grid.pixel2Index(QPoint(30, 62)), QPoint(1, 4));
    QRect out;
    grid.index2PixelRect(QPoint(8, 183), out);
    QCOMPARE(out, QRect(135, 2835, 13, 13));

    // Turned: rows run across.
    grid.setOrientation(1);
    QCOMPARE(grid.sizeHint(), QSize(2848, 148));
    // Width and height change places, but the point is still column 1, row 4: the row now gives x
    // = 62 and the column y = 30.
    QCOMPARE(grid.index2PixelRect(QPoint(1, 4)), QRect(62, 30, 13, 13));
}

// The cursor shows all four edges wherever it stands, the first row and column too
// (where a frame around the cell would fall outside the widget).
void tst_Grid::cursorDrawnWhole_data()
{
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<int>("thickness");
    QTest::newRow("first cell") << QPoint(0, 0) << 1;
    QTest::newRow("first cell, thick") << QPoint(0, 0) << 2;
    QTest::newRow("inside") << QPoint(1, 2) << 1;
    QTest::newRow("last cell") << QPoint(2, 3) << 2;
}

void tst_Grid::cursorDrawnWhole()
{
    QFETCH(QPoint, cell);
    QFETCH(int, thickness);
    GridFixture f(kInputAddress, 4, 3, QStringLiteral("0,3:0,1,2"));
    f.grid->setCursorThickness(thickness);
    QPalette palette = f.grid->palette();
    // A colour the grid does not otherwise use, set as the palette's highlight, so that a matching
    // pixel can come from the cursor alone.
    const QColor mark(255, 0, 255);
    palette.setColor(QPalette::Highlight, mark);
    f.grid->setPalette(palette);
    f.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    f.grid->setFocus();
    QTRY_VERIFY(f.grid->hasFocus());
    // The cursor is walked from its start at (0, 0) with the keys, which also gives the last cell
    // of this 3 x 4 grid without a click that would set it.
    for (int i = 0; i < cell.x(); ++i)
        QTest::keyClick(f.grid, Qt::Key_Right);
    for (int i = 0; i < cell.y(); ++i)
        QTest::keyClick(f.grid, Qt::Key_Down);
    QCOMPARE(f.grid->cursor(), cell);

    const QImage shown = f.grid->grab().toImage();
    const QRect rect = f.grid->index2PixelRect(cell);
    const auto marked = [&](int x, int y) { return shown.pixelColor(x, y) == mark; };
    const QPoint middle = rect.center();
    QVERIFY2(marked(rect.left(), middle.y()), "left edge");
    QVERIFY2(marked(rect.right(), middle.y()), "right edge");
    QVERIFY2(marked(middle.x(), rect.top()), "top edge");
    QVERIFY2(marked(middle.x(), rect.bottom()), "bottom edge");
    QVERIFY2(marked(rect.left() + thickness - 1, middle.y()), "as thick as set");
    // The middle must stay unmarked, otherwise a filled cell would pass the edge checks as well.
    QVERIFY(!marked(middle.x(), middle.y()));
}

// A per-row grid: a row's value puts its ball in column value - 1, a removed field range
// has no column and the fields after it close up.
void tst_Grid::numberRowBalls_data()
{
    QTest::addColumn<int>("removedFirst");
    QTest::addColumn<int>("removedLast");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("column");

    QTest::newRow("AD 1") << 136 << 147 << 1 << 0;
    QTest::newRow("FX OUT 8 R") << 136 << 147 << 136 << 135;
    QTest::newRow("removed field") << 136 << 147 << 140 << -1;
    // Field 159 lies after the twelve removed ones, so it would be column 147, past the 136 there
    // are.
    QTest::newRow("past the columns") << 136 << 147 << 160 << -1;
    // Value 13 is field 12. Fields 10 and 11 are removed before it, so it moves down by two to
    // column 10.
    QTest::newRow("after a removed range") << 10 << 11 << 13 << 10;
    // Value 12 is field 11, the last removed one. The range includes both of its ends.
    QTest::newRow("inside a removed range") << 10 << 11 << 12 << -1;
    QTest::newRow("none") << 136 << 147 << 0 << -1;
}

void tst_Grid::numberRowBalls()
{
    QFETCH(int, removedFirst);
    QFETCH(int, removedLast);
    QFETCH(int, value);
    QFETCH(int, column);

    NumberFixture f(64, 136);
    f.grid->removeFieldRange(removedFirst, removedLast);
    fromConsole(f.model, {kPatchIn, 0, 7}, value);
    for (int c = 0; c < 136; ++c)
        QCOMPARE(f.grid->valueAt(7, c), c == column ? 1 : 0);
    // The stored number is returned even when no column can show it, so a value without a ball is
    // not mistaken for an empty row.
    QCOMPARE(f.grid->getValue(7, false), value);
    QCOMPARE(f.grid->getValue(7, true), value);
    if (column < 0)
        return;
    // The ball clicked again removes the patch; each click its own undo step.
    f.click(7, column);
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 7}), 0);
    f.click(7, column);
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 7}), value);
    QCOMPARE(f.model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 7}), 0);
}

// A per-column grid: row r means r + the column's offset, from the threshold on r + its
// other offset, swapped rows their own value.
void tst_Grid::numberColumnRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value");

    QTest::newRow("MIX 6") << 5 << 6;
    // The last row below the threshold, so it still takes the first offset: 35 + 1 = 36.
    QTest::newRow("ST BR") << 35 << 36;
    QTest::newRow("MONITOR L") << 36 << 188;
    QTest::newRow("TALKBACK") << 39 << 192;
    QTest::newRow("OSC") << 40 << 191;
    // Rows after the exchanged pair go back to the plain rule: 42 + 152 = 194.
    QTest::newRow("CUE R") << 42 << 194;
}

void tst_Grid::numberColumnRows()
{
    QFETCH(int, row);
    QFETCH(int, value);

    NumberFixture f(43, 40);
    f.appendOutputs();
    f.click(row, 3);
    QCOMPARE(valueOf(f.model, {kOmniOut, 0, 3}), value);
    // With one value per column, getValue takes the column and answers with the row, not with the
    // stored number. An empty column gives -1, since 0 is a row.
    QCOMPARE(f.grid->getValue(3, false), row);
    QCOMPARE(f.grid->getValue(3, true), row);
    // Slot 1 output 5 is column 28: parameter 4 of element 0.
    f.click(row, 28);
    QCOMPARE(valueOf(f.model, {kSlotOut, 4, 0}), value);
    // A value written elsewhere is found on its row.
    fromConsole(f.model, {kOmniOut, 0, 9}, value);
    QCOMPARE(f.grid->valueAt(row, 9), 1);
    fromConsole(f.model, {kOmniOut, 0, 9}, 0);
    QCOMPARE(f.grid->getValue(9, false), -1);
}

// A click names the cell and the new value (0 removes) before it writes.
void tst_Grid::numberClickAsksFirst()
{
    NumberFixture f(64, 136);
    QSignalSpy asked(f.grid, qOverload<CGrid *, int, int>(&CGrid_orbix::aboutToChangeValue));
    QSignalSpy askedValue(f.grid, qOverload<CGrid *, int, int, int>(&CGrid_orbix::aboutToChangeValue));
    // Starts at a value an empty row does not give, so the 0 compared below proves that the slot
    // ran, and that it ran before the write.
    int valueWhenAsked = -1;
    QObject::connect(f.grid, qOverload<CGrid *, int, int, int>(&CGrid_orbix::aboutToChangeValue), f.grid,
                     [&](CGrid *, int row, int, int) { valueWhenAsked = f.grid->getValue(row, false); });

    f.click(2, 40);
    QCOMPARE(valueWhenAsked, 0);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(0).value<CGrid *>(), f.grid);
    // The first argument is the grid and has been compared already. The rest are the row and the
    // column.
    QCOMPARE(asked.at(0).mid(1), QVariantList({2, 40}));
    // The longer signal adds the value to be written, column 40 + 1 = 41. Asking to remove a patch
    // gives 0 there.
    QCOMPARE(askedValue.at(0).mid(1), QVariantList({2, 40, 41}));
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 2}), 41);

    f.grid->setFocus();
    // The click left the cursor on the cell that now holds the ball, so Space asks to remove it.
    QTest::keyClick(f.grid, Qt::Key_Space);
    QCOMPARE(askedValue.size(), 2);
    QCOMPARE(askedValue.at(1).mid(1), QVariantList({2, 40, 0}));
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 2}), 0);
}

void tst_Grid::numberCancelledOrClosed()
{
    NumberFixture f(64, 136);
    // The slot runs inside the signal, so the grid can read the flag as soon as the call returns
    // and drop the write.
    QObject::connect(f.grid, qOverload<CGrid *, int, int, int>(&CGrid_orbix::aboutToChangeValue), f.grid,
                     [](CGrid *grid, int, int, int) { grid->setChangeOperationCancelled(true); });
    f.click(2, 40);
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 2}), 0);
    QCOMPARE(f.model.undoRedo(true), S_FALSE);

    // The window closes while the user is asked: nothing is written, nothing breaks.
    NumberFixture g(64, 136);
    CGrid_orbix *grid = g.grid;
    // The window is the receiver because the slot deletes the grid while the grid is still
    // emitting.
    QObject::connect(grid, qOverload<CGrid *, int, int, int>(&CGrid_orbix::aboutToChangeValue), &g.window,
                     [grid](CGrid *, int, int, int) { delete grid; });
    const QPoint at = grid->index2PixelRect(QPoint(4, 1)).center();
    // Just a press is sent. A whole click would go on to deliver the release to a grid that no
    // longer exists.
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    QCOMPARE(valueOf(g.model, {kPatchIn, 0, 1}), 0);
}

// Masked and disabled cells refuse clicks and keys, and show the ball they hold.
void tst_Grid::numberRefusedCells()
{
    NumberFixture f(64, 136);
    // Columns 120-135 in all 64 rows are masked, and the line below disables columns 0-7 of rows
    // 60-63.
    f.grid->setMaskedRects(QStringLiteral("(120, 0, 16, 64)"));
    f.grid->setDisabledRects(QStringLiteral("(0, 60, 8, 4)"));
    QSignalSpy asked(f.grid, qOverload<CGrid *, int, int, int>(&CGrid_orbix::aboutToChangeValue));
    f.click(0, 120);
    f.click(62, 3);
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 0}), 0);
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 62}), 0);
    // Refused cells do not ask either, so a window would not prompt for a change that cannot
    // happen.
    QCOMPARE(asked.size(), 0);
    QVERIFY(f.grid->isCellMasked(0, 120));
    QVERIFY(!f.grid->isCellEnabled(62, 3));

    // Value 121 belongs to column 120, inside the masked area. The mask stops changes by the user
    // and not what the console reports.
    fromConsole(f.model, {kPatchIn, 0, 56}, 121);
    QCOMPARE(f.grid->valueAt(56, 120), 1);
    // Cleared masks give the cells back.
    f.grid->clearMaskedRects(true);
    f.click(56, 120);
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 56}), 0);
    QCOMPARE(asked.size(), 1);
    // The string breaks off after two numbers, so it is refused and the cleared state stays.
    f.grid->setMaskedRects(QStringLiteral("(1, 2"));
    QVERIFY(f.grid->isCellEnabled(0, 120));
}

// Appended columns replace the grid's own address; a parameter the model does not have is
// an inert column that keeps the later ones in place; addresses past the columns stay
// unbound.
void tst_Grid::numberAppendedColumns()
{
    NumberFixture f(43, 3);
    f.grid->appendAddress(kOmniOut, 0, 0, 1, 152);
    f.grid->appendAddress(0xFFFF, 0xFFFF, 0, 1, 152);
    f.grid->appendAddress(kOmniOut, 0, 2, 1, 152);
    f.grid->appendAddress(kOmniOut, 0, 3, 1, 152);
    // All four addresses are counted although the grid has three columns, so the count may exceed
    // what is bound.
    QCOMPARE(f.grid->appendedAddressCount(), 4);

    TParameterKey key;
    QVERIFY(f.grid->rowKey(2, &key));
    QCOMPARE(key, (TParameterKey{kOmniOut, 0, 2}));
    // The output pointer may be null when the caller just wants to know whether the column is
    // bound.
    QVERIFY(!f.grid->rowKey(1, nullptr));
    // Column 3 is the fourth address, one past the last column, and has no key.
    QVERIFY(!f.grid->rowKey(3, nullptr));
    QVERIFY(!f.grid->isCellEnabled(4, 1));
    QCOMPARE(f.grid->getValue(1, false), -1);

    f.click(4, 1);
    f.click(4, 2);
    // Row 4 with offset 1 is 5. It reaches element 2, so the inert column before it did not shift
    // this one.
    QCOMPARE(valueOf(f.model, {kOmniOut, 0, 2}), 5);
    // The grid's own address is not a column any more.
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 0}), 0);
    fromConsole(f.model, {kOmniOut, 0, 3}, 7);
    QCOMPARE(f.grid->getValue(0, false), -1);

    // Bound again, the same columns.
    f.model.bindWidgetTree(&f.window, 0);
    QVERIFY(f.grid->rowKey(2, &key));
    QCOMPARE(key, (TParameterKey{kOmniOut, 0, 2}));
}

void tst_Grid::numberClearAllOneStep()
{
    NumberFixture f(64, 136);
    for (int e = 0; e < 64; ++e)
        fromConsole(f.model, {kPatchIn, 0, e}, e + 1);
    // Also a value without a ball.
    fromConsole(f.model, {kPatchIn, 0, 63}, 140);
    // Value 140 is field 139, inside the removed range, so row 63 shows no ball. Clearing has to
    // go through the stored values and not through the visible balls.
    f.grid->removeFieldRange(136, 147);
    f.grid->clearAll();
    for (int e = 0; e < 64; ++e)
        QCOMPARE(valueOf(f.model, {kPatchIn, 0, e}), 0);
    // One undo restores all 64 rows, the one without a ball included.
    QCOMPARE(f.model.undoRedo(true), S_OK);
    for (int e = 0; e < 63; ++e)
        QCOMPARE(valueOf(f.model, {kPatchIn, 0, e}), e + 1);
    QCOMPARE(valueOf(f.model, {kPatchIn, 0, 63}), 140);
    QCOMPARE(f.model.undoRedo(true), S_FALSE);
}

// A group grid: columns are elements, rows the bits of each column's word from the
// group index start.
void tst_Grid::groupCells_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("word");

    const QString in = QStringLiteral("FEkInputMute/kMuteAssign");
    // Column 10 is element 10. With the start at 1, row 2 is bit 2, hence 0x4.
    QTest::newRow("group 3 of input 11") << in << 8 << 64 << 1 << 2 << 10 << kMuteAssign << 10 << 0x4;
    QTest::newRow("group 8 of FX RTN 4 R") << in << 8 << 64 << 1 << 7 << 63 << kMuteAssign << 63 << 0x80;
    // Group 7 is bit 6, so with the start at 7 row 0 is already 0x40 and row 1 is 0x80.
    QTest::newRow("start 7: DCA 7") << in << 2 << 64 << 7 << 0 << 0 << kMuteAssign << 0 << 0x40;
    QTest::newRow("start 7: DCA 8") << in << 2 << 64 << 7 << 1 << 5 << kMuteAssign << 5 << 0x80;
    QTest::newRow("MIX 24") << kOutputAddress << 8 << 34 << 1 << 0 << 23 << kMixFade << 23 << 0x1;
    QTest::newRow("MATRIX 1") << kOutputAddress << 8 << 34 << 1 << 1 << 24 << kMatrixFade << 0 << 0x2;
    QTest::newRow("STEREO A") << kOutputAddress << 8 << 34 << 1 << 2 << 32 << kStereoFade << 0 << 0x4;
    // With 34 columns, 24 mixes and 8 matrices leave two for the stereo block. They are its
    // elements 0 and 2, unlike the 36-row bit grid, which shows all four.
    QTest::newRow("STEREO B is element 2") << kOutputAddress << 8 << 34 << 1 << 3 << 33 << kStereoFade << 2 << 0x8;
    const QString muteOut
        = QStringLiteral("FEkMixGroup/kMuteAssign;08FEkMatrixGroup/kMuteAssign;04FEkStereoGroup/kMuteAssign");
    QTest::newRow("mute OUT STEREO B") << muteOut << 8 << 34 << 1 << 7 << 33 << moduleId(u"kStereoGroup") << 2 << 0x80;
    const QString dcaOut = QStringLiteral("FEkMixDCA/kDCAAssign;08FEkMatrixDCA/kDCAAssign;04FEkStereoDCA/kDCAAssign");
    QTest::newRow("DCA OUT row 0 is DCA 7")
        << dcaOut << 2 << 34 << 7 << 0 << 25 << moduleId(u"kMatrixDCA") << 1 << 0x40;
}

void tst_Grid::groupCells()
{
    QFETCH(QString, address);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(int, start);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, module);
    QFETCH(int, element);
    QFETCH(int, word);

    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *grid = new CGrid_orbix(&window, "assign");
    // No bit order is set, and that makes this a group grid: the rows are bits and the columns
    // elements.
    grid->setHorCount(rows);
    grid->setVerCount(columns);
    grid->setGroupIndexStart(start);
    grid->setNamedAddress(address);
    grid->resize(14 * columns, 14 * rows);
    model.bindWidgetTree(&window, 0);

    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->index2PixelRect(QPoint(column, row)).center());
    // The fade modules keep their word in parameter 1, the assign modules in parameter 0.
    const int parameter
        = module == kInputFade || module == kMixFade || module == kMatrixFade || module == kStereoFade ? kFadeTime : 0;
    QCOMPARE(valueOf(model, {module, parameter, element}), word);
    QCOMPARE(grid->valueAt(row, column), 1);
    // The keys reach the same cell.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(valueOf(model, {module, parameter, element}), 0);
}

void tst_Grid::groupClearRowOneStep()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *grid = new CGrid_orbix(&window, "assign");
    grid->setHorCount(8);
    grid->setVerCount(64);
    // The group index start is left at its default of 1, so the row cleared below, 2, is bit 2.
    grid->setNamedAddress(QStringLiteral("FEkInputMute/kMuteAssign"));
    model.bindWidgetTree(&window, 0);
    for (int e = 0; e < 64; ++e)
        fromConsole(model, {kMuteAssign, 0, e}, e % 2 ? 0x5 : 0x4);

    grid->clearRow(2);
    // Just bit 2 goes: 0x5 becomes 0x1 and 0x4 becomes 0, so the other groups of each channel are
    // kept.
    for (int e = 0; e < 64; ++e)
        QCOMPARE(valueOf(model, {kMuteAssign, 0, e}), e % 2 ? 0x1 : 0x0);
    QCOMPARE(model.undoRedo(true), S_OK);
    for (int e = 0; e < 64; ++e)
        QCOMPARE(valueOf(model, {kMuteAssign, 0, e}), e % 2 ? 0x5 : 0x4);
    QCOMPARE(model.undoRedo(true), S_FALSE);
    // A row that holds nothing makes no step.
    grid->clearRow(5);
    // Row 8 is past the last of the eight rows and is ignored, without an undo step.
    grid->clearRow(8);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// Without sizes a group grid's cells share its size, lining up with the pictures around.
void tst_Grid::groupCellsShareTheSize()
{
    CGrid_orbix grid;
    grid.setHorCount(8);
    grid.setVerCount(64);
    grid.resize(926, 118);
    QCOMPARE(grid.index2PixelRect(QPoint(0, 0)).topLeft(), QPoint(0, 0));
    // The sizes do not divide evenly: 926 / 64 is about 14.47 and 118 / 8 is 14.75. The last cell
    // starts at 63 * 14.47 and 7 * 14.75, cut to 911 and 103. Whole cells of 14 would end up at
    // 882 and 98.
    QCOMPARE(grid.index2PixelRect(QPoint(63, 7)).topLeft(), QPoint(911, 103));
    QCOMPARE(grid.pixel2Index(QPoint(920, 110)), QPoint(63, 7));
    grid.resize(491, 28);
    grid.setHorCount(2);
    grid.setVerCount(34);
    // The counts change after the resize, so the cells have to be laid out anew from the current
    // size: 491 / 34 and 28 / 2 both give 14.
    QCOMPARE(grid.index2PixelRect(QPoint(1, 1)).topLeft(), QPoint(14, 14));
}

QTEST_MAIN(tst_Grid)
#include "tst_grid.moc"

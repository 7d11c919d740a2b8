/*
 * Exercises a popup that offers many model cells as one choice: the selected item is the cell that
 * holds a mark, and picking another moves the mark. Fixture joins a console model, a popup with
 * NONE and seven cells, and the CSearchablePopup between them. Tests put marks in with set(), then
 * pick through assignToItem() or by emitting the popup's signals; cells() shows what reached the
 * model and currentRawSelection() what the popup shows. Further tests cover the offset added to
 * the mark, the notifiers that report cell changes, and the mode where the popup is bound to one
 * address directly.
 */
#include <csearchablepopup.h>

#include <consolememapi.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <cvaluerangeproxy.h>

#include <QTest>

#include <memory>

namespace {

// Items 1-4: the inserts of inputs 1-4 (one cell a row); items 5-7: mix buses 1-3, whose
// mark turns to the alternative from offset 8 on.
constexpr int kInputs = 126;
constexpr int kMixes = 133;
constexpr int kMark = 137;
constexpr int kAltMark = 150;
constexpr int kItems = 7;

struct Cell
{
    int module;
    int index;
};
// Same order as the popup's labels, one position behind: kCells[i] is item i + 1, because item 0
// is NONE.
constexpr Cell kCells[kItems]
    = {{kInputs, 0}, {kInputs, 1}, {kInputs, 2}, {kInputs, 3}, {kMixes, 0}, {kMixes, 1}, {kMixes, 2}};

struct Fixture
{
    explicit Fixture(bool raw = true, bool withEntries = true)
    {
        // The popup lists none and the seven cells.
        popup.setLabels({QStringLiteral("NONE"), QStringLiteral("IN1"), QStringLiteral("IN2"), QStringLiteral("IN3"),
                         QStringLiteral("IN4"), QStringLiteral("MIX1"), QStringLiteral("MIX2"),
                         QStringLiteral("MIX3")});
        search.setPopup(&popup, raw);
        if (withEntries) {
            // One cell in each of four rows, then of three. The last two numbers are the limit and
            // the mark used from there on: 0 means no limit, so inputs write 137 plus the offset
            // throughout, while mixes write 150 plus the offset from 8.
            search.addEntry(kInputs, 0, 1, 4, QStringLiteral("kInsertInput/kInsertSource"), kMark, 0, 0);
            search.addEntry(kMixes, 0, 1, 3, QStringLiteral("kInsertMix/kInsertSource"), kMark, 8, kAltMark);
        }
        search.setMemAPI(&model);
    }

    void set(const QList<int> &values)
    {
        // A list shorter than seven clears the rest, as value() gives 0 past the end.
        for (int i = 0; i < kItems; ++i)
            model.setValue(kCells[i].module, 0, kCells[i].index, values.value(i), IMemAPI::editToken(0), 1);
    }
    QList<int> cells()
    {
        QList<int> values;
        for (const Cell &cell : kCells)
            values.append(model.getValue(cell.module, 0, cell.index, 0, 0));
        return values;
    }

    // Members are destroyed in reverse order: the search goes first, while the model and popup it
    // was given still exist.
    CConsoleMemAPI_orbix model;
    CPopup_orbix popup;
    CSearchablePopup search{nullptr};
};

} // namespace

class tst_SearchablePopup : public QObject
{
    Q_OBJECT

private slots:
    void aPickMovesTheMark_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<int>("shown");

        const QList<int> none{0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("into a free table") << 0 << none << 2 << true << QList<int>{0, 137, 0, 0, 0, 0, 0} << 2;
        QTest::newRow("two marks leave one")
            << 0 << QList<int>{137, 0, 0, 137, 0, 0, 0} << 6 << true << QList<int>{0, 0, 0, 0, 0, 137, 0} << 6;
        QTest::newRow("item 0 clears every mark") << 0 << QList<int>{0, 137, 0, 0, 137, 0, 0} << 0 << true << none << 0;
        QTest::newRow("another offset's mark stays")
            << 0 << QList<int>{0, 0, 138, 0, 0, 0, 0} << 1 << true << QList<int>{137, 0, 138, 0, 0, 0, 0} << 1;
        // 137 + 3 = 140: both the clearing of the old cell and the new mark use the shifted value.
        QTest::newRow("the offset shifts the mark")
            << 3 << QList<int>{140, 0, 0, 0, 0, 0, 0} << 5 << true << QList<int>{0, 0, 0, 0, 140, 0, 0} << 5;
        // Offset 8 reaches the limit of the mix entry: 150 + 8 = 158.
        QTest::newRow("at the limit the alternative")
            << 8 << none << 6 << true << QList<int>{0, 0, 0, 0, 0, 158, 0} << 6;
        QTest::newRow("no limit: always the value") << 8 << none << 1 << true << QList<int>{145, 0, 0, 0, 0, 0, 0} << 1;
        // A pick the table does not hold clears the mark and writes no other.
        QTest::newRow("past the table") << 0 << QList<int>{0, 137, 0, 0, 0, 0, 0} << 8 << false << none << 0;
        QTest::newRow("below none") << 0 << QList<int>{0, 137, 0, 0, 0, 0, 0} << -1 << false << none << 0;
    }
    void aPickMovesTheMark()
    {
        QFETCH(int, offset);
        QFETCH(QList<int>, before);
        QFETCH(int, item);
        QFETCH(bool, assigned);
        QFETCH(QList<int>, after);
        QFETCH(int, shown);

        Fixture f;
        f.search.setFixedOffset(static_cast<unsigned char>(offset));
        QCOMPARE(f.search.valueOffset(), offset);
        f.set(before);
        QCOMPARE(f.search.assignToItem(item, offset), assigned);
        QCOMPARE(f.cells(), after);
        // The popup is set from the cells, not from the pick, so it shows 0 where the pick was
        // refused and no mark is left.
        f.search.selectMatchingItem(offset);
        QCOMPARE(f.popup.currentRawSelection(), shown);
    }

    void twoMarksShowTheFirstAndAPickLeavesOne()
    {
        Fixture f;
        f.set({0, 0, 137, 0, 137, 0, 0});
        QList<CSearchablePopup::searchMatch> matches;
        // The return value is not the number of hits: it is 1 here with two matches in the list.
        QCOMPARE(f.search.findMatches(0, &matches, false), 1);
        QCOMPARE(matches.size(), 2);
        // Counted from 0: item 2 is the third cell, which the popup shows at position 3 because
        // NONE comes first.
        QCOMPARE(matches[0].item, 2);
        QCOMPARE(matches[1].module, kMixes);
        QCOMPARE(f.popup.currentRawSelection(), 3);
        // The user's pick through the popup's signal.
        emit f.popup.rawSelectionChanged(7);
        QCOMPARE(f.cells(), (QList<int>{0, 0, 0, 0, 0, 0, 137}));
        QCOMPARE(f.popup.currentRawSelection(), 7);
    }

    void listPositionsInPlainMode()
    {
        Fixture f(false);
        emit f.popup.selectionChanged(4);
        QCOMPARE(f.cells(), (QList<int>{0, 0, 0, 137, 0, 0, 0}));
        QCOMPARE(f.popup.currentSelection(), 4);
        // The raw signal is not the one a plain popup listens to, even after asking again.
        f.search.setPopup(&f.popup, true);
        emit f.popup.rawSelectionChanged(1);
        QCOMPARE(f.cells(), (QList<int>{0, 0, 0, 137, 0, 0, 0}));
    }

    void withAnEmptyTableNothingIsWritten()
    {
        Fixture f(true, false);
        f.set({137, 0, 0, 0, 0, 0, 0});
        // Set by hand, since emitting the signal does not move the popup by itself; it must stay
        // at 3, neither following the mark in the first cell nor going back to NONE.
        f.popup.setRawSelection(3);
        emit f.popup.rawSelectionChanged(3);
        QCOMPARE(f.cells(), (QList<int>{137, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(f.popup.currentRawSelection(), 3);
    }

    void withoutModelNothingIsReadOrWritten()
    {
        CSearchablePopup search(nullptr);
        // The table has an entry, so the missing model alone makes the calls fail.
        search.addEntry(kInputs, 0, 1, 4, QStringLiteral("kInsertInput/kInsertSource"), kMark, 0, 0);
        search.setMemAPI(nullptr);
        QCOMPARE(search.findMatches(0, nullptr, false), -1);
        QVERIFY(!search.assignToItem(1, 0));
        QVERIFY(!search.memAPI());
    }

    void theCallersSelectingFlagHoldsPicks()
    {
        Fixture f;
        f.search.setSelecting(true);
        // The same pick goes out twice, so the flag is the one thing that differs between no write
        // and a mark in the second cell.
        emit f.popup.rawSelectionChanged(2);
        QCOMPARE(f.cells(), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
        f.search.setSelecting(false);
        emit f.popup.rawSelectionChanged(2);
        QCOMPARE(f.cells(), (QList<int>{0, 137, 0, 0, 0, 0, 0}));
    }

    void theOffsetFollowsItsProxy()
    {
        Fixture f;
        CValueRangeProxy_orbix unit;
        unit.setRange(0, 19);
        unit.disableActiveMode();
        unit.setValue(4);
        f.search.setOffsetProxy(&unit);
        QCOMPARE(f.search.offsetProxy(), &unit);
        QCOMPARE(f.search.valueOffset(), 4);
        emit f.popup.rawSelectionChanged(1);
        // 137 + 4, with the offset taken from the proxy and no fixed one set.
        QCOMPARE(f.cells().front(), kMark + 4);
    }

    void cellsAreWatchedByRowAndCellNumber()
    {
        CConsoleMemAPI_orbix model;
        CSearchablePopup search(nullptr);
        // Two rows of two cells: the row goes in front as two digits from 00, and %1 becomes the
        // cell's number from 1.
        search.addEntry(116, 0, 2, 2, QStringLiteral("kPEQ/kEQ%1G"), 1, 0, 0);
        search.addEntry(kInputs, 0, 1, 2, QStringLiteral("kInsertInput/kInsertSource"), 1, 0, 0);
        search.setMemAPI(&model);
        QStringList addresses;
        for (CSimpleNotifier_orbix *notifier : search.findChildren<CSimpleNotifier_orbix *>())
            addresses.append(notifier->namedAddress());
        QCOMPARE(addresses,
                 (QStringList{"00kPEQ/kEQ1G", "00kPEQ/kEQ2G", "01kPEQ/kEQ1G", "01kPEQ/kEQ2G",
                              "00kInsertInput/kInsertSource", "01kInsertInput/kInsertSource"}));
        search.rebuildNotifiers();
        // Four notifiers for the first entry and two for the second. They are counted with no
        // event pass in between, so the old ones must be gone from the search at once.
        QCOMPARE(search.findChildren<CSimpleNotifier_orbix *>().size(), 6);
    }

    // '+' enables, '-' disables; then a cell changes: does the popup follow?
    void cellReportsCanBeSilenced_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("follows");
        // Reports start out enabled. The steps count enables: "++-" leaves 1 and follows, "++--"
        // reaches 0 and does not.
        QTest::newRow("untouched") << "" << true;
        QTest::newRow("nested, one disable short") << "++-" << true;
        QTest::newRow("nested, balanced") << "++--" << false;
        // Mended: a disable without enable silences and the count stays at 0.
        QTest::newRow("disable first") << "-" << false;
        QTest::newRow("disable then enable") << "-+" << true;
        // The count goes 0, 0, 1: the second disable is not owed back, so one enable is enough.
        QTest::newRow("two disables, one enable") << "--+" << true;
    }
    void cellReportsCanBeSilenced()
    {
        QFETCH(QString, steps);
        QFETCH(bool, follows);
        Fixture f;
        for (QChar step : steps) {
            if (step == QLatin1Char('+'))
                f.search.enableCellNotifiers();
            else
                f.search.disableCellNotifiers();
        }
        f.model.setValue(kInputs, 0, 2, kMark, IMemAPI::editToken(0), 1);
        // Posted events are delivered before the check, so a popup still at 0 was silenced and is
        // not merely late.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.popup.currentRawSelection(), follows ? 3 : 0);

        f.search.blockCellNotifiers(false);
        f.model.setValue(kInputs, 0, 1, kMark, IMemAPI::editToken(0), 1);
        QCoreApplication::sendPostedEvents();
        // Whatever the steps left, reports are open again. The cells at index 1 and 2 now both
        // hold the mark, and the first one wins: item 2.
        QCOMPARE(f.popup.currentRawSelection(), 2);
    }

    void aDirectAddressTakesThePopupOverAndBack()
    {
        Fixture f;
        const QString address = QStringLiteral("00kInsertInput/kInsertSource");
        f.search.setDirectAddress(true, address);
        QCOMPARE(f.popup.namedAddress(), address);
        // Once: a second call in the same mode does nothing.
        f.search.setDirectAddress(true, QStringLiteral("01kInsertInput/kInsertSource"));
        QCOMPARE(f.popup.namedAddress(), address);
        emit f.popup.rawSelectionChanged(2);
        QCOMPARE(f.cells(), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
        // The cells no longer move the popup.
        f.search.selectMatchingItem(0);
        f.popup.setRawSelection(5);
        f.model.setValue(kInputs, 0, 3, kMark, IMemAPI::editToken(0), 1);
        // The fourth cell would give item 4, so 5 shows that its change was ignored.
        QCOMPARE(f.popup.currentRawSelection(), 5);

        f.search.setDirectAddress(false, QString());
        QVERIFY(f.popup.namedAddress().isEmpty());
        emit f.popup.rawSelectionChanged(2);
        // Back in cell mode, the pick also clears the mark that was written to the fourth cell
        // meanwhile.
        QCOMPARE(f.cells(), (QList<int>{0, 137, 0, 0, 0, 0, 0}));
    }
};

QTEST_MAIN(tst_SearchablePopup)
#include "tst_searchablepopup.moc"

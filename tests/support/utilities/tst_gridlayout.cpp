// Grids of cells built by subclasses as the meter and patch pages build them: placement
// in rows and columns, empty places, line lengths of 0, factories that move the cursor,
// and the size of the frame.
#include <cgridlayout_orbix.h>

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using NS_Utilities::CGridLayout_orbix;

namespace {

// Cells of one size; listed indexes make no cell; an optional hook may move the cursor
// after the cell is placed.
class FixedCells : public CGridLayout_orbix
{
public:
    FixedCells(QObject *parent, const QPoint &groupPos, int cellCount, int perLine, int hSpacing, int vSpacing,
               bool rowWise, const QPoint &firstCell, const QSize &cellSize)
        : CGridLayout_orbix(parent, groupPos, 7, cellCount, perLine, hSpacing, vSpacing, rowWise, firstCell)
        , m_cellSize(cellSize)
    { }

    QList<int> emptyIndexes;
    std::function<void(QWidget *cell, QPoint *cursor, int index)> afterPlacing;
    QList<QWidget *> cells;
    QList<int> userValues;

protected:
    QWidget *createCell(QWidget *group, QPoint *cursor, int index, int userValue) override
    {
        userValues.append(userValue);
        if (emptyIndexes.contains(index))
            return nullptr;
        auto *cell = new QFrame(group);
        cell->setObjectName(QStringLiteral("cell%1").arg(index));
        cell->setGeometry(QRect(*cursor, m_cellSize));
        if (afterPlacing)
            afterPlacing(cell, cursor, index);
        cells.append(cell);
        return cell;
    }

private:
    QSize m_cellSize;
};

QList<QPoint> positionsOf(const QList<QWidget *> &cells)
{
    QList<QPoint> positions;
    for (QWidget *cell : cells)
        positions.append(cell->pos());
    return positions;
}

} // namespace

class tst_GridLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placesCells_data();
    void placesCells();
    void patchRowHeader();
    void factoryMovesTheCursor();
    void signalsEveryIndexAndUsesTheParent();
    void picture();
};

void tst_GridLayout::placesCells_data()
{
    // Cells of 10 x 10, gaps of 1 across and 3 down.
    QTest::addColumn<bool>("rowWise");
    QTest::addColumn<int>("cellCount");
    QTest::addColumn<int>("perLine");
    QTest::addColumn<QPoint>("firstCell");
    QTest::addColumn<QList<int>>("emptyIndexes");
    QTest::addColumn<QList<QPoint>>("positions");
    QTest::addColumn<QSize>("frameSize");

    const QPoint origin(0, 0);
    QTest::newRow("rows") << true << 5 << 2 << origin << QList<int>()
                          << QList<QPoint>{{0, 0}, {11, 0}, {0, 13}, {11, 13}, {0, 26}} << QSize(21, 36);
    QTest::newRow("columns") << false << 5 << 2 << origin << QList<int>()
                             << QList<QPoint>{{0, 0}, {0, 13}, {11, 0}, {11, 13}, {22, 0}} << QSize(32, 23);
    QTest::newRow("first cell inset") << true << 4 << 2 << QPoint(5, 1) << QList<int>()
                                      << QList<QPoint>{{5, 1}, {16, 1}, {5, 14}, {16, 14}} << QSize(26, 24);
    // The empty place counts toward its line but leaves no gap.
    QTest::newRow("empty place") << true << 5 << 2 << origin << QList<int>{2}
                                 << QList<QPoint>{{0, 0}, {11, 0}, {22, 0}, {0, 13}} << QSize(32, 23);
    QTest::newRow("empty place in a column") << false << 5 << 2 << origin << QList<int>{2}
                                             << QList<QPoint>{{0, 0}, {0, 13}, {0, 26}, {11, 0}} << QSize(21, 36);
    QTest::newRow("line length 0") << true << 3 << 0 << origin << QList<int>()
                                   << QList<QPoint>{{0, 0}, {11, 0}, {22, 0}} << QSize(32, 10);
    QTest::newRow("line length 0 in a column")
        << false << 3 << 0 << origin << QList<int>() << QList<QPoint>{{0, 0}, {0, 13}, {0, 26}} << QSize(10, 36);
    QTest::newRow("negative line length")
        << true << 2 << -3 << origin << QList<int>() << QList<QPoint>{{0, 0}, {11, 0}} << QSize(21, 10);
    // The frame ends at the last cell, not at the place after it.
    QTest::newRow("unfilled line") << true << 3 << 5 << origin << QList<int>()
                                   << QList<QPoint>{{0, 0}, {11, 0}, {22, 0}} << QSize(32, 10);
    QTest::newRow("unfilled column") << false << 2 << 5 << QPoint(2, 2) << QList<int>()
                                     << QList<QPoint>{{2, 2}, {2, 15}} << QSize(12, 25);
    QTest::newRow("empty places at the end")
        << true << 4 << 2 << origin << QList<int>{3, 4} << QList<QPoint>{{0, 0}, {11, 0}} << QSize(21, 10);
    QTest::newRow("no cells") << true << 0 << 2 << QPoint(4, 4) << QList<int>() << QList<QPoint>() << QSize(0, 0);
    QTest::newRow("only empty places") << false << 3 << 2 << QPoint(4, 4) << QList<int>{1, 2, 3} << QList<QPoint>()
                                       << QSize(0, 0);
    QTest::newRow("negative count") << true << -2 << 2 << origin << QList<int>() << QList<QPoint>() << QSize(0, 0);
}

void tst_GridLayout::placesCells()
{
    QFETCH(bool, rowWise);
    QFETCH(int, cellCount);
    QFETCH(int, perLine);
    QFETCH(QPoint, firstCell);
    QFETCH(QList<int>, emptyIndexes);
    QFETCH(QList<QPoint>, positions);
    QFETCH(QSize, frameSize);

    QWidget page;
    FixedCells grid(&page, QPoint(3, 4), cellCount, perLine, 1, 3, rowWise, firstCell, QSize(10, 10));
    grid.emptyIndexes = emptyIndexes;
    QFrame *frame = grid.createGroup();
    QVERIFY(frame);
    QCOMPARE(positionsOf(grid.cells), positions);
    QCOMPARE(frame->geometry(), QRect(QPoint(3, 4), frameSize));
}

void tst_GridLayout::patchRowHeader()
{
    // 64 row headers, one to a line, as the input patch page makes them.
    class RowHeader : public CGridLayout_orbix
    {
    public:
        using CGridLayout_orbix::CGridLayout_orbix;
        QList<QWidget *> rows;

    protected:
        QWidget *createCell(QWidget *group, QPoint *cursor, int, int) override
        {
            auto *cell = new QFrame(group);
            cell->setObjectName(QStringLiteral("baseFrameIn"));
            cell->setGeometry(cursor->x(), cursor->y(), 120, 13);
            rows.append(cell);
            return cell;
        }
    };
    QWidget site;
    RowHeader header(&site, QPoint(0, -1), 0, 64, 1, 2, 2, true, QPoint(0, 0));
    QFrame *group = header.createGroup(&site);
    QCOMPARE(group->parentWidget(), &site);
    QCOMPARE(group->geometry(), QRect(0, -1, 120, 958));
    QCOMPARE(header.rows.size(), 64);
    QCOMPARE(header.rows.at(1)->pos(), QPoint(0, 15));
    QCOMPARE(header.rows.last()->pos(), QPoint(0, 945));
    QCOMPARE(group->findChildren<QFrame *>(QStringLiteral("baseFrameIn")).size(), 64);
}

void tst_GridLayout::factoryMovesTheCursor()
{
    QWidget site;
    {
        // Two extra pixels after every fourth row, as the patch row headers add them.
        FixedCells rows(&site, QPoint(0, 0), 8, 1, 2, 2, true, QPoint(0, 0), QSize(120, 13));
        rows.afterPlacing = [](QWidget *, QPoint *cursor, int index) {
            if (index % 4 == 0)
                cursor->ry() += 2;
        };
        QFrame *frame = rows.createGroup();
        QCOMPARE(positionsOf(rows.cells),
                 (QList<QPoint>{{0, 0}, {0, 15}, {0, 30}, {0, 45}, {0, 62}, {0, 77}, {0, 92}, {0, 107}}));
        QCOMPARE(frame->size(), QSize(120, 122)); // up to where the cursor went
    }
    {
        // A cell placed at an x of its own, written back so that the frame follows it, as
        // the meter pages place theirs: a wider gap after every fourth cell.
        FixedCells meters(&site, QPoint(0, 0), 10, 5, 5, 4, true, QPoint(0, 0), QSize(20, 30));
        meters.afterPlacing = [](QWidget *cell, QPoint *cursor, int index) {
            const int d = (index - 1) % 5;
            cursor->setX(25 * d + 8 * (d / 4));
            cell->move(*cursor);
        };
        QFrame *frame = meters.createGroup();
        QCOMPARE(meters.cells.at(4)->pos(), QPoint(108, 0));
        QCOMPARE(meters.cells.at(5)->pos(), QPoint(0, 34));
        QCOMPARE(frame->size(), QSize(128, 64));
    }
}

void tst_GridLayout::signalsEveryIndexAndUsesTheParent()
{
    QWidget page;
    FixedCells grid(&page, QPoint(1, 2), 4, 2, 0, 0, true, QPoint(0, 0), QSize(5, 5));
    grid.emptyIndexes = {3};
    QSignalSpy created(&grid, &CGridLayout_orbix::widgetCreated);
    QFrame *frame = grid.createGroup(nullptr);
    QCOMPARE(frame->parentWidget(), &page);
    QCOMPARE(grid.userValues, (QList<int>{7, 7, 7, 7}));
    QCOMPARE(created.size(), 4);
    const QList<QWidget *> expected{grid.cells.at(0), grid.cells.at(1), nullptr, grid.cells.at(2)};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(created.at(i).at(0).value<QWidget *>(), expected.at(i));

    // Without a widget to stand in, the frame is a window of its own.
    FixedCells loose(nullptr, QPoint(0, 0), 1, 1, 0, 0, true, QPoint(0, 0), QSize(5, 5));
    std::unique_ptr<QFrame> own(loose.createGroup());
    QVERIFY(!own->parentWidget());
}

void tst_GridLayout::picture()
{
    // A small meter page: two rows of eight numbered cells on a dark page.
    class NumberedCells : public CGridLayout_orbix
    {
    public:
        using CGridLayout_orbix::CGridLayout_orbix;

    protected:
        QWidget *createCell(QWidget *group, QPoint *cursor, int index, int userValue) override
        {
            auto *cell = new QLabel(QString::number(userValue + index), group);
            cell->setAlignment(Qt::AlignCenter);
            cell->setAutoFillBackground(true);
            QPalette palette = cell->palette();
            palette.setColor(QPalette::Window, QColor(74, 94, 166));
            palette.setColor(QPalette::WindowText, Qt::white);
            cell->setPalette(palette);
            cell->setGeometry(QRect(*cursor, QSize(24, 40)));
            return cell;
        }
    };
    QWidget page;
    page.resize(260, 120);
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, QColor(31, 32, 42));
    page.setPalette(palette);
    NumberedCells meters(&page, QPoint(10, 10), 0, 16, 8, 6, 8, true, QPoint(2, 2));
    QFrame *group = meters.createGroup();
    QCOMPARE(group->geometry(), QRect(10, 10, 2 + 8 * 24 + 7 * 6, 2 + 40 + 8 + 40));
    page.show();
    const QImage shot = page.grab().toImage();
    const QByteArray path = qgetenv("ORBIX_GRID_PNG");
    if (!path.isEmpty())
        QVERIFY(shot.save(QString::fromLocal8Bit(path)));
    // A cell's corner, the gap beside it and the gap below it, in page coordinates.
    QCOMPARE(shot.pixelColor(12 + 1, 12 + 1), QColor(74, 94, 166));
    QCOMPARE(shot.pixelColor(12 + 24 + 2, 12 + 1), QColor(31, 32, 42));
    QCOMPARE(shot.pixelColor(12 + 1, 12 + 40 + 3), QColor(31, 32, 42));
    QCOMPARE(shot.pixelColor(12 + 7 * 30 + 1, 12 + 48 + 1), QColor(74, 94, 166));
}

QTEST_MAIN(tst_GridLayout)
#include "tst_gridlayout.moc"

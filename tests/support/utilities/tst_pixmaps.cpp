/*
 * Feeds pictures and widgets of known sizes and colours to the NS_Utilities picture functions and
 * reads back sizes, pixels and visibility. The helpers paint the input, and cellColour serves both
 * to paint the strip and to tell what a drawn cell must look like. The tests build their own
 * widgets and images and can run in any order. The folder test changes two things the whole
 * process shares, the current folder and the registered picture folder, and puts both back at its
 * end.
 */
#include <nsutilities.h>
#include <picturerepository.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Object name under which the tests look up the cover among a widget's children. It has to match
// the name hideShowWidgets gives it, or the lookups find nothing.
const char kCoverName[] = "1976_disabled_widget_name_1965";

QPixmap solid(int w, int h, QColor colour)
{
    QPixmap p(w, h);
    p.fill(colour);
    return p;
}

// A strip of 4 x 2 cells of 100 x 50, each a colour of its own.
QColor cellColour(int column, int row)
{
    // Red tells the column (40, 90, 140, 190) and green the row (30 or 200), so a wrong cell is
    // noticed in either direction. Cell (3, 1) is (190, 200, 90).
    return QColor(40 + column * 50, row ? 200 : 30, 90);
}

QPixmap strip()
{
    // The image starts with undefined pixels; the eight cells cover the full 400 x 100. Having no
    // alpha channel, it keeps the colours exact for comparison.
    QImage image(400, 100, QImage::Format_RGB32);
    QPainter p(&image);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column)
            p.fillRect(column * 100, row * 50, 100, 50, cellColour(column, row));
    }
    // The painter has to let go of the image before it is converted.
    p.end();
    return QPixmap::fromImage(image);
}

// Differs from each cell colour, so an untouched pixel cannot pass for a drawn one.
const QColor kCanvas(1, 2, 3);

} // namespace

class tst_Pixmaps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadPixmapFromRegisteredFolderThenImagesFolder()
    {
        // Each picture has a size of its own, and the size that comes back tells which file was
        // loaded.
        QTemporaryDir dir;
        const QString pictures = dir.filePath(QStringLiteral("pictures"));
        QVERIFY(QDir().mkpath(pictures));
        QVERIFY(solid(7, 5, Qt::red).save(pictures + "/fade_nsw_1.png"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("images"))));
        QVERIFY(solid(3, 2, Qt::blue).save(dir.filePath(QStringLiteral("images/local.png"))));
        // The same name as in the registered folder, so that the search order shows: 7 x 5 from
        // there, 9 x 9 from here.
        QVERIFY(solid(9, 9, Qt::green).save(dir.filePath(QStringLiteral("images/fade_nsw_1.png"))));

        const QString cwd = QDir::currentPath();
        // The images folder is looked up relative to the current folder, so the test has to move
        // there first.
        QVERIFY(QDir::setCurrent(dir.path()));
        QVERIFY(NS_Utilities::registerPictureFolder(pictures));
        // The registered folder comes first.
        QCOMPARE(NS_Utilities::loadPixmap(QStringLiteral("fade_nsw_1.png")).size(), QSize(7, 5));
        // Exists only in the images folder, which is searched when the registered one has no such
        // file.
        QCOMPARE(NS_Utilities::loadPixmap(QStringLiteral("local.png")).size(), QSize(3, 2));
        QVERIFY(NS_Utilities::loadPixmap(QStringLiteral("missing.png")).isNull());
        QVERIFY(NS_Utilities::loadPixmap(QString()).isNull());
        QVERIFY(NS_Utilities::unregisterPictureFolder(pictures));
        // With the folder unregistered the same name gives the other file. A picture remembered by
        // name alone would still be 7 x 5.
        QCOMPARE(NS_Utilities::loadPixmap(QStringLiteral("fade_nsw_1.png")).size(), QSize(9, 9));
        // Leaves the temporary folder before it is removed when dir goes out of scope.
        QVERIFY(QDir::setCurrent(cwd));
    }

    void createDisabledImage()
    {
        // Three upright stripes: white up to x = 19, black from 20 to 29 and red from 30 to 39.
        // The pixels read below lie inside one stripe each.
        QWidget widget;
        widget.resize(40, 20);
        widget.setAutoFillBackground(true);
        QPalette palette;
        palette.setColor(QPalette::Window, Qt::white);
        widget.setPalette(palette);
        auto *black = new QWidget(&widget);
        black->setGeometry(20, 0, 10, 20);
        // A child widget paints the Window colour of its palette only with this flag set;
        // otherwise the white parent would show through.
        black->setAutoFillBackground(true);
        palette.setColor(QPalette::Window, Qt::black);
        black->setPalette(palette);
        auto *red = new QWidget(&widget);
        red->setGeometry(30, 0, 10, 20);
        red->setAutoFillBackground(true);
        palette.setColor(QPalette::Window, Qt::red);
        red->setPalette(palette);

        QPixmap out;
        NS_Utilities::createDisabledImage(&widget, &out);
        // Brought to plain ARGB so that the comparisons see colours not multiplied by alpha,
        // whatever format the pixmap has.
        const QImage image = out.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.size(), QSize(40, 20));
        QCOMPARE(image.pixel(5, 5), qRgba(255, 255, 255, 255));
        // Black is lifted to a mid grey while white stays white.
        QCOMPARE(image.pixel(25, 5), qRgba(165, 165, 165, 255));
        // Red keeps 15 percent of its saturation.
        const QColor faded = image.pixelColor(35, 5);
        // Pure red starts with a saturation of 255. A result of 39 at full value is the colour
        // (255, 216, 216).
        QCOMPARE(faded.hsvSaturation(), 39);
        QCOMPARE(faded.value(), 255);
        QCOMPARE(faded.alpha(), 255);

        // Either pointer may be null; the calls only have to return.
        NS_Utilities::createDisabledImage(nullptr, &out);
        NS_Utilities::createDisabledImage(&widget, nullptr);
    }

    // Results never fall below 50, which is where both black and pure blue end up. Red comes out
    // brighter than green, 142 against 84, the reverse of the usual luminance weights.
    void greyTransformation_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("grey");
        QTest::newRow("black") << QColor(Qt::black) << 50;
        QTest::newRow("red") << QColor(255, 0, 0) << 142;
        QTest::newRow("green") << QColor(0, 255, 0) << 84;
        QTest::newRow("blue raised to the floor") << QColor(0, 0, 255) << 50;
        QTest::newRow("white") << QColor(Qt::white) << 255;
    }
    void greyTransformation()
    {
        QFETCH(QColor, colour);
        QFETCH(int, grey);
        const QImage image = NS_Utilities::applyGreyTransformation(solid(5, 3, colour));
        QCOMPARE(image.size(), QSize(5, 3));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x)
                QCOMPARE(image.pixel(x, y), qRgb(grey, grey, grey));
        }
    }

    void greyTransformationOfNarrowAndShallowPictures()
    {
        // Odd widths and 1-bit pictures are converted to 32-bit pixels first.
        QImage mono(3, 1, QImage::Format_Mono);
        // Index 0 is red and index 1 white. The setPixel calls below store these indices, not
        // colours, giving red, white, red.
        mono.setColorTable({qRgb(255, 0, 0), qRgb(255, 255, 255)});
        mono.setPixel(0, 0, 0);
        mono.setPixel(1, 0, 1);
        mono.setPixel(2, 0, 0);
        const QImage image = NS_Utilities::applyGreyTransformation(QPixmap::fromImage(mono));
        QCOMPARE(image.pixel(0, 0), qRgb(142, 142, 142));
        QCOMPARE(image.pixel(1, 0), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(2, 0), qRgb(142, 142, 142));
        // A null pixmap gives a null image instead of an empty one with a size.
        QVERIFY(NS_Utilities::applyGreyTransformation(QPixmap()).isNull());
    }

    void drawPartialPixmap_data()
    {
        // The grid holds the numbers of columns and rows, the cell a column and a row counted from
        // 0. With a 4 x 2 grid the last cell is (3, 1), and (4, 0) and (0, 2) lie just outside. A
        // count of 0 leaves nothing to divide the strip by.
        QTest::addColumn<QSize>("grid");
        QTest::addColumn<QPoint>("cell");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("last cell") << QSize(4, 2) << QPoint(3, 1) << true;
        QTest::newRow("first cell") << QSize(4, 2) << QPoint(0, 0) << true;
        QTest::newRow("row past the strip") << QSize(4, 2) << QPoint(0, 2) << false;
        QTest::newRow("negative row") << QSize(4, 2) << QPoint(0, -1) << false;
        QTest::newRow("column past the strip") << QSize(4, 2) << QPoint(4, 0) << false;
        QTest::newRow("no columns") << QSize(0, 2) << QPoint(0, 0) << false;
        QTest::newRow("no rows") << QSize(4, 0) << QPoint(0, 0) << false;
    }
    void drawPartialPixmap()
    {
        QFETCH(QSize, grid);
        QFETCH(QPoint, cell);
        QFETCH(bool, drawn);
        // Each row runs twice: a null position means the painter's origin, a given one the cell's
        // top left corner.
        for (const bool withPosition : {false, true}) {
            QImage canvas(200, 100, QImage::Format_RGB32);
            canvas.fill(kCanvas);
            const QPoint at(30, 30);
            {
                // The block ends the painter before the canvas is read.
                QPainter painter(&canvas);
                NS_Utilities::drawPartialPixmap(painter, cell, strip(), grid, withPosition ? &at : nullptr);
            }
            const QPoint origin = withPosition ? at : QPoint(0, 0);
            const QColor expected = drawn ? cellColour(cell.x(), cell.y()) : kCanvas;
            QCOMPARE(canvas.pixelColor(origin), expected);
            // The opposite corner of the 100 x 50 cell. At (30, 30) that is pixel (129, 79), well
            // inside the canvas.
            QCOMPARE(canvas.pixelColor(origin + QPoint(99, 49)), expected);
            // Exactly one cell: nothing beyond it.
            QCOMPARE(canvas.pixelColor(origin + QPoint(100, 49)), kCanvas);
        }
    }

    void drawPartialPixmapOfNullStrip()
    {
        QImage canvas(10, 10, QImage::Format_RGB32);
        canvas.fill(kCanvas);
        QPainter painter(&canvas);
        // A null strip has no cell to take, so the canvas must stay as it was, even for a grid and
        // a cell that are valid in themselves.
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, 0), QPixmap(), QSize(1, 1), nullptr);
        painter.end();
        QCOMPARE(canvas.pixelColor(0, 0), kCanvas);
    }

    void coverAndUncover()
    {
        QWidget widget;
        widget.resize(200, 60);
        auto *first = new QLabel(QStringLiteral("Fade time"), &widget);
        first->setGeometry(5, 5, 90, 20);
        auto *second = new QLabel(QStringLiteral("Level"), &widget);
        second->setGeometry(100, 5, 90, 20);
        auto *hiddenBefore = new QLabel(QStringLiteral("hidden"), &widget);
        // Hidden before covering, so that uncovering can be seen to bring back only the children
        // the cover had hidden.
        hiddenBefore->hide();
        widget.show();
        // isVisible of the children is true only once their window is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));

        NS_Utilities::hideShowWidgets(true, &widget, false);
        auto *cover = widget.findChild<QWidget *>(QLatin1String(kCoverName));
        QVERIFY(cover);
        QVERIFY(cover->isVisible());
        QCOMPARE(cover->geometry(), widget.rect());
        QVERIFY(!first->isVisible() && !second->isVisible());
        QVERIFY(!widget.isHidden());
        // The cover's picture is the texture of its background brush. The cache key changes with a
        // new picture, so an equal key later means that none was made.
        const qint64 picture = cover->palette().brush(QPalette::Window).texture().cacheKey();

        // Covered already: no new picture.
        NS_Utilities::hideShowWidgets(true, &widget, false);
        QCOMPARE(widget.findChildren<QWidget *>(QLatin1String(kCoverName)).size(), 1);
        QCOMPARE(cover->palette().brush(QPalette::Window).texture().cacheKey(), picture);

        NS_Utilities::hideShowWidgets(false, &widget, false);
        // Plain uncovering hides the cover but keeps it for the next time.
        QVERIFY(cover->isHidden());
        QVERIFY(first->isVisible() && second->isVisible());
        // A child hidden by its owner stays hidden.
        QVERIFY(hiddenBefore->isHidden());

        // Discarding while uncovering deletes the cover and shows the widget.
        NS_Utilities::hideShowWidgets(true, &widget, false);
        widget.hide();
        // The pointer found at the first covering is still good, because the same cover is used
        // again. The guard must be empty right after the next call, without a turn of the event
        // loop.
        QPointer<QWidget> coverGuard(cover);
        NS_Utilities::hideShowWidgets(false, &widget, true);
        QVERIFY(!coverGuard);
        QVERIFY(widget.isVisible());
    }

    void discardWhileHidingDeletesTheWidget()
    {
        QPointer<QWidget> widget = new QWidget;
        new QWidget(widget);
        NS_Utilities::hideShowWidgets(true, widget, false);
        // Discarding while hiding removes the cover at once but the widget only later: it is still
        // there on the next line and goes when QTRY_VERIFY runs the event loop.
        NS_Utilities::hideShowWidgets(true, widget, true);
        QVERIFY(widget);
        QVERIFY(!widget->findChild<QWidget *>(QLatin1String(kCoverName)));
        QTRY_VERIFY(!widget);
        NS_Utilities::hideShowWidgets(true, nullptr, false);
    }
};

QTEST_MAIN(tst_Pixmaps)
#include "tst_pixmaps.moc"

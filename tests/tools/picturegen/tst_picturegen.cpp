/*
 * Tests the picture generator from two sides. The finished pictures are looked up by name through
 * the NS_Utilities registry, after two resource folders are registered for the whole run, and are
 * checked against one table of sizes and state counts. Other tests write a small manifest into a
 * temporary folder, run the generator program on it as a child process and read back its exit
 * code, its error text and the images it wrote. The manifest reader is also called directly, both
 * to repeat the table of faulty manifests in this process and to say where texts should lie in a
 * generated image.
 */
#include <cpicturemanifest.h>
#include <cpixelfont.h>
#include <nsutilities.h>
#include <picturerepository.h>

#include <QDir>
#include <QImage>
#include <QMovie>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both are Qt resource paths. initTestCase registers them and cleanupTestCase unregisters the same
// two, so a folder added here has to be added in both places.
const QString kScene = QStringLiteral(":/orbix/scene/pictures");
const QString kOutputPort = QStringLiteral(":/orbix/outputportAtt/pictures");

// The states of a picture stand below each other in one image, so its full height is size.height()
// times states: {37, 11} with 3 states is an image of 37 x 33.
struct Expected
{
    QString name;
    QSize size; // of one state
    int states;
};

// Every picture the forms name, with the size and state count the forms expect.
QList<Expected> expectedPictures()
{
    // The table gives 72 pictures: 48 numbered switches and 24 named ones. The numbers are written
    // without leading zeros, from fade_nsw_1.png to fade_nsw_48.png.
    QList<Expected> list;
    for (int k = 1; k <= 48; ++k)
        list.append({QStringLiteral("fade_nsw_%1.png").arg(k), {37, 11}, 3});
    const QList<Expected> rest = {
        {"fade_nsw_a.png", {37, 11}, 3},
        {"fade_nsw_b.png", {37, 11}, 3},
        {"fade_nsw_enable.png", {37, 11}, 3},
        {"fade_psw_setall.png", {51, 11}, 3},
        {"fade_psw_clearall.png", {51, 11}, 3},
        {"fade_tsw_allinputchannel.png", {81, 11}, 3},
        {"fade_tsw_sameasfading.png", {81, 11}, 3},
        {"fade_bak.png", {675, 505}, 1},
        {"fade_input_bak.png", {303, 336}, 1},
        {"fade_stin_bak.png", {151, 50}, 1},
        {"fade_fxrtn_bak.png", {151, 50}, 1},
        {"fade_mix_bak.png", {303, 164}, 1},
        {"fade_matrix_bak.png", {303, 50}, 1},
        {"fade_stereo_bak.png", {75, 50}, 1},
        {"fade_dca_bak.png", {303, 50}, 1},
        {"lumo_opa_bak_att_mode.png", {234, 49}, 1},
        {"lumo_opa_nsw_output.png", {63, 16}, 3},
        {"lumo_opa_nsw_slot.png", {63, 16}, 3},
        {"lumo_opa_nsw_phase.png", {41, 11}, 3},
        {"lumo_opa_bak_att_out_1.png", {224, 329}, 1},
        {"lumo_opa_bak_att_out_2.png", {224, 403}, 1},
        {"lumo_opa_bak_att_out_3.png", {224, 403}, 1},
        {"lumo_opa_bak_att_out_4.png", {224, 403}, 1},
        {"lumo_opa_bak_att_slot.png", {223, 327}, 1},
    };
    list.append(rest);
    return list;
}

// Counts by coordinates of a, so b must be at least as large as a. Each comparison adds 0 or 1.
// Colours are compared as QRgb values, so the two images may differ in pixel format.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

} // namespace

// The registered folders are the only thing the tests share. Each test that runs the generator has
// a temporary folder of its own, so the tests do not depend on each other's output or order.
class tst_PictureGen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Lookups by bare file name depend on this. When a check in initTestCase fails, Qt Test
        // runs none of the test functions, so a missing folder shows once and not as a failure for
        // every picture.
        QVERIFY(NS_Utilities::registerPictureFolder(kScene));
        QVERIFY(NS_Utilities::registerPictureFolder(kOutputPort));
    }

    void cleanupTestCase()
    {
        NS_Utilities::unregisterPictureFolder(kScene);
        NS_Utilities::unregisterPictureFolder(kOutputPort);
    }

    void everyNamedPictureHasItsSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("stateSize");
        QTest::addColumn<int>("states");
        // One row for each picture, tagged with its file name, so that a failure names the picture
        // and the others are still checked.
        for (const Expected &e : expectedPictures())
            QTest::newRow(qPrintable(e.name)) << e.name << e.size << e.states;
    }

    // Found by name through the registry, as the windows look them up.
    void everyNamedPictureHasItsSize()
    {
        QFETCH(QString, name);
        QFETCH(QSize, stateSize);
        QFETCH(int, states);
        const QPixmap pixmap = NS_Utilities::loadPixmap(name);
        QVERIFY2(!pixmap.isNull(), qPrintable(name));
        // Only the height grows with the states: lumo_opa_nsw_output.png with {63, 16} and 3
        // states must be 63 x 48. A null pixmap is caught before this, with the name in its
        // message.
        QCOMPARE(pixmap.size(), QSize(stateSize.width(), stateSize.height() * states));
    }

    // Tests and people tell the pictures apart: no two alike, and the states of a button
    // differ from each other in many pixels, not in a stray one.
    void picturesAndStatesAreDistinct()
    {
        QList<QPair<QString, QImage>> images;
        // Loaded once and kept, because every image is then compared with every later one: 72
        // pictures make 2556 pairs.
        for (const Expected &e : expectedPictures())
            images.append({e.name, NS_Utilities::loadPixmap(e.name).toImage()});
        for (qsizetype i = 0; i < images.size(); ++i) {
            for (qsizetype j = i + 1; j < images.size(); ++j) {
                // Images of unequal size are already told apart, so only pairs of one size need
                // their pixels compared.
                if (images[i].second.size() == images[j].second.size())
                    QVERIFY2(images[i].second != images[j].second,
                             qPrintable(images[i].first + " == " + images[j].first));
            }
        }
        for (const Expected &e : expectedPictures()) {
            // A background has a single state and nothing to compare it with.
            if (e.states < 2)
                continue;
            const QImage strip = NS_Utilities::loadPixmap(e.name).toImage();
            const int h = e.size.height();
            for (int a = 0; a < e.states; ++a) {
                for (int b = a + 1; b < e.states; ++b) {
                    // State a begins at row a * h. In a 37 x 11 switch, state 2 is rows 22 to 32.
                    const QImage one = strip.copy(0, a * h, e.size.width(), h);
                    const QImage other = strip.copy(0, b * h, e.size.width(), h);
                    // More than a quarter of the state's pixels must differ. For 37 x 11 that is
                    // 407 / 4 = 101 in whole numbers, so at least 102 pixels.
                    QVERIFY2(differingPixels(one, other) > one.width() * one.height() / 4,
                             qPrintable(QStringLiteral("%1: states %2 and %3").arg(e.name).arg(a).arg(b)));
                }
            }
        }
    }

    // The label is drawn, not left blank: the number of a fade switch shows as ink in
    // the middle of its off state.
    void buttonLabelsAreDrawn()
    {
        const QImage one = NS_Utilities::loadPixmap(QStringLiteral("fade_nsw_1.png")).toImage();
        // The sample comes from the middle row, left of the area searched below. It must be plain
        // button face: if it hit a border or a letter, the face itself would be counted as ink.
        const QRgb fill = one.pixel(3, 5);
        int ink = 0;
        // Rows 2 to 8 and columns 10 to 26 keep clear of the button's edges, so a border is not
        // mistaken for a label. Rows below 11 belong to the first state, the only one looked at.
        for (int y = 2; y < 9; ++y) {
            for (int x = 10; x < 27; ++x)
                ink += one.pixel(x, y) != fill;
        }
        QVERIFY(ink >= 7);
    }

    // The rows serve both the child process test and the in-process one. The message is a part of
    // the expected error text, not all of it; where it begins with a line number, the number is
    // checked too.
    void badManifestIsRefused_data()
    {
        QTest::addColumn<QString>("manifest");
        QTest::addColumn<QString>("message");
        QTest::newRow("bad size") << "button a.png 37y11 label \"A\""
                                  << "line 1: bad size";
        QTest::newRow("unknown option") << "button a.png 37x11 shade #ffffff"
                                        << "unknown option shade";
        QTest::newRow("label too long") << "button a.png 20x11 label \"TOO LONG\""
                                        << "does not fit";
        QTest::newRow("letter missing") << "button a.png 37x11 label \"A~\""
                                        << "no letter for '~'";
        QTest::newRow("named twice") << "button a.png 37x11\nbutton a.png 37x11"
                                     << "a.png is named twice";
        QTest::newRow("item outside panel") << "text 1,1 \"A\""
                                            << "text outside a panel";
        QTest::newRow("path in name") << "button ../a.png 37x11"
                                      << "plain file name";
        QTest::newRow("text off the panel") << "panel p.png 20x20\n  text 15,15 \"AB\""
                                            << "line 1: p.png: \"AB\"";
        QTest::newRow("open quote") << "button a.png 37x11 label \"A"
                                    << "line 1: unterminated text";
        QTest::newRow("bad colour") << "panel p.png 20x20 colour red"
                                    << "bad value red for colour";
        // Both ends fit an int; it is the length of the range that is refused.
        QTest::newRow("range too big") << "button a{1..100000}.png 37x11"
                                       << "bad range";
        // Numbers that would overflow: refused with their line, never wrapped around.
        QTest::newRow("range at the int maximum") << "button a{2147483600..2147483647}.png 37x11"
                                                  << "line 1: bad range";
        QTest::newRow("range beyond an int") << "button a{1..99999999999}.png 37x11"
                                             << "line 1: bad range";
        const QString panel = QStringLiteral("panel p.png 40x20\n");
        // Each factor is small, but the product is 2 to the power 32, which would wrap to 0 in 32
        // bits and look like no cells at all.
        QTest::newRow("repeat count overflows") << panel + "  repeat 65536x65536 step 1,1 fill 0,0,1,1 colour #ffffff"
                                                << "line 2: repeat";
        // The second cell's offset just fits an int; the third would be twice the largest int.
        QTest::newRow("repeat step overflows") << panel + "  repeat 512x1 step 2147483647,0 fill 0,0,1,1 colour #ffffff"
                                               << "line 2: repeat";
        // Cells count from 1, so the first cell already asks for 2147483648, one more than an int
        // holds.
        QTest::newRow("cell number overflows") << panel + "  repeat 2x1 step 20,0 text 2,2 \"{n+2147483647}\""
                                               << "line 2: bad cell number";
        QTest::newRow("cell factor overflows") << panel + "  repeat 2x1 step 20,0 text 2,2 \"{99999999999n}\""
                                               << "line 2: bad cell number";
        // Every number fits an int, but the right edge does not: 2147483000 + 1000 is 2147484000.
        QTest::newRow("corner overflows") << panel + "  frame 2147483000,0,1000,10"
                                          << "line 2: frame";
        QTest::newRow("box too wide") << panel + "  fill 0,0,5000,1 colour #ffffff"
                                      << "line 2: fill";
        QTest::newRow("line end overflows") << panel + "  line 0,0,99999999999,1"
                                            << "line 2: line";
        QTest::newRow("film as a picture") << "film a.png 530x37 frames 4"
                                           << "a film name";
        QTest::newRow("picture as a film") << "meter a.mng 11x121"
                                           << "a picture name";
        QTest::newRow("too many categories") << "dial d.png 33x31 categories 9"
                                             << "bad value 9 for categories";
        // Categories stand side by side, so five of 1000 pixels make an image 5000 wide.
        QTest::newRow("categories too wide") << "needle n.png 1000x40 frames 4 categories 5"
                                             << "too wide";
        QTest::newRow("unknown style") << "meter m.png 11x121 style sideways"
                                       << "bad value sideways for style";
        // The value after centre is a width counted from the text's x, so the fault is in the sum
        // 8192 + 2147483647.
        QTest::newRow("centred width beyond an int") << panel + "  text 8192,0 \"A\" centre 2147483647"
                                                     << "line 2: bad value 2147483647 for centre";
        QTest::newRow("strip label wider than its box") << "strip s.png 60x20 labels \"ABCDEFGH\" labelbox 0,0,20,10"
                                                        << "line 1: s.png: \"ABCDEFGH\" does not fit";
        // The box would end at 50 + 20 = 70, past the strip's width of 60.
        QTest::newRow("strip label box off the strip") << "strip s.png 60x20 labels \"A\" labelbox 50,0,20,10"
                                                       << "line 1: s.png: \"A\" does not fit";
        QTest::newRow("strip text off the strip") << "strip s.png 60x20 labels \"A\"\n  text 55,2 \"AB\""
                                                  << "line 1: s.png: \"AB\" does not fit";
        QTest::newRow("empty label box") << "strip s.png 60x20 labels \"A\" labelbox 0,0,0,10"
                                         << "bad value 0,0,0,10 for labelbox";
    }

    // The same manifests read in this process, under the sanitizers: a number is refused
    // before anything is computed from it.
    void badManifestIsRefusedInProcess_data() { badManifestIsRefused_data(); }
    // Qt Test finds rows by the function's name with _data added, which is why the shared table
    // has a second function that only forwards to it.
    void badManifestIsRefusedInProcess()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, message);
        CPictureManifest reader;
        QString error;
        QVERIFY(!reader.parse(manifest, &error));
        // A false result is not enough: a manifest refused for some other reason must fail here.
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // A faulty manifest fails the build with the line at fault, and writes nothing.
    void badManifestIsRefused()
    {
        QFETCH(QString, manifest);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("pictures.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(manifest.toUtf8());
        // Closing writes out what is still buffered, so the generator reads the whole manifest.
        file.close();
        QProcess generator;
        generator.start(QStringLiteral(ORBIX_PICTUREGEN), {file.fileName(), dir.filePath(QStringLiteral("out"))});
        QVERIFY(generator.waitForFinished(-1));
        // An exit code means something only after a normal exit. Checked first, this keeps a crash
        // from passing as a refusal.
        QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
        QCOMPARE(generator.exitCode(), 1);
        const QString err = QString::fromUtf8(generator.readAllStandardError());
        QVERIFY2(err.contains(message), qPrintable(err));
        // The out folder is not made by the test. A folder that does not exist lists as empty, so
        // this holds whether the generator made no folder or left an empty one.
        QVERIFY(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files).isEmpty());
    }

    // The kinds the meter, strip and effect forms name: one sub-image per value, each
    // category in its own shade, the disabled frame only where asked; films that Qt's
    // reader plays back.
    void meterDialAndFilmKinds()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pictures.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("dial knob.png 33x31 frames 51 disabled no categories 4\n"
                   "dial knob_off.png 33x31 frames 52\n"
                   "meter level.png 11x121 style level\n"
                   "meter back.png 11x121 style back\n"
                   "meter gr.png 11x111 style gr\n"
                   "segments vu.png 11x75 frames 12\n"
                   "segments lv.png 40x6 frames 18 style right categories 4\n"
                   "needle face.png 127x43 frames 52\n"
                   "heart heart.png 8x7\n"
                   "film reels.mng 530x37 frames 12 style new\n");
        file.close();
        QProcess generator;
        generator.start(QStringLiteral(ORBIX_PICTUREGEN), {file.fileName(), dir.path()});
        QVERIFY(generator.waitForFinished(-1));
        QCOMPARE(generator.exitCode(), 0);

        const QImage knob(dir.filePath(QStringLiteral("knob.png")));
        // Categories run across and frames down: 4 x 33 = 132 wide and 51 x 31 = 1581 high.
        QCOMPARE(knob.size(), QSize(33 * 4, 31 * 51));
        // Categories differ; without a disabled frame the last position is lit like the others.
        QVERIFY(knob.copy(0, 0, 33, 31) != knob.copy(33, 0, 33, 31));
        QVERIFY(knob.copy(0, 50 * 31, 33, 31) != knob.copy(0, 49 * 31, 33, 31));
        const QImage off(dir.filePath(QStringLiteral("knob_off.png")));
        // Without "disabled no", the last of the 52 frames is the disabled one. It has index 51
        // and starts at row 1581.
        const QImage last = off.copy(0, 51 * 31, 33, 31);
        // Saturation runs from 0 to 255, so below 20 is nearly grey. The point is the centre of
        // the 33 x 31 frame.
        QVERIFY(last.pixelColor(16, 15).saturation() < 20);
        QCOMPARE(QImage(dir.filePath(QStringLiteral("level.png"))).size(), QSize(11, 121));
        QVERIFY(QImage(dir.filePath(QStringLiteral("level.png"))) != QImage(dir.filePath(QStringLiteral("back.png"))));
        const QImage vu(dir.filePath(QStringLiteral("vu.png")));
        QCOMPARE(vu.size(), QSize(11, 75 * 12));
        // Compares the first of the 12 frames with the last, which starts at row 75 * 11 = 825.
        // More than 50 of a frame's 825 pixels must change.
        QVERIFY(differingPixels(vu.copy(0, 0, 11, 75), vu.copy(0, 75 * 11, 11, 75)) > 50);
        QCOMPARE(QImage(dir.filePath(QStringLiteral("lv.png"))).size(), QSize(160, 6 * 18));
        const QImage face(dir.filePath(QStringLiteral("face.png")));
        QVERIFY(differingPixels(face.copy(0, 0, 127, 43), face.copy(0, 43, 127, 43)) > 0);
        const QImage heart(dir.filePath(QStringLiteral("heart.png")));
        QVERIFY(heart.copy(0, 0, 8, 7) != heart.copy(0, 7, 8, 7));

        QMovie film(dir.filePath(QStringLiteral("reels.mng")));
        QVERIFY(film.isValid());
        QVERIFY(film.jumpToFrame(0));
        const QImage first = film.currentImage();
        QCOMPARE(first.size(), QSize(530, 37));
        QVERIFY(film.jumpToNextFrame());
        QVERIFY(differingPixels(first, film.currentImage()) > 0);
        // Twelve frames, then the film starts again (the second is shown already).
        int frames = 2;
        // The jump comes before the comparison, so the loop ends with the film back on its first
        // frame. Frames 3 to 12 add ten to the starting 2. The limit of 100 ends the loop if the
        // first image never returns.
        while (film.jumpToNextFrame() && film.currentImage() != first && frames < 100)
            ++frames;
        QCOMPARE(frames, 12);
        QCOMPARE(film.currentFrameNumber(), 0);
    }

    // A strip's label in its box and its items on every state, lit or not; nothing else
    // is drawn inside its border.
    void stripItemsAndLabelBox()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pictures.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("strip s.png 60x24 labels \"A|B\" labelbox 0,2,30,9 lit 1 colour #4a2624\n"
                   "    text 30,14 \"LOW\" centre 30\n");
        file.close();
        // The manifest is read here as well as by the generator: the reader says where each text
        // belongs, and the generated image shows where the ink really is.
        CPictureManifest manifest;
        QString error;
        QVERIFY2(manifest.read(file.fileName(), &error), qPrintable(error));
        QProcess generator;
        generator.start(QStringLiteral(ORBIX_PICTUREGEN), {file.fileName(), dir.path()});
        QVERIFY(generator.waitForFinished(30000));
        QCOMPARE(generator.exitCode(), 0);
        const QImage strip(dir.filePath(QStringLiteral("s.png")));
        QCOMPARE(strip.size(), QSize(60, 48));
        const TPictureDefinition &picture = manifest.pictures().constFirst();
        for (int state = 0; state < 2; ++state) {
            const QList<TPlacedText> texts = CPictureManifest::placedTexts(picture, state);
            QCOMPARE(texts.size(), 2);
            // The label centred in its box, the item where it says, in the state.
            const int a = CPixelFont::width(QStringLiteral("A"));
            // The box starts at row 2 and the letters one row lower, at row 3 of the state, so at
            // row 27 for state 1. The width of "A" is used for both states, so this relies on "B"
            // being just as wide.
            QCOMPARE(texts.at(0).box, QRect((30 - a) / 2, state * 24 + 3, a, CPixelFont::kHeight));
            const int low = CPixelFont::width(QStringLiteral("LOW"));
            // The item is centred in the 30 pixels from x = 30, as its centre 30 asks. It must be
            // found in both states, although it is written only once.
            QCOMPARE(texts.at(1).box, QRect(30 + (30 - low) / 2, state * 24 + 14, low, CPixelFont::kHeight));
            // Row 20, column 2 lies below the label and left of the item, so it gives this state's
            // own background. The lit state may have another one, so it is sampled for each state.
            const QRgb fill = strip.pixel(2, state * 24 + 20);
            QList<int> ink(texts.size(), 0);
            // Leaves out the one-pixel border: columns 1 to 58, and rows 1 to 22 of state 0 or 25
            // to 46 of state 1.
            for (int y = state * 24 + 1; y < state * 24 + 23; ++y) {
                for (int x = 1; x < 59; ++x) {
                    if (strip.pixel(x, y) == fill)
                        continue;
                    qsizetype in = 0;
                    while (in < texts.size() && !texts.at(in).box.contains(x, y))
                        ++in;
                    // An index equal to the number of texts means that no box holds this pixel.
                    // The check leaves the test at once, so the count below is never reached with
                    // such an index.
                    QVERIFY2(in < texts.size(), qPrintable(QStringLiteral("ink at %1, %2").arg(x).arg(y)));
                    ++ink[in];
                }
            }
            // Ink outside the boxes was ruled out above; this rules out the opposite, a text that
            // was not drawn at all.
            QVERIFY(ink.at(0) >= 5 && ink.at(1) >= 10);
        }
    }

    void rangesAndCellNumbersExpand()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pictures.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("button n_{7..9}.png 20x11 label \"{}\"\n"
                   "panel p.png 40x20\n"
                   "    repeat 2x1 step 20,0 text 2,2 \"{n+4}\"\n"
                   // Every other channel (1 and 3) and every third (4 and 7): drawn as the
                   // numbers written out.
                   "panel odd.png 40x20\n"
                   "    repeat 2x1 step 20,0 text 2,2 \"{2n-1}\"\n"
                   "    repeat 2x1 step 20,0 text 2,10 \"{3n+1}\"\n"
                   "panel written.png 40x20\n"
                   "    text 2,2 \"1\"\n    text 22,2 \"3\"\n    text 2,10 \"4\"\n    text 22,10 \"7\"\n");
        file.close();
        QProcess generator;
        generator.start(QStringLiteral(ORBIX_PICTUREGEN), {file.fileName(), dir.path()});
        QVERIFY(generator.waitForFinished(-1));
        QCOMPARE(generator.exitCode(), 0);
        for (const char *name : {"n_7.png", "n_8.png", "n_9.png", "p.png"})
            QVERIFY2(QFileInfo::exists(dir.filePath(QLatin1String(name))), name);
        // Both ends of {7..9} belong to the range, and nothing is made past its end.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("n_10.png"))));
        QVERIFY(QImage(dir.filePath(QStringLiteral("n_7.png"))) != QImage(dir.filePath(QStringLiteral("n_8.png"))));
        // The two cells read 5 and 6: the right half is not a copy of the left.
        const QImage panel(dir.filePath(QStringLiteral("p.png")));
        QVERIFY(panel.copy(0, 0, 20, 20) != panel.copy(20, 0, 20, 20));
        // Cell 2 is drawn at 2 + 20 = 22, the x written out in the second panel. Two equal images
        // therefore prove both the numbers and their places, without knowing the shapes of the
        // digits.
        QCOMPARE(QImage(dir.filePath(QStringLiteral("odd.png"))), QImage(dir.filePath(QStringLiteral("written.png"))));
    }
};

// Pixmaps need a GUI application object, which the main function made by this macro creates before
// the tests run.
QTEST_MAIN(tst_PictureGen)
#include "tst_picturegen.moc"

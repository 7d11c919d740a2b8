// The add-on tape deck's window against the console model: the tape types and their
// pictures, the record mode, VU adjust, the films found through the plug-in's folder, and
// the films drawn beside the plug-in.
#include <spoolboxaddon.h>

#include <appserveruse.h>
#include <clabeldisplay_orbix.h>
#include <cmoviewidget_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpicturemanifest.h>
#include <cpixmapmeter_orbix.h>
#include <cpixmapswitcher_orbix.h>
#include <cpulldownmenu_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <effectwindowtesting.h>
#include <fakeclientservices.h>
#include <nsutilities.h>

#include <QDir>
#include <QMovie>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using namespace EffectWindowTest;

// Addressed straight through the model, whereas the numbered parameters go through the fixture's
// set() and value(). Parameter 0 is the one the record toggle is bound to by name.
constexpr int kBackupEffect = 0x44E; // kEffectVUType 0
// The fresh session's unit 3 holds the tape deck.
constexpr int kPage = 3;
// Elements count from 0 and titles from 1, so the window titled "Unit 3" has element 2 in its
// parameter keys.
constexpr int kUnit = kPage - 1;

// The editor's services as far as the deck asks: its plug-in's folder.
struct FolderServices : TestLib::FakeClientServices
{
    // On failure the path is left untouched. The test is for a null string, so a
    // default-constructed folder makes the call fail, while a folder that merely holds no films is
    // still handed out.
    HRESULT getAddOnFolder(IGenericEditorPluginInterface_orbix *addOn, QString *path) override
    {
        if (!addOn || !path || folder.isNull())
            return E_FAIL;
        *path = folder;
        return S_OK;
    }
    QString folder;
};

// The plug-in asks for its folder only when it creates a window.
struct Fixture : TWindowFixture<Spoolbox, kPage, FolderServices>
{
    // The folder is in place before open() creates the window, the moment it is asked for. It is
    // assigned in the body because services belongs to the base class.
    explicit Fixture(const QString &folder = QString()) { services.folder = folder; }

    // Writes through the model and needs no window, so it can set the state a window opens with as
    // well as change it under an open one.
    void setVUType(int value) { model.setValue(kBackupEffect, 0, kUnit, value, IMemAPI::editToken(0), 1); }
};

// Compares pixels, not names. The null check comes first because two null images compare equal:
// without it, an empty widget would match a name that does not load.
bool showsPicture(const QPixmap &shown, const char *name)
{
    return !shown.isNull() && shown.toImage() == NS_Utilities::loadPixmap(QString::fromLatin1(name)).toImage();
}

// Reads the palette's role, so the colour can be checked without painting the label.
QColor textColour(const CLabelDisplay_orbix *label)
{
    return label->palette().color(QPalette::WindowText);
}

// The label colour tells the tape types apart: types 0 and 1 are written in red, 2 and 3 in white.
const QColor kRed(255, 0, 0);
const QColor kWhite(255, 255, 255);

} // namespace

// Each test builds its own fixture and opens its own window, so no console value or window state
// carries over. Most change a value from one side, a click or menu pick on the window or a write
// to the model, and check that the other side or the dependent controls follow. Whatever a window
// should find when it is created, such as the VU type or the film folder, has to be set before
// open().
class tst_SpoolboxWindow : public QObject
{
    Q_OBJECT

private:
    // A member rather than a local, so that it outlives the fixture and window of each test.
    AppServerUse m_server;

private slots:
    void controlsCarryTheUnitsParameters()
    {
        Fixture f;
        Spoolbox *window = f.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Spoolbox [Unit 3] [Locked]"));
        QCOMPARE(window->size(), QSize(530, 270));
        // Dial, parameter number and table. The right machine's parameters lie four above the
        // left's (2 and 6, 3 and 7, 4 and 8), and its tables one below (-105 and -106).
        const std::tuple<CValueControl_orbix *, int, int> dials[] = {
            {window->farLeftDial, 2, -105},  {window->leftTopDial, 3, -109}, {window->bottomLeftDial, 4, -113},
            {window->farRightDial, 6, -106}, {window->rightTopDial, 7, -110}, {window->lowDial, 8, -114},
        };
        for (const auto &[dial, n, table] : dials) {
            QCOMPARE(dial->parameterKey(), (TParameterKey{kEffect, param(n), kUnit}));
            QCOMPARE(dial->tableId(), table);
            QCOMPARE(dial->nSubImages(), 51);
            // One category for each of the four tape types; the type picks the category, the value
            // one of the 51 images in it.
            QCOMPARE(dial->nImageCategories(), 4);
        }
        QCOMPARE(window->vuAdjustDial->namedAddress(), QStringLiteral("FEkBackupEffect/kEffectVUAdjust"));
        QCOMPARE(window->vuAdjustDial->tableId(), -10);
        QCOMPARE(window->leftPullDownMenu->parameterKey(), (TParameterKey{kEffect, param(1), kUnit}));
        QCOMPARE(window->rightPullDownMenu->parameterKey(), (TParameterKey{kEffect, param(5), kUnit}));
        QCOMPARE(window->rightPullDownMenu->menuItems(),
                 QStringList({"Swiss 70", "Swiss 78", "Swiss 85", "America 70"}));
        QCOMPARE(window->speedToggleControl->parameterKey(), (TParameterKey{kEffect, param(9), kUnit}));
        QCOMPARE(window->oldNewToggleControl->parameterKey(), (TParameterKey{kEffect, param(10), kUnit}));
        QCOMPARE(window->MakeUpToggle->parameterKey(), (TParameterKey{kEffect, param(11), kUnit}));
        QCOMPARE(window->recordToggleControl->namedAddress(), QStringLiteral("FEkBackupEffect/kEffectVUType"));
        QVERIFY(window->vuAdjustToggle->isPushButton());
        QCOMPARE(window->VuMeter1->nSubImages(), 60);
        QCOMPARE(window->LevelMeter2->nImageCategories(), 4);
        QCOMPARE(window->tapeMovie->imageFileNames(), QStringList({"tapeAnimOld.mng", "tapeAnimNew.mng"}));
        // The strip takes the window's full width, and its 530 x 37 is also the frame size of the
        // films.
        QCOMPARE(window->tapeMovie->geometry(), QRect(0, 209, 530, 37));
        // Dial texts reach their labels, without their unit where the form says so.
        f.set(3, 100);
        // Parameter 3 belongs to leftTopDial. Only the arrival of a text is checked, not its
        // wording.
        QVERIFY(!window->lHighDisplay->text().isEmpty());
    }

    void theTapeTypeChoosesEveryPictureOfItsMachine_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("red");
        QTest::newRow("Swiss 70") << 0 << 0 << true;
        QTest::newRow("Swiss 78") << 1 << 1 << true;
        QTest::newRow("Swiss 85") << 2 << 2 << false;
        QTest::newRow("America 70") << 3 << 3 << false;
        // Types outside 0 to 3 are held at the nearer end: 4 shows as 3 and -1 as 0, with the
        // colour of the type shown.
        QTest::newRow("4") << 4 << 3 << false;
        QTest::newRow("-1") << -1 << 0 << true;
    }
    void theTapeTypeChoosesEveryPictureOfItsMachine()
    {
        QFETCH(int, type);
        QFETCH(int, shown);
        QFETCH(bool, red);
        Fixture f;
        Spoolbox *window = f.open();
        // Called directly instead of through the console, so the out-of-range rows reach the
        // window's own limiting.
        window->setLeftImage(type);
        QCOMPARE(window->leftTapeType(), shown);
        QCOMPARE(window->leftPixmapSwitcher->currentImage(), shown);
        QCOMPARE(window->leftPullDownMenu->currentIndex(), shown);
        // With recording off, the VU adjust dial, the make-up toggle and the meters take the left
        // machine's type along with the left dials.
        for (CValueControl_orbix *dial : {window->farLeftDial, window->leftTopDial, window->bottomLeftDial,
                                          window->vuAdjustDial})
            QCOMPARE(dial->currentImage(), shown);
        QCOMPARE(window->MakeUpToggle->currentImage(), shown);
        QCOMPARE(window->LevelMeter1->currentImage(), shown);
        // Picture files count from 1 and types from 0, so type 3 has the file ending in _4.
        const QByteArray upper = "brev_spbx_SXVuMeter1_" + QByteArray::number(shown + 1) + ".png";
        const QByteArray lower = "brev_spbx_SXVuMeter2_" + QByteArray::number(shown + 1) + ".png";
        QVERIFY(showsPicture(window->VuMeter1->combinedImage(), upper.constData()));
        QVERIFY(showsPicture(window->VuMeter2->combinedImage(), lower.constData()));
        for (CLabelDisplay_orbix *label :
             {window->lHighDisplay, window->lHighDisplay_2, window->lHighDisplay_2_2, window->lHighDisplay_2_2_2})
            QCOMPARE(textColour(label), red ? kRed : kWhite);
        // The right machine keeps the console's (0).
        QCOMPARE(window->rightPixmapSwitcher->currentImage(), 0);
        QCOMPARE(window->lowDial->currentImage(), 0);
        QCOMPARE(textColour(window->lHighDisplay_2_2_2_2), kRed);
    }

    void thePullDownsChooseTheTapeTypeOnTheConsole()
    {
        Fixture f;
        Spoolbox *window = f.open();
        // Entries count from 0, so this picks "Swiss 85", the first type with white labels. The
        // console must receive the same number, and the right machine's dial and label must
        // follow.
        window->rightPullDownMenu->pick(2);
        QCOMPARE(f.value(5), 2);
        QCOMPARE(window->rightTapeType(), 2);
        QCOMPARE(window->farRightDial->currentImage(), 2);
        QCOMPARE(textColour(window->lHighDisplay_2_2_2_2_2), kWhite);
        // From the console, out of the machines' range.
        f.set(1, 9);
        QCOMPARE(window->leftTapeType(), 3);
        QCOMPARE(window->leftPixmapSwitcher->currentImage(), 3);
    }

    void recordOnJoinsTheMachinesAndMovesTheLevelMeters()
    {
        Fixture f;
        Spoolbox *window = f.open();
        // The two machines get different types on purpose: afterwards a 3 or a 1 on a shared
        // control tells which machine it follows.
        window->setRightImage(3);
        window->setLeftImage(1);
        // Playing, the level meters read VU3 and VU4; recording moves them to VU5 and VU6.
        QCOMPARE(window->LevelMeter1->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU3"));
        QTest::mouseClick(window->recordToggleControl, Qt::LeftButton);
        QVERIFY(window->recordToggleControl->isOn());
        QCOMPARE(window->recordMode(), 1);
        QVERIFY(showsPicture(window->leftPixmapSwitcher->combinedImage(), "brev_spbx_SXcomb_r_left.png"));
        QVERIFY(showsPicture(window->rightPixmapSwitcher->combinedImage(), "brev_spbx_SXcomb_r_right.png"));
        QCOMPARE(window->rightPixmapSwitcher->currentImage(), 3);
        // right() is the last column inside the rectangle, so one more is the first free column:
        // the machines touch without gap or overlap.
        QCOMPARE(window->rightPixmapSwitcher->x(), window->leftPixmapSwitcher->geometry().right() + 1);
        QCOMPARE(window->rightPixmapSwitcher->y(), window->leftPixmapSwitcher->y());
        QCOMPARE(window->LevelMeter1->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU5"));
        QCOMPARE(window->LevelMeter2->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU6"));
        // Moving a meter to another address must keep its unit and its model, or it would show
        // another unit's level or none.
        QCOMPARE(window->LevelMeter1->elementIndex(), kUnit);
        QCOMPARE(window->LevelMeter2->elementIndex(), kUnit);
        QVERIFY(window->LevelMeter2->memAPI());
        // The VU meters and the VU adjust value follow the right machine now.
        QVERIFY(showsPicture(window->VuMeter1->combinedImage(), "brev_spbx_SXVuMeter1_4.png"));
        // Type 3 is the right machine's; before recording this meter showed the left machine's
        // type.
        QCOMPARE(window->LevelMeter1->currentImage(), 3);
        QCOMPARE(textColour(window->lHighDisplay_2_2_2), kWhite);
        // The make-up toggle is the exception: it stays with the left machine and its type 1.
        QCOMPARE(window->MakeUpToggle->currentImage(), 1);
        // The console's VU type is the switch; off again, the machines part.
        QCOMPARE(f.model.getValue(kBackupEffect, 0, kUnit, 0, 0), 1);
        // Switched off from the console this time, so both directions are covered: the click had
        // to reach the model, and this write has to reach the window.
        f.setVUType(0);
        QCOMPARE(window->recordMode(), 0);
        // combinedImage() is the whole strip with all its states, so the file is the same although
        // the left machine is showing type 1.
        QVERIFY(showsPicture(window->leftPixmapSwitcher->combinedImage(), "brev_spbx_SXswiss70_nr_left.png"));
        QCOMPARE(window->rightPixmapSwitcher->x(), 343);
        QCOMPARE(window->LevelMeter2->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU4"));
    }

    // Every text the deck's pictures draw is seen, playing or recording, with the VU
    // adjust dial out or in: no control lies over it.
    void everyTextOfItsPicturesShows_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("vuAdjust");
        QTest::newRow("playing") << false << false;
        QTest::newRow("recording") << true << false;
        QTest::newRow("playing, VU adjust") << false << true;
        QTest::newRow("recording, VU adjust") << true << true;
    }
    void everyTextOfItsPicturesShows()
    {
        QFETCH(bool, recording);
        QFETCH(bool, vuAdjust);
        CPictureManifest manifest;
        QString error;
        QVERIFY2(manifest.read(QStringLiteral(ORBIX_SPOOLBOX_MANIFEST), &error), qPrintable(error));
        Fixture f;
        // Set before open(), so the window is already created in the layout under test.
        f.setVUType(recording ? 1 : 0);
        Spoolbox *window = f.open();
        // Type 3 on the left and 0 on the right, so that the texts of a later state in a strip are
        // checked as well as those of the first.
        window->setLeftImage(3);
        if (vuAdjust)
            QTest::mouseClick(window->vuAdjustToggle, Qt::LeftButton);
        QWidget *panel = window->container;

        // The widgets that show a picture of the list, and the state they show.
        struct Shown
        {
            QWidget *widget;
            TPictureDefinition picture;
            int state;
        };
        QList<Shown> shown;
        for (const TPictureDefinition &picture : manifest.pictures()) {
            if (picture.name == QLatin1String("brev_spbx_SXBack.png"))
                shown.append({panel, picture, 0});
            // Which strip a machine shows is found by comparing pixels, since it changes between
            // playing and recording.
            for (CPixmapSwitcher_orbix *machine : {window->leftPixmapSwitcher, window->rightPixmapSwitcher}) {
                if (picture.kind == TPictureDefinition::Strip
                    && showsPicture(machine->combinedImage(), qPrintable(picture.name)))
                    shown.append({machine, picture, machine->currentImage()});
            }
        }
        // The background and one strip for each machine. With a picture missing here, the loops
        // below would pass without having looked at its texts.
        QCOMPARE(shown.size(), 3);
        QList<QRect> drawn;
        for (const Shown &one : std::as_const(shown)) {
            for (const TPlacedText &text : CPictureManifest::placedTexts(one.picture, one.state)) {
                if (text.text.trimmed().isEmpty())
                    continue;
                // In the panel's coordinates.
                const QRect inState = text.box.translated(0, -one.state * one.picture.size.height());
                // Boxes are measured down the whole strip, so the states above are taken off
                // first: with states 200 high, a box at y 610 in state 3 becomes 10. A machine's
                // position is then added by mapTo(); the background already uses the panel's
                // coordinates.
                const QRect box(one.widget == panel ? inState.topLeft() : one.widget->mapTo(panel, inState.topLeft()),
                                inState.size());
                drawn.append(box);
                // Direct children only, because geometry() is relative to the parent and can be
                // compared with the box just for these.
                for (QWidget *control : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                    // The widget that draws the text may of course lie there, and hidden controls
                    // cover nothing: the VU adjust dial and the lower meter share a place in turn.
                    if (control == one.widget || !control->isVisible())
                        continue;
                    QVERIFY2(!control->geometry().intersects(box),
                             qPrintable(QStringLiteral("\"%1\" of %2 lies under %3")
                                            .arg(text.text, one.picture.name, control->objectName())));
                }
            }
        }
        // Each knob has its name just above it.
        for (QWidget *dial : {window->farLeftDial, window->leftTopDial, window->bottomLeftDial, window->lowDial,
                              window->rightTopDial, window->farRightDial}) {
            const QRect knob = dial->geometry();
            // The name must end 1 to 4 pixels above the knob and may stick out up to 4 on either
            // side. For a knob at y 100 covering x 50 to 89, a text ending at y 96 to 99 and lying
            // within x 46 to 93 counts.
            const bool named = std::any_of(drawn.cbegin(), drawn.cend(), [&knob](const QRect &text) {
                return text.bottom() < knob.top() && knob.top() - text.bottom() <= 4 && text.left() >= knob.left() - 4
                    && text.right() <= knob.right() + 4;
            });
            QVERIFY2(named, qPrintable(dial->objectName()));
        }
    }

    void vuAdjustShowsItsDialOverTheLowerMeter()
    {
        Fixture f;
        Spoolbox *window = f.open();
        // isHidden() asks about the widget itself, while isVisible() also needs its parents to be
        // shown; the checks use whichever says more.
        QVERIFY(window->vuAdjustDial->isHidden());
        QVERIFY(window->lHighDisplay_2_2_2->isHidden());
        QTest::mouseClick(window->vuAdjustToggle, Qt::LeftButton);
        QVERIFY(window->vuAdjustMode());
        QVERIFY(window->vuAdjustDial->isVisible() && window->vuAdjustDial->isEnabled());
        QVERIFY(window->lHighDisplay_2_2_2->isVisible());
        QVERIFY(window->VuMeter2->isHidden() && window->LevelMeter2->isHidden());
        // The same button leads back: the mode is kept by the window and each click reverses it.
        // The dial is disabled as well as hidden when it goes.
        QTest::mouseClick(window->vuAdjustToggle, Qt::LeftButton);
        QVERIFY(!window->vuAdjustMode());
        QVERIFY(window->vuAdjustDial->isHidden() && !window->vuAdjustDial->isEnabled());
        QVERIFY(window->VuMeter2->isVisible() && window->LevelMeter2->isVisible());
        QVERIFY(window->lHighDisplay_2_2_2->isHidden());
    }

    void aUnitOfVUTypeOneOpensRecording()
    {
        Fixture f;
        // Written before the window exists, so no change arrives later to switch it: the window
        // has to read the state when it is created.
        f.setVUType(1);
        Spoolbox *window = f.open();
        QCOMPARE(window->recordMode(), 1);
        QVERIFY(showsPicture(window->leftPixmapSwitcher->combinedImage(), "brev_spbx_SXcomb_r_left.png"));
        QCOMPARE(window->LevelMeter1->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU5"));
        QCOMPARE(window->LevelMeter1->elementIndex(), kUnit);
    }

    void theFilmsAreFoundInThePlugInsFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("plays");
        QTest::newRow("without closing slash") << QStringLiteral(ORBIX_SPOOLBOX_FILMS) << true;
        QTest::newRow("with closing slash") << QStringLiteral(ORBIX_SPOOLBOX_FILMS "/") << true;
        // Here the folder is reported but has no films, while in the next row the request for the
        // folder itself fails. Both must leave the deck usable with a still strip.
        QTest::newRow("a folder without films") << QDir::tempPath() + QStringLiteral("/no-films-here") << false;
        QTest::newRow("no folder") << QString() << false;
    }
    void theFilmsAreFoundInThePlugInsFolder()
    {
        QFETCH(QString, folder);
        QFETCH(bool, plays);
        Fixture f(folder);
        Spoolbox *window = f.open();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->tapeMovie->isPlaying(), plays);
        if (plays) {
            // filePath() puts exactly one slash between folder and name, so the rows with and
            // without a closing slash expect the same path.
            QCOMPARE(window->tapeMovie->currentFile(), QDir(folder).filePath(QStringLiteral("tapeAnimOld.mng")));
            QTest::mouseClick(window->oldNewToggleControl, Qt::LeftButton);
            QCOMPARE(window->tapeMovie->currentFile(), QDir(folder).filePath(QStringLiteral("tapeAnimNew.mng")));
            QTest::mouseClick(window->speedToggleControl, Qt::LeftButton);
            QVERIFY(window->tapeMovie->isFast());
        } else {
            // A still strip, painted without a film.
            QCOMPARE(window->tapeMovie->grab().size(), QSize(530, 37));
        }
    }

    void theFilmsBesideThePlugInReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("old") << QStringLiteral("tapeAnimOld.mng");
        QTest::newRow("new") << QStringLiteral("tapeAnimNew.mng");
    }
    void theFilmsBesideThePlugInReadBack()
    {
        QFETCH(QString, name);
        QMovie movie(QDir(QStringLiteral(ORBIX_SPOOLBOX_FILMS)).filePath(name));
        QVERIFY2(movie.isValid(), qPrintable(movie.lastErrorString()));
        // Loads the first frame without starting the film; before that there is no current image
        // to measure.
        QVERIFY(movie.jumpToFrame(0));
        QCOMPARE(movie.currentImage().size(), QSize(530, 37));
        // The film turns in a loop: frames up to the first again.
        int frames = 1;
        // The count starts at 1 for frame 0. Frames 1 to 23 bring it to 24, and the step that
        // lands on frame 0 again ends the loop. The limit of 100 stops a film that never comes
        // round.
        while (movie.jumpToNextFrame() && movie.currentFrameNumber() != 0 && frames < 100)
            ++frames;
        QCOMPARE(frames, 24);
    }

    void screenshotBoundToTheModel()
    {
        const QString target = qEnvironmentVariable("ORBIX_SPOOLBOX_PNG");
        if (target.isEmpty())
            QSKIP("ORBIX_SPOOLBOX_PNG names no file");
        Fixture f(QStringLiteral(ORBIX_SPOOLBOX_FILMS));
        Spoolbox *window = f.open();
        // Pairs of parameter number and value: 1 and 5 are the tape types of the left and right
        // machine, the rest turn the dials.
        const int values[][2] = {{1, 0}, {2, 80}, {3, 40}, {4, 90}, {5, 2}, {6, 60}, {7, 20}, {8, 100}};
        for (const auto &[n, value] : values)
            f.set(n, value);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Takes off a four-character ending such as ".png", so "deck.png" yields "deck-play.png"
        // and "deck-record.png".
        const QString base = target.chopped(4);
        QVERIFY(window->grab().save(base + QStringLiteral("-play.png")));
        f.setVUType(1);
        QTest::mouseClick(window->vuAdjustToggle, Qt::LeftButton);
        QVERIFY(window->grab().save(base + QStringLiteral("-record.png")));
    }
};

// Widgets need the QApplication this macro makes. The moc output is included after it because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_SpoolboxWindow)
#include "tst_spoolboxwindow.moc"

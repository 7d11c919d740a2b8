// The add-on equalizer's window against the console model: its controls on the unit's
// parameters, the filter types, folding, FLAT with its undo step and hold, the type switch.
#include <heronaddon.h>

#include <appserveruse.h>
#include <chotspotlabel_orbix.h>
#include <chrngraph_orbix.h>
#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpixmapmeter_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <effectwindowtesting.h>
#include <nsutilities.h>

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using namespace EffectWindowTest;

// The fresh session's unit 2 holds the equalizer.
constexpr int kPage = 2;
// Pages count from 1 and unit indexes from 0: page 2 is index 1, which the parameter keys below
// carry, while the window title still reads "Unit 2".
constexpr int kUnit = kPage - 1;
using Fixture = TWindowFixture<Heron, kPage>;

// Leaves the button down, so a test can look at the state during a hold. The release is up to the
// caller.
void press(QAbstractButton *button)
{
    QTest::mousePress(button, Qt::LeftButton);
}

// Moves the pointer, held, off the button and lets go there.
void releaseOff(QAbstractButton *button)
{
    // Twenty pixels past the right and bottom edges, so the point is outside the button whatever
    // its size.
    const QPointF off(button->width() + 20, button->height() + 20);
    // The move names no button as its cause but reports the left one as held, which makes it a
    // drag. It has to come before the release: the button stops being down when the pointer leaves
    // it, so the release that follows gives no click.
    QMouseEvent move(QEvent::MouseMove, off, button->mapToGlobal(off), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    QTest::mouseRelease(button, Qt::LeftButton, {}, off.toPoint());
}

} // namespace

// The tests that need a model build a Fixture of their own, so values and undo steps do not carry
// over from one test to the next.
class tst_HeronWindow : public QObject
{
    Q_OBJECT

private:
    // A member rather than a local, so it is there before the first Fixture is built and outlives
    // the last one.
    AppServerUse m_server;

private slots:
    // A band takes four consecutive parameters: for band b the F row has 4b-2, the G row 4b-1, the
    // ON switch 4b and the Q row 4b+1. Band 3 thus has G3 at 11, and band 4 has Q4 at 17.
    // Parameters 1 and 21 are the filter types of bands 1 and 6.
    void everyDialCarriesItsParameter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("subImages");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("label");
        // Four pictures match the four filter types, 0 to 3. The empty label name makes the test
        // skip the text check for this dial.
        QTest::newRow("LC") << "volumeDialLC" << 1 << -1 << 4 << QPoint(174, 16) << "";
        // The label is looked up by its object name, so the spelling counts: some names have an
        // underscore and others have none.
        QTest::newRow("F1") << "volumeDialF1" << 2 << -118 << 51 << QPoint(175, 63) << "F1_Label";
        QTest::newRow("G1") << "volumeDialG1" << 3 << -119 << 52 << QPoint(175, 110) << "G1Label";
        QTest::newRow("Q1") << "volumeDialQ1" << 5 << -101 << 51 << QPoint(232, 16) << "Q1Label";
        QTest::newRow("F2") << "volumeDialF2" << 6 << -102 << 51 << QPoint(232, 63) << "F2Label";
        QTest::newRow("G3") << "volumeDialG3" << 11 << -107 << 51 << QPoint(289, 110) << "G3Label";
        QTest::newRow("Q4") << "volumeDialQ4" << 17 << -113 << 51 << QPoint(403, 16) << "Q4Label";
        QTest::newRow("F5") << "volumeDialF5" << 18 << -114 << 51 << QPoint(403, 63) << "F5_Label";
        QTest::newRow("HC") << "volumeDialHC" << 21 << -1 << 4 << QPoint(459, 16) << "";
        QTest::newRow("F6") << "volumeDialF6" << 22 << -122 << 51 << QPoint(460, 63) << "F6_Label";
        QTest::newRow("G6") << "volumeDialG6" << 23 << -123 << 52 << QPoint(460, 110) << "G6Label";
        QTest::newRow("in") << "volumeDialL" << 25 << -125 << 51 << QPoint(20, 104) << "volInLabel";
        QTest::newRow("out") << "volumeDialR" << 26 << -126 << 51 << QPoint(115, 104) << "volOutLabel";
    }
    void everyDialCarriesItsParameter()
    {
        QFETCH(QString, name);
        QFETCH(int, parameter);
        QFETCH(int, table);
        QFETCH(int, subImages);
        QFETCH(QPoint, at);
        QFETCH(QString, label);
        Fixture f;
        Heron *window = f.open();
        // The search needs both the object name and the class to match; otherwise it gives null,
        // and the check below ends the row before the pointer is used.
        auto *dial = window->findChild<CValueControl_orbix *>(name);
        QVERIFY(dial);
        QCOMPARE(dial->namedAddress(), QStringLiteral("FEkEffect/kEffectParam%1").arg(parameter));
        QCOMPARE(dial->tableId(), table);
        QCOMPARE(dial->nSubImages(), subImages);
        QCOMPARE(dial->pos(), at);
        QVERIFY(!dial->combinedImage().isNull());
        // The named address holds no unit, so the key is what shows that the dial is bound to the
        // unit of this window and not to another one.
        QCOMPARE(dial->parameterKey(), (TParameterKey{kEffect, param(parameter), kUnit}));
        QCOMPARE(dial->focusPolicy(), Qt::ClickFocus);
        // A console change shows, and its text reaches the label.
        f.set(parameter, 3);
        // The value 3 is also within reach of the two type dials, whose highest position it is.
        QCOMPARE(dial->value(), 3);
        if (!label.isEmpty()) {
            auto *display = window->findChild<CLabelDisplay_orbix *>(label);
            QVERIFY(display);
            // Compared with the dial's own text instead of a fixed string, so the row holds for
            // any unit of measure. The check after it keeps two empty texts from passing as equal.
            QCOMPARE(display->text(), dial->valueText());
            QVERIFY(!display->text().isEmpty());
        }
    }

    void switchesMetersAndCurveAreBound()
    {
        Fixture f;
        Heron *window = f.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("HeronEq [Unit 2] [Locked]"));
        QCOMPARE(window->size(), QSize(530, 400));
        // In band order, because the loop derives the parameter from the position: entry 0 is band
        // 1 with parameter 4, entry 5 is band 6 with parameter 24.
        COnOffButton_orbix *switches[] = {window->sw1Toggle, window->sw2Toggle, window->sw3Toggle,
                                          window->sw4Toggle, window->sw5Toggle, window->sw6Toggle};
        for (int band = 1; band <= 6; ++band) {
            COnOffButton_orbix *toggle = switches[band - 1];
            QCOMPARE(toggle->parameterKey(), (TParameterKey{kEffect, param(4 * band), kUnit}));
            QCOMPARE(toggle->nSubImages(), 4);
            QCOMPARE(toggle->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(window->driveCleanToggle->parameterKey(), (TParameterKey{kEffect, param(27), kUnit}));
        // Two controls share parameter 27: this push button is what gets clicked, and
        // driveCleanToggle shows the resulting state.
        QCOMPARE(window->typeToggle->namedAddress(), QStringLiteral("FEkEffect/kEffectParam27"));
        QVERIFY(window->typeToggle->isPushButton());
        QVERIFY(window->flatToggle->isPushButton() && window->flatToggle->imagesSwapped());
        QCOMPARE(window->LevelMeterL->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
        QCOMPARE(window->LevelMeterR->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU2"));
        QCOMPARE(window->LevelMeterL->parameterKey().index, kUnit);
        QCOMPARE(window->LevelMeterR->nSubImages(), 12);
        QCOMPARE(window->LevelMeterL->size(), QSize(11, 75));
        QCOMPARE(window->HRNGraphBG->geometry(), QRect(9, 197, 511, 178));
        f.set(14, 90);
        QCOMPARE(window->HRNGraphBG->parameter(14), 90);
    }

    // What the form draws keeps clear of itself: no text of the background comes within
    // four pixels of a control's picture (the FREQ label of band 1's frequency dial), and
    // no two controls touch (FLAT and band 1's ON switch). The level meters are one pair
    // and the curve display holds its own buttons; the GAIN label stands in the 27 pixels
    // between the output dial and band 1's gain dial, three from the output dial.
    void nothingRunsIntoAnything()
    {
        Fixture f;
        Heron *window = f.open();
        QWidget *bg = window->backGround;
        const QImage background = NS_Utilities::loadPixmap(QStringLiteral("brev_heron_HRNBack.png")).toImage();
        QVERIFY(!background.isNull());
        // The pixel at 1,1 stands for the plain background colour; whatever differs from it counts
        // as ink further down. A background with a gradient or a border at that spot would break
        // this.
        const QRgb fill = background.pixel(1, 1);
        // Background pixels a text needs between itself and a control's picture.
        constexpr int kClear = 4;
        // As large as the background, so a pixel has the same coordinates in both images. It
        // gathers what the controls draw, placed where they stand.
        QImage ink(background.size(), QImage::Format_ARGB32);
        ink.fill(Qt::transparent);
        QList<QPair<QWidget *, QRect>> inked;
        // Direct children only, since their positions are relative to the background widget and
        // can be used as image coordinates without mapping.
        for (QWidget *control : bg->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (control == window->HRNGraphBG || control == window->zoomInButton || control == window->zoomOutButton
                || control == window->closeBarLabel || qobject_cast<CPixmapMeter_orbix *>(control)
                || control == window->volumeDialR || control->isHidden())
                continue;
            QImage own(control->size(), QImage::Format_ARGB32);
            own.fill(Qt::transparent);
            // DrawChildren alone leaves out the window background, so pixels the control does not
            // paint stay transparent and alpha tells its picture from the empty rest of its
            // rectangle.
            control->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
            QRect box;
            for (int y = 0; y < own.height(); ++y) {
                for (int x = 0; x < own.width(); ++x) {
                    if (qAlpha(own.pixel(x, y)) > 0) {
                        // Uniting with a null rectangle gives the other one, so the first painted
                        // pixel starts the box and later ones widen it.
                        box |= QRect(x, y, 1, 1);
                        ink.setPixel(control->pos() + QPoint(x, y), qRgba(0, 0, 0, 255));
                    }
                }
            }
            // A control that paints nothing has no box and cannot touch anything.
            if (!box.isEmpty())
                inked.append({control, box.translated(control->pos())});
        }
        for (int y = 0; y < background.height(); ++y) {
            for (int x = 0; x < background.width(); ++x) {
                // Background ink under a control's own picture is skipped: it is covered, so it
                // cannot run into that picture visibly.
                if (background.pixel(x, y) == fill || qAlpha(ink.pixel(x, y)) > 0)
                    continue;
                // A square of nine by nine pixels around the ink, cut at the image edges so that
                // no pixel outside is read. For ink at 2,10 it spans x 0 to 6 and y 6 to 14. A
                // control pixel four away fails, one five away passes.
                const QRect near = QRect(x - kClear, y - kClear, 2 * kClear + 1, 2 * kClear + 1) & ink.rect();
                for (int ny = near.top(); ny <= near.bottom(); ++ny) {
                    for (int nx = near.left(); nx <= near.right(); ++nx) {
                        if (qAlpha(ink.pixel(nx, ny)) > 0)
                            QFAIL(qPrintable(QStringLiteral("the background's ink at %1,%2 touches a control at %3,%4")
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(nx)
                                                 .arg(ny)));
                    }
                }
            }
        }
        for (const auto &[one, oneInk] : std::as_const(inked)) {
            for (const auto &[other, otherInk] : std::as_const(inked)) {
                // Growing one box by a pixel makes direct neighbours count as touching. A box over
                // x 10 to 19 grows to 9 to 20, so another starting at 20 fails and one starting at
                // 21 passes. Boxes are compared, not the drawn shapes within them.
                if (one != other && oneInk.adjusted(-1, -1, 1, 1).intersects(otherInk))
                    QFAIL(qPrintable(one->objectName() + QStringLiteral(" touches ") + other->objectName()));
            }
        }
    }

    void theFilterTypesDecideTheGainOfBandsOneAndSix_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("hasGain");
        // The two cuts have no gain to set; shelf and bell do. The row's number is the value
        // written to parameters 1 and 21.
        QTest::newRow("12 dB cut") << 0 << false;
        QTest::newRow("6 dB cut") << 1 << false;
        QTest::newRow("shelf") << 2 << true;
        QTest::newRow("bell") << 3 << true;
    }
    void theFilterTypesDecideTheGainOfBandsOneAndSix()
    {
        QFETCH(int, type);
        QFETCH(bool, hasGain);
        Fixture f;
        Heron *window = f.open();
        // From the other kind first, so that each row changes something.
        f.set(1, hasGain ? 0 : 3);
        // For the shelf row both types start at 0, without gain, and for a cut row at 3, with
        // gain.
        f.set(21, hasGain ? 0 : 3);
        f.set(1, type);
        QCOMPARE(window->volumeDialG1->isEnabled(), hasGain);
        QCOMPARE(window->G1Label->isEnabled(), hasGain);
        QCOMPARE(window->G1Label->isHidden(), !hasGain);
        // Band 6 still has the opposite kind at this point, so its dial must not have followed the
        // type of band 1.
        QVERIFY(window->volumeDialG6->isEnabled() != hasGain);
        f.set(21, type);
        QCOMPARE(window->volumeDialG6->isEnabled(), hasGain);
        QCOMPARE(window->G6Label->isEnabled(), hasGain);
        QCOMPARE(window->G6Label->isHidden(), !hasGain);
    }

    void theCloseBarFoldsTheCurveAway()
    {
        Fixture f;
        Heron *window = f.open();
        // The bar's 20 pixels end at the window's height of 400. Folded, it sits at 188 and the
        // window ends at 208, so both move by the same 192 pixels.
        QCOMPARE(window->closeBarLabel->geometry(), QRect(0, 380, 530, 20));
        QCOMPARE(window->closeBarLabel->hotSpot(), QRect(200, 0, 128, 20));
        window->setBarStatus(true);
        // Folding what is already folded must change nothing; a second shift by 192 would show in
        // the positions checked below.
        window->setBarStatus(true);
        QVERIFY(window->barStatus());
        QCOMPARE(window->closeBarLabel->y(), 188);
        QCOMPARE(window->height(), 208);
        QCOMPARE(window->backGround->height(), 208);
        QVERIFY(window->HRNGraphBG->isHidden());
        QVERIFY(window->zoomInButton->isHidden() && window->zoomOutButton->isHidden());
        window->handleCloseBar();
        QCOMPARE(window->closeBarLabel->y(), 380);
        QCOMPARE(window->height(), 400);
        window->handleCloseBar();
        // Two toggles in a row must bring back the exact geometry, without any drift from repeated
        // folding.
        window->handleCloseBar();
        QVERIFY(!window->barStatus());
        QCOMPARE(window->closeBarLabel->y(), 380);
        QCOMPARE(window->height(), 400);
        QVERIFY(window->HRNGraphBG->isVisible());
        // A click in the bar's hot spot folds; one beside it does nothing.
        QTest::mouseClick(window->closeBarLabel, Qt::LeftButton, {}, QPoint(100, 10));
        QVERIFY(!window->barStatus());
        // The hot spot covers x 200 to 327 of the bar: 100 lies outside it, 260 inside.
        QTest::mouseClick(window->closeBarLabel, Qt::LeftButton, {}, QPoint(260, 10));
        QVERIFY(window->barStatus());
        QCOMPARE(window->height(), 208);
    }

    void flatIsOneUndoStepAndTheHoldAddsNone()
    {
        Fixture f;
        Heron *window = f.open();
        f.set(7, 100);  // band 2 gain
        f.set(25, 90);  // input volume
        f.set(6, 30);   // band 2 frequency
        // Changes made through the fixture leave no undo step, so a step found later comes from
        // the FLAT button.
        QVERIFY(!f.model.canUndo());
        QSignalSpy defaults(window->flatTimer, &QTimer::timeout);
        press(window->flatToggle);
        // The press itself flattens the gain to 64 at once and leaves the frequency alone; the
        // frequency goes to its default only when the hold timer fires.
        QCOMPARE(f.value(7), 64);
        QCOMPARE(f.value(6), 30);
        QVERIFY(window->flatTimer->isActive());
        QCOMPARE(window->flatTimer->interval(), 1000);
        // Held for two seconds and a half: the defaults twice.
        QTRY_COMPARE_WITH_TIMEOUT(defaults.count(), 2, 5000);
        // Read after the timer has fired. The wait above runs the event loop, without which no
        // timeout would arrive.
        QCOMPARE(f.value(6), f.model.getDefaultValue(kEffect, param(6), kUnit, 0, 0));
        QTest::mouseRelease(window->flatToggle, Qt::LeftButton);
        QVERIFY(!window->flatTimer->isActive());
        QVERIFY(f.model.canUndo());
        // A single undo must take back the press and both timeouts together; the check at the end
        // finds no further step.
        QCOMPARE(f.model.undoRedo(true), S_OK);
        QCOMPARE(f.value(7), 100);
        QCOMPARE(f.value(25), 90);
        QCOMPARE(f.value(6), 30);
        QVERIFY(!f.model.canUndo());
    }

    void flatLetGoOffTheButtonStopsTheDefaults()
    {
        Fixture f;
        Heron *window = f.open();
        press(window->flatToggle);
        QVERIFY(window->flatTimer->isActive());
        // Shows that no click came from this release, so stopping the timer cannot depend on the
        // clicked signal.
        QSignalSpy clicked(window->flatToggle, &QAbstractButton::clicked);
        releaseOff(window->flatToggle);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!window->flatTimer->isActive());
    }

    void flatWithoutModelFlattensTheCurveAlone()
    {
        // No model is handed over, so the flat sequence has to run without one. It is started and
        // stopped by direct calls here, not through the button.
        Heron form(nullptr, "HERONEQ");
        form.show();
        QVERIFY(!form.getMemAPI());
        form.startFlatSeq();
        QVERIFY(form.flatTimer->isActive());
        form.resetFlatTimer();
        QVERIFY(!form.flatTimer->isActive());
    }

    void theTypeSwitchTogglesTheTypeOnceAsOneStep()
    {
        Fixture f;
        Heron *window = f.open();
        QCOMPARE(f.value(27), 0);
        QVERIFY(!window->driveCleanToggle->isOn());
        // A click is a press and a release. If both switched the type, the value would be back at
        // 0 here.
        QTest::mouseClick(window->typeToggle, Qt::LeftButton);
        QCOMPARE(f.value(27), 1);
        QVERIFY(window->driveCleanToggle->isOn());
        QCOMPARE(f.model.undoRedo(true), S_OK);
        QCOMPARE(f.value(27), 0);
        // One click leaves one step, so nothing remains after the undo.
        QVERIFY(!f.model.canUndo());
        QTest::mouseClick(window->typeToggle, Qt::LeftButton);
        QTest::mouseClick(window->typeToggle, Qt::LeftButton);
        QCOMPARE(f.value(27), 0);
        QVERIFY(!window->driveCleanToggle->isOn());
    }

    void zoomButtonsZoomTheCurve()
    {
        Fixture f;
        Heron *window = f.open();
        const double wide = window->HRNGraphBG->zoomRange();
        // The zoom acts on the press: the range is already smaller before the button is let go.
        press(window->zoomInButton);
        QVERIFY(window->HRNGraphBG->zoomRange() < wide);
        QTest::mouseRelease(window->zoomInButton, Qt::LeftButton);
        press(window->zoomOutButton);
        QCOMPARE(window->HRNGraphBG->zoomRange(), wide);
    }

    void screenshotBoundToTheModel()
    {
        const QString target = qEnvironmentVariable("ORBIX_HERON_PNG");
        // Without the variable the test is skipped, so an ordinary run writes no pictures.
        if (target.isEmpty())
            QSKIP("ORBIX_HERON_PNG names no file");
        Fixture f;
        Heron *window = f.open();
        // Pairs of parameter and value. Types 2 and 3 for bands 1 and 6 are ones with gain, so the
        // gains set at 3 and 23 have enabled dials in the picture.
        const int values[][2] = {{1, 2}, {2, 20}, {3, 80}, {6, 40}, {7, 40}, {10, 60}, {11, 96}, {14, 80},
                                 {15, 30}, {18, 100}, {19, 70}, {21, 3}, {22, 115}, {23, 50}, {25, 64}, {26, 70}};
        for (const auto &[n, value] : values)
            f.set(n, value);
        for (int band = 1; band <= 6; ++band)
            f.set(4 * band, 1);
        // Drops the last four characters, whatever they are, so the variable should end in an
        // extension such as ".png": "eq.png" gives "eq-unfolded.png" and "eq-folded.png".
        const QString base = target.chopped(4);
        QVERIFY(window->grab().save(base + QStringLiteral("-unfolded.png")));
        window->handleCloseBar();
        QVERIFY(window->grab().save(base + QStringLiteral("-folded.png")));
    }
};

// Creates the application object before the test object, as widgets require. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_HeronWindow)
#include "tst_heronwindow.moc"

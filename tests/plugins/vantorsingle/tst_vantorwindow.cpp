// The add-on compressor's window against the console model: its controls on the unit's
// parameters and the meter selector, whatever order the selector's buttons tell in.
#include <vantorsingleaddon.h>

#include <appserveruse.h>
#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpixmapmeter_orbix.h>
#include <cradiobutton_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <effectwindowtesting.h>

#include <QButtonGroup>
#include <QTest>

namespace {

using namespace EffectWindowTest;

// First part of the meters' parameter keys, where the dials use kEffect. The second part picks the
// meter: 6 and 7 are the GR pair, 0 and 1 the pair for Push_10.
constexpr int kEffectMeters = 0x466;
// The fresh session's unit 1 holds the compressor.
constexpr int kPage = 1;
// Pages count from 1 and units in parameter keys from 0, so the window titled "[Unit 1]" has keys
// with unit 0.
constexpr int kUnit = kPage - 1;
using Fixture = TWindowFixture<VantorSingle, kPage>;

// Which meter pair shows: "GR", "VU" or "OFF".
QString shownPair(const VantorSingle *window)
{
    // isVisibleTo() asks whether the meter would show if the window did, so the result does not
    // depend on the window being on screen. A pair counts only when both its sides show.
    const bool gr = window->vntr_GRMeter_L->isVisibleTo(window) && window->vntr_GRMeter_R->isVisibleTo(window);
    const bool vu = window->vntr_VUMeter_L->isVisibleTo(window) && window->vntr_VUMeter_R->isVisibleTo(window);
    const bool off = window->vntr_OffMeter_L->isVisibleTo(window) && window->vntr_OffMeter_R->isVisibleTo(window);
    // The three flags add up as 0 or 1 each. A sum of 0 means that no pair is complete and 2 or 3
    // that pairs show together, and both give "mixed", which matches none of the expected names.
    if (gr + vu + off != 1)
        return QStringLiteral("mixed");
    return gr ? QStringLiteral("GR") : vu ? QStringLiteral("VU") : QStringLiteral("OFF");
}

} // namespace

class tst_VantorWindow : public QObject
{
    Q_OBJECT

private:
    // Held for the life of the test object, so one use of the server spans the fixtures that the
    // cases make and drop.
    AppServerUse m_server;

private slots:
    void controlsCarryTheUnitsParameters()
    {
        Fixture f;
        VantorSingle *window = f.open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Vantor9s [Unit 1] [Locked]"));
        QCOMPARE(window->size(), QSize(530, 203));
        // Dial, parameter number, table id, number of sub-images and label. The ratio dial is the
        // odd one out, with 5 images instead of 51 and no label.
        const std::tuple<CValueControl_orbix *, int, int, int, CLabelDisplay_orbix *> dials[] = {
            {window->vntr_inputDial, 1, -101, 51, window->vntr_inputLabel},
            {window->vntr_ratioDial, 2, -1, 5, nullptr},
            {window->vntr_attackDial, 3, -104, 51, window->vntr_attackLabel},
            {window->vntr_releaseDial, 4, -105, 51, window->vntr_releaseLabel},
            {window->vntr_outputDial, 5, -102, 51, window->vntr_outputLabel},
        };
        for (const auto &[dial, n, table, subImages, label] : dials) {
            QCOMPARE(dial->parameterKey(), (TParameterKey{kEffect, param(n), kUnit}));
            QCOMPARE(dial->tableId(), table);
            QCOMPARE(dial->nSubImages(), subImages);
            QVERIFY(!dial->combinedImage().isNull());
            // Gives the parameter a value through the model, so that the label has a text to
            // compare.
            f.set(n, 100);
            if (label) {
                // Needed for the next check: an empty label would pass there, because left(0) of
                // any text is empty too.
                QVERIFY(!label->text().isEmpty());
                // The label may show only the beginning of the dial's text. If the dial said "3.5
                // dB" and the label "3.5", left(3) would make them equal.
                QCOMPARE(label->text(), dial->valueText().left(label->text().size()));
            }
        }
        QCOMPARE(window->vntr_autoToggle->parameterKey(), (TParameterKey{kEffect, param(6), kUnit}));
        QCOMPARE(window->vntr_sideToggle->parameterKey(), (TParameterKey{kEffect, param(7), kUnit}));
        QCOMPARE(window->vntr_autoToggle->geometry(), QRect(111, 124, 37, 58));
        QCOMPARE(window->vntr_GRMeter_L->parameterKey(), (TParameterKey{kEffectMeters, 6, kUnit}));
        QCOMPARE(window->vntr_GRMeter_R->parameterKey(), (TParameterKey{kEffectMeters, 7, kUnit}));
        QCOMPARE(window->vntr_GRMeter_L->nSubImages(), 41);
        QCOMPARE(window->vntr_VUMeter_L->nSubImages(), 52);
        // The VU meters have no address until a VU mode is chosen.
        QCOMPARE(window->vntr_VUMeter_L->namedAddress(), QString());
    }

    void theSelectorChoosesWhatTheMetersShow()
    {
        Fixture f;
        VantorSingle *window = f.open();
        QVERIFY(window->vntr_GRRadio->isChecked());
        QCOMPARE(shownPair(window), QStringLiteral("GR"));
        QTest::mouseClick(window->vntr_Push_10Radio, Qt::LeftButton);
        QCOMPARE(shownPair(window), QStringLiteral("VU"));
        QCOMPARE(window->vntr_VUMeter_L->parameterKey(), (TParameterKey{kEffectMeters, 0, kUnit}));
        QCOMPARE(window->vntr_VUMeter_R->parameterKey(), (TParameterKey{kEffectMeters, 1, kUnit}));
        // The key alone is not enough; a meter without the model would never be told a value.
        QVERIFY(window->vntr_VUMeter_L->memAPI());
        QTest::mouseClick(window->vntr_Push_20Radio, Qt::LeftButton);
        QCOMPARE(shownPair(window), QStringLiteral("VU"));
        // The names count from 1 and the key indexes from 0: kMeterVU1 is index 0 for Push_10. The
        // left meter here is kMeterVU3, next to index 3 on the right.
        QCOMPARE(window->vntr_VUMeter_L->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU3"));
        QCOMPARE(window->vntr_VUMeter_R->parameterKey(), (TParameterKey{kEffectMeters, 3, kUnit}));
        QTest::mouseClick(window->vntr_OffRadio, Qt::LeftButton);
        QCOMPARE(shownPair(window), QStringLiteral("OFF"));
        QCOMPARE(window->meterMode(), VantorSingle::kMetersOff);
        QTest::mouseClick(window->vntr_GRRadio, Qt::LeftButton);
        QCOMPARE(shownPair(window), QStringLiteral("GR"));
    }

    void aVUChoiceBeforeTheModelStaysUnboundUntilChosenAgain()
    {
        Fixture f;
        // make() gives the window without a model and attach() brings the model later, whereas
        // open() in the other cases returns a window that is already bound.
        VantorSingle *window = f.make();
        QTest::mouseClick(window->vntr_Push_10Radio, Qt::LeftButton);
        QCOMPARE(shownPair(window), QStringLiteral("VU"));
        QCOMPARE(window->vntr_VUMeter_L->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU1"));
        // The choice still switches the display and sets the address, but there is no model to
        // bind the meter to.
        QVERIFY(!window->vntr_VUMeter_L->memAPI());
        f.attach();
        // Push_10 is already checked, and clicking a checked radio button changes nothing. The
        // test has to leave the mode and choose it again to get the meters bound.
        QTest::mouseClick(window->vntr_GRRadio, Qt::LeftButton);
        QTest::mouseClick(window->vntr_Push_10Radio, Qt::LeftButton);
        QVERIFY(window->vntr_VUMeter_L->memAPI());
        QCOMPARE(window->vntr_VUMeter_L->parameterKey(), (TParameterKey{kEffectMeters, 0, kUnit}));
    }

    void eitherNotificationOrderEndsInTheCheckedMode_data()
    {
        QTest::addColumn<bool>("chosenFirst");
        QTest::newRow("released button last") << true;
        QTest::newRow("chosen button last") << false;
    }
    void eitherNotificationOrderEndsInTheCheckedMode()
    {
        QFETCH(bool, chosenFirst);
        Fixture f;
        VantorSingle *window = f.open();
        {
            // The group unchecks GR while both buttons are silent, so the window hears nothing of
            // the change. The blockers must end with this block, or the signals emitted below
            // would be swallowed.
            const QSignalBlocker quiet(window->vntr_Push_20Radio);
            const QSignalBlocker quietToo(window->vntr_GRRadio);
            window->vntr_Push_20Radio->setChecked(true);
        }
        QVERIFY(!window->vntr_GRRadio->isChecked());
        // The group's two notifications, in either order.
        if (chosenFirst) {
            // 2 and 0 are Qt::Checked and Qt::Unchecked. In this order the last thing the window
            // hears is that GR was released, and that must not undo the choice of Push_20.
            emit window->vntr_Push_20Radio->stateChanged(2);
            emit window->vntr_GRRadio->stateChanged(0);
        } else {
            emit window->vntr_GRRadio->stateChanged(0);
            emit window->vntr_Push_20Radio->stateChanged(2);
        }
        // Mode, visible pair and address are checked separately, since a wrong order could leave
        // them disagreeing.
        QCOMPARE(window->meterMode(), VantorSingle::kVU20);
        QCOMPARE(shownPair(window), QStringLiteral("VU"));
        QCOMPARE(window->vntr_VUMeter_L->namedAddress(), QStringLiteral("FEkMeterEffectRaw/kMeterVU3"));
    }

    void aVUMeterShowsItsValue()
    {
        Fixture f;
        VantorSingle *window = f.open();
        QTest::mouseClick(window->vntr_Push_10Radio, Qt::LeftButton);
        const int before = window->vntr_VUMeter_L->subImage();
        window->vntr_VUMeter_L->parameterChanged(window->vntr_VUMeter_L->parameterKey(), 4095);
        // QTRY_VERIFY runs the event loop, so the meter may change its image after
        // parameterChanged() has returned.
        QTRY_VERIFY(window->vntr_VUMeter_L->subImage() != before);
        // The value 4095 selects the last image: the meter has 52 of them, numbered 0 to 51.
        QCOMPARE(window->vntr_VUMeter_L->subImage(), 51);
    }

    void screenshotBoundToTheModel()
    {
        const QString target = qEnvironmentVariable("ORBIX_VANTOR_PNG");
        if (target.isEmpty())
            QSKIP("ORBIX_VANTOR_PNG names no file");
        Fixture f;
        VantorSingle *window = f.open();
        // The dials get 20, 40, 60, 80 and 100, so the picture shows each in a different position.
        for (int n = 1; n <= 5; ++n)
            f.set(n, 20 * n);
        QTest::mouseClick(window->vntr_Push_10Radio, Qt::LeftButton);
        window->vntr_VUMeter_L->parameterChanged(window->vntr_VUMeter_L->parameterKey(), 2600);
        window->vntr_VUMeter_R->parameterChanged(window->vntr_VUMeter_R->parameterKey(), 2200);
        QVERIFY(window->grab().save(target));
    }
};

QTEST_MAIN(tst_VantorWindow)
#include "tst_vantorwindow.moc"

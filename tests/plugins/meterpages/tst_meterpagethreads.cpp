// The console's reports to the meter pages, made on the MIDI pump's thread, reach the
// pages' widgets on the GUI thread only (also run under ThreadSanitizer; nothing here
// paints).
#include "meterpagetestsupport.h"

#include <appserveruse.h>

#include <clabeldisplay_orbix.h>

#include <QTest>

#include <thread>

using namespace MeterPageTest;

class tst_MeterPageThreads : public QObject
{
    Q_OBJECT

    // The GUI thread's dispatcher, to which the pages' hops post.
    AppServerUse m_server;

    static void pumpOnAnotherThread(Fixture &f)
    {
        std::thread pump([&f] { f.link.pump(); });
        pump.join();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.isRunning());
        registerPictures();
    }

    void aMeterReportedOnAnotherThread()
    {
        Fixture f;
        auto *window = f.open<inputMeterIEditorExtensions>(&f.link.model);
        CMeter_orbix *meter = meterOf(window->meterCells.at(0), 0);
        QVERIFY(meter->isBound());
        // As the model delivers a frame on its pusher thread.
        std::thread pusher([meter] { meter->parameterChanged(meter->parameterKey(), 2000); });
        pusher.join();
        QTRY_COMPARE(meter->value(), 2000);
    }

    // A frame of the console's own meters, taken by the model on the pump's thread.
    void aMeterFrameFromTheConsole()
    {
        Fixture f;
        f.link.preferences.values[22] = 1; // the level meter switch
        f.link.model.setMetering(true);
        QVERIFY(f.link.console.isMetering());
        f.link.console.setValue(f.key("kInputFader/kFader", 5).moduleId, 0, 5, 70);
        f.link.pumpOnAnotherThread();
        auto *window = f.open<inputMeterIEditorExtensions>(&f.link.model);
        CMeter_orbix *meter = meterOf(window->meterCells.at(5), 0);
        QVERIFY(meter->isBound());
        const TParameterKey key = meter->parameterKey();
        QVERIFY(f.link.console.meterFrame() > 0);
        QVERIFY(f.link.pumpOnAnotherThread() > 0);
        const int reading = f.link.model.getValue(key.moduleId, key.parameter, key.index, 0, 0);
        QVERIFY(reading > 0);
        QTRY_COMPARE(meter->value(), reading);
        f.link.model.setMetering(false);
    }

    // Points and faders from the pump: the meters re-addressed once for the latest point.
    void aPointAndFadersFromTheConsole()
    {
        Fixture f;
        auto *window = f.open<outputMeterIEditorExtensions>(&f.link.model);
        const TParameterKey point = f.key("kSetupMeterSetup/kMeterSetupOutPoint", 0);
        const TParameterKey fader = f.key("kMixFader/kFader", 3);
        f.link.console.setValue(point.moduleId, point.parameter, 0, 1);
        f.link.console.setValue(point.moduleId, point.parameter, 0, 4);
        f.link.console.setValue(fader.moduleId, fader.parameter, fader.index, 45);
        pumpOnAnotherThread(f);
        QTRY_COMPARE(meterOf(window->meterCells.at(30), 0)->givenAddress(),
                     QStringLiteral("06kMeterMatrixRaw/kMeterOutPostDelay"));
        QString text;
        f.link.model.valueText(0, 3, &text, 0, 45, 0, 0, 0);
        QTRY_COMPARE(window->meterCells.at(3)->findChild<CLabelDisplay_orbix *>()->text(),
                     NSMeterCommon::levelLabelText(text));
    }
};

QTEST_MAIN(tst_MeterPageThreads)
#include "tst_meterpagethreads.moc"

#include "geqtestsupport.h"

#include <appserveruse.h>
#include <scriptedpromptprovider.h>

#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <statedisplaywidget_orbix.h>

#include <QDialog>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <thread>

using namespace GEQTest;

// Reports that the console's thread makes reach the GEQ window's widgets on the GUI
// thread only (also run under ThreadSanitizer).
class tst_GEQThreads : public QObject
{
    Q_OBJECT

private:
    // The GUI thread's dispatcher, to which the window's hops post.
    AppServerUse m_server;

    // The console's changes, delivered on a thread of their own as the MIDI pump does.
    static void pumpOnAnotherThread(Fixture &f)
    {
        std::thread pump([&f] { f.link.pump(); });
        pump.join();
    }

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void aUnitChangeIsHandledOnTheGuiThread()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(21);
        f.link.console.setValue(kKeySelect, kKeySelectGEQ, 0, 11);
        pumpOnAnotherThread(f);
        QTRY_COMPARE(Fixture::boundUnit(window), 11);
        QCOMPARE(window->currentUnit(), 11);
        QVERIFY(window->module[11]->isOn());
    }

    // A unit change from the console's thread while a flat question is open closes it
    // as No, once it reaches the GUI thread in the question's loop.
    void aUnitChangeFromAnotherThreadClosesTheFlatQuestion_data()
    {
        QTest::addColumn<bool>("peq");
        QTest::newRow("GEQ") << false;
        QTest::newRow("PEQ") << true;
    }
    void aUnitChangeFromAnotherThreadClosesTheFlatQuestion()
    {
        QFETCH(bool, peq);
        Fixture f;
        GEQIEditorExtensions *window = f.open(21);
        QTRY_VERIFY(!window->unitChangeTimer->isActive());
        QSignalSpy changed(window, &GEQ::unitChanged);
        int offGuiThread = 0;
        connect(window, &GEQ::unitChanged, this,
                [&] { offGuiThread += QThread::currentThread() != QCoreApplication::instance()->thread(); },
                Qt::DirectConnection);
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers.append(0);
        prompts.whileAsking = [&] {
            f.link.console.setValue(kKeySelect, kKeySelectGEQ, 0, 7);
            pumpOnAnotherThread(f);
            // The question's own loop.
            QVERIFY(QTest::qWaitFor([&] { return !changed.isEmpty(); }));
        };
        QTest::mouseClick(peq ? window->peqflat : window->eqflat, Qt::LeftButton);
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(offGuiThread, 0);
        QCOMPARE(f.link.model.getValue(peq ? kPeq : geqBlock(), peq ? 0 : kGeqFlat, 0, 0, 0), 0);
    }

    // The same on Qt's own question box: it closes by itself, as No.
    void aUnitChangeClosesTheOpenQuestionBox()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(21);
        QTRY_VERIFY(!window->unitChangeTimer->isActive());
        QPointer<QDialog> asked;
        NextModal change([&](QDialog *box) {
            asked = box;
            f.link.console.setValue(kKeySelect, kKeySelectGEQ, 0, 7);
            pumpOnAnotherThread(f);
        });
        // Should the box stay open, it is ended after a while and the test fails.
        bool rescued = false;
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, this, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                rescued = true;
                dialog->reject();
            }
        });
        rescue.start(5000);
        QTest::mouseClick(window->eqflat, Qt::LeftButton);
        QCOMPARE(change.seen, 1);
        QVERIFY(!rescued);
        QVERIFY(asked.isNull());
        QVERIFY(!window->eqflat->isOn());
        QCOMPARE(f.link.model.getValue(geqBlock(), kGeqFlat, 0, 0, 0), 0);
    }

    // A unit change the console's thread reports just as the question is answered comes
    // after it: it touches neither the finished question nor a dialog opened later.
    void aLateUnitChangeLeavesTheNextDialogAlone()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(21);
        QTRY_VERIFY(!window->unitChangeTimer->isActive());
        QSignalSpy changed(window, &GEQ::unitChanged);
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers.append(1);
        prompts.whileAsking = [&] {
            f.link.console.setValue(kKeySelect, kKeySelectGEQ, 0, 7);
            pumpOnAnotherThread(f);
        };
        QTest::mouseClick(window->eqflat, Qt::LeftButton);
        QCOMPARE(prompts.messages().size(), 1);

        QDialog later;
        NextModal accept([](QDialog *dialog) { dialog->accept(); });
        QCOMPARE(later.exec(), int(QDialog::Accepted));
        QTRY_VERIFY(!changed.isEmpty());
        QCOMPARE(f.link.model.getValue(geqBlock(), kGeqFlat, 0, 0, 0), 0);
    }

    void linkModeAndEffectsFollowFromAnotherThread()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(14);
        QTRY_COMPARE(Fixture::boundUnit(window), 14);
        f.link.console.setValue(geqBlock(), 35, 14, 2);
        f.link.console.setValue(kActiveFx, 0, 0, 8);
        f.link.console.setValue(kGeqPeq, 0, 14, 1);
        pumpOnAnotherThread(f);
        QTRY_VERIFY(window->link_button->isOn());
        QTRY_VERIFY(!window->labelNotAvailable->isHidden());
        QTRY_COMPARE(window->pages->currentWidget(), window->page_peq);
    }

    void aBurstOfGainReportsUpdatesTheDisplayOnce()
    {
        Fixture f;
        CountingGEQ *window = f.openCounting();
        // What opening started has run: the unit's binding and the display.
        QTRY_VERIFY(!window->unitChangeTimer->isActive());
        QTRY_VERIFY(!window->gainUpdateTimer->isActive());
        window->gainUpdates = 0;
        f.link.console.setValue(geqBlock(), kGeqOn, 0, 1);
        f.link.console.setValue(geqBlock(), kGeqLimit, 0, 1);
        f.link.console.setValue(geqBlock(), kGeqLimit, 0, 3);
        f.link.console.setValue(geqBlock(), kFirstGain, 0, 60);
        f.link.console.setValue(geqBlock(), kGeqFlat, 0, 1);
        pumpOnAnotherThread(f);
        QTRY_COMPARE(window->gainUpdates, 1);
        QCOMPARE(window->offGuiThread, 0);
        QCOMPARE(window->gainUpdateCount, 0);
        QVERIFY(!window->gainUpdateTimer->isActive());
        // It shows the last of the burst.
        QCOMPARE(window->fader_scale_bgnd->value(), 3);
        QVERIFY(window->eqflat->isOn());
        QVERIFY(!window->gainFaders.first()->usesDisabledImage());
    }

    void twoPatchReportsSelectThePopupOnce()
    {
        Fixture f;
        CountingGEQ *window = f.openCounting();
        QTRY_COMPARE(window->selections, QList<int>{0});
        window->selections.clear();
        const int unit = 0;
        f.link.console.setValue(moduleOf("kPatchInGEQSrc"), 0, unit, 12);
        pumpOnAnotherThread(f);
        QCoreApplication::sendPostedEvents();
        f.link.console.setValue(moduleOf("kPatchOutGEQSrc"), 0, unit, 60);
        pumpOnAnotherThread(f);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window->insertTimerCount, 2);
        QTRY_COMPARE(window->selections, QList<int>{60});
        QCOMPARE(window->offGuiThread, 0);
        QCOMPARE(window->insertTimerCount, 0);
        QCOMPARE(window->insert->currentRawSelection(), 60);
    }
};

QTEST_MAIN(tst_GEQThreads)
#include "tst_geqthreads.moc"

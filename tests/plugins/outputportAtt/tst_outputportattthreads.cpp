// Console reports on the MIDI pump's thread: the output port window shows them on the GUI
// thread only, and a window closed meanwhile gets nothing.
#include "outputporttestsupport.h"

#include <appserver.h>
#include <appserveruse.h>
#include <nsutilities.h>

#include <thread>

using namespace OutputPortTest;

class tst_OutputPortAttThreads : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    // A console change on the MIDI pump's thread reaches the popup and the label on the
    // GUI thread, once it delivers its events.
    void consoleReportFromWorkerThread()
    {
        WindowFixture f;
        f.open();
        std::thread console([&] {
            f.fromConsole(135, 0, 4, 12);
            f.fromConsole(128, 2, 1, 40);
            f.fromConsole(kSlotCard, 0, 0, 7);
        });
        console.join();
        QCOMPARE(f.window->omniPatchPopup(4)->currentRawSelection(), 0);
        QCOMPARE(f.window->omniNameLabel(4)->text(), QString());
        QCOMPARE(f.panel(1)->patchPopup(2)->currentRawSelection(), 0);
        QCOMPARE(f.panel(0)->cardNameLabelWidget()->text(), QStringLiteral("----"));
        QTRY_COMPARE(f.window->omniPatchPopup(4)->currentRawSelection(), 12);
        QTRY_COMPARE(f.window->omniNameLabel(4)->text(), QStringLiteral("MX12"));
        QTRY_COMPARE(f.panel(1)->patchPopup(2)->currentRawSelection(), 40);
        QTRY_COMPARE(f.panel(1)->nameLabel(2)->text(), QStringLiteral("CH4"));
        QTRY_COMPARE(f.panel(0)->cardNameLabelWidget()->text(), QStringLiteral("CARD-07"));

        // A rename on the console's thread, too.
        std::thread rename([&] { f.model.setName(kMixNames, 0, 11, QStringLiteral("DRUMS"), kFromConsole, 1); });
        rename.join();
        QCOMPARE(f.window->omniNameLabel(4)->text(), QStringLiteral("MX12"));
        QTRY_COMPARE(f.window->omniNameLabel(4)->text(), QStringLiteral("DRUMS"));
    }

    // Reports posted for a window that is gone by the time they would run are dropped, and
    // a closed window gets no report at all.
    void closedWindowGetsNothing()
    {
        WindowFixture f;
        for (int i = 0; i < 24; ++i)
            f.fromConsole(135, 0, i, i + 1);
        f.open();
        const auto changeEverything = [&f](int round) {
            std::thread console([&f, round] {
                for (int i = 0; i < 24; ++i) {
                    f.fromConsole(i % 2 ? 127 : 135, 0, i, i % 2 ? 37 + i + round : 1 + (i + round) % 24);
                    f.fromConsole(i % 2 ? 136 : 128, i % 16, i % 4, i % 2 ? 1 + round : 40 + round);
                    f.model.setName(kMixNames, 0, i, QStringLiteral("M%1").arg(round), kFromConsole, 1);
                    f.model.setName(kInputNames, 0, i, QStringLiteral("I%1").arg(round), kFromConsole, 1);
                }
                f.fromConsole(kSlotCard, 0, 1, 3 + round);
                f.fromConsole(197, 8, 0, round % 3);
            });
            console.join();
        };
        changeEverything(1);
        // Reports are waiting for the GUI thread; the window closes first.
        f.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.window);
        QCoreApplication::processEvents();
        changeEverything(2);
        QCoreApplication::processEvents();
        QCOMPARE(f.value(135, 0, 0), 3);
    }
};

QTEST_MAIN(tst_OutputPortAttThreads)
#include "tst_outputportattthreads.moc"

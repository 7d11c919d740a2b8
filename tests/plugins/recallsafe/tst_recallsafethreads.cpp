// Console reports on the MIDI pump's thread: the recall safe window's watcher slots reach
// its widgets on the GUI thread only, a burst of patch changes rebinds the head-amp
// buttons once, and a window closed meanwhile gets nothing.
#include "recallsafetestsupport.h"

#include <appserveruse.h>
#include <inputsources.h>

#include <QLabel>
#include <QThread>

#include <atomic>
#include <thread>

using namespace RecallSafeTest;

namespace {

// Counts the head-amp rebindings and notes whether each ran on the GUI thread.
class CountingWindow : public RecallSafeIEditorExtensions
{
public:
    using RecallSafeIEditorExtensions::RecallSafeIEditorExtensions;

    // Atomic because the override may run on whichever thread calls it, while the test reads the
    // counters on the GUI thread.
    std::atomic<int> rebindings{0};
    std::atomic<int> offGuiThread{0};

protected:
    // Counts and then calls the base class, so the buttons are really bound and the test can check
    // their addresses as well.
    void rebindHeadAmpSafeButtons(IMemAPI *model) override
    {
        ++rebindings;
        if (QThread::currentThread() != qApp->thread())
            ++offGuiThread;
        RecallSafeIEditorExtensions::rebindHeadAmpSafeButtons(model);
    }
};

} // namespace

class tst_RecallSafeThreads : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void burstFromWorkerRebindsOnce()
    {
        Fixture f;
        QPointer<CountingWindow> window = newEditorWindow<CountingWindow>(TEditorWindowContext_orbix{});
        window->setMemAPI(&f.link.model);
        // The first reports of start-up make one rebinding, after the event loop ran.
        QCOMPARE(window->rebindings.load(), 0);
        QTRY_COMPARE(window->rebindings.load(), 1);

        const int patch = moduleOf("kPatchInInput");
        std::thread console([&] {
            for (int channel = 0; channel < 64; ++channel)
                f.link.model.setValue(patch, 0, channel, InputSources::kFirstAD + channel % 48, kFromConsole, 0);
            f.link.model.setValue(moduleOf("kSetupPairMode"), 0, 0, 1, kFromConsole, 0);
            f.link.model.setValue(moduleOf("kSceneRecallSafeMaster"), 1, 0, 1, kFromConsole, 0);
            f.link.model.setValue(117, 0, 0, 2, kFromConsole, 0);
        });
        // Joined first, so all reports are made before the checks. The QTRY macros then run the
        // event loop, which the deferred rebinding needs.
        console.join();
        // One rebinding from start-up plus one for all 64 patch changes together.
        QTRY_COMPARE(window->rebindings.load(), 2);
        QTRY_VERIFY(!window->findChild<COnOffButton_orbix *>(QStringLiteral("paste"))->isEnabled());
        QTRY_VERIFY(!window->effectButton(1)->isHidden());
        // Channel index 63 was patched to A/D index 63 % 48 = 15, and A/D elements start at 0x48:
        // 0x48 + 15 = 0x57, the same as 0x47 + 16.
        QCOMPARE(window->channelHeadAmpSafeButton(63)->namedAddress(),
                 QString::asprintf("%02XkSetupRecallSafeHA/kRecallSafeOn", 0x47 + 16));
        QCOMPARE(window->inputLabelList()[0]->text(), window->inputRowLabel(0));
        // Delivers whatever is still queued, so that a late third rebinding would show in the next
        // check.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window->rebindings.load(), 2);
        QCOMPARE(window->offGuiThread.load(), 0);
        delete window.data();
    }

    void closedWindowGetsNothing()
    {
        Fixture f;
        for (int round = 0; round < 3; ++round) {
            QPointer<RecallSafeIEditorExtensions> window
                = newEditorWindow<RecallSafeIEditorExtensions>(TEditorWindowContext_orbix{});
            window->setMemAPI(&f.link.model);
            std::atomic<bool> stop{false};
            std::thread console([&] {
                for (int i = 0; !stop.load(); ++i) {
                    f.link.model.setValue(moduleOf("kPatchInInput"), 0, i % 64, i % 49, kFromConsole, 0);
                    f.link.model.setValue(moduleOf("kSetupRecallSafeIn"), 1, i % 64, i % 1024, kFromConsole, 0);
                    f.link.model.setValue(moduleOf("kSetupPairMode"), 0, 0, i % 2, kFromConsole, 0);
                }
            });
            QCoreApplication::processEvents();
            // The window goes while the worker is still writing; that overlap is the point of the
            // test. Stopping the worker first would leave nothing to check. The flag must be set
            // before the join, as the worker's loop has no other end.
            delete window.data();
            stop = true;
            console.join();
            // Runs what was posted before the window went. The test has no comparison: it passes
            // when no report reaches the deleted window and brings the program down.
            QCoreApplication::sendPostedEvents();
        }
    }
};

QTEST_MAIN(tst_RecallSafeThreads)
#include "tst_recallsafethreads.moc"

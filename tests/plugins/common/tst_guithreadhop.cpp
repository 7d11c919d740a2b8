// A watcher slot reached from the console's thread runs its widget work on the GUI
// thread, once per burst, with the model's latest value; a hop that dies first turns its
// call into nothing.
#include <cguithreadhop_orbix.h>

#include <appserver.h>
#include <appserveruse.h>
#include <cappserver_orbix.h>
#include <consolecatalogue.h>
#include <consolememapi.h>
#include <csimplenotifier.h>
#include <nsutilities.h>
#include <tmarshallevent_orbix.h>

#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kFromConsole = 1;

// Counts the marshalled calls the application server's dispatcher delivers.
class MarshallCounter : public QObject
{
public:
    int delivered = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (TMarshallEvent_orbix::isMarshallType(event->type()))
            ++delivered;
        return false;
    }
};

// A window with one watched level and a label that shows it, the way the plug-ins'
// windows use the hop: the notifier's slot only asks, the work reads the model.
class LevelWindow : public QWidget
{
    Q_OBJECT

public:
    explicit LevelWindow(IMemAPI &model)
        : m_model(model)
        , m_label(new QLabel(this))
        , m_hop(this, &LevelWindow::showLevel)
    {
        m_notifier = CSimpleNotifier_orbix::Create(model, this, QStringLiteral("07kInputFadeTime/kFadeTime"), 3,
                                                   SLOT(levelChanged(int)), nullptr, nullptr);
        m_hop.request(); // the notifier's first report came before it was ours
    }
    ~LevelWindow() override { m_model.stopDelivery(this); }

    TParameterKey key() const { return m_notifier->parameterKey(); }
    QString shown() const { return m_label->text(); }

    std::atomic<int> runs{0};
    std::atomic<int> runsOffGuiThread{0};
    std::function<void()> duringWork;

public slots:
    void levelChanged(int) { m_hop.request(); }

private:
    void showLevel()
    {
        if (!m_notifier)
            return;
        ++runs;
        if (!NS_Utilities::mainThreadRunning())
            ++runsOffGuiThread;
        m_label->setText(QString::number(m_notifier->readValue()));
        if (duringWork)
            std::exchange(duringWork, nullptr)();
    }

    IMemAPI &m_model;
    QLabel *m_label;
    CSimpleNotifier_orbix *m_notifier = nullptr;
    CGuiThreadHop_orbix m_hop;
};

void fromConsoleOnWorker(IMemAPI &model, const TParameterKey &key, int first, int last)
{
    std::thread console([&] {
        for (int value = first; value <= last; ++value)
            model.setValue(key.moduleId, key.parameter, key.index, value, kFromConsole, 1);
    });
    console.join();
}

} // namespace

class tst_GuiThreadHop : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    // The notifier calls the slot on the worker; the work runs once, on the GUI thread,
    // and shows the last value of the burst.
    void workerBurstRunsOnceOnGuiThread()
    {
        CConsoleMemAPI_orbix model;
        LevelWindow window(model);
        QCOMPARE(window.runs.load(), 1); // the first showing, on this thread
        QCOMPARE(window.shown(), QStringLiteral("0"));

        fromConsoleOnWorker(model, window.key(), 1, 500);
        QCOMPARE(window.runs.load(), 1);
        QCOMPARE(window.shown(), QStringLiteral("0"));
        QTRY_COMPARE(window.shown(), QStringLiteral("500"));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.runs.load(), 2);
        QCOMPARE(window.runsOffGuiThread.load(), 0);
    }

    // A report that arrives while the work runs is not lost: it posts again.
    void reportDuringWorkPostsAgain()
    {
        CConsoleMemAPI_orbix model;
        LevelWindow window(model);
        fromConsoleOnWorker(model, window.key(), 1, 1);
        window.duringWork = [&] {
            fromConsoleOnWorker(model, window.key(), 2, 2);
        };
        QTRY_COMPARE(window.shown(), QStringLiteral("2"));
        QCOMPARE(window.runs.load(), 3);
        QCOMPARE(window.runsOffGuiThread.load(), 0);
    }

    void guiThreadRequestRunsAtOnce()
    {
        int runs = 0;
        CGuiThreadHop_orbix hop([&] { ++runs; });
        hop.request();
        QCOMPARE(runs, 1);
        QVERIFY(!hop.isPending());
    }

    // A deferred burst on the GUI thread: nothing runs until the events are delivered, then
    // the work runs once.
    void guiThreadDeferredBurstRunsOnce()
    {
        int runs = 0;
        CGuiThreadHop_orbix hop([&] { ++runs; });
        for (int i = 0; i < 64; ++i)
            hop.requestDeferred();
        QCOMPARE(runs, 0);
        QVERIFY(hop.isPending());
        QTRY_COMPARE(runs, 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(runs, 1);
        QVERIFY(!hop.isPending());
    }

    // A value hop's burst from a worker runs once on the GUI thread with the value last
    // reported; on the GUI thread it shows each report at once.
    void valueHopShowsTheLatestReport()
    {
        std::vector<int> shown;
        std::atomic<int> offGuiThread{0};
        TValueHop_orbix<int> hop(
            [&](int value) {
                if (!NS_Utilities::mainThreadRunning())
                    ++offGuiThread;
                shown.push_back(value);
            },
            -1);
        QCOMPARE(hop.value(), -1);
        hop.report(3);
        QCOMPARE(shown, std::vector<int>{3});

        std::thread([&] {
            for (int value = 10; value <= 200; ++value)
                hop.report(value);
        }).join();
        QCOMPARE(shown, std::vector<int>{3});
        QTRY_COMPARE(shown.size(), size_t(2));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(shown, (std::vector<int>{3, 200}));
        QCOMPARE(offGuiThread.load(), 0);
    }

    // Bursts of two reports from a worker while the GUI thread delivers as fast as it
    // can: each burst's last value shows. The second report follows the first a little
    // later each burst, and the next burst starts as soon as the last value shows, so
    // reports fall on every moment of a delivery: each either finds the call taken and
    // posts again, or its value is the one the work reads.
    void everyBurstEndsOnItsLastValue()
    {
        constexpr int kBursts = 5000;
        std::atomic<int> shown{-1};
        TValueHop_orbix<int> hop([&](int value) { shown.store(value); }, -1);
        std::atomic<bool> done{false};
        std::atomic<int> lost{-1};
        std::thread worker([&] {
            for (int burst = 0; burst < kBursts && lost.load() < 0; ++burst) {
                const int last = burst * 2 + 1;
                hop.report(last - 1);
                for (std::atomic<int> spin{0}; spin.load(std::memory_order_relaxed) < burst % 256;)
                    spin.fetch_add(1, std::memory_order_relaxed);
                hop.report(last);
                // Spins, so that the next burst comes at once; bounded all the same.
                const QDeadlineTimer deadline(5000);
                for (int n = 1; shown.load() != last; ++n) {
                    if (n % 1024 == 0 && deadline.hasExpired()) {
                        lost.store(last);
                        break;
                    }
                }
            }
            done.store(true);
        });
        while (!done.load())
            QCoreApplication::sendPostedEvents();
        worker.join();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(lost.load(), -1);
    }

    // A report shown as it came runs here on the GUI thread; from a worker it requests
    // the hop, whose work reads the present state.
    void runHereOrRequestRunsHereOnlyOnGuiThread()
    {
        int here = 0;
        int work = 0;
        CGuiThreadHop_orbix hop([&] { ++work; });
        hop.runHereOrRequest([&] { ++here; });
        QCOMPARE(here, 1);
        QCOMPARE(work, 0);
        std::thread([&] {
            for (int i = 0; i < 50; ++i)
                hop.runHereOrRequest([&] { ++here; });
        }).join();
        QCOMPARE(here, 1);
        QTRY_COMPARE(work, 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(work, 1);
    }

    // The window closes with a call on its way: the call finds nothing to run.
    void hopDyingFirstDropsItsCall()
    {
        CConsoleMemAPI_orbix model;
        auto window = std::make_unique<LevelWindow>(model);
        const TParameterKey key = window->key();
        fromConsoleOnWorker(model, key, 1, 10);
        window.reset();
        QCoreApplication::sendPostedEvents();

        // A fresh hop on the same thread still posts and runs.
        std::atomic<int> runs{0};
        CGuiThreadHop_orbix hop([&] { ++runs; });
        std::thread([&] { hop.request(); }).join();
        QVERIFY(hop.isPending());
        QTRY_COMPARE(runs.load(), 1);
        QVERIFY(!hop.isPending());
    }

    // A call still on its way when its hop dies goes with it: nothing is delivered, so no
    // code of the plug-in that made the hop runs once its library may be gone.
    void deadHopsCallIsNeverDelivered()
    {
        MarshallCounter counter;
        CAppServer_orbix::s_marshallDispatcher->installEventFilter(&counter);
        int runs = 0;
        auto hop = std::make_unique<CGuiThreadHop_orbix>([&] { ++runs; });
        hop->requestDeferred();
        std::thread([&] { hop->requestDeferred(); }).join();
        hop.reset();
        QCoreApplication::sendPostedEvents();
        CAppServer_orbix::s_marshallDispatcher->removeEventFilter(&counter);
        QCOMPARE(runs, 0);
        QCOMPARE(counter.delivered, 0);
    }

    // Many windows, reports from two threads at once, windows closing meanwhile.
    void windowsCloseWhileConsoleWrites()
    {
        CConsoleMemAPI_orbix model;
        const TParameterKey key = LevelWindow(model).key();
        std::atomic<bool> stop{false};
        const auto writer = [&](int offset) {
            for (int i = 0; !stop; ++i)
                model.setValue(key.moduleId, key.parameter, key.index, (i * 2 + offset) % 6000, kFromConsole, 1);
        };
        std::thread a(writer, 0), b(writer, 1);
        for (int round = 0; round < 20; ++round) {
            LevelWindow window(model);
            QTRY_VERIFY(window.runs.load() > 1);
            QCOMPARE(window.runsOffGuiThread.load(), 0);
        }
        stop = true;
        a.join();
        b.join();
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_MAIN(tst_GuiThreadHop)
#include "tst_guithreadhop.moc"

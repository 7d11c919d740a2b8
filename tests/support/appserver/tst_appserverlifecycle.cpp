// The server's own application, driven only by the host's loop: no test harness
// application exists, and each case starts and ends without one.
#include <appserver.h>
#include <hostevents.h>
#include <hostloop.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <thread>

using namespace NS_Platform;

namespace {

// Counts over the whole program and is never reset, so tests compare it with a value read
// beforehand.
int delivered = 0;
void countDelivery(QObject *)
{
    ++delivered;
}

// Counts destructions, so that a test can prove that an event which could not be posted was
// deleted and not leaked.
class CountedEvent : public TMarshallEvent_orbix
{
public:
    static inline int destroyed = 0;
    using TMarshallEvent_orbix::TMarshallEvent_orbix;
    ~CountedEvent() override { ++destroyed; }
};

// Runs only the host's loop, so Qt gets its turns solely through the server's timer. The limit
// makes a condition that never comes true end in a failed check and not in a hang.
bool runHostUntil(const std::function<bool()> &done)
{
    return RunEventLoopUntil(done, 10000);
}

// Posts one event and runs the host loop until it has been delivered.
bool hostDelivers()
{
    // Taken before the post. The condition asks for more than this number, so it does not matter
    // how many events were delivered earlier.
    const int before = delivered;
    CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, countDelivery));
    return runHostUntil([before] { return delivered > before; });
}

// State of the modal-dialog case.
struct Nested
{
    CAppServer_orbix *server = nullptr;
    QTimer *qtTimer = nullptr;
    int qtTimerFirings = 0;
    int hostFirings = 0;
    // -1 means not delivered yet and -2 that a Qt timer fired during the nested ticks. Otherwise
    // it is the activation depth at which the event arrived.
    int nestedDeliveryActivation = -1;
    bool quitWhileNested = false;
    bool appAliveAfterNestedTicks = false;
    bool hostAliveInDialog = false;
} nested;

void recordActivation(QObject *)
{
    nested.nestedDeliveryActivation = CAppServer_orbix::timerActivation();
}

void countHostTimer(EventLoopTimerRef, void *)
{
    ++nested.hostFirings;
}

// Runs inside the outer tick: a modal dialog, as a window command would open one.
void openModalDialog(QObject *)
{
    QDialog dialog;
    QTimer inDialog;
    inDialog.setInterval(5);
    QObject::connect(&inDialog, &QTimer::timeout, &dialog, [&dialog] {
        if (nested.hostFirings < 5)
            return; // the host's timers must keep firing while the dialog runs
        nested.hostAliveInDialog = true;
        // The last use goes while the dialog is open: only the outermost tick may quit.
        nested.server->release();
        nested.server = nullptr;
        // Compared after the loop below. The Qt timer has interval 0 and would fire as soon as
        // timers were processed, so an unchanged count shows that the nested ticks left it alone.
        const int qtFiringsBefore = nested.qtTimerFirings;
        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, recordActivation));
        // Qt's loop is not running here, so only a nested tick can deliver the event.
        for (int i = 0; i < 10000 && nested.nestedDeliveryActivation < 0; ++i) {
            // Fires the host's timers by hand from inside a Qt timer handler, as a host does when
            // its loop runs during a dialog. This is where the server's tick is entered a second
            // time.
            FireDueEventLoopTimers();
            std::this_thread::yield();
        }
        // Read while the dialog is still open. The last use is already released, so a quit done by
        // a nested tick would show here.
        nested.quitWhileNested = CAppServer_orbix::quitState() == CAppServer_orbix::QuitDone;
        nested.appAliveAfterNestedTicks = qApp != nullptr;
        // The nested ticks delivered posted events but fired no Qt timer.
        if (nested.qtTimerFirings != qtFiringsBefore)
            nested.nestedDeliveryActivation = -2;
        // Deleted here because the outer tick may destroy the application as soon as the dialog
        // has closed and control has returned to it.
        delete nested.qtTimer;
        nested.qtTimer = nullptr;
        dialog.accept();
    });
    inDialog.start();
    dialog.exec();
}

// State of the case of a loop opened inside a nested one.
struct Stacked
{
    int hostFirings = 0;
    bool innerOpened = false;
    // -1 until the inner dialog has counted its firings; the outer dialog and the host loop both
    // wait for this to change.
    int firingsInInner = -1;
    bool innerTimedOut = false;
} stacked;

void countStackedHostTimer(EventLoopTimerRef, void *)
{
    ++stacked.hostFirings;
}

// A host timer that, fired by the pump inside the first dialog, opens a second one: the
// pump is on the stack while the second loop runs.
void openInnerDialog(EventLoopTimerRef, void *)
{
    // The host's loop is not a Qt loop, so the level is 1 only while the outer dialog alone is
    // running. The timer repeats, and innerOpened stops it from opening another dialog.
    if (stacked.innerOpened || QThread::currentThread()->loopLevel() != 1)
        return;
    // Set before exec(), because this same timer can fire again while the inner dialog runs.
    stacked.innerOpened = true;
    QDialog inner;
    QTimer check;
    check.setInterval(5);
    // The count starts at the opening of the inner dialog; firings from before it would prove
    // nothing about the inner loop.
    const int start = stacked.hostFirings;
    // If the host's timers stop in the inner loop, the dialog rejects itself after five seconds
    // and the test fails on innerTimedOut.
    const QDeadlineTimer deadline(5000);
    QObject::connect(&check, &QTimer::timeout, &inner, [&] {
        if (stacked.hostFirings >= start + 5) {
            stacked.firingsInInner = stacked.hostFirings - start;
            inner.accept();
        } else if (deadline.hasExpired()) {
            stacked.innerTimedOut = true;
            inner.reject();
        }
    });
    check.start();
    inner.exec();
}

void openOuterDialog(QObject *)
{
    QDialog outer;
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &outer, [&outer] {
        // This timer can also fire in the inner loop, so the outer dialog waits for a result or a
        // timeout before it closes.
        if (stacked.firingsInInner >= 0 || stacked.innerTimedOut)
            outer.accept();
    });
    check.start();
    outer.exec();
}

// Counts its calls through userData. Commands are reported as not handled, which lets them go on
// to Qt, and noErr for the other classes ends their way here.
OSStatus hostHandler(EventHandlerCallRef, EventRef event, void *userData)
{
    ++*static_cast<int *>(userData);
    return GetEventClass(event) == kEventClassCommand ? eventNotHandledErr : noErr;
}

} // namespace

class tst_AppServerLifecycle : public QObject
{
    Q_OBJECT

    // Drops the last use and lets the host loop quit the application.
    void quitFully(CAppServer_orbix *server)
    {
        server->release();
        // The release must be the last one and come from this thread. It only requests the quit;
        // the server's tick carries it out, so the host loop has to run before the application is
        // gone.
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::QuitRequested));
        QVERIFY(runHostUntil([] { return qApp == nullptr; }));
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::QuitDone));
        // With neither a timer nor a dispatcher left, nothing of the server can run after its
        // application, and the next case starts afresh.
        QCOMPARE(InstalledEventLoopTimerCount(), 0);
        QCOMPARE(CAppServer_orbix::s_marshallDispatcher, nullptr);
    }

private Q_SLOTS:
    // If an application already existed, the server would not own it, and the checks for creating
    // and quitting one would mean nothing.
    void initTestCase() { QVERIFY(!qApp); }

    void firstUseCreatesAndDrivesApplication()
    {
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        QVERIFY(qApp);
        QVERIFY(qobject_cast<QApplication *>(qApp));
        QVERIFY(CAppServer_orbix::ownsApplication());
        QVERIFY(CAppServer_orbix::runningAsPlugin());
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
        QCOMPARE(server->usageCount(), 1L);
        QVERIFY(hostDelivers());

        CAppServer_orbix *second = CAppServer_orbix::Instance();
        QCOMPARE(second, server);
        QCOMPARE(server->usageCount(), 2L);
        // use() returns the count before its own addition: it gives 2 and leaves 3. The two
        // releases below bring that to 1, and quitFully() drops the last.
        QCOMPARE(server->use(), 2L);
        server->release();
        second->release();
        QVERIFY(qApp); // the quit waits for the last use
        quitFully(server);

        // Nowhere to post now: the event is deleted, not delivered into freed memory.
        CountedEvent::destroyed = 0;
        // The post takes ownership of the event even when it is refused, so the caller must not
        // delete it as well.
        QVERIFY(!CAppServer_orbix::postMarshallEvent(new CountedEvent(nullptr, countDelivery)));
        QCOMPARE(CountedEvent::destroyed, 1);
    }

    // An icon of its own for every window and box, drawn at the sizes they show.
    void theApplicationCarriesAnIconOfItsOwn()
    {
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        const QIcon icon = QApplication::windowIcon();
        const QList<QSize> sizes = icon.availableSizes();
        QList<QImage> drawn;
        for (const int side : {16, 32, 48})
            drawn.append(icon.pixmap(QSize(side, side)).toImage());
        // The same cache key means that a widget with no icon of its own shows the application's.
        // The widget has to be made while the application exists.
        const bool windowsCarryIt = QWidget().windowIcon().cacheKey() == icon.cacheKey();
        // Everything is gathered first and checked after the quit. A failed check returns from the
        // test at once and would otherwise leave the application behind for the next case.
        quitFully(server);

        QVERIFY(!icon.isNull());
        QVERIFY(windowsCarryIt);
        for (const QImage &image : std::as_const(drawn)) {
            // The returned size must be one the icon really offers, which rules out an image
            // scaled from another size.
            QVERIFY2(sizes.contains(image.size()), qPrintable(QString::number(image.width())));
            // A face in the middle, the rounded corner clear.
            QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).alpha(), 255);
            QVERIFY(image.pixelColor(0, 0).alpha() < 255);
        }
    }

    void applicationIsCreatedAgainAfterQuit()
    {
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        QVERIFY(qApp);
        QVERIFY(CAppServer_orbix::ownsApplication());
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::Running));
        QVERIFY(hostDelivers());
        quitFully(server);
    }

    void lastReleaseOnWorkerKeepsApplication()
    {
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        // Only the thread of the release differs from quitFully(), and the outcome is another one:
        // the count falls to 0, but no quit is requested.
        std::thread([server] { server->release(); }).join();
        QCOMPARE(server->usageCount(), 0L);
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::Running));
        QVERIFY(hostDelivers());
        QVERIFY(qApp);
        // The server with count 0 is still there and is taken up again. The new use belongs to
        // this thread, so its release can quit the application.
        QCOMPARE(CAppServer_orbix::Instance(), server);
        QCOMPARE(server->usageCount(), 1L);
        quitFully(server);
    }

    void firstUseBeforeTickDropsPendingQuit()
    {
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        server->release();
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::QuitRequested));
        // No tick has run since the release, so the application still exists. The new use cancels
        // the quit, but the server now treats the application as one it found and not as its own.
        server = CAppServer_orbix::Instance();
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::Running));
        QVERIFY(!CAppServer_orbix::ownsApplication());
        QVERIFY(hostDelivers());
        server->release();
        // Compare the first release above: without ownership the last release asks for no quit.
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::Running));
        QVERIFY(hostDelivers());
        QVERIFY(qApp); // never the server's to quit
        // The server will not end this application, so the test does. Deleting it must also take
        // away the dispatcher and the timer, as a quit by the server would.
        delete qApp;
        QCOMPARE(CAppServer_orbix::s_marshallDispatcher, nullptr);
        QCOMPARE(InstalledEventLoopTimerCount(), 0);
    }

    void workerPostWakesSleepingHostLoop()
    {
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        QVERIFY(hostDelivers());
        QCOMPARE(InstalledEventLoopTimerCount(), 1);
        EventLoopTimerRef tick = InstalledEventLoopTimer(0); // the server's 1 ms tick
        QVERIFY(tick);
        // Several rounds show that a wake works again after an earlier one has been used up.
        for (int round = 0; round < 3; ++round) {
            // The tick an hour away: the loop sleeps as long as it is let, unless woken.
            QCOMPARE(SetEventLoopTimerNextFireTime(tick, 3600), noErr);
            RunEventLoopOnce(0); // takes the wake of the change itself
            const int before = delivered;
            // Holds the worker's post back until this thread is about to enter the loop.
            std::atomic<bool> sleeping{false};
            std::thread worker([&sleeping] {
                while (!sleeping.load())
                    std::this_thread::yield();
                CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, countDelivery));
            });
            sleeping = true;
            // The limit is far above what a wake takes. Without a wake the tick would still be an
            // hour away, nothing would be delivered, and the count below would not change.
            RunEventLoopOnce(20000);
            // Joined before the next pass, so the event has certainly been posted by then.
            worker.join();
            RunEventLoopOnce(0); // the pass after the wake delivers
            QCOMPARE(delivered, before + 1);
        }
        quitFully(server);
        // A timer that is gone is refused.
        QCOMPARE(SetEventLoopTimerNextFireTime(tick, 0), paramErr);
    }

    void deleteLaterOutsideEventsRunsAtNextTick()
    {
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        // The QPointer turns null when the object is destroyed, which is how the loop below
        // notices the deletion.
        QPointer<QObject> object = new QObject;
        object->deleteLater(); // a host call, outside any Qt event
        QVERIFY(object);
        QVERIFY(runHostUntil([&object] { return object.isNull(); }));
        quitFully(server);
    }

    void modalDialogFromPostedEvent()
    {
        // The state is global, so values from an earlier run must be cleared.
        nested = Nested();
        nested.server = CAppServer_orbix::Instance();
        nested.qtTimer = new QTimer;
        // With interval 0 the timer is due whenever Qt looks at its timers, so a nested tick that
        // fired Qt timers would be caught.
        nested.qtTimer->setInterval(0);
        connect(nested.qtTimer, &QTimer::timeout, [] { ++nested.qtTimerFirings; });
        nested.qtTimer->start();
        EventLoopTimerRef hostTimer = nullptr;
        QCOMPARE(InstallEventLoopTimer(0, 0.001, countHostTimer, nullptr, &hostTimer), noErr);

        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, openModalDialog));
        // quitFully() is not used here because the dialog has already released the last use. The
        // loop ends when the outer tick, free again after the dialog, has quit the application.
        QVERIFY(runHostUntil([] { return qApp == nullptr; }));
        RemoveEventLoopTimer(hostTimer);

        QVERIFY(nested.hostAliveInDialog);
        // The outer tick, depth 1, delivered the event that opened the dialog; the tick fired
        // inside the dialog, depth 2, delivered this one.
        QCOMPARE(nested.nestedDeliveryActivation, 2);
        QVERIFY(!nested.quitWhileNested);
        QVERIFY(nested.appAliveAfterNestedTicks);
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::QuitDone));
        QCOMPARE(InstalledEventLoopTimerCount(), 0);
    }

    void hostTimersFireInALoopInsideANestedOne()
    {
        stacked = Stacked();
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        EventLoopTimerRef counter = nullptr;
        EventLoopTimerRef opener = nullptr;
        QCOMPARE(InstallEventLoopTimer(0, 0.001, countStackedHostTimer, nullptr, &counter), noErr);
        // Installed before the outer dialog opens. Until then the opener returns without doing
        // anything, because no Qt loop is running.
        QCOMPARE(InstallEventLoopTimer(0, 0.001, openInnerDialog, nullptr, &opener), noErr);
        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, openOuterDialog));
        QVERIFY(runHostUntil([] { return stacked.firingsInInner >= 0 || stacked.innerTimedOut; }));
        // Both timers go before quitFully(), which expects that no timer is left installed.
        RemoveEventLoopTimer(opener);
        RemoveEventLoopTimer(counter);
        QVERIFY(stacked.innerOpened);
        QVERIFY(!stacked.innerTimedOut);
        QVERIFY(stacked.firingsInInner >= 5);
        quitFully(server);
    }

    // Without a session bus nothing of the application may start one (libdbus's launcher
    // would hang the start); a bus that is there is left to its clients.
    void sessionBusAddress_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("socket");
        QTest::addColumn<QByteArray>("expected");
        // With neither an address nor a socket, the variable is pointed at a path where no bus can
        // answer, so that a connection fails at once.
        QTest::newRow("no bus") << QByteArray() << false << QByteArray("unix:path=/dev/null");
        // The socket is there, so the variable stays unset and clients can find the bus
        // themselves.
        QTest::newRow("the user's bus socket") << QByteArray() << true << QByteArray();
        QTest::newRow("an address given") << QByteArray("unix:path=/run/given") << false
                                          << QByteArray("unix:path=/run/given");
    }

    void sessionBusAddress()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, socket);
        QFETCH(QByteArray, expected);
        const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QString bus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
        QFile::remove(bus);
        if (socket) {
            // A plain file is enough to stand for the socket in this test.
            QFile file(bus);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (address.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        // Read while the application exists, but compared last, so that a failing row still quits
        // the application and puts the environment back.
        const QByteArray seen = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        quitFully(server);
        QFile::remove(bus);
        qputenv("DBUS_SESSION_BUS_ADDRESS", before);
        QCOMPARE(seen, expected);
    }

    void eventFilter_data()
    {
        QTest::addColumn<unsigned int>("eventClass");
        QTest::addColumn<bool>("reachesHost");
        QTest::addColumn<bool>("reachesQt");
        QTest::newRow("application, handled by host") << unsigned(kEventClassApplication) << true << false;
        // The one row where both are reached: hostHandler counts the command but answers that it
        // did not handle it.
        QTest::newRow("command not handled by host") << unsigned(kEventClassCommand) << true << true;
        QTest::newRow("apple event") << unsigned(kEventClassAppleEvent) << true << false;
        QTest::newRow("class 1") << 1u << true << false;
        // Mouse and window events go to Qt without the host's handler being asked.
        QTest::newRow("mouse: Qt's own") << unsigned(kEventClassMouse) << false << true;
        QTest::newRow("window: Qt's own") << unsigned(kEventClassWindow) << false << true;
    }
    void eventFilter()
    {
        QFETCH(unsigned int, eventClass);
        QFETCH(bool, reachesHost);
        QFETCH(bool, reachesQt);
        int hostCalls = 0;
        EventHandlerRef host = nullptr;
        // Installed before the server exists, as a host's own handlers are when a plug-in is
        // loaded.
        InstallApplicationEventHandler(hostHandler, &hostCalls, &host);
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        {
            // The signal is named as text because qApp is seen here only as a QApplication, which
            // does not declare it. The block ends the spy's life before the application is quit.
            QSignalSpy forQt(qApp, SIGNAL(hostEventForQt(unsigned int)));
            HostEvent event{eventClass, 1};
            SendEventToApplication(&event);
            QCOMPARE(hostCalls, reachesHost ? 1 : 0);
            QCOMPARE(forQt.count(), reachesQt ? 1 : 0);
        }
        // Removed before hostCalls goes out of scope, since the handler writes through a pointer
        // to it.
        RemoveEventHandler(host);
        quitFully(server);
    }

    void hostMenuClosesOpenPopup()
    {
        int hostCalls = 0;
        EventHandlerRef host = nullptr;
        InstallApplicationEventHandler(hostHandler, &hostCalls, &host);
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        {
            QMenu menu;
            menu.addAction("Close All");
            menu.popup(QPoint(10, 10));
            // The menu must really be open first, or the checks after the event would pass without
            // anything having been closed.
            QVERIFY(runHostUntil([] { return QApplication::activePopupWidget() != nullptr; }));
            HostEvent event{kEventClassMenu, 1};
            SendEventToApplication(&event);
            // No loop runs between sending and checking, so the popup has to be closed during the
            // sending itself.
            QVERIFY(!QApplication::activePopupWidget());
            QVERIFY(!menu.isVisible());
            // Closing the popup does not use up the event; the host still gets it once.
            QCOMPARE(hostCalls, 1);
        }
        RemoveEventHandler(host);
        quitFully(server);
    }
};

// Makes no application object, unlike QTEST_MAIN, so the server has to create its own.
QTEST_APPLESS_MAIN(tst_AppServerLifecycle)
#include "tst_appserverlifecycle.moc"

/*
 * Checks how callbacks packed into events are posted from any thread and run on the GUI thread. A
 * test posts an event holding a target, a function and its arguments, deliverAll flushes the
 * queue, and the function writes what it received into the shared record that init clears before
 * each test. Other tests cover deleted targets, ownership of events, ordering across threads,
 * receivers that die early and the server's reference count. The server reference taken in
 * initTestCase is given up in the last test, so that one has to stay at the end.
 */
#include <appserver.h>
#include <hostloop.h>
#include <nsutilities.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// What the callbacks saw, GUI-thread only.
struct Seen
{
    QObject *target = nullptr;
    QObject *object = nullptr;
    int a = 0, b = 0, c = 0;
    unsigned int u = 0;
    QString text;
    int calls = 0;
    bool onGuiThread = false;
};
// Global because the callbacks are plain functions and have no other place to report to.
Seen seen;

// The other seen-recording callbacks go through here first, so target, thread and call count are
// set whichever form was posted. The target is stored but never dereferenced, since it may be null
// or already deleted.
void record(QObject *target)
{
    seen.target = target;
    seen.onGuiThread = NS_Utilities::mainThreadRunning();
    ++seen.calls;
}
void recordInt(QObject *target, int v)
{
    record(target);
    seen.a = v;
}
void recordUInt(QObject *target, unsigned int v)
{
    record(target);
    seen.u = v;
}
void recordObject(QObject *target, QObject *object)
{
    record(target);
    seen.object = object;
}
void recordThree(QObject *target, int a, int b, int c)
{
    record(target);
    seen.a = a;
    seen.b = b;
    seen.c = c;
}
void recordString(QObject *target, QString *text)
{
    record(target);
    // Copies the text, because the event owns the string and deletes it. A null string is recorded
    // as empty.
    seen.text = text ? *text : QString();
}

// Inheriting the second base marks the target as one whose lifetime the event does not watch.
class Unprotected : public QObject, public IWithoutProtection_orbix
{
};

// Counts its own destruction, to prove an event was deleted rather than leaked.
class CountedEvent : public TMarshallEvent_orbix
{
public:
    static inline int destroyed = 0;
    using TMarshallEvent_orbix::TMarshallEvent_orbix;
    ~CountedEvent() override { ++destroyed; }
};

// Per-thread order of delivery for the many-threads test, GUI thread only.
QList<QList<int>> received;
// Uses the three-integer form to carry thread number and sequence, leaving the last value unused.
// The list must already have an entry for the thread number.
void recordSequence(QObject *, int thread, int sequence, int)
{
    received[thread].append(sequence);
}

} // namespace

class tst_MarshallEvent : public QObject
{
    Q_OBJECT

    CAppServer_orbix *m_server = nullptr;

    // Delivers what is queued for the calling thread without entering an event loop. Pending
    // deleteLater calls stay queued, so tests that need them flush them separately.
    void deliverAll() { QCoreApplication::sendPostedEvents(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The test main has already created the application, so the server adopts it instead of
        // making its own. This takes the first reference.
        m_server = CAppServer_orbix::Instance();
        QVERIFY(m_server);
        QCOMPARE(m_server->app(), qApp);
        QVERIFY(CAppServer_orbix::s_marshallDispatcher);
        // The host owns the application: no host timer, and the server never quits it.
        QVERIFY(!CAppServer_orbix::ownsApplication());
        QVERIFY(!CAppServer_orbix::runningAsPlugin());
        QCOMPARE(NS_Platform::InstalledEventLoopTimerCount(), 0);
    }
    // Qt Test calls this before each test function and each data row, so call counts start from
    // zero.
    void init() { seen = Seen(); }

    void eachTypeCarriesItsArguments()
    {
        QObject target;
        QObject argument;
        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(&target, record));
        deliverAll();
        QCOMPARE(seen.target, &target);
        QVERIFY(seen.onGuiThread);

        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(&target, recordInt, -42));
        deliverAll();
        QCOMPARE(seen.a, -42);

        // The largest unsigned value would show up as a wrong number if it passed through a
        // narrower type.
        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(&target, recordUInt, 0xFFFFFFFFu));
        deliverAll();
        QCOMPARE(seen.u, 0xFFFFFFFFu);

        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(&target, recordObject, &argument));
        deliverAll();
        QCOMPARE(seen.object, &argument);

        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(&target, recordThree, 1, -2, 3));
        deliverAll();
        QCOMPARE(seen.a, 1);
        QCOMPARE(seen.b, -2);
        QCOMPARE(seen.c, 3);

        // The event owns the string; ASan reports it if the callback's copy outlives it.
        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(&target, recordString, new QString("FADE TIME")));
        deliverAll();
        QCOMPARE(seen.text, QString("FADE TIME"));
        // The record is not cleared between posts, so the six deliveries add up.
        QCOMPARE(seen.calls, 6);
        QCOMPARE(seen.target, &target);
    }

    void deadTargetAndDeadArgumentArriveAsNull()
    {
        auto *target = new QObject;
        auto *argument = new QObject;
        QObject live;
        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(target, record));
        // The target dies between posting and delivery. The callback still runs, once, with null
        // in its place, so callbacks must be ready for a null target.
        delete target;
        deliverAll();
        QCOMPARE(seen.calls, 1);
        QCOMPARE(seen.target, nullptr);

        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(&live, recordObject, argument));
        delete argument;
        deliverAll();
        QCOMPARE(seen.target, &live);
        QCOMPARE(seen.object, nullptr);
    }

    void unprotectedTargetIsPassedAsGiven()
    {
        auto *target = new Unprotected;
        // The address is taken before the delete and afterwards only compared, never followed.
        QObject *asGiven = target;
        auto *event = new TMarshallEvent_orbix(target, record);
        delete target;
        // The sender answered for the target; it is handed over unguarded.
        event->process();
        QCOMPARE(seen.target, asGiven);
        // This event was processed directly and never posted, so no queue owns it and the test
        // deletes it.
        delete event;
    }

    void otherEventsAreSwallowed()
    {
        QEvent other(QEvent::User);
        // A true result means the dispatcher reports the event as handled, although no callback
        // runs. The event lives on the stack, since sendEvent does not take ownership.
        QVERIFY(QCoreApplication::sendEvent(CAppServer_orbix::s_marshallDispatcher, &other));
        QEvent beyond(QEvent::Type(QEvent::User + 262));
        QVERIFY(QCoreApplication::sendEvent(CAppServer_orbix::s_marshallDispatcher, &beyond));
        QCOMPARE(seen.calls, 0);
    }

    void postedEventIsDeletedAfterDelivery()
    {
        CountedEvent::destroyed = 0;
        CAppServer_orbix::postMarshallEvent(new CountedEvent(nullptr, record));
        deliverAll();
        QCOMPARE(seen.calls, 1);
        // Exactly one destruction: zero would be a leak. The null target does not prevent the
        // call.
        QCOMPARE(CountedEvent::destroyed, 1);
    }

    void busyCursorLastsUntilPostedEventsAreDelivered()
    {
        QVERIFY(!QApplication::overrideCursor());
        CAppServer_orbix::PrepareForBusyAction();
        // Override cursors stack in Qt, and each one set needs its own restore. Two requests
        // before one delivery must still leave none behind.
        CAppServer_orbix::PrepareForBusyAction();
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        deliverAll();
        QVERIFY(!QApplication::overrideCursor());

        // Off the GUI thread it does nothing.
        std::thread([] { CAppServer_orbix::PrepareForBusyAction(); }).join();
        QVERIFY(!QApplication::overrideCursor());
    }

    void postsFromManyThreadsArriveInOrder_data()
    {
        QTest::addColumn<bool>("ownReceiver");
        QTest::newRow("dispatcher") << false;
        QTest::newRow("own receiver") << true;
    }

    // Events posted from 8 threads arrive on the GUI thread, in order per thread.
    void postsFromManyThreadsArriveInOrder()
    {
        QFETCH(bool, ownReceiver);
        CMarshallReceiver_orbix own;
        CMarshallReceiver_orbix *receiver = ownReceiver ? &own : nullptr;
        constexpr int threads = 8;
        constexpr int perThread = 2000;
        // Sized before the workers start, because the callback indexes it by thread number. Only
        // the GUI thread touches it; the workers just post.
        received = QList<QList<int>>(threads);
        std::atomic<bool> go{false};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([t, &go, receiver] {
                // Workers wait here until all have been created, so that their posts overlap as
                // much as possible.
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < perThread; ++i)
                    CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, recordSequence, t, i, 0),
                                                        receiver);
            });
        }
        go = true;
        // Waiting spins the event loop, which delivers the 16000 events (8 times 2000) to the
        // callback.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(received.begin(), received.end(), [](const QList<int> &l) { return l.size() == perThread; }),
            20000);
        for (auto &w : workers)
            w.join();
        for (int t = 0; t < threads; ++t) {
            // Only the order within one thread is fixed: its entry i must hold i. Events of
            // different threads may interleave freely.
            for (int i = 0; i < perThread; ++i)
                QCOMPARE(received[t][i], i);
        }
    }

    // A receiver of the caller's own takes the events still queued for it when it dies:
    // deleted, never delivered. Other events reach it as any object's do.
    void ownReceiverTakesItsQueuedEvents()
    {
        CountedEvent::destroyed = 0;
        auto receiver = std::make_unique<CMarshallReceiver_orbix>();
        QVERIFY(CAppServer_orbix::postMarshallEvent(new CountedEvent(nullptr, record), receiver.get()));
        std::thread([&] {
            CAppServer_orbix::postMarshallEvent(new CountedEvent(nullptr, record), receiver.get());
        }).join();
        receiver.reset();
        deliverAll();
        QCOMPARE(seen.calls, 0);
        QCOMPARE(CountedEvent::destroyed, 2);

        QObject target;
        QPointer<CMarshallReceiver_orbix> own(new CMarshallReceiver_orbix);
        QVERIFY(CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(&target, record), own));
        // The marshalled event was queued before the deletion request and must still be delivered
        // by the receiver, which is alive until the separate flush below.
        own->deleteLater();
        deliverAll();
        QCOMPARE(seen.calls, 1);
        QCOMPARE(seen.target, &target);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(own.isNull());
    }

    void lastReleaseOfHostApplicationDoesNotQuit()
    {
        CAppServer_orbix *again = CAppServer_orbix::Instance();
        QCOMPARE(again, m_server);
        // One reference comes from initTestCase and one from the line above. The two releases
        // bring the count to zero, yet the state stays Running because the server does not own the
        // application.
        QCOMPARE(m_server->usageCount(), 2L);
        again->release();
        m_server->release();
        m_server = nullptr;
        QCOMPARE(CAppServer_orbix::quitState(), int(CAppServer_orbix::Running));
        QVERIFY(qApp);
        // The dispatcher lives on with the application.
        QVERIFY(CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, record)));
        deliverAll();
        QCOMPARE(seen.calls, 1);
    }
};

QTEST_MAIN(tst_MarshallEvent)
#include "tst_marshallevent.moc"

#include <queuedcall.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// A worker that posts one call and stays alive until told to end, so that nothing but
// the post orders its writes before the call's run (a join would order them too). The
// flags are relaxed on purpose: they order nothing for ThreadSanitizer.
class TPostingWorker
{
public:
    template<class Post>
    explicit TPostingWorker(Post post)
        : m_thread([this, post = std::move(post)]() mutable {
            post();
            m_posted.store(true, std::memory_order_relaxed);
            while (!m_mayEnd.load(std::memory_order_relaxed))
                std::this_thread::yield();
        })
    { }
    ~TPostingWorker()
    {
        m_mayEnd.store(true, std::memory_order_relaxed);
        m_thread.join();
    }
    void waitUntilPosted() const
    {
        while (!m_posted.load(std::memory_order_relaxed))
            std::this_thread::yield();
    }

private:
    std::atomic<bool> m_posted{false};
    std::atomic<bool> m_mayEnd{false};
    std::thread m_thread;
};

} // namespace

class tst_QueuedCall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The captures, written on the worker, are read whole on the receiver's thread. The
    // run here takes the call straight from Qt's queue, with no wake-up through the event
    // loop: then ThreadSanitizer sees no order but the one the receiver tells it of.
    void callFromAWorkerRunsOnTheReceiversThread()
    {
        CQueuedCallReceiver_orbix receiver;
        QByteArray seen;
        QThread *ranOn = nullptr;
        {
            TPostingWorker worker([&] {
                const QByteArray text = QByteArray("written on the worker ") + QByteArray::number(42);
                receiver.queueCall([&seen, &ranOn, text] {
                    seen = text;
                    ranOn = QThread::currentThread();
                });
            });
            worker.waitUntilPosted();
            QVERIFY(seen.isEmpty()); // queued, not run on the worker
            QCoreApplication::sendPostedEvents(&receiver);
            QCOMPARE(seen, QByteArray("written on the worker 42"));
            QCOMPARE(ranOn, QThread::currentThread());
        }
    }

    // A receiver deleted before the run takes the call with it: it never runs, and its
    // captures are freed (the queued copy of the shared pointer is the last one).
    void callOfAGoneReceiverIsDroppedWithItsCaptures()
    {
        auto *receiver = new CQueuedCallReceiver_orbix;
        auto token = std::make_shared<int>(7);
        const std::weak_ptr<int> watch = token;
        std::atomic<bool> ran{false};
        {
            TPostingWorker worker([receiver, &ran, token = std::move(token)]() mutable {
                receiver->queueCall([&ran, token = std::move(token)] { ran = *token == 7; });
            });
            worker.waitUntilPosted();
            QVERIFY(!watch.expired());
            delete receiver;
            QCoreApplication::sendPostedEvents();
        }
        QVERIFY(!ran);
        QVERIFY(watch.expired());
    }

    // Other events still reach QObject (a deferred delete here).
    void otherEventsReachQObject()
    {
        CQueuedCallReceiver_orbix receiver;
        QPointer<CQueuedCallReceiver_orbix> child = new CQueuedCallReceiver_orbix(&receiver);
        child->deleteLater();
        QCoreApplication::sendPostedEvents(child, QEvent::DeferredDelete);
        QVERIFY(child.isNull());
    }
};

QTEST_GUILESS_MAIN(tst_QueuedCall)
#include "tst_queuedcall.moc"

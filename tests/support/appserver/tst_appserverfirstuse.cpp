// The host's application exists and the first uses of the server come from worker
// threads, several at once: one handle for all, and marshalled events still arrive on
// the GUI thread.
#include <appserver.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> deliveries{0};
std::atomic<bool> deliveredElsewhere{false};

void noteDelivery(QObject *)
{
    if (QThread::currentThread() != QCoreApplication::instance()->thread())
        deliveredElsewhere = true;
    ++deliveries;
}

} // namespace

class tst_AppServerFirstUse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QCOMPARE(CAppServer_orbix::s_marshallDispatcher, nullptr); }

    void firstUseOnWorkers()
    {
        constexpr int kThreads = 4;
        std::vector<CAppServer_orbix *> servers(kThreads, nullptr);
        std::atomic<int> ready{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < kThreads; ++i) {
            workers.emplace_back([&servers, &ready, i] {
                ++ready;
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                servers[i] = CAppServer_orbix::Instance();
            });
        }
        for (auto &worker : workers)
            worker.join();
        for (CAppServer_orbix *server : servers)
            QCOMPARE(server, servers.front());
        QCOMPARE(servers.front()->usageCount(), long(kThreads));

        // The workers that made the dispatcher are gone; their events are not.
        std::thread([] {
            QVERIFY(CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, noteDelivery)));
        }).join();
        QTRY_COMPARE(deliveries.load(), 1);
        QVERIFY(!deliveredElsewhere);

        for (CAppServer_orbix *server : servers)
            server->release();
        QVERIFY(qApp);
    }
};

QTEST_MAIN(tst_AppServerFirstUse)
#include "tst_appserverfirstuse.moc"

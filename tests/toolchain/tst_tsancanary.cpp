#include <QProcess>
#include <QString>
#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

int sharedCounter = 0;

// A deliberate data race: two threads write one int without any synchronisation.
int race()
{
    std::thread a([] {
        for (int i = 0; i < 100000; ++i)
            sharedCounter = sharedCounter + 1;
    });
    std::thread b([] {
        for (int i = 0; i < 100000; ++i)
            sharedCounter = sharedCounter + 2;
    });
    a.join();
    b.join();
    return 0;
}

// The same on a Qt container: two threads append to one string without a lock. The
// accesses are made inside Qt's own, uninstrumented code (its reallocation and copies);
// a run that let ThreadSanitizer ignore what Qt calls would miss this race of ours.
// The threads take turns, handed over by relaxed flags, which order nothing for
// ThreadSanitizer: a race all the same, seen every time, and the string stays whole
// (appends made truly at once can corrupt it, and then the race goes unseen).
int raceOnQtContainer()
{
    QString shared;
    std::atomic<bool> firstDone{false};
    std::atomic<bool> secondDone{false};
    const auto append = [&shared](QChar c) {
        for (int i = 0; i < 20000; ++i)
            shared.append(c);
    };
    std::thread a([&] {
        append(QLatin1Char('a'));
        firstDone.store(true, std::memory_order_relaxed);
        // Alive until the other is done, so that nothing of its end orders the two.
        while (!secondDone.load(std::memory_order_relaxed))
            std::this_thread::yield();
    });
    std::thread b([&] {
        while (!firstDone.load(std::memory_order_relaxed))
            std::this_thread::yield();
        append(QLatin1Char('b'));
        secondDone.store(true, std::memory_order_relaxed);
    });
    a.join();
    b.join();
    return 0;
}

} // namespace

class tst_TsanCanary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliberateRaceIsReported_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("plain program") << "race";
        QTest::newRow("inside a test function") << "race-in-test";
        QTest::newRow("on a Qt container") << "race-on-qt-container";
    }
    void deliberateRaceIsReported()
    {
#if !defined(__SANITIZE_THREAD__)
        QSKIP("only meaningful in the ThreadSanitizer build");
#endif
        QFETCH(QString, mode);
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({mode});
        child.start();
        QVERIFY(child.waitForFinished(-1));
        const QByteArray report = child.readAllStandardError();
        QVERIFY2(report.contains("ThreadSanitizer: data race"), report.constData());
        QVERIFY(child.exitCode() != 0);
    }
};

// The same race inside a test function, run by the test runner and reached through the
// test's own (instrumented) meta-object code: the suppressions of the runner's watchdog
// must leave it reported. ThreadSanitizer shows no frame of the uninstrumented runner
// here: only a free it makes itself names it.
class tst_RaceInTestFunction : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void race()
    {
        std::thread other([] {
            for (int i = 0; i < 100000; ++i)
                sharedCounter = sharedCounter + 1;
        });
        for (int i = 0; i < 100000; ++i)
            sharedCounter = sharedCounter + 2;
        other.join();
    }
};

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "race") == 0)
        return race();
    if (argc > 1 && std::strcmp(argv[1], "race-on-qt-container") == 0)
        return raceOnQtContainer();
    if (argc > 1 && std::strcmp(argv[1], "race-in-test") == 0) {
        QCoreApplication app(argc, argv);
        tst_RaceInTestFunction test;
        return QTest::qExec(&test, 1, argv);
    }
    QCoreApplication app(argc, argv);
    tst_TsanCanary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tsancanary.moc"

/*
 * Tests a byte ring buffer through its return values, fill level and positions. A table of small
 * step scripts drives writes, reads and drops, and the state is checked after each step. Test
 * bytes count upwards, so a read can be compared with the number of bytes taken out before it. Two
 * further tests cover the pointer view, which consumes nothing, and a writer thread working
 * against a reader.
 */
#include <circularbuffer.h>

#include <QTest>

#include <thread>
#include <type_traits>
#include <vector>

static_assert(!std::is_copy_constructible_v<CircularBuffer>);
static_assert(!std::is_copy_assignable_v<CircularBuffer>);

namespace {
// Bytes 0, 1, 2 ... so every read can be checked against the write order.
std::vector<unsigned char> sequence(int from, int n)
{
    std::vector<unsigned char> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<unsigned char>(from + i);
    return v;
}
} // namespace

class tst_CircularBuffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each step: 'w' writes n bytes, 'r' reads n bytes, 'd' drops n bytes (null
    // destination); then the returned count, avail(), head() and tail() are checked.
    void operations_data()
    {
        QTest::addColumn<long>("capacity");
        QTest::addColumn<QString>("steps"); // "w6=6/6,6,0" : op n = result/avail,head,tail
        // Traced with capacity 8: six bytes put head at 6, reading four puts tail at 4 and leaves
        // 2, and five more move head to (6 + 5) % 8 = 3 with 7 stored.
        QTest::newRow("wrap") << 8L << "w6=6/6,6,0 r4=4/2,6,4 w5=5/7,3,4";
        QTest::newRow("full ring takes nothing") << 4L << "w4=4/4,0,0 w1=0/4,0,0";
        QTest::newRow("empty ring gives nothing") << 4L << "r1=0/0,0,0";
        // Head equals tail both when the ring is full and when it is empty; only avail() tells 8
        // from 0.
        QTest::newRow("write to the end wraps to 0") << 8L << "w8=8/8,0,0 r8=8/0,0,0";
        QTest::newRow("drop") << 8L << "w5=5/5,5,0 d2=2/3,5,2";
        QTest::newRow("read cut to fill") << 8L << "w3=3/3,3,0 r10=3/0,3,3";
        QTest::newRow("write cut to space") << 8L << "w6=6/6,6,0 w6=2/8,0,0";
        QTest::newRow("negative lengths refused") << 8L << "w-1=0/0,0,0 w2=2/2,2,0 r-3=0/2,2,0";
        QTest::newRow("capacity 0") << 0L << "w1=0/0,0,0 r1=0/0,0,0";
        QTest::newRow("negative capacity") << -5L << "w1=0/0,0,0";
    }
    void operations()
    {
        QFETCH(long, capacity);
        QFETCH(QString, steps);
        CircularBuffer ring(capacity);
        int written = 0;
        int readUpTo = 0;
        for (const QString &step : steps.split(' ')) {
            const QChar op = step.at(0);
            const long n = step.mid(1, step.indexOf('=') - 1).toLong();
            const QStringList expect = step.mid(step.indexOf('=') + 1).split('/');
            const QStringList state = expect.at(1).split(',');
            long result = 0;
            if (op == 'w') {
                // A negative n gets empty data but reaches write() unchanged, so the refusal is
                // the ring's own.
                const auto data = sequence(written, n > 0 ? int(n) : 0);
                result = ring.write(data.data(), n);
                // Counts what was taken, not what was offered, so the next write goes on with the
                // first byte that did not fit.
                written += int(result);
            } else {
                // Holds at least one byte, because a null destination means drop and data() of an
                // empty vector may be null.
                std::vector<unsigned char> out(static_cast<std::size_t>(n > 0 ? n : 1), 0xEE);
                result = ring.read(op == 'r' ? out.data() : nullptr, n);
                if (op == 'r') {
                    for (long i = 0; i < result; ++i)
                        QCOMPARE(out[std::size_t(i)], static_cast<unsigned char>(readUpTo + i));
                }
                readUpTo += int(result);
            }
            QCOMPARE(result, expect.at(0).toLong());
            QCOMPARE(ring.avail(), state.at(0).toLong());
            QCOMPARE(ring.head(), state.at(1).toLong());
            QCOMPARE(ring.tail(), state.at(2).toLong());
            QCOMPARE(ring.space(), ring.capacity() - ring.avail());
        }
    }

    void contiguous()
    {
        CircularBuffer ring(8);
        auto data = sequence(0, 8);
        ring.write(data.data(), 6);
        ring.read(nullptr, 6); // read position 6
        ring.write(data.data(), 3); // stored at 6, 7, 0
        QCOMPARE(ring.tail(), 6L);
        // The three bytes lie in two pieces, two at the end and one at index 0, so two can be
        // viewed in place and three cannot.
        QVERIFY(!ring.contiguous(3));
        const unsigned char *p = ring.contiguous(2);
        QVERIFY(p);
        QCOMPARE(p[0], 0);
        QCOMPARE(p[1], 1);
        QCOMPARE(ring.avail(), 3L); // nothing consumed
        QVERIFY(!ring.contiguous(4)); // more than stored
        QVERIFY(!ring.contiguous(-1));
        QCOMPARE(ring.read(nullptr, 2), 2L);
        QCOMPARE(ring.contiguous(1)[0], 2);
    }

    // One writer and one reader without a lock; run under ThreadSanitizer too.
    void twoThreadStress()
    {
        CircularBuffer ring(61); // prime, so chunks wrap at every offset
        constexpr int total = 200000;
        std::vector<unsigned char> received;
        received.reserve(total);
        std::thread writer([&ring] {
            int next = 0;
            unsigned char chunk[17];
            while (next < total) {
                const int n = std::min(17, total - next);
                // Seven has no factor in common with 256, so 256 bytes in a row all differ and a
                // lost, doubled or swapped one shows.
                for (int i = 0; i < n; ++i)
                    chunk[i] = static_cast<unsigned char>((next + i) * 7);
                const long put = ring.write(chunk, n);
                // Only the accepted part counts; the rest is made again from next in the following
                // round.
                next += int(put);
                if (put == 0)
                    std::this_thread::yield();
            }
        });
        unsigned char buffer[23];
        while (received.size() < std::size_t(total)) {
            const long got = ring.read(buffer, sizeof buffer);
            received.insert(received.end(), buffer, buffer + got);
            if (got == 0)
                std::this_thread::yield();
        }
        // Joined before the checks, since a thread still joinable when destroyed ends the program.
        writer.join();
        for (int i = 0; i < total; ++i) {
            if (received[std::size_t(i)] != static_cast<unsigned char>(i * 7))
                QFAIL(qPrintable(QString("byte %1 out of order").arg(i)));
        }
        QCOMPARE(ring.avail(), 0L);
    }
};

QTEST_GUILESS_MAIN(tst_CircularBuffer)
#include "tst_circularbuffer.moc"

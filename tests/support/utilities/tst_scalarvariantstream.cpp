// The guarded reader of streamed QVariants: it reads back what QDataStream writes for the
// system's scalar types, and refuses everything else before it allocates anything.
#include <scalarvariantstream.h>

#include <QBuffer>
#include <QDataStream>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QVariant>

#include <atomic>
#include <cstddef>
#include <functional>

namespace {

// Runs the given function on a stream over a fresh array and returns the bytes. Tests use it both
// for real values and for damaged ones put together field by field.
QByteArray written(const std::function<void(QDataStream &)> &write,
                   QDataStream::ByteOrder order = QDataStream::BigEndian)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The layout of a streamed variant depends on the stream version, so writer and readers must
    // set the same one.
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setByteOrder(order);
    write(stream);
    return bytes;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORBIX_ALLOCATION_HOOKS
// The sanitizers' runtimes call these around every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                          void (*free_hook)(const volatile void *));

// Opened only around the call under test, so that allocations of the test itself are not counted.
std::atomic<bool> recordAllocations{false};
std::atomic<size_t> largestAllocation{0};

// Called from inside the allocator, on whichever thread allocates, so it must not allocate
// anything itself and works with atomics only.
void noteAllocation(const volatile void *, size_t size)
{
    if (!recordAllocations.load(std::memory_order_relaxed))
        return;
    // Keeps the maximum without a lock. When another thread gets in between, the failed exchange
    // reloads seen and the test is made again: with 100 stored and a size of 300, a rival 500 ends
    // the loop and stays.
    size_t seen = largestAllocation.load();
    while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
    }
}

void noteRelease(const volatile void *) {}

// The static makes the installation happen once, however often this is called; later calls repeat
// the first result.
bool installAllocationHook()
{
    // The runtime takes both hooks or none.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteRelease) != 0;
    return installed;
}
#endif

} // namespace

class tst_ScalarVariantStream : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatQtWrites_data();
    void readsWhatQtWrites();
    void refusesCorruptValues_data();
    void refusesCorruptValues();
    void readsMaps();
    void refusesCorruptMaps_data();
    void refusesCorruptMaps();
    void negativeMapCapsAreRefused_data();
    void negativeMapCapsAreRefused();
    void memoryFollowsTheBytesPresent_data();
    void memoryFollowsTheBytesPresent();
};

void tst_ScalarVariantStream::readsWhatQtWrites_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("byteOrder");
    const int big = QDataStream::BigEndian;
    QTest::newRow("invalid") << QVariant() << big;
    QTest::newRow("int") << QVariant(-17) << big;
    // Above the largest int, 2147483647, so a reader that took it as signed would show a negative
    // number.
    QTest::newRow("uint") << QVariant(4000000000u) << big;
    QTest::newRow("bool") << QVariant(true) << big;
    QTest::newRow("double") << QVariant(2.5) << big;
    QTest::newRow("string") << QVariant(QStringLiteral("Fade \u00e9 time")) << big;
    // Both the length and the UTF-16 units of a string follow the stream's byte order.
    QTest::newRow("string little-endian") << QVariant(QStringLiteral("Fade \u00e9 time"))
                                          << int(QDataStream::LittleEndian);
    QTest::newRow("null string") << QVariant(QString()) << big;
    QTest::newRow("empty string") << QVariant(QStringLiteral("")) << big;
    // The length is given because the third byte is zero and would otherwise end the array early.
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02\x00\x7f", 4)) << big;
    QTest::newRow("rect") << QVariant(QRect(10, 20, 300, 400)) << big;
    QTest::newRow("point") << QVariant(QPoint(-3, 9)) << big;
    QTest::newRow("size") << QVariant(QSize(996, 716)) << big;
}

void tst_ScalarVariantStream::readsWhatQtWrites()
{
    QFETCH(QVariant, value);
    QFETCH(int, byteOrder);
    const auto order = QDataStream::ByteOrder(byteOrder);
    // The 77 behind the value shows whether the reader took exactly the value's bytes, neither
    // more nor fewer.
    QByteArray bytes = written([&](QDataStream &s) { s << value << qint32(77); }, order);

    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    in.setByteOrder(order);
    // Starts with a value of its own, so a reader that answers true without storing anything is
    // noticed.
    QVariant read(QStringLiteral("untouched"));
    QVERIFY(NS_Utilities::readScalarVariant(in, &read));
    // Compared separately because variants of different number types can be equal: an int 1 equals
    // an unsigned 1.
    QCOMPARE(read.metaType(), value.metaType());
    QCOMPARE(read, value);
    // The stream stands right behind the value.
    qint32 after = 0;
    in >> after;
    QCOMPARE(after, 77);
    QCOMPARE(in.status(), QDataStream::Ok);
}

void tst_ScalarVariantStream::refusesCorruptValues_data()
{
    // A streamed variant is a 32-bit type id, one byte for the null flag and then the value. The
    // rows made by hand follow that layout up to the point where they break it.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("maxBytes");
    const int cap = NS_Utilities::kMaxStreamedBytes;
    QTest::newRow("list") << written([](QDataStream &s) { s << QVariant(QVariantList{1, 2}); }) << cap;
    QTest::newRow("map") << written([](QDataStream &s) { s << QVariant(QVariantMap{{"a", 1}}); }) << cap;
    // 65536 is the first id Qt leaves to user types, so it names no scalar type.
    QTest::newRow("user type id") << written([](QDataStream &s) { s << quint32(65536) << qint8(0); }) << cap;
    QTest::newRow("empty") << QByteArray() << cap;
    QTest::newRow("type only") << written([](QDataStream &s) { s << quint32(QMetaType::Int); }) << cap;
    // An int needs four bytes and only two follow.
    QTest::newRow("int cut short") << written([](QDataStream &s) { s << quint32(QMetaType::Int) << qint8(0) << qint16(1); })
                                   << cap;
    // Close to the largest 32-bit number, but not 0xFFFFFFFF, which marks a null string.
    QTest::newRow("huge string length") << written([](QDataStream &s) {
        s << quint32(QMetaType::QString) << qint8(0) << quint32(0xFFFFFFF0u);
    }) << cap;
    QTest::newRow("huge bytes length") << written([](QDataStream &s) {
        s << quint32(QMetaType::QByteArray) << qint8(0) << quint32(0x7FFFFFF0u);
    }) << cap;
    // Forty characters take 80 bytes in UTF-16, more than the 64 allowed here, though the data is
    // otherwise sound.
    QTest::newRow("string above the cap") << written([](QDataStream &s) { s << QVariant(QString(40, 'x')); }) << 64;
    // The length counts bytes and each UTF-16 unit takes two, so 3 cannot be a string.
    QTest::newRow("odd string length") << written([](QDataStream &s) {
        s << quint32(QMetaType::QString) << qint8(0) << quint32(3) << qint8(1) << qint8(2) << qint8(3);
    }) << cap;
    // Claims eight bytes, four characters, and brings only two.
    QTest::newRow("string cut short") << written([](QDataStream &s) {
        s << quint32(QMetaType::QString) << qint8(0) << quint32(8) << qint16(0x41);
    }) << cap;
    // A negative cap is no cap at all to an unsigned comparison: refused.
    QTest::newRow("negative cap") << written([](QDataStream &s) { s << QVariant(QStringLiteral("x")); }) << -1;
}

void tst_ScalarVariantStream::refusesCorruptValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, maxBytes);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant read(QStringLiteral("untouched"));
    QVERIFY(!NS_Utilities::readScalarVariant(in, &read, maxBytes));
    // A refusal must leave the caller's value alone and set the stream's status, so that later
    // reads from the stream fail too.
    QCOMPARE(read, QVariant(QStringLiteral("untouched")));
    QVERIFY(in.status() != QDataStream::Ok);
}

void tst_ScalarVariantStream::readsMaps()
{
    // Numbers and a string in one map: each value carries its own type. The three entries stay
    // under the cap of 16 passed below.
    const QMap<int, QVariant> map{{0, 3}, {8, QStringLiteral("{00000000-0000-0000-0000-000000000000}")}, {25, 153}};
    QByteArray bytes = written([&](QDataStream &s) { s << map; });
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    QMap<int, QVariant> read;
    QVERIFY(NS_Utilities::readScalarVariantMap(in, &read, 16));
    QCOMPARE(read, map);
}

void tst_ScalarVariantStream::refusesCorruptMaps_data()
{
    // A streamed map is a 32-bit count followed by that many pairs of key and variant. The tests
    // read these rows with a cap of 16, so 17 is the first count refused for its size alone.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("count above the cap") << written([](QDataStream &s) { s << quint32(17); });
    QTest::newRow("count without entries") << written([](QDataStream &s) { s << quint32(0x7FFFFFFF); });
    QTest::newRow("second entry missing") << written([](QDataStream &s) { s << quint32(2) << qint32(1) << QVariant(5); });
    // The first entry is sound and the second holds a list, so the reader fails with one entry
    // already read.
    QTest::newRow("list value") << written([](QDataStream &s) {
        s << quint32(2) << qint32(1) << QVariant(5) << qint32(2) << QVariant(QVariantList{1});
    });
    // Two of the four bytes of the count.
    QTest::newRow("no count") << QByteArray("\x00\x00", 2);
}

void tst_ScalarVariantStream::refusesCorruptMaps()
{
    QFETCH(QByteArray, bytes);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    // Filled beforehand, so that both emptying the map and adding the entries read before the
    // failure would show.
    QMap<int, QVariant> read{{99, 1}};
    QVERIFY(!NS_Utilities::readScalarVariantMap(in, &read, 16));
    QCOMPARE(read, (QMap<int, QVariant>{{99, 1}}));
}

void tst_ScalarVariantStream::negativeMapCapsAreRefused_data()
{
    QTest::addColumn<int>("maxEntries");
    QTest::addColumn<int>("maxBytes");
    QTest::newRow("entries") << -1 << 64;
    QTest::newRow("bytes") << 16 << -1;
}

void tst_ScalarVariantStream::negativeMapCapsAreRefused()
{
    QFETCH(int, maxEntries);
    QFETCH(int, maxBytes);
    // The bytes are a sound map with one short string; only the negative cap can be the reason for
    // the refusal.
    QByteArray bytes = written([](QDataStream &s) { s << QMap<int, QVariant>{{1, QStringLiteral("x")}}; });
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    QMap<int, QVariant> read;
    QVERIFY(!NS_Utilities::readScalarVariantMap(in, &read, maxEntries, maxBytes));
    QVERIFY(read.isEmpty());
}

void tst_ScalarVariantStream::memoryFollowsTheBytesPresent_data()
{
    // Only the types that carry a length of their own can claim more than they bring.
    QTest::addColumn<int>("type");
    QTest::newRow("bytes") << int(QMetaType::QByteArray);
    QTest::newRow("string") << int(QMetaType::QString);
}

void tst_ScalarVariantStream::memoryFollowsTheBytesPresent()
{
#ifdef ORBIX_ALLOCATION_HOOKS
    // Eleven bytes that claim a value of 16 MiB, within the cap.
    QFETCH(int, type);
    // Four bytes of type, one null flag, four of length and two of content make the eleven checked
    // below.
    QByteArray bytes = written([type](QDataStream &s) {
        s << quint32(type) << qint8(0) << quint32(NS_Utilities::kMaxStreamedBytes) << quint16(0x4141);
    });
    QCOMPARE(bytes.size(), 11);
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_6_4);
    QVariant read;
    QVERIFY(installAllocationHook());
    // Cleared after the hook is installed and before recording starts, so only what the reader
    // allocates is measured. Recording stops before the result is checked, since the check macros
    // may allocate too.
    largestAllocation = 0;
    recordAllocations = true;
    const bool ok = NS_Utilities::readScalarVariant(in, &read);
    recordAllocations = false;
    QVERIFY(!ok);
    // One step of the reader at most, never the claimed length.
    QVERIFY2(largestAllocation.load() <= 4 * 1024 * 1024, qPrintable(QString::number(largestAllocation.load())));
#else
    // Other builds have no way to watch the allocator, so the test reports itself as skipped
    // instead of passed.
    QSKIP("needs the sanitizers' allocation hooks");
#endif
}

// Streams and variants need no windows, so a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_ScalarVariantStream)
#include "tst_scalarvariantstream.moc"

// The fast-sync stream codec: the worked examples both ways, the compressor's edge cases,
// streams no compressor makes, the caller's capacities, equal streams for equal inputs,
// and the simulated console's dumps round trip.
#include "consoledumps.h"

#include <fastsynccodec.h>

#include <QTest>

#include <array>
#include <vector>

using namespace NSFastSyncCodec;

namespace {

// Guard bytes after the caller's capacity: nothing may be written there.
constexpr int kGuard = 64;
// Fills the whole buffer beforehand, not only the guard, so any other value found past the
// capacity was written by the codec.
constexpr unsigned char kGuardByte = 0xA5;

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// What one codec call left behind. The bytes are filled only for a positive result, so they stay
// empty for 0 and for a refused stream.
struct Output
{
    int result = 0;
    QByteArray bytes;
    bool guardKept = true;
};

// Runs fn over a buffer of capacity bytes followed by guard bytes.
template<typename Fn> Output intoBuffer(int capacity, Fn fn)
{
    // The guard also keeps the buffer non-empty at capacity 0, so the codec still gets a real
    // pointer there.
    std::vector<unsigned char> buffer(size_t(capacity) + kGuard, kGuardByte);
    Output out;
    out.result = fn(buffer.data(), capacity);
    if (out.result > 0)
        out.bytes = QByteArray(reinterpret_cast<const char *>(buffer.data()), out.result);
    // Runs from the first byte after the capacity to the end of the buffer; a single changed byte
    // clears guardKept for good.
    for (size_t i = size_t(capacity); i < buffer.size(); ++i)
        out.guardKept = out.guardKept && buffer[i] == kGuardByte;
    return out;
}

// Holds the compressor's table across calls, so that successive compressions meet what earlier
// ones left. Decompression needs no table and is static.
class Codec
{
public:
    Output compress(const QByteArray &input, int capacity)
    {
        return intoBuffer(capacity, [&](unsigned char *out, int room) {
            return NSFastSyncCodec::compress(bytes(input), int(input.size()), out, room, table.data());
        });
    }
    // Leaves kCompressOverrun bytes beyond the input's length, so a result of 0 here comes from
    // the input and not from a tight buffer.
    Output compress(const QByteArray &input) { return compress(input, int(input.size()) + kCompressOverrun); }

    static Output decompress(const QByteArray &stream, int capacity)
    {
        return intoBuffer(capacity, [&](unsigned char *out, int room) {
            return NSFastSyncCodec::decompress(bytes(stream), int(stream.size()), out, room);
        });
    }

    // Zeroed once, at construction, and not cleared between compressions; equalInputsEqualStreams
    // depends on that.
    std::array<std::int32_t, kTableEntries> table{};

private:
    static const unsigned char *bytes(const QByteArray &data)
    {
        return reinterpret_cast<const unsigned char *>(data.constData());
    }
};

// Builds input with nothing to copy, for lengths below the point where the pattern wraps, 65536
// bytes. It starts 80 00 80 01 80 02, and from byte 512 on the even positions hold 81.
QByteArray noRepeats(int length)
{
    // Every three-byte sequence differs: the low bytes count, the high byte steps.
    QByteArray data;
    for (int i = 0; i < length; ++i)
        data.append(char(i % 2 ? (i / 2) & 0xFF : 0x80 | ((i / 512) & 0x7F)));
    return data;
}

} // namespace

class tst_FastSyncCodec : public QObject
{
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void compressorEdges_data();
    void compressorEdges();
    void malformedStreams_data();
    void malformedStreams();
    void decodeCapacity_data();
    void decodeCapacity();
    void compressCapacity();
    void mostAStreamProduces_data();
    void mostAStreamProduces();
    void equalInputsEqualStreams();
    void dumpsRoundTrip();
};

// A stream is made of groups: a 16-bit control word, low byte first, then up to 16 items, one per
// bit from the lowest. A clear bit is a literal byte; a set bit is a two-byte copy. The first copy
// byte holds the length less 3 in its low half and the top of the offset in its high half; the
// second holds the rest of the offset.
void tst_FastSyncCodec::workedExamples_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("stream");
    // FE FF is the word FFFE: bit 0 is clear for the literal 61, bit 1 set for the copy 0F 01,
    // which is 15 + 3 = 18 bytes from offset 1. That makes 1 + 18 = 19 bytes. The unused bits are
    // left set.
    QTest::newRow("19 bytes, a copy of offset 1") << QByteArray(19, 'a') << fromHex("FEFF610F01");
    // The word FFC6 gives one literal, two copies and three literals: 1 + 18 + 18 + 3 = 40.
    QTest::newRow("40 bytes, then offset 18") << QByteArray(40, 'a') << fromHex("C6FF610F010F12616161");
    // A literal, a copy of 18 and fourteen literals fill the group: no empty word after.
    QTest::newRow("full last group") << QByteArray(19, 'a') + QByteArray("0123456789:;<=")
                                     << fromHex("0200610F01303132333435363738393A3B3C3D");
    // Both are 26 bytes. The word 000A marks copies of 5 and 3 among 14 literals, which gives 22
    // bytes; the word FFF0 then brings the last 4 literals. A stream of equal length is still
    // returned, so only a longer one counts as no gain.
    QTest::newRow("stream as long as the input")
        << QByteArray("bbbbbbabbbaaaaaaaabababaaa") << fromHex("0A00620201610006616161616161616162616261F0FF62616161");
}

void tst_FastSyncCodec::workedExamples()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, stream);
    Codec codec;
    const Output compressed = codec.compress(input);
    // Compared as spaced hex so that a failure prints readable bytes.
    QCOMPARE(compressed.bytes.toHex(' '), stream.toHex(' '));
    QCOMPARE(compressed.result, int(stream.size()));
    // The capacity is the exact input length, so the decoder must finish without spare room.
    const Output decompressed = Codec::decompress(stream, int(input.size()));
    QCOMPARE(decompressed.result, int(input.size()));
    QCOMPARE(decompressed.bytes, input);
}

// A result of 0 means that the compressor must give up. The -1 of the last row is no codec result:
// it asks for any positive length that decodes back to the input.
void tst_FastSyncCodec::compressorEdges_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("result");
    QTest::newRow("empty") << QByteArray() << 0;
    for (int length : {1, 2, 17})
        QTest::addRow("%d bytes, all literals", length) << QByteArray(length, 'a') << 0;
    // After the first literal 17 bytes remain, one too few for a copy of 18, so they go out as
    // literals and nothing is gained. One byte more leaves 18 and shrinks to 5, as the worked
    // example shows.
    QTest::newRow("18 bytes: literal, then the literal tail") << QByteArray(18, 'a') << 0;
    QTest::newRow("300 bytes without a repeat") << noRepeats(300) << 0;
    QTest::newRow("4096 bytes without a repeat") << noRepeats(4096) << 0;
    QTest::newRow("batches of 16 over a run") << QByteArray(1000, 'x') << -1;
}

void tst_FastSyncCodec::compressorEdges()
{
    QFETCH(QByteArray, input);
    QFETCH(int, result);
    Codec codec;
    const Output out = codec.compress(input);
    QVERIFY(out.guardKept);
    if (result == 0) {
        QCOMPARE(out.result, 0);
        return;
    }
    QVERIFY(out.result > 0);
    // Equality is allowed, because a stream as long as its input is a valid result.
    QVERIFY(out.result <= input.size());
    QCOMPARE(Codec::decompress(out.bytes, int(input.size())).bytes, input);
}

void tst_FastSyncCodec::malformedStreams_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("result");
    // One complete group: a control word of 16 clear bits and its 16 literals. Whatever follows
    // must be read as the start of a new control word.
    const QByteArray sixteenLiterals = fromHex("0000") + QByteArray(16, 'z');
    // Empty input is not malformed; it decodes to nothing, even with no room.
    QTest::newRow("empty") << QByteArray() << 0 << 0;
    QTest::newRow("a lone control byte") << fromHex("00") << 8 << kResultMalformed;
    QTest::newRow("a lone byte after a full group") << sixteenLiterals + fromHex("00") << 64 << kResultMalformed;
    QTest::newRow("a control word without an item") << fromHex("FEFF") << 8 << kResultMalformed;
    QTest::newRow("a word without an item after a full group")
        << sixteenLiterals + fromHex("FFFF") << 64 << kResultMalformed;
    QTest::newRow("a copy with one byte left") << fromHex("FEFF610F") << 64 << kResultMalformed;
    // The very first bit asks for a copy while the output is still empty, so even offset 1 reaches
    // before its start.
    QTest::newRow("a copy first, from nothing") << fromHex("FFFF0001") << 64 << kResultMalformed;
    QTest::newRow("offset 0") << fromHex("FEFF610000") << 64 << kResultMalformed;
    QTest::newRow("offset beyond the output") << fromHex("FEFF610002") << 64 << kResultMalformed;
    // F0 FF spreads the offset over both bytes, F and FF making 4095, with the shortest length, 0
    // + 3.
    QTest::newRow("offset 4095 after one byte") << fromHex("FEFF61F0FF") << 64 << kResultMalformed;
    // Sixteen items of a batch that the decoder takes without end tests: the bad offset
    // is the last of them.
    QByteArray batch = fromHex("0080") + QByteArray(15, 'q') + fromHex("0010") + QByteArray(20, 'r');
    // The word 8000 gives 15 literals and then a copy from offset 16, one more than the 15 bytes
    // written so far. The 20 bytes after it keep the end of the input away.
    QTest::newRow("offset beyond the output inside a batch") << batch << 400 << kResultMalformed;
    // The stream decodes to 19 bytes, so a capacity of 18 cuts its copy one byte short.
    QTest::newRow("output past the capacity") << fromHex("FEFF610F01") << 18 << kResultOutputTooSmall;
    QTest::newRow("a literal past the capacity") << fromHex("FCFF6162") << 1 << kResultOutputTooSmall;
    // The control word announces 16 literals but only three follow. Input that ends between items
    // is a normal end, since the leftover bits carry no count.
    QTest::newRow("trailing zero bits end with the input") << fromHex("0000616263") << 8 << 3;
}

void tst_FastSyncCodec::malformedStreams()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, capacity);
    QFETCH(int, result);
    const Output out = Codec::decompress(stream, capacity);
    QCOMPARE(out.result, result);
    // Checked for refused streams too: a decoder may not write past the capacity before it notices
    // the error.
    QVERIFY(out.guardKept);
}

void tst_FastSyncCodec::decodeCapacity_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("19 bytes") << QByteArray(19, 'a');
    QTest::newRow("40 bytes") << QByteArray(40, 'a');
    QTest::newRow("a run in batches") << QByteArray(5000, 'b');
    const QList<QByteArray> dumps = NSConsoleDumps::sessionDumps();
    // Dereferences the largest element, so the list of dumps must not be empty.
    QTest::newRow("the largest dump") << *std::max_element(dumps.begin(), dumps.end(),
                                                           [](auto &a, auto &b) { return a.size() < b.size(); });
}

void tst_FastSyncCodec::decodeCapacity()
{
    QFETCH(QByteArray, input);
    Codec codec;
    const Output stream = codec.compress(input);
    // Every row has to compress, since an input that does not shrink leaves no stream to decode.
    QVERIFY(stream.result > 0);
    const int length = int(input.size());
    const Output exact = Codec::decompress(stream.bytes, length);
    QCOMPARE(exact.result, length);
    QCOMPARE(exact.bytes, input);
    QVERIFY(exact.guardKept);
    // One byte less than needed must be reported as lack of room, not as a malformed stream, and
    // without touching the guard.
    const Output short1 = Codec::decompress(stream.bytes, length - 1);
    QCOMPARE(short1.result, kResultOutputTooSmall);
    QVERIFY(short1.guardKept);
}

void tst_FastSyncCodec::mostAStreamProduces_data()
{
    QTest::addColumn<int>("length");
    // The lengths sit around group ends: the first full group takes 2 + 1 + 15 * 2 = 33 bytes and
    // later ones 2 + 16 * 2 = 34, so 67 closes the second.
    for (int length : {3, 5, 33, 34, 35, 36, 67, 68, 1001, 34 * 1000 + 17})
        QTest::addRow("%d bytes", length) << length;
}

void tst_FastSyncCodec::mostAStreamProduces()
{
    // The most productive stream of a length (one literal, then copies of 18 bytes) comes
    // within two copies of the bound a receiver holds claimed lengths to, never beyond.
    QFETCH(int, length);
    QByteArray stream;
    // A group needs a control word and at least one item, so a rest of one or two bytes is
    // dropped: length 35 builds the same 33-byte stream as 33 does.
    while (length - stream.size() >= 3) {
        int left = length - int(stream.size()) - 2;
        unsigned control = 0xFFFFu;
        QByteArray items;
        for (int i = 0; i < 16 && left > 0; ++i) {
            // The first item has nothing to copy from, and a single leftover byte cannot hold a
            // copy, so both become literals and clear their control bit.
            if ((stream.isEmpty() && i == 0) || left < 2) {
                control &= ~(1u << i);
                items.append('\x00');
                left -= 1;
            } else {
                items.append("\x0F\x01", 2); // offset 1, 18 bytes
                left -= 2;
            }
        }
        stream.append(char(control & 0xFF)).append(char(control >> 8)).append(items);
    }
    // Taken from the bytes actually built, which may be up to two fewer than length.
    const long long bound = maxDecodedLength(stream.size());
    // The 1000 bytes of extra room let an output beyond the bound appear as such, instead of being
    // stopped by the capacity.
    const Output out = Codec::decompress(stream, int(bound) + 1000);
    QVERIFY2(out.result > 0, qPrintable(QString::number(out.result)));
    QVERIFY(out.result <= bound);
    QVERIFY2(out.result > bound - 2 * 18, qPrintable(QStringLiteral("%1 of %2").arg(out.result).arg(bound)));
}

void tst_FastSyncCodec::compressCapacity()
{
    // Any capacity: the stream when it fits, else nothing, and never a byte past it.
    const QByteArray input = QByteArray(300, 'k') + noRepeats(100) + QByteArray(50, 'k');
    Codec codec;
    const Output reference = codec.compress(input);
    QVERIFY(reference.result > 0);
    // Starts at no room at all and ends past the input plus kCompressOverrun, so it crosses both
    // the stream's own length and the headroom that compress(input) uses.
    for (int capacity = 0; capacity <= input.size() + kCompressOverrun + 4; ++capacity) {
        const Output out = codec.compress(input, capacity);
        QVERIFY2(out.guardKept, qPrintable(QString::number(capacity)));
        if (capacity >= reference.result)
            QCOMPARE(out.bytes, reference.bytes);
        else
            QCOMPARE(out.result, 0);
    }
}

void tst_FastSyncCodec::equalInputsEqualStreams()
{
    // What one compression leaves in the table never changes the next one's stream.
    const QByteArray first = QByteArray(400, 'x') + QByteArray("abcdefgh").repeated(60);
    // The same two patterns in swapped order, so the table is left with sequences that first also
    // contains, but at other positions.
    const QByteArray other = QByteArray("abcdefgh").repeated(50) + QByteArray(300, 'x');
    Codec codec;
    const Output once = codec.compress(first);
    // The stream is not needed; the call is made for what it leaves in the table.
    codec.compress(other);
    const Output again = codec.compress(first);
    QVERIFY(once.result > 0);
    QCOMPARE(again.bytes, once.bytes);
    // A new, zeroed table must give the same stream as the used one, so the first result did not
    // depend on the table's history either.
    Codec fresh;
    QCOMPARE(fresh.compress(first).bytes, once.bytes);
}

void tst_FastSyncCodec::dumpsRoundTrip()
{
    const QList<QByteArray> dumps = NSConsoleDumps::sessionDumps();
    // Keeps the loop below from passing on an empty or nearly empty list.
    QVERIFY(dumps.size() > 20);
    Codec codec;
    qsizetype raw = 0;
    qsizetype packed = 0;
    for (const QByteArray &dump : dumps) {
        const Output stream = codec.compress(dump);
        QVERIFY(stream.guardKept);
        // A dump too small to gain travels as it is.
        if (stream.result == 0) {
            // Only small dumps may fail to shrink; one of 400 bytes or more that gives 0 is an
            // error.
            QVERIFY(dump.size() < 400);
            continue;
        }
        raw += dump.size();
        packed += stream.result;
        const Output back = Codec::decompress(stream.bytes, int(dump.size()));
        QCOMPARE(back.bytes, dump);
    }
    // Dumps repeat their entry layout: the codec must gain on them.
    QVERIFY2(packed * 2 < raw, qPrintable(QStringLiteral("%1 of %2").arg(packed).arg(raw)));
}

QTEST_GUILESS_MAIN(tst_FastSyncCodec)
#include "tst_fastsynccodec.moc"

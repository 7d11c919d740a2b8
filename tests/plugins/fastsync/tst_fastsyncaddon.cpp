// The fast-sync plug-in as the editor finds it in the bundle: no entries, the codec made
// for its class id alone, the codec's operations and their refusals, and the library kept
// while a codec lives.
#include <bundleaddon.h>

#include <fastsynccodec.h>
#include <vicodec.h>

#include <QTest>

#include <climits>
#include <functional>
#include <memory>

namespace {

// The codec's class and the plug-in object's own id, in textual byte order.
constexpr V_GUID_orbix kCodecClassId{0xA66A9A88, 0xF9E5, 0x4454, 0x89, 0x30, 0xCE, 0xB6, 0x78, 0x09, 0xD7, 0x5D};
// An id that is well formed but not a class this plug-in creates, so createObject must turn it
// down.
constexpr V_GUID_orbix kCodecAddOnClassId{0xA058913C, 0xD9D0, 0x499E, 0xB2, 0xED, 0xF4, 0x92, 0xB6, 0xD3, 0xAA, 0x85};

} // namespace

// QFETCH and addColumn carry the class id through Qt's metatype system, which needs the type
// declared before the data rows use it.
Q_DECLARE_METATYPE(V_GUID_orbix)

class tst_FastSyncAddOn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offersNoEntriesOrWindows();
    void makesTheCodecForItsClassIdOnly_data();
    void makesTheCodecForItsClassIdOnly();
    void codecIdentityAndCount();
    void compressThroughTheInterface();
    void refusals_data();
    void refusals();

private:
    // Swaps the textual class id into the order createObject expects, then asks the loaded plug-in
    // for a codec. The caller receives the one reference and must release it before cleanup lets
    // the plug-in go.
    VICodec *newCodec()
    {
        const V_GUID_orbix native = swapGuidByteOrder(kCodecClassId);
        return static_cast<VICodec *>(m_plugIn->addOn->createObject(&native));
    }

    // Created afresh by init and dropped by cleanup around every test function and every data row,
    // so no state carries over between rows.
    std::unique_ptr<TestLib::BundleAddOn> m_plugIn;
};

void tst_FastSyncAddOn::init()
{
    m_plugIn = std::make_unique<TestLib::BundleAddOn>("liborbix_fastsync_addon.dylib");
    QString error;
    QVERIFY2(m_plugIn->load(&error), qPrintable(error));
    QCOMPARE(m_plugIn->addOn->initialise(nullptr, nullptr), S_OK);
}

void tst_FastSyncAddOn::cleanup()
{
    // The checks cover an init that stopped before an add-on existed. The add-on is released
    // first, while the BundleAddOn and its library member still exist; the reset then ends both.
    if (m_plugIn && m_plugIn->addOn)
        m_plugIn->addOn->Release();
    m_plugIn.reset();
}

void tst_FastSyncAddOn::offersNoEntriesOrWindows()
{
    IGenericEditorPluginInterface_orbix *addOn = m_plugIn->addOn;
    // Starts at a value that is none of the expected results, so S_OK below shows that
    // getEntryCount wrote it.
    HRESULT result = E_UNEXPECTED;
    QCOMPARE(addOn->getEntryCount(&result), 0);
    QCOMPARE(result, S_OK);
    // With a count of 0, entry 1 is already out of range: the call returns null and turns the S_OK
    // left in result into E_FAIL.
    QVERIFY(!addOn->getEntry(1, &result));
    QCOMPARE(result, E_FAIL);
    QVERIFY(!addOn->createEditor(1, &result));
    QCOMPARE(result, E_FAIL);
    QCOMPARE(addOn->showEditorPage(nullptr, 1), E_NOTIMPL);
}

void tst_FastSyncAddOn::makesTheCodecForItsClassIdOnly_data()
{
    QTest::addColumn<V_GUID_orbix>("classId");
    QTest::addColumn<bool>("made");
    QTest::newRow("the codec") << swapGuidByteOrder(kCodecClassId) << true;
    // The same id without the byte swap must fail, which pins down the order in which the plug-in
    // compares class ids.
    QTest::newRow("the codec in textual order") << kCodecClassId << false;
    QTest::newRow("the plug-in's own id") << swapGuidByteOrder(kCodecAddOnClassId) << false;
    QTest::newRow("the null id") << V_GUID_orbix() << false;
}

void tst_FastSyncAddOn::makesTheCodecForItsClassIdOnly()
{
    QFETCH(V_GUID_orbix, classId);
    QFETCH(bool, made);
    auto *codec = static_cast<VICodec *>(m_plugIn->addOn->createObject(&classId));
    QCOMPARE(codec != nullptr, made);
    // Refused ids leave nothing to release. For the codec, a count of 0 after one Release shows
    // that createObject handed over exactly one reference.
    if (codec)
        QCOMPARE(codec->Release(), 0ul);
}

void tst_FastSyncAddOn::codecIdentityAndCount()
{
    // The counter is an exported function found by name, so a missing or renamed export fails here
    // instead of calling through a null pointer.
    auto liveCount = reinterpret_cast<long (*)()>(m_plugIn->library.resolve("orbix_live_count"));
    QVERIFY(liveCount);
    // Only the difference is checked, since the loaded add-on may itself be part of the count.
    const long before = liveCount();
    VICodec *codec = newCodec();
    QVERIFY(codec);
    // The codec's code is the plug-in's: the library is not unloaded while it lives.
    QCOMPARE(liveCount(), before + 1);
    unsigned id = 0;
    QCOMPARE(codec->getAlgorithmId(&id), S_OK);
    QCOMPARE(id, 0x4D616B20u);
    int size = 0;
    // The bound is the input length plus 1024, so 1000 gives 2024.
    QCOMPARE(codec->getMaxOutputSize(1000, &size), S_OK);
    QCOMPARE(size, 2024);
    // Points at a known non-null address, so that a refused query is seen to leave the caller's
    // pointer alone, neither cleared nor replaced.
    void *out = &size;
    QCOMPARE(codec->QueryInterface(IID_IUnknown_orbix, &out), kCodecFailed);
    QCOMPARE(out, static_cast<void *>(&size));
    // A count of 2 also shows that the refused QueryInterface took no reference.
    QCOMPARE(codec->AddRef(), 2ul);
    QCOMPARE(codec->Release(), 1ul);
    QCOMPARE(codec->Release(), 0ul);
    QCOMPARE(liveCount(), before);
}

void tst_FastSyncAddOn::compressThroughTheInterface()
{
    VICodec *codec = newCodec();
    QVERIFY(codec);
    const QByteArray input(40, 'a');
    const auto *in = reinterpret_cast<const unsigned char *>(input.constData());
    unsigned char stream[72] = {};
    // The length goes in as the room in stream and comes back as the bytes used, here 10. That is
    // why the second call below starts from a fresh variable.
    int length = sizeof stream;
    QCOMPARE(codec->compress(in, int(input.size()), stream, &length), S_OK);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(stream), length), QByteArray::fromHex("C6FF610F010F12616161"));
    // Without its work memory the next compression makes it again: the same stream.
    QCOMPARE(codec->releaseWorkMemory(), S_OK);
    int again = sizeof stream;
    QCOMPARE(codec->compress(in, int(input.size()), stream, &again), S_OK);
    QCOMPARE(again, length);

    unsigned char back[40] = {};
    // The room is exactly the 40 bytes of the input, so decoding needs no slack after the output.
    int produced = sizeof back;
    QCOMPARE(codec->decompress(stream, length, back, &produced), S_OK);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(back), produced), input);
    // Both ways, nothing to do for nothing.
    int empty = 5;
    // Null buffers are accepted when the length is 0; with a positive length the same null input
    // is refused (see refusals). The 5 must be overwritten with 0.
    QCOMPARE(codec->compress(nullptr, 0, nullptr, &empty), S_OK);
    QCOMPARE(empty, 0);
    empty = 5;
    QCOMPARE(codec->decompress(nullptr, 0, nullptr, &empty), S_OK);
    QCOMPARE(empty, 0);
    codec->Release();
}

// Each row names a call that refusals looks up. A length of 99 means that the call must leave the
// caller's length untouched, while 0 means that it ran and reported no output.
void tst_FastSyncAddOn::refusals_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("length");
    // length: what *outputLength holds after the call (-1: the value it had, 99).
    QTest::newRow("compress: 17 bytes do not shrink") << "compress 17" << NSFastSyncCodec::kResultNotSmaller << 0;
    QTest::newRow("compress: no input") << "compress null input" << int(kCodecFailed) << 99;
    QTest::newRow("compress: no output") << "compress null output" << int(kCodecFailed) << 99;
    QTest::newRow("compress: a negative length") << "compress -1" << int(kCodecFailed) << 99;
    // Nineteen equal bytes make a stream of 5, so room for 4 is one short. It gives the same
    // result as input that does not shrink.
    QTest::newRow("compress: room below the stream") << "compress room 4" << NSFastSyncCodec::kResultNotSmaller << 0;
    QTest::newRow("decompress: no input") << "decompress null input" << NSFastSyncCodec::kResultNoBuffer << 99;
    QTest::newRow("decompress: a negative length") << "decompress -1" << NSFastSyncCodec::kResultNoBuffer << 99;
    // The stream holds one literal and then a copy whose offset is 0, which points at no earlier
    // byte.
    QTest::newRow("decompress: malformed") << "decompress offset 0" << NSFastSyncCodec::kResultMalformed << 0;
    QTest::newRow("decompress: past the capacity")
        << "decompress room 18" << NSFastSyncCodec::kResultOutputTooSmall << 0;
    QTest::newRow("max size: a negative length") << "max -1" << int(kCodecFailed) << 99;
    // INT_MAX - 1023 plus the 1024 of headroom would be INT_MAX + 1, whereas the next row's
    // INT_MAX - 1024 lands exactly on INT_MAX.
    QTest::newRow("max size: beyond int") << "max overflow" << int(kCodecFailed) << 99;
    QTest::newRow("max size: the last length") << "max last" << int(S_OK) << INT_MAX;
}

void tst_FastSyncAddOn::refusals()
{
    QFETCH(QString, call);
    QFETCH(int, result);
    QFETCH(int, length);
    VICodec *codec = newCodec();
    QVERIFY(codec);
    const QByteArray seventeen(17, 'a');
    const QByteArray nineteen(19, 'a');
    const QByteArray badOffset = QByteArray::fromHex("FEFF610000");
    const QByteArray nineteenStream = QByteArray::fromHex("FEFF610F01");
    auto bytes = [](const QByteArray &data) {
        return reinterpret_cast<const unsigned char *>(data.constData());
    };
    unsigned char out[64] = {};
    int outLength = 99;
    // Sets the capacity and yields its address in one expression, so it is in place before the
    // codec runs. Calls that pass &outLength directly keep the 99, which is how an untouched
    // length is recognised.
    auto room = [&](int capacity) {
        outLength = capacity;
        return &outLength;
    };
    // The calls are stored as functions so that only the row's own one runs; all of them share the
    // codec, buffers and outLength by reference.
    const QHash<QString, std::function<HRESULT()>> calls{
        {"compress 17",
         [&] {
             return codec->compress(bytes(seventeen), 17, out, room(64));
         }},
        {"compress null input",
         [&] {
             return codec->compress(nullptr, 3, out, &outLength);
         }},
        {"compress null output",
         [&] {
             return codec->compress(bytes(seventeen), 17, nullptr, &outLength);
         }},
        {"compress -1",
         [&] {
             return codec->compress(bytes(seventeen), -1, out, &outLength);
         }},
        {"compress room 4",
         [&] {
             return codec->compress(bytes(nineteen), 19, out, room(4));
         }},
        {"decompress null input",
         [&] {
             return codec->decompress(nullptr, 5, out, &outLength);
         }},
        {"decompress -1",
         [&] {
             return codec->decompress(bytes(badOffset), -1, out, &outLength);
         }},
        {"decompress offset 0",
         [&] {
             return codec->decompress(bytes(badOffset), 5, out, room(64));
         }},
        {"decompress room 18",
         [&] {
             return codec->decompress(bytes(nineteenStream), 5, out, room(18));
         }},
        {"max -1",
         [&] {
             return codec->getMaxOutputSize(-1, &outLength);
         }},
        {"max overflow",
         [&] {
             return codec->getMaxOutputSize(INT_MAX - 1023, &outLength);
         }},
        {"max last",
         [&] {
             return codec->getMaxOutputSize(INT_MAX - 1024, &outLength);
         }},
    };
    // An unknown name would make value() return an empty function, and calling that throws, so a
    // mistyped row is caught here first.
    QVERIFY(calls.contains(call));
    // The cast brings HRESULT to the int of the data column, because QCOMPARE wants both sides of
    // one type.
    QCOMPARE(int(calls.value(call)()), result);
    QCOMPARE(outLength, length);
    codec->Release();
}

QTEST_GUILESS_MAIN(tst_FastSyncAddOn)
#include "tst_fastsyncaddon.moc"

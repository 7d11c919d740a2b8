/*
 * Tests the COM-style groundwork: the atomic add, result codes, the byte layout of identifiers,
 * 16-bit strings and the creation of objects through a registered factory. TestObject counts its
 * own references and takes its answers from static fields, which a test sets before the library
 * creates the object. initTestCase() registers the factory and its type first; the creation tests
 * depend on that.
 */
#include <combasics.h>
#include <nsutilities.h>

#include <cfplugin.h>

#include <QTest>
#include <QThread>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// An object counting its own references, optionally answering IInstanceInitialise.
class TestObject final : public IInstanceInitialise
{
public:
    static inline bool answersInitialise = false;
    static inline HRESULT initialiseResult = S_OK;
    static inline int alive = 0;
    // Kept outside the instance, so the ids can still be checked after a refused object has
    // deleted itself.
    static inline V_GUID_orbix seenFactory, seenType;

    TestObject() { ++alive; }
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (iid == IID_IUnknown_orbix || (answersInitialise && iid == IID_IInstanceInitialise_orbix)) {
            AddRef();
            *object = static_cast<IInstanceInitialise *>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The atomic add returns the value before it, so one is added again to report the new count.
    ULONG AddRef() override { return ULONG(InterlockedExchangeAdd(&m_count, 1) + 1); }
    ULONG Release() override
    {
        // Works from the returned value, since m_count must not be touched once the object is
        // deleted: a count of 1 gives before = 1, deletion and a result of 0.
        const long before = InterlockedExchangeAdd(&m_count, -1);
        if (before == 1) {
            --alive;
            delete this;
        }
        return ULONG(before - 1);
    }
    HRESULT initialiseInstance(const V_GUID_orbix &factoryId, const V_GUID_orbix &typeId) override
    {
        seenFactory = factoryId;
        seenType = typeId;
        return initialiseResult;
    }
    long count() const { return m_count; }

private:
    // Private, so outside code cannot delete an instance or put one on the stack; it ends through
    // Release().
    ~TestObject() = default;
    // The creator holds the first reference, so no AddRef() follows the new.
    long m_count = 1;
};

const V_GUID_orbix kFactory{0x11111111, 0x2222, 0x3333, 1, 2, 3, 4, 5, 6, 7, 8};
const V_GUID_orbix kType{0xAAAAAAAA, 0xBBBB, 0xCCCC, 9, 10, 11, 12, 13, 14, 15, 16};

void *makeTestObject(void *, const V_GUID_orbix &)
{
    // Converted to IUnknown before it becomes void, because a void pointer cannot be adjusted to a
    // base class afterwards.
    return static_cast<IUnknown *>(new TestObject);
}

} // namespace

class tst_ComBasics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(NS_Platform::CFPlugInRegisterFactoryFunction(kFactory, makeTestObject));
        QVERIFY(NS_Platform::CFPlugInRegisterPlugInType(kFactory, kType));
    }

    void interlockedAdd_data()
    {
        QTest::addColumn<long>("start");
        QTest::addColumn<long>("increment");
        QTest::addColumn<long>("after");
        QTest::newRow("read") << 5L << 0L << 5L;
        QTest::newRow("last release") << 1L << -1L << 0L;
        QTest::newRow("addref") << 1L << 1L << 2L;
        // Holds only where long has 64 bits: the sum 2147483648 has to stay positive instead of
        // turning into the lowest 32-bit value.
        QTest::newRow("beyond 32 bits") << 0x7fffffffL << 1L << 0x80000000L;
    }
    void interlockedAdd()
    {
        QFETCH(long, start);
        QFETCH(long, increment);
        QFETCH(long, after);
        long n = start;
        QCOMPARE(InterlockedExchangeAdd(&n, increment), start);
        QCOMPARE(n, after);
    }

    void interlockedAddFromManyThreads()
    {
        long n = 0;
        std::atomic<bool> go{false};
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t) {
            threads << QThread::create([&] {
                // Spins until all four threads have been started, so that their additions overlap;
                // a lost update would leave the sum below 4 * 10000.
                while (!go)
                    ;
                for (int i = 0; i < 10000; ++i)
                    InterlockedExchangeAdd(&n, 1);
            });
            threads.last()->start();
        }
        go = true;
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(InterlockedExchangeAdd(&n, 0), 40000L);
    }

    void hresultIsNegativeOnFailure()
    {
        // A failure code has the top bit of 32 set, which makes it negative only in a signed type
        // of exactly that width.
        static_assert(sizeof(HRESULT) == 4);
        QVERIFY(E_FAIL < 0);
        QVERIFY(E_NOTIMPL < 0);
        QVERIFY(E_UNEXPECTED < 0);
        QVERIFY(FAILED(E_ABORT));
        QVERIFY(SUCCEEDED(S_FALSE));
    }

    void guidBytesInTextualOrder()
    {
        const V_GUID_orbix id(0xA4CFC8D9, 0x71E5, 0x469F, 0xBC, 0xB9, 0x77, 0xAC, 0xEA, 0xE8, 0xD7, 0x36);
        const unsigned char expected[16] = {0xA4, 0xCF, 0xC8, 0xD9, 0x71, 0xE5, 0x46, 0x9F,
                                            0xBC, 0xB9, 0x77, 0xAC, 0xEA, 0xE8, 0xD7, 0x36};
        // The number fields are stored with the highest byte first, whatever the machine's order:
        // 0x71E5 becomes 0x71, 0xE5.
        QCOMPARE(std::memcmp(id.bytes, expected, 16), 0);
        V_GUID_orbix other = id;
        QVERIFY(other == id);
        other.bytes[15] ^= 1;
        QVERIFY(!(other == id));
    }

    void wideStrLen()
    {
        const unsigned short zero[] = {0};
        const unsigned short abc[] = {'a', 'b', 'c', 0, 'd', 0};
        QCOMPARE(NS_Utilities::wideStrLen(nullptr), 0);
        QCOMPARE(NS_Utilities::wideStrLen(zero), 0);
        QCOMPARE(NS_Utilities::wideStrLen(abc), 3);
    }

    void oleStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QString();
        QTest::newRow("empty") << QString("");
        QTest::newRow("ascii") << QString("Scene");
        QTest::newRow("non-latin") << QString::fromUtf8("\xc3\x9c\xe2\x82\xac\xf0\x9f\x8e\x9a");
    }
    void oleStrings()
    {
        QFETCH(QString, text);
        unsigned short *fromQString = CreateOLEString(text);
        QVERIFY(fromQString);
        // Both sides count 16-bit units, not characters, so text beyond ASCII compares too.
        QCOMPARE(NS_Utilities::wideStrLen(fromQString), text.size());
        QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(fromQString)), text);
        unsigned short *copy = CreateOLEString(fromQString);
        QVERIFY(copy);
        QVERIFY(copy != fromQString);
        // One unit more than the length, so the closing zero is compared as well: "Scene" gives (5
        // + 1) * 2 = 12 bytes.
        QCOMPARE(std::memcmp(copy, fromQString, (text.size() + 1) * 2), 0);
        std::free(copy);
        std::free(fromQString);

        // The cast picks the overload for 16-bit strings. Null gives an allocated empty string,
        // which the caller frees like the others.
        unsigned short *fromNull = CreateOLEString(static_cast<const unsigned short *>(nullptr));
        QVERIFY(fromNull);
        QCOMPARE(fromNull[0], 0);
        std::free(fromNull);
    }

    void createIUnknown_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<HRESULT>("initResult");
        QTest::addColumn<bool>("expectObject");
        QTest::newRow("no initialise interface: used as it is") << false << S_OK << true;
        QTest::newRow("initialised") << true << S_OK << true;
        QTest::newRow("initialise refused: released") << true << E_FAIL << false;
    }
    void createIUnknown()
    {
        QFETCH(bool, answers);
        QFETCH(HRESULT, initResult);
        QFETCH(bool, expectObject);
        TestObject::answersInitialise = answers;
        TestObject::initialiseResult = initResult;
        // Cleared, so that ids left by an earlier row cannot pass the checks below.
        TestObject::seenFactory = TestObject::seenType = V_GUID_orbix();
        IUnknown *object = CreateIUnknown(kType, kFactory);
        QCOMPARE(object != nullptr, expectObject);
        QCOMPARE(TestObject::alive, expectObject ? 1 : 0);
        if (answers) {
            QVERIFY(TestObject::seenFactory == kFactory);
            QVERIFY(TestObject::seenType == kType);
        }
        if (object) {
            // The interface pointer taken for initialisation was released again.
            QCOMPARE(static_cast<TestObject *>(static_cast<IInstanceInitialise *>(object))->count(), 1L);
            object->Release();
        }
        QCOMPARE(TestObject::alive, 0);
    }

    void createIUnknownUnknownFactoryOrType()
    {
        const V_GUID_orbix unknown{0x1, 0x2, 0x3, 0, 0, 0, 0, 0, 0, 0, 0};
        QVERIFY(!CreateIUnknown(kType, unknown));
        // A registered factory is not enough; it must also be registered for the type asked for.
        QVERIFY(!CreateIUnknown(unknown, kFactory));
    }
};

QTEST_GUILESS_MAIN(tst_ComBasics)
#include "tst_combasics.moc"

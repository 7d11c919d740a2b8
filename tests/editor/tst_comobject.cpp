// The counted-object pattern of the editor's host-facing objects: delegation to the outer
// object, the fall-back to the own count once the outer count is 0, and the interface
// smart pointer.
#include <comcount.h>
#include <tcomobject_orbix.h>
#include <tinterfaceptr.h>

#include <QStringList>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The first two ids belong to the two test classes below. kOtherIid is answered by neither, so it
// drives the rows that expect E_NOINTERFACE.
const V_GUID_orbix kInnerIid{0x11111111, 0x2222, 0x3333, 0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
const V_GUID_orbix kOuterIid{0x66666666, 0x7777, 0x8888, 0x99, 0x99, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
const V_GUID_orbix kOtherIid{0x12345678, 0x9ABC, 0xDEF0, 1, 2, 3, 4, 5, 6, 7, 8};

class IInner : public IUnknown
{
protected:
    // Protected and not virtual, so code holding just the interface cannot delete through it. The
    // lifetime goes through Release.
    ~IInner() = default;
};

class IOuter : public IUnknown
{
protected:
    ~IOuter() = default;
};

// An aggregated object as the editor's are: it answers IUnknown and its own id.
class Inner final : public TComObject_orbix<IInner>
{
public:
    // The outer object goes straight to the base, which then sends this object's count calls to
    // it. The flag must outlive the object, because the destructor writes to it.
    Inner(TOuterObject_orbix outer, bool *deleted)
        : TComObject_orbix<IInner>("Inner", &Inner::query, outer)
        , m_deleted(deleted)
    { }

private:
    ~Inner() override { *m_deleted = true; }
    // Static because its address is given to the base constructor. The object arrives as a
    // parameter instead of this.
    static HRESULT query(IUnknown *object, REFIID iid, void **out)
    {
        return answerOwnInterface(object, iid, kInnerIid, out);
    }
    bool *m_deleted;
};

// An outer object as the component is: its own ids first, then its aggregated object.
class Outer final : public TComObject_orbix<IOuter>
{
public:
    Outer(bool *deleted, bool *innerDeleted)
        : TComObject_orbix<IOuter>("Outer", &Outer::query)
        , m_deleted(deleted)
    {
        // A new Outer has count 1. The assignment calls AddRef on the aggregated object, which
        // forwards it here and makes the count 2, and the Release after it brings it back to 1.
        // Without that Release the object would hold a reference to itself and never reach 0. The
        // aggregated object's own count is untouched by both calls.
        m_inner = new Inner(asOuter(), innerDeleted);
        m_inner->Release(); // the holder's AddRef went to this object's count
    }
    IInner *inner() const { return m_inner.get(); }

private:
    ~Outer() override
    {
        // By now the outer count is 0, so this Release falls back to the aggregated object's own
        // count, still at its initial 1, and deletes it. Forwarding it to the outer count here
        // would act on an object already being destroyed.
        m_inner = nullptr;
        *m_deleted = true;
    }
    static HRESULT query(IUnknown *object, REFIID iid, void **out)
    {
        auto *self = static_cast<Outer *>(static_cast<TComObject_orbix<IOuter> *>(object));
        // IUnknown has to be settled here and not by the aggregated object: COM identifies an
        // object by its single IUnknown pointer, so both parts must give the same one.
        if (iid == IID_IUnknown_orbix || iid == kOuterIid)
            return answerOwnInterface(object, iid, kOuterIid, out);
        // Reached for ids other than the two above. The aggregated object answers with its own
        // pointer, but the reference it adds lands on this object's count.
        if (queryAggregated(self->m_inner, iid, out) == S_OK)
            return S_OK;
        *out = nullptr;
        return E_NOINTERFACE;
    }
    TInterfacePtr<IInner> m_inner;
    bool *m_deleted;
};

// Logs its AddRef and Release calls.
class Logged final : public IUnknown
{
public:
    // The instances live on the test's stack and share one log, so the order of calls across two
    // objects can be read from a single list.
    Logged(const QString &name, QStringList *log)
        : m_name(name)
        , m_log(log)
    { }
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override
    {
        m_log->append(m_name + "+");
        return ULONG(++count);
    }
    // Only counts and never deletes, as a stack object must not be freed by its last Release.
    ULONG Release() override
    {
        m_log->append(m_name + "-");
        return ULONG(--count);
    }
    // Starts at 1 for the test's own hold, so a balanced run of AddRef and Release ends at 1
    // again.
    long count = 1;

private:
    QString m_name;
    QStringList *m_log;
};

} // namespace

class tst_ComObject : public QObject
{
    Q_OBJECT

private slots:
    void queryGoesThroughTheOuterObject_data();
    void queryGoesThroughTheOuterObject();
    void aggregatedCountsAreTheOuterCount();
    void aggregatedInterfaceKeepsTheOuterObject();
    void pointerAssignment();
    void releasesOnSeveralThreadsDeleteOnce();
};

void tst_ComObject::queryGoesThroughTheOuterObject_data()
{
    QTest::addColumn<bool>("askInner");
    QTest::addColumn<V_GUID_orbix>("iid");
    QTest::addColumn<int>("answer"); // 0 none, 1 outer, 2 inner
    QTest::newRow("outer: IUnknown") << false << IID_IUnknown_orbix << 1;
    QTest::newRow("outer: own id") << false << kOuterIid << 1;
    QTest::newRow("outer: aggregated id") << false << kInnerIid << 2;
    QTest::newRow("outer: other") << false << kOtherIid << 0;
    // Asked through the aggregated object, the answers are the same as through the outer one; this
    // row and the next expect the outer pointer although the inner one was asked.
    QTest::newRow("aggregated: IUnknown is the outer") << true << IID_IUnknown_orbix << 1;
    QTest::newRow("aggregated: outer id") << true << kOuterIid << 1;
    QTest::newRow("aggregated: own id") << true << kInnerIid << 2;
    QTest::newRow("aggregated: other") << true << kOtherIid << 0;
}

void tst_ComObject::queryGoesThroughTheOuterObject()
{
    QFETCH(bool, askInner);
    QFETCH(V_GUID_orbix, iid);
    QFETCH(int, answer);
    bool deleted = false, innerDeleted = false;
    auto *outer = new Outer(&deleted, &innerDeleted);
    IUnknown *asked = askInner ? static_cast<IUnknown *>(outer->inner()) : static_cast<IUnknown *>(outer);

    void *out = &deleted; // anything but null
    const HRESULT result = asked->QueryInterface(iid, &out);
    IUnknown *expected = answer == 1 ? static_cast<IUnknown *>(outer)
        : answer == 2                ? static_cast<IUnknown *>(outer->inner())
                                     : nullptr;
    QCOMPARE(result, answer ? S_OK : E_NOINTERFACE);
    QCOMPARE(out, static_cast<void *>(expected));
    // The count is 2 after a successful query even when the aggregated interface was returned: one
    // for the creator and one for the answer. A refused query must leave it at 1.
    QCOMPARE(TestLib::countOf(outer), answer ? 2L : 1L);
    if (answer)
        static_cast<IUnknown *>(out)->Release();
    // The last Release deletes both objects before it returns, so the flags can be checked at once
    // and outer must not be used again.
    QCOMPARE(outer->Release(), ULONG(0));
    QVERIFY(deleted);
    QVERIFY(innerDeleted);
}

void tst_ComObject::aggregatedCountsAreTheOuterCount()
{
    bool deleted = false, innerDeleted = false;
    auto *outer = new Outer(&deleted, &innerDeleted);
    // The value returned is the outer count, 1 + 1 = 2, not a count kept by the aggregated object.
    QCOMPARE(outer->inner()->AddRef(), ULONG(2));
    QCOMPARE(outer->useCount(), 2L);
    QCOMPARE(outer->inner()->Release(), ULONG(1));
    QCOMPARE(outer->useCount(), 1L);
    QVERIFY(!innerDeleted);
    outer->Release();
    QVERIFY(deleted);
    QVERIFY(innerDeleted);
}

void tst_ComObject::aggregatedInterfaceKeepsTheOuterObject()
{
    // A host that holds only the aggregated interface holds the whole object.
    bool deleted = false, innerDeleted = false;
    auto *outer = new Outer(&deleted, &innerDeleted);
    void *out = nullptr;
    QCOMPARE(outer->QueryInterface(kInnerIid, &out), S_OK);
    auto *inner = static_cast<IInner *>(out);
    // Gives up the creator's reference, 2 to 1. What remains is the one taken by the query, held
    // through the aggregated pointer.
    outer->Release();
    QVERIFY(!deleted);
    // Reaches 0 on the outer object although called on the aggregated one, so it deletes the whole
    // and leaves both pointers dangling.
    QCOMPARE(inner->Release(), ULONG(0));
    QVERIFY(deleted);
    QVERIFY(innerDeleted);
}

void tst_ComObject::pointerAssignment()
{
    QStringList log;
    Logged a(QStringLiteral("a"), &log), b(QStringLiteral("b"), &log);
    {
        // The inner scope makes both smart pointers release what they hold before the counts are
        // compared below.
        TInterfacePtr<IUnknown> pointer;
        pointer = &a;
        pointer = &a; // its own value: nothing
        QCOMPARE(log, QStringList{"a+"});
        // With the reverse order, an old object that held the last reference to the new one could
        // destroy it before it was counted.
        pointer = &b; // the new one is counted before the old one goes
        QCOMPARE(log, (QStringList{"a+", "b+", "a-"}));
        // The copy constructor adds the second "b+". The assignment after it finds the same value
        // on both sides and logs nothing, so the list has four entries, not six.
        TInterfacePtr<IUnknown> copy(pointer);
        copy = pointer;
        QCOMPARE(log, (QStringList{"a+", "b+", "a-", "b+"}));
        pointer = nullptr;
        QCOMPARE(log.last(), QStringLiteral("b-"));
    }
    QCOMPARE(a.count, 1L);
    // Traced for b: 1 at the start, 2 after the assignment, 3 after the copy, 2 after the null
    // assignment, and 1 once copy leaves the scope.
    QCOMPARE(b.count, 1L);
}

// Whichever thread releases last deletes; the others must not touch the object after their
// own Release (ThreadSanitizer sees any read after the count went down).
void tst_ComObject::releasesOnSeveralThreadsDeleteOnce()
{
    // Which thread releases last depends on scheduling, so the race is repeated to meet different
    // orders.
    for (int round = 0; round < 50; ++round) {
        // Lives outside the object so it can be read after the deletion, and is atomic because the
        // destructor may run on a worker thread.
        std::atomic<int> deletions{0};
        // Built without an outer object, so AddRef and Release work on its own count.
        struct Counted final : TComObject_orbix<IInner>
        {
            explicit Counted(std::atomic<int> *deletions)
                : TComObject_orbix<IInner>("Counted", &Counted::query)
                , m_deletions(deletions)
            { }
            ~Counted() override { m_deletions->fetch_add(1); }
            static HRESULT query(IUnknown *object, REFIID iid, void **out)
            {
                return answerOwnInterface(object, iid, kInnerIid, out);
            }
            std::atomic<int> *m_deletions;
        };
        auto *object = new Counted(&deletions);
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i) {
            // The reference is taken here, before its thread exists. Taken inside the thread, it
            // could come after the count had already reached 0.
            object->AddRef();
            threads.emplace_back([object] { object->Release(); });
        }
        // Comes before the joins so that this thread competes with the others. Five releases meet
        // five references: the initial one and four added.
        object->Release();
        // The deleting thread may still be in the destructor, so the result is read only after the
        // joins.
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(deletions.load(), 1);
    }
}

QTEST_GUILESS_MAIN(tst_ComObject)
#include "tst_comobject.moc"

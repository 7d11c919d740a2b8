// The session stream of the component: what Save writes for a model that frames its
// document through the editor, what Load accepts, and how stream failures and calls out
// of order end.
#include <fakememapi.h>
#include <sessiondocumentdouble.h>

#include <chostmemorystream.h>
#include <chostobject.h>
#include <compimpinitialise.h>
#include <compipersiststream.h>
#include <editorclassids.h>

#include <appserver.h>
#include <tdocusaveload_orbix.h>

#include <QDataStream>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

using SessionDocument = TestLib::SessionDocumentDouble;

// A model whose session operations are scripted and watched.
class SessionModel final : public TestLib::FakeMemAPI
{
public:
    QObject *documentObject() override { return &document; }
    // One scripted result serves both stream calls. E_NOTIMPL makes the editor do its own framing
    // through writeDocument and readDocument; S_OK means the model has done the work, and another
    // failure goes back to the host, as load() checks with E_ACCESSDENIED.
    HRESULT saveToStream(IStream *) override { return directResult; }
    HRESULT loadFromStream(IStream *) override { return directResult; }
    HRESULT writeDocument(QDataStream &stream) override
    {
        // Raw bytes carry no length of their own. Streaming the QByteArray with << would put four
        // more bytes in front, and the framed length would no longer match what the tests expect.
        if (writeResult == S_OK)
            stream.writeRawData(written.constData(), int(written.size()));
        return writeResult;
    }
    HRESULT readDocument(QDataStream &stream) override
    {
        // An empty document leaves read empty too, so only the count tells a delivered empty
        // document from a call that was never made.
        ++readCalls;
        read = stream.device()->readAll();
        return S_OK;
    }

    SessionDocument document;
    HRESULT directResult = E_NOTIMPL;
    HRESULT writeResult = S_OK;
    QByteArray written;
    QByteArray read;
    int readCalls = 0;
};

// The model is a member, so it lives exactly as long as the factory, and tests may script it
// through Session::model() only while the factory is alive.
class ModelFactory final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        // The cast picks the IMemAPI part of the model before the address becomes a void pointer;
        // the receiver casts back without any adjustment.
        if (iid == IID_IMemAPI_orbix) {
            *out = static_cast<IMemAPI *>(&model);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override
    {
        // The result is taken from the decrement itself, because count is gone once the object has
        // deleted itself.
        const ULONG left = --count;
        if (!left)
            delete this;
        return left;
    }
    SessionModel model;
    std::atomic<ULONG> count{1};
};

// A stream that fails as told: at the nth call (0-based) of Read or Write it returns
// result with done bytes.
class FailingStream final : public IStream
{
public:
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++count; }
    // Reaching zero deletes nothing: the tests keep this stream on the stack and read count to see
    // who still holds it.
    ULONG Release() override { return --count; }
    // Read and Write share one call counter, so failAt counts both kinds together. Write passes no
    // buffer, which skips the copying.
    HRESULT Read(void *buffer, ULONG size, ULONG *read) override { return answer(buffer, size, read); }
    HRESULT Write(const void *, ULONG size, ULONG *written) override { return answer(nullptr, size, written); }

    // 0 is the first call. A value the counter never reaches, such as -1, gives a stream that does
    // not fail.
    int failAt = 0;
    HRESULT result = E_FAIL;
    // Reported at the failing call whatever result says, so S_OK with 2 of 4 bytes plays a stream
    // that claims success but falls short.
    ULONG done = 0;
    QByteArray source; // what a successful read gives
    std::atomic<ULONG> count{1};

private:
    HRESULT answer(void *buffer, ULONG size, ULONG *moved)
    {
        const bool fail = calls++ == failAt;
        const ULONG bytes = fail ? done : size;
        if (buffer && bytes) {
            // Past the end of source the bytes are zeros. With an empty source the first four-byte
            // read therefore gives 00 00 00 00, the length of an empty document.
            const QByteArray part = source.mid(position, qsizetype(bytes)).leftJustified(qsizetype(bytes), '\0');
            std::memcpy(buffer, part.constData(), bytes);
            position += qsizetype(bytes);
        }
        *moved = bytes;
        return fail ? result : S_OK;
    }
    int calls = 0;
    qsizetype position = 0;
};

// A host stream that notes the largest read asked of it: what Load allocates for one read
// before it knows the bytes are there.
class WatchedStream final : public CHostMemoryStream_orbix
{
public:
    using CHostMemoryStream_orbix::CHostMemoryStream_orbix;
    HRESULT Read(void *buffer, ULONG count, ULONG *read) override
    {
        // Noted before the read runs, so a request counts at its full size even when fewer bytes
        // come back.
        largestRead = qMax(largestRead, count);
        return CHostMemoryStream_orbix::Read(buffer, count, read);
    }
    ULONG largestRead = 0;
};

// The form Save writes and Load expects: four bytes of length, highest byte first, then the
// document. Ten bytes of document start with 00 00 00 0a.
QByteArray framed(const QByteArray &document)
{
    QByteArray bytes;
    const quint32 size = quint32(document.size());
    bytes.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return bytes + document;
}

// A component with the scripted model, connected unless told otherwise.
class Session
{
public:
    // Passing false leaves out MPConnect alone; the component is still initialised and still hands
    // out its IPersistStream.
    explicit Session(bool connect = true)
        : factory(new ModelFactory)
        , host(new CHostObject_orbix)
    {
        component = new CompIMPInitialise;
        component->initialise(dir.path(), factory);
        if (connect) {
            unsigned int flags = 0;
            component->MPConnect(static_cast<IMPPortList *>(host), nullptr, 0, 0, &flags);
        }
        void *out = nullptr;
        component->QueryInterface(IID_IPersistStream_orbix, &out);
        persist = static_cast<IPersistStream *>(out);
    }
    // The stream interface goes before the component, and the host last, as the component was
    // connected to it. The temporary folder outlives them all, since members are destroyed after
    // this body.
    ~Session()
    {
        persist->Release();
        component->MPDisconnect();
        component->Release();
        host->Release();
    }
    SessionModel &model() { return factory->model; }

    QTemporaryDir dir;
    ModelFactory *factory;
    CHostObject_orbix *host;
    CompIMPInitialise *component = nullptr;
    IPersistStream *persist = nullptr;
};

} // namespace

class tst_SessionStream : public QObject
{
    Q_OBJECT

private slots:
    void save_data();
    void save();
    void saveFailures_data();
    void saveFailures();
    void load_data();
    void load();
    void loadFailures_data();
    void loadFailures();
    void lengthIsAClaimOnly_data();
    void lengthIsAClaimOnly();
    void outOfOrder();
    void loadBeforeConnectFromAnotherThreadIsRetried();
    void dirtyAndIdentity();
};

void tst_SessionStream::save_data()
{
    QTest::addColumn<HRESULT>("direct");
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("expected");
    // The model reports success without writing anything, so an empty stream proves that the
    // editor added no frame and did not ask for the document.
    QTest::newRow("the model writes the stream itself") << S_OK << QByteArray("ignored") << QByteArray();
    QTest::newRow("ten bytes framed") << E_NOTIMPL << QByteArray("0123456789") << framed("0123456789");
    QTest::newRow("an empty document") << E_NOTIMPL << QByteArray() << QByteArray(4, '\0');
}

void tst_SessionStream::save()
{
    QFETCH(HRESULT, direct);
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, expected);
    Session session;
    session.model().directResult = direct;
    session.model().written = document;
    // Set beforehand so that both outcomes show: cleared after framing, kept when the model saved
    // by itself.
    session.model().document.m_dirty = true;
    auto *stream = new CHostMemoryStream_orbix;
    QCOMPARE(session.persist->Save(stream, true), S_OK);
    QCOMPARE(stream->contents(), expected);
    // Only the editor's own framing clears the flag.
    QCOMPARE(session.model().document.m_dirty, direct == S_OK);
    stream->Release();
}

// Call 0 writes the length and call 1 the document. A failure code from the stream reaches the
// host unchanged, while a short write without one becomes E_FAIL.
void tst_SessionStream::saveFailures_data()
{
    QTest::addColumn<HRESULT>("writeDocument");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<HRESULT>("streamResult");
    QTest::addColumn<ULONG>("done");
    QTest::addColumn<HRESULT>("expected");
    // The stream would take all four length bytes here, so the error can only come from the model.
    QTest::newRow("the model's document fails") << E_ACCESSDENIED << 0 << S_OK << ULONG(4) << E_ACCESSDENIED;
    QTest::newRow("the length is refused") << S_OK << 0 << E_ACCESSDENIED << ULONG(0) << E_ACCESSDENIED;
    QTest::newRow("the length is cut short") << S_OK << 0 << S_OK << ULONG(2) << E_FAIL;
    QTest::newRow("the document is refused") << S_OK << 1 << E_ACCESSDENIED << ULONG(0) << E_ACCESSDENIED;
    QTest::newRow("the document is cut short") << S_OK << 1 << S_FALSE << ULONG(3) << E_FAIL;
}

void tst_SessionStream::saveFailures()
{
    QFETCH(HRESULT, writeDocument);
    QFETCH(int, failAt);
    QFETCH(HRESULT, streamResult);
    QFETCH(ULONG, done);
    QFETCH(HRESULT, expected);
    Session session;
    session.model().writeResult = writeDocument;
    session.model().written = "document";
    session.model().document.m_dirty = true;
    FailingStream stream;
    stream.failAt = failAt;
    stream.result = streamResult;
    stream.done = done;
    QCOMPARE(session.persist->Save(&stream, true), expected);
    // What the host could not keep is still unsaved.
    QVERIFY(session.model().document.m_dirty);
}

void tst_SessionStream::load_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("document");
    QTest::newRow("ten bytes") << framed("0123456789") << QByteArray("0123456789");
    // A length of zero is still a document: the model is called once, with nothing to read.
    QTest::newRow("an empty document") << QByteArray(4, '\0') << QByteArray();
}

void tst_SessionStream::load()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, document);
    Session session;
    auto *stream = new CHostMemoryStream_orbix(bytes);
    QCOMPARE(session.persist->Load(stream), S_OK);
    QCOMPARE(session.model().readCalls, 1);
    QCOMPARE(session.model().read, document);
    stream->Release();

    // A failure other than E_NOTIMPL must not fall back to the framed form, so readCalls stays at
    // the 1 of the first load.
    session.model().directResult = E_ACCESSDENIED;
    stream = new CHostMemoryStream_orbix(bytes);
    QCOMPARE(session.persist->Load(stream), E_ACCESSDENIED);
    QCOMPARE(session.model().readCalls, 1);
    stream->Release();
}

void tst_SessionStream::loadFailures_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<HRESULT>("streamResult");
    QTest::addColumn<ULONG>("done");
    QTest::addColumn<HRESULT>("expected");
    const QByteArray good = framed("0123456789");
    QTest::newRow("the length cannot be read") << good << 0 << E_ACCESSDENIED << ULONG(0) << E_ACCESSDENIED;
    QTest::newRow("a short length") << good << 0 << S_FALSE << ULONG(3) << E_FAIL;
    QTest::newRow("a length that claims success short") << good << 0 << S_OK << ULONG(2) << E_FAIL;
    QTest::newRow("a short document") << good << 1 << S_FALSE << ULONG(5) << E_FAIL;
    // 0x01000001 is 16777217, one more than 16 MiB. With failAt at 9 the length itself is read
    // without trouble.
    QTest::newRow("a length past 16 MiB") << QByteArray::fromHex("01000001") << 9 << S_OK << ULONG(0) << E_FAIL;
    // As a signed 32-bit number this is -1, which would slip under an upper limit compared with
    // sign.
    QTest::newRow("the largest length") << QByteArray::fromHex("ffffffff") << 9 << S_OK << ULONG(0) << E_FAIL;
}

void tst_SessionStream::loadFailures()
{
    QFETCH(QByteArray, source);
    QFETCH(int, failAt);
    QFETCH(HRESULT, streamResult);
    QFETCH(ULONG, done);
    QFETCH(HRESULT, expected);
    Session session;
    FailingStream stream;
    stream.source = source;
    stream.failAt = failAt;
    stream.result = streamResult;
    stream.done = done;
    QCOMPARE(session.persist->Load(&stream), expected);
    // The model never sees part of a document: it is called only after all the claimed bytes have
    // arrived.
    QCOMPARE(session.model().readCalls, 0);
}

void tst_SessionStream::lengthIsAClaimOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<HRESULT>("expected");
    // Exactly 16 MiB is still an allowed length, so this row fails for its missing bytes and not
    // for its claim.
    QTest::newRow("4 bytes claiming 16 MiB") << QByteArray::fromHex("01000000") << E_FAIL;
    QTest::newRow("a claim of 16 MiB with 100 bytes")
        << QByteArray::fromHex("01000000") + QByteArray(100, 'x') << E_FAIL;
    // With at most 1 MiB to a read, this takes three reads or more, and the comparison shows that
    // the pieces are joined in order.
    QTest::newRow("a document of 3 MiB") << framed(QByteArray(3 * 1024 * 1024, 'x')) << S_OK;
}

void tst_SessionStream::lengthIsAClaimOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(HRESULT, expected);
    Session session;
    auto *stream = new WatchedStream(bytes);
    QCOMPARE(session.persist->Load(stream), expected);
    QCOMPARE(session.model().readCalls, expected == S_OK ? 1 : 0);
    if (expected == S_OK)
        QCOMPARE(session.model().read, bytes.mid(4));
    QVERIFY2(stream->largestRead <= 1024 * 1024, qPrintable(QString::number(stream->largestRead)));
    stream->Release();
}

void tst_SessionStream::outOfOrder()
{
    Session session(false);
    auto *stream = new CHostMemoryStream_orbix(framed("x"));
    // Called on the GUI thread, an unconnected component refuses at once; compare the retry that a
    // Load from another thread gets.
    QCOMPARE(session.persist->Save(stream, true), E_FAIL);
    QCOMPARE(session.persist->Load(stream), E_FAIL);
    QCOMPARE(session.persist->Save(nullptr, true), E_FAIL);
    QCOMPARE(session.persist->Load(nullptr), E_FAIL);
    // The refused Save must not have touched what the stream held.
    QCOMPARE(stream->contents(), framed("x"));
    stream->Release();
}

void tst_SessionStream::loadBeforeConnectFromAnotherThreadIsRetried()
{
    Session session(false);
    FailingStream stream;
    // No call fails, so nothing in this test can be blamed on the stream.
    stream.failAt = -1;
    // A value Load is not expected to give, so that S_OK below must have come from the call.
    HRESULT result = E_UNEXPECTED;
    std::thread host([&] { result = session.persist->Load(&stream); });
    // Joining makes result readable here. It also runs no events on the GUI thread, so the queued
    // retry cannot have run before the count is checked.
    host.join();
    QCOMPARE(result, S_OK);
    // The retry holds the stream until it has run on the GUI thread.
    QCOMPARE(stream.count.load(), ULONG(2));
    // Waiting runs the event loop and with it the retry. The stream is on this stack, so the test
    // must not return before that reference is given back.
    QTRY_COMPARE(stream.count.load(), ULONG(1));
    // The component is still unconnected when the retry runs, so the model gets no document.
    QCOMPARE(session.model().readCalls, 0);
}

void tst_SessionStream::dirtyAndIdentity()
{
    Session session;
    // An unchanged document answers E_FAIL here, not the S_FALSE that COM callers may know.
    QCOMPARE(session.persist->IsDirty(), E_FAIL);
    session.model().document.m_dirty = true;
    QCOMPARE(session.persist->IsDirty(), S_OK);

    ULARGE_INTEGER size;
    QCOMPARE(session.persist->GetSizeMax(&size), S_OK);
    // 16 MiB, or 16777216: the same number as the largest length Load takes, without the four
    // length bytes.
    QCOMPARE(size.QuadPart, std::uint64_t(0x1000000));
    QCOMPARE(session.persist->GetSizeMax(nullptr), E_FAIL);
    CLSID classId;
    QCOMPARE(session.persist->GetClassID(&classId), S_OK);
    QVERIFY(classId == CLSID_OrbixEditorComponent);
    QCOMPARE(session.persist->GetClassID(nullptr), E_FAIL);
}

// Supplies the application object and the main thread's event loop, which the queued retry depends
// on.
QTEST_MAIN(tst_SessionStream)
#include "tst_sessionstream.moc"

#include "compipersiststream.h"

#include "compimpinitialise.h"
#include "editorclassids.h"
#include "tsimplemarshaller.h"

#include <imemapi.h>
#include <nsutilities.h>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QtEndian>

namespace {

// A document up to this size is read in one Read after its length.
constexpr quint32 kLoadStep = 1024 * 1024;

// Whole reads only: a short read (S_FALSE) is a failure, as is a stream that reports
// success with fewer bytes.
HRESULT readExactly(IStream *stream, void *buffer, ULONG count)
{
    ULONG read = 0;
    const HRESULT result = stream->Read(buffer, count, &read);
    if (result != S_OK)
        return FAILED(result) ? result : E_FAIL;
    return read == count ? S_OK : E_FAIL;
}

HRESULT writeExactly(IStream *stream, const void *buffer, ULONG count)
{
    ULONG written = 0;
    const HRESULT result = stream->Write(buffer, count, &written);
    if (result != S_OK)
        return FAILED(result) ? result : E_FAIL;
    return written == count ? S_OK : E_FAIL;
}

// A load that found no console model off the GUI thread, tried again there.
class IPersistStream_Load_params : public TSimpleMarshaller
{
public:
    IPersistStream_Load_params(IPersistStream *target, IStream *stream)
        : TSimpleMarshaller(target)
        , m_stream(stream)
    {
        if (m_stream)
            m_stream->AddRef();
    }
    ~IPersistStream_Load_params() override { releaseStream(); }

    static void call(QObject *object)
    {
        auto *params = dynamic_cast<IPersistStream_Load_params *>(object);
        if (!params || !params->target())
            return;
        auto *persist = static_cast<IPersistStream *>(params->target());
        params->setResult(persist->Load(params->m_stream));
        params->releaseStream();
        params->markDone();
    }

private:
    void releaseStream()
    {
        if (IStream *stream = m_stream) {
            m_stream = nullptr;
            stream->Release();
        }
    }

    IStream *m_stream;
};

} // namespace

CompIPersistStream::CompIPersistStream(CompIMPInitialise *component, TOuterObject_orbix outer)
    : TComObject_orbix<IPersistStream>("CompIPersistStream", &CompIPersistStream::innerQuery, outer)
    , m_component(component)
{ }

HRESULT CompIPersistStream::innerQuery(IUnknown *object, REFIID iid, void **out)
{
    return answerOwnInterface(object, iid, IID_IPersistStream_orbix, out);
}

bool CompIPersistStream::ready() const
{
    return m_component && m_component->userInterfaceServer();
}

HRESULT CompIPersistStream::GetClassID(CLSID *classId)
{
    if (!classId || !m_component)
        return E_FAIL;
    *classId = CLSID_OrbixEditorComponent;
    return S_OK;
}

HRESULT CompIPersistStream::IsDirty()
{
    return m_component && m_component->documentDirty() ? S_OK : E_FAIL;
}

HRESULT CompIPersistStream::GetSizeMax(ULARGE_INTEGER *size)
{
    if (!size)
        return E_FAIL;
    size->QuadPart = kMaxDocumentSize;
    return S_OK;
}

HRESULT CompIPersistStream::Save(IStream *stream, BOOL clearDirty)
{
    if (!stream || !ready())
        return E_FAIL;
    IMemAPI *model = m_component->consoleModel();
    if (!model)
        return E_FAIL;
    const HRESULT direct = model->saveToStream(stream);
    if (direct != E_NOTIMPL)
        return direct;

    QByteArray document;
    {
        QDataStream out(&document, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        const HRESULT written = model->writeDocument(out);
        if (written != S_OK)
            return written;
        if (out.status() != QDataStream::Ok)
            return E_FAIL;
    }
    // A document that Load would refuse is not written: the host would keep a session
    // that can never be opened again.
    if (quint64(document.size()) > kMaxDocumentSize)
        return E_FAIL;
    uchar length[4];
    qToBigEndian(quint32(document.size()), length);
    HRESULT result = writeExactly(stream, length, sizeof length);
    if (result == S_OK && !document.isEmpty())
        result = writeExactly(stream, document.constData(), ULONG(document.size()));
    // The session counts as saved only once the host's stream holds all of it.
    if (result == S_OK && clearDirty)
        m_component->setDocumentDirty(false);
    return result;
}

HRESULT CompIPersistStream::Load(IStream *stream)
{
    if (!stream || !ready())
        return E_FAIL;
    IMemAPI *model = m_component->consoleModel();
    if (!model)
        return NS_Utilities::mainThreadRunning() ? E_FAIL : postLoad(stream);
    const HRESULT direct = model->loadFromStream(stream);
    if (direct != E_NOTIMPL)
        return direct;

    uchar length[4];
    HRESULT result = readExactly(stream, length, sizeof length);
    if (result != S_OK)
        return result;
    const quint32 size = qFromBigEndian<quint32>(length);
    if (size > kMaxDocumentSize)
        return E_FAIL;
    // Read in steps: the length is only a claim until the bytes are there, and a stream
    // cut short must not cost the memory it claims.
    QByteArray document;
    while (quint32(document.size()) < size) {
        const ULONG step = qMin<quint32>(size - quint32(document.size()), kLoadStep);
        const qsizetype at = document.size();
        document.resize(at + qsizetype(step));
        result = readExactly(stream, document.data() + at, step);
        if (result != S_OK)
            return result;
    }
    QDataStream in(document);
    in.setVersion(QDataStream::Qt_6_4);
    return model->readDocument(in);
}

HRESULT CompIPersistStream::postLoad(IStream *stream)
{
    auto params = std::make_unique<IPersistStream_Load_params>(this, stream);
    return TSimpleMarshaller::post(std::move(params), &IPersistStream_Load_params::call) ? S_OK : E_FAIL;
}

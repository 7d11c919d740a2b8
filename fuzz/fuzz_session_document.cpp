// Session documents from the host's stream: the first byte sets the stream's byte order
// and version as a caller may have left them, the rest is the document. The reader
// answers the contents or a refusal with its reason and the list untouched; what it
// accepts writes back to a document that reads the same. For one input in eight (by a
// hash of its bytes, so that a mutation cannot keep it), the console model then reads
// the same bytes as a loaded session does, and applies them; it is made once and put
// back after each input. Loading builds a whole new memory, which costs many times what
// reading does: the fuzzer would otherwise spend nearly all its time there, since those
// inputs reach the most code.
#include "fuzzmodel.h"
#include "fuzzsupport.h"

#include <consolememapi.h>
#include <sessiondocumentformat.h>

#include <QDataStream>
#include <QIODevice>

#include <cstdint>
#include <cstdlib>

namespace {

bool sameContents(const QList<TParameterChange> &a, const QList<TParameterChange> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!(a[i].key == b[i].key) || a[i].isName != b[i].isName || a[i].value != b[i].value || a[i].name != b[i].name)
            return false;
    }
    return true;
}

void setUp(QDataStream &stream, unsigned char mode)
{
    stream.setByteOrder(mode & 1 ? QDataStream::LittleEndian : QDataStream::BigEndian);
    stream.setVersion(mode & 2 ? QDataStream::Qt_5_0 : QDataStream::Qt_6_4);
}

NSFuzz::ModelFixture *fixture;

// One input in eight, the same each time it runs.
bool loadsInModel(const unsigned char *data, size_t size)
{
    std::uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash % 8 == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    NSFuzz::startApplication(argc, argv);
    static NSFuzz::ModelFixture model(false);
    fixture = &model;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned char mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const QList<TParameterChange> sentinel{{{1, 2, 3}, true, 0, QStringLiteral("kept")}};
    QList<TParameterChange> contents = sentinel;
    QByteArray layout("kept");
    QString error;
    HRESULT result;
    {
        QDataStream in(bytes);
        setUp(in, mode);
        const int version = in.version();
        const QDataStream::ByteOrder order = in.byteOrder();
        result = CSessionDocumentFormat_orbix::read(in, &contents, &error, &layout);
        if (in.version() != version || in.byteOrder() != order)
            std::abort(); // the stream is left as it was given
    }
    if (FAILED(result)) {
        if (error.isEmpty() || !sameContents(contents, sentinel))
            std::abort();
    } else {
        if (result != S_OK && (error.isEmpty() || !layout.isEmpty()))
            std::abort();
        QByteArray written;
        {
            QDataStream out(&written, QIODevice::WriteOnly);
            setUp(out, mode);
            if (CSessionDocumentFormat_orbix::write(out, contents, layout) != S_OK)
                std::abort(); // what was read can be written
        }
        QList<TParameterChange> again;
        QByteArray layoutAgain;
        QDataStream in(written);
        setUp(in, mode);
        if (CSessionDocumentFormat_orbix::read(in, &again, nullptr, &layoutAgain) != S_OK
            || !sameContents(again, contents) || layoutAgain != layout)
            std::abort();
    }

    if (FAILED(result) || !loadsInModel(data, size))
        return 0; // the model reads nothing more of a document it refuses
    QDataStream in(bytes);
    setUp(in, mode);
    fixture->model().readDocument(in);
    fixture->reset();
    return 0;
}

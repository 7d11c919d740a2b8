// The reader of QVariants from corrupt streams, as the window layout (records of four
// values until an invalid key) and the preferences in the session stream (one map) use
// it. The first byte picks the reader, the stream's byte order and the caps. A value is
// read whole or refused with the stream's status set and the value untouched; memory
// follows the bytes present, never the lengths claimed.
#include "fuzzsupport.h"

#include <scalarvariantstream.h>

#include <QDataStream>
#include <QMap>
#include <QVariant>

#include <cstdlib>

namespace {

constexpr int kValuesPerWindow = 4;
constexpr int kMaxWindowValues = 1024 * kValuesPerWindow;

void readLayout(QDataStream &stream, int maxBytes)
{
    for (int n = 0; n < kMaxWindowValues; ++n) {
        QVariant value(QStringLiteral("kept"));
        if (!NS_Utilities::readScalarVariant(stream, &value, maxBytes)) {
            if (stream.status() == QDataStream::Ok || value != QVariant(QStringLiteral("kept")))
                std::abort();
            return;
        }
        if (!NS_Utilities::isScalarVariant(value))
            std::abort();
        if (value.metaType().id() == QMetaType::QByteArray && value.toByteArray().size() > maxBytes)
            std::abort();
        if (value.metaType().id() == QMetaType::QString && value.toString().size() * 2 > maxBytes)
            std::abort();
        if (n % kValuesPerWindow == 0 && value.isNull())
            return;
    }
}

void readMap(QDataStream &stream, int maxEntries, int maxBytes)
{
    QMap<int, QVariant> map{{-1, QVariant(QStringLiteral("kept"))}};
    if (!NS_Utilities::readScalarVariantMap(stream, &map, maxEntries, maxBytes)) {
        if (stream.status() == QDataStream::Ok || map.size() != 1 || !map.contains(-1))
            std::abort();
        return;
    }
    if (map.size() > maxEntries)
        std::abort();
    for (const QVariant &value : std::as_const(map)) {
        if (!NS_Utilities::isScalarVariant(value))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    NSFuzz::quietQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned char mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    stream.setByteOrder(mode & 2 ? QDataStream::LittleEndian : QDataStream::BigEndian);
    // Small caps as well as the layout's and the preferences' own.
    const int maxBytes = mode & 4 ? 64 : 1024 * 1024;
    if (mode & 1)
        readMap(stream, mode & 8 ? 4 : 256, maxBytes);
    else
        readLayout(stream, maxBytes);
    return 0;
}

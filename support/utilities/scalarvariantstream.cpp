/*
 * Decodes QVariants from a QDataStream while checking type ids, lengths and counts before acting
 * on them. readScalarVariant() reads the type id and null flag and then hands over to the reader
 * for that type; readScalarVariantMap() calls it once per entry. Every reader returns false on
 * failure and leaves the stream's status set, so callers just pass the false on. Results are built
 * in locals and assigned at the end, which keeps the caller's value as it was after a failure.
 */
#include "scalarvariantstream.h"

#include <QByteArray>
#include <QDataStream>
#include <QMap>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace NS_Utilities {

namespace {

// The length Qt writes for a null string or byte array; an empty one has length 0.
constexpr quint32 kNullLength = 0xFFFFFFFFu;

// Returns false so that a caller can set the status and leave in one statement. An earlier error,
// such as reading past the end, is kept.
bool fail(QDataStream &stream)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
    return false;
}

// Long values are read in steps of this size: memory grows with the bytes actually in
// the stream, not with the length it claims.
constexpr quint32 kReadStep = 1024 * 1024;

// The length of a QString or QByteArray, checked against the cap.
bool readLength(QDataStream &stream, int maxBytes, quint32 *length)
{
    stream >> *length;
    if (stream.status() != QDataStream::Ok)
        return false;
    // The null mark is tested first because it is larger than any int cap and would otherwise be
    // refused.
    return *length == kNullLength || *length <= static_cast<quint32>(maxBytes) || fail(stream);
}

// length bytes, in steps.
bool readRaw(QDataStream &stream, quint32 length, QByteArray *bytes)
{
    QByteArray data;
    quint32 done = 0;
    while (done < length) {
        const quint32 step = std::min(kReadStep, length - done);
        // A claimed 16 MiB with ten bytes behind it costs one step of 1 MiB before the short read
        // ends the loop. An honest 2.5 MiB takes three steps.
        data.resize(static_cast<qsizetype>(done + step));
        if (stream.readRawData(data.data() + done, static_cast<int>(step)) != static_cast<int>(step)) {
            stream.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        done += step;
    }
    *bytes = data;
    return true;
}

bool readBytes(QDataStream &stream, int maxBytes, QByteArray *bytes)
{
    quint32 length = 0;
    if (!readLength(stream, maxBytes, &length))
        return false;
    if (length == kNullLength) {
        *bytes = QByteArray();
        return true;
    }
    return readRaw(stream, length, bytes);
}

bool readString(QDataStream &stream, int maxBytes, QString *text)
{
    quint32 length = 0;
    if (!readLength(stream, maxBytes, &length))
        return false;
    if (length == kNullLength) {
        *text = QString();
        return true;
    }
    // The length counts bytes and a UTF-16 unit takes two: "ab" has length 4, and an odd length
    // cannot be a string.
    if (length % 2 != 0)
        return fail(stream);
    QByteArray raw;
    if (!readRaw(stream, length, &raw))
        return false;
    QString data(static_cast<qsizetype>(length / 2), Qt::Uninitialized);
    std::memcpy(data.data(), raw.constData(), length);
    // UTF-16 units in the stream's byte order.
    char16_t *units = reinterpret_cast<char16_t *>(data.data());
    // Converts in place; where the stream's order is the machine's own, the units stay as they
    // are.
    if (stream.byteOrder() == QDataStream::BigEndian)
        qFromBigEndian<char16_t>(units, data.size(), units);
    else
        qFromLittleEndian<char16_t>(units, data.size(), units);
    *text = data;
    return true;
}

// For types with a fixed size, where no length needs checking; the stream's status alone tells
// whether the bytes were there.
template<class T> bool readFixed(QDataStream &stream, QVariant *value)
{
    T v{};
    stream >> v;
    if (stream.status() != QDataStream::Ok)
        return false;
    *value = QVariant::fromValue(v);
    return true;
}

} // namespace

bool readScalarVariant(QDataStream &stream, QVariant *value, int maxBytes)
{
    // A negative cap is a caller's mistake, not "no cap".
    if (stream.version() < QDataStream::Qt_5_0 || maxBytes < 0)
        return fail(stream);
    quint32 typeId = 0;
    // Read to move the stream on; the flag itself is not passed to the caller, who gets a plain
    // value of the type.
    qint8 isNull = 0;
    stream >> typeId >> isNull;
    if (stream.status() != QDataStream::Ok)
        return false;

    switch (typeId) {
    // From Qt 5.0 on an invalid value has nothing after its null flag, so nothing more is read.
    case QMetaType::UnknownType:
        *value = QVariant();
        return true;
    case QMetaType::Bool:
        return readFixed<bool>(stream, value);
    case QMetaType::Int:
        return readFixed<qint32>(stream, value);
    case QMetaType::UInt:
        return readFixed<quint32>(stream, value);
    case QMetaType::Double:
        return readFixed<double>(stream, value);
    case QMetaType::QRect:
        return readFixed<QRect>(stream, value);
    case QMetaType::QPoint:
        return readFixed<QPoint>(stream, value);
    case QMetaType::QSize:
        return readFixed<QSize>(stream, value);
    case QMetaType::QString: {
        QString text;
        if (!readString(stream, maxBytes, &text))
            return false;
        *value = QVariant(text);
        return true;
    }
    case QMetaType::QByteArray: {
        QByteArray bytes;
        if (!readBytes(stream, maxBytes, &bytes))
            return false;
        *value = QVariant(bytes);
        return true;
    }
    default:
        // The size of an unlisted type's data is unknown, so the stream could not be read beyond
        // it either.
        return fail(stream);
    }
}

bool isScalarVariant(const QVariant &value)
{
    // Must list the same types as the switch in readScalarVariant(): a type added to one has to be
    // added to the other, or written values would not read back.
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::QRect:
    case QMetaType::QPoint:
    case QMetaType::QSize:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

bool readScalarVariantMap(QDataStream &stream, QMap<int, QVariant> *map, int maxEntries, int maxBytes)
{
    // Checked before the cast below, which would turn -1 into a limit of 4294967295.
    if (maxEntries < 0 || maxBytes < 0)
        return fail(stream);
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (count > static_cast<quint32>(maxEntries))
        return fail(stream);
    // Grows entry by entry, so a large count alone reserves nothing. maxBytes holds for each
    // value, not for the map as a whole.
    QMap<int, QVariant> read;
    for (quint32 i = 0; i < count; ++i) {
        qint32 key = 0;
        QVariant value;
        stream >> key;
        if (stream.status() != QDataStream::Ok || !readScalarVariant(stream, &value, maxBytes))
            return false;
        // A repeated key replaces the earlier value, so the map can end up with fewer entries than
        // count.
        read.insert(key, value);
    }
    *map = read;
    return true;
}

} // namespace NS_Utilities

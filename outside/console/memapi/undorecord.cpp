/*
 * Turns changes of parameters into bytes and back. A record has no header or count: each entry is
 * a tag byte, three 16-bit key numbers and then a 32-bit value or a name, so entries can be
 * appended freely to one stream. Reading goes on until the bytes run out and trusts the tag alone
 * to tell which payload follows, so both directions must keep the same field order.
 */
#include "undorecord.h"

#include "consolecatalogue.h"
#include "namestream.h"

#include <QDataStream>

#include <algorithm>

namespace {

constexpr quint8 kValueTag = 'V';
constexpr quint8 kNameTag = 'N';

void writeKey(QDataStream &stream, quint8 tag, const TParameterKey &key)
{
    stream << tag << quint16(key.moduleId) << quint16(key.parameter) << quint16(key.index);
}

} // namespace

void CUndoRecord_orbix::writeValue(QDataStream &stream, const TParameterKey &key, int value)
{
    writeKey(stream, kValueTag, key);
    stream << qint32(value);
}

void CUndoRecord_orbix::writeName(QDataStream &stream, const TParameterKey &key, const QString &name)
{
    writeKey(stream, kNameTag, key);
    writeNameUnits(stream, name);
}

qsizetype CUndoRecord_orbix::maxBytes()
{
    // Tag and key, then a value or a name of the longest length.
    constexpr qsizetype longestEntry = 1 + 3 * 2 + std::max(4, 2 + 2 * CConsoleCatalogue_orbix::kMaxNameLength);
    return qsizetype(kMaxEntries) * longestEntry;
}

bool CUndoRecord_orbix::read(const QByteArray &bytes, QList<TParameterChange> *entries)
{
    QDataStream stream(bytes);
    // Entries gather here first, so a failure halfway leaves the caller's list as it was.
    QList<TParameterChange> read;
    while (!stream.atEnd()) {
        if (read.size() >= kMaxEntries)
            return false;
        quint8 tag = 0;
        quint16 module = 0, parameter = 0, index = 0;
        stream >> tag >> module >> parameter >> index;
        TParameterChange entry{{module, parameter, index}, tag == kNameTag, 0, {}};
        if (tag == kValueTag) {
            qint32 value = 0;
            stream >> value;
            entry.value = value;
        } else if (tag == kNameTag) {
            if (!readNameUnits(stream, &entry.name))
                return false;
        } else {
            return false;
        }
        // A value cut off by the end of the bytes leaves the stream's status at an error, which is
        // caught here.
        if (stream.status() != QDataStream::Ok)
            return false;
        read.append(entry);
    }
    *entries = read;
    return true;
}

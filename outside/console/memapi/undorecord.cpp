#include "undorecord.h"

#include "consolecatalogue.h"

#include <QDataStream>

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
    const QString stored = name.left(CConsoleCatalogue_orbix::kMaxNameLength);
    stream << quint16(stored.size());
    for (QChar c : stored)
        stream << quint16(c.unicode());
}

bool CUndoRecord_orbix::read(const QByteArray &bytes, QList<TParameterChange> *entries)
{
    QDataStream stream(bytes);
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
            quint16 length = 0;
            stream >> length;
            if (length > CConsoleCatalogue_orbix::kMaxNameLength)
                return false;
            entry.name.resize(length);
            for (quint16 i = 0; i < length; ++i) {
                quint16 unit = 0;
                stream >> unit;
                entry.name[i] = QChar(unit);
            }
        } else {
            return false;
        }
        if (stream.status() != QDataStream::Ok)
            return false;
        read.append(entry);
    }
    *entries = read;
    return true;
}

/*
 * Holds both directions to the same kMaxNameLength: the writer cuts a longer name, the reader
 * refuses a larger count.
 */
#include "namestream.h"

#include "consolecatalogue.h"

#include <QDataStream>

void writeNameUnits(QDataStream &stream, const QString &name)
{
    const QString stored = name.left(CConsoleCatalogue_orbix::kMaxNameLength);
    stream << quint16(stored.size());
    for (QChar c : stored)
        stream << quint16(c.unicode());
}

bool readNameUnits(QDataStream &stream, QString *name)
{
    quint16 length = 0;
    stream >> length;
    // Checked before anything is allocated.
    if (length > CConsoleCatalogue_orbix::kMaxNameLength)
        return false;
    name->resize(length);
    for (quint16 i = 0; i < length; ++i) {
        quint16 unit = 0;
        // Past the stream's end this yields 0, and the function still returns true.
        stream >> unit;
        (*name)[i] = QChar(unit);
    }
    return true;
}

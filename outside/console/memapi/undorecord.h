#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <QByteArray>
#include <QList>

class QDataStream;

// The contents of an undo record: entries of parameter and value (or name) from before
// a change, one after the other on a data stream.
class ORBIX_MEMAPI_EXPORT CUndoRecord_orbix
{
public:
    // More entries than this make a record unreadable.
    static constexpr int kMaxEntries = 65536;
    // No readable record is longer.
    static qsizetype maxBytes();

    static void writeValue(QDataStream &stream, const TParameterKey &key, int value);
    static void writeName(QDataStream &stream, const TParameterKey &key, const QString &name);
    // All entries, or false when the bytes are not a whole record (nothing is kept).
    static bool read(const QByteArray &bytes, QList<TParameterChange> *entries);
};

#pragma once

#include <QString>

class QDataStream;

// A name on the model's own streams (session document, undo records): a 16-bit unit
// count, then the UTF-16 units.
void writeNameUnits(QDataStream &stream, const QString &name);
// False for a count beyond the longest name; the stream's status tells a short read.
bool readNameUnits(QDataStream &stream, QString *name);

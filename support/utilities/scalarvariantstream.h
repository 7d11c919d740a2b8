#pragma once

#include "utilities_global.h"

#include <QtCore/qcontainerfwd.h>

class QDataStream;
class QVariant;

// The one reader of QVariants from streams that may be corrupt (session documents,
// window layouts, preferences). It looks at each value's type id first and accepts only
// the scalar types the system writes: int, uint, bool, double, QString, QByteArray,
// QRect, QPoint, QSize and the invalid value. A length is checked against the cap and a
// long value read in steps, so memory follows the bytes actually present and a corrupt
// count cannot exhaust it as Qt's own container readers can. A negative cap is refused.
// Streams of version Qt 5.0 and later.
namespace NS_Utilities {

inline constexpr int kMaxStreamedBytes = 16 * 1024 * 1024;

// One QVariant as QDataStream's operator<< writes it. False, with *value untouched and
// the stream's status set, for a type outside the list, a length above maxBytes or a
// stream that ends early.
ORBIX_UTILITIES_EXPORT bool readScalarVariant(QDataStream &stream, QVariant *value, int maxBytes = kMaxStreamedBytes);

// Whether readScalarVariant reads value back: one of the listed types, or invalid. A
// writer of streams that are read back this way writes nothing else.
ORBIX_UTILITIES_EXPORT bool isScalarVariant(const QVariant &value);

// A QMap<int, QVariant> as operator<< writes it, with at most maxEntries entries. False,
// with *map untouched, when any part of it cannot be read.
ORBIX_UTILITIES_EXPORT bool readScalarVariantMap(QDataStream &stream, QMap<int, QVariant> *map, int maxEntries,
                                                 int maxBytes = kMaxStreamedBytes);

} // namespace NS_Utilities

#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <hresult.h>

#include <QList>

class QDataStream;

// The session document on a stream: a magic word and a version, then the values that
// differ from the catalogue's defaults and the names that differ from theirs.
//
//   quint32 magic "ORBX", quint16 version 1,
//   quint32 n, n x (quint16 module, quint16 parameter, quint16 index, qint32 value),
//   quint32 m, m x (quint16 module, quint16 parameter, quint16 index,
//                   quint16 length, length x quint16 UTF-16 unit)
//
// Big-endian, whatever the stream was set to; the stream is left as it was given.
class ORBIX_MEMAPI_EXPORT CSessionDocumentFormat_orbix
{
public:
    static constexpr quint32 kMagic = 0x4F524258; // "ORBX"
    static constexpr quint16 kVersion = 1;

    static HRESULT write(QDataStream &stream, const QList<TParameterChange> &contents);
    // Reads and checks a whole document against the catalogue. E_FAIL for anything
    // short, corrupt, of another version or naming what the catalogue has not, with
    // the reason in *error; *contents is then untouched.
    static HRESULT read(QDataStream &stream, QList<TParameterChange> *contents, QString *error = nullptr);
};

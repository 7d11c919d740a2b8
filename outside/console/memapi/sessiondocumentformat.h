#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <hresult.h>

#include <QByteArray>
#include <QList>

class QDataStream;

// The session document on a stream: a magic word and a version, then the values that
// differ from the catalogue's defaults and the names that differ from theirs, then (from
// version 2) the editor's window layout as one block.
//
//   quint32 magic "ORBX", quint16 version 3,
//   quint32 n, n x (quint16 module, quint16 parameter, quint16 index, qint32 value),
//   quint32 m, m x (quint16 module, quint16 parameter, quint16 index,
//                   quint16 length, length x quint16 UTF-16 unit),
//   quint32 k, k bytes of window layout (its own stream, read by the editor)
//
// Big-endian, whatever the stream was set to; the stream is left as it was given.
// Version 1 documents end after the names and have no layout. Up to version 2 the insert
// holders of the matrix and stereo outputs were a block of their own (134, 0-11); they
// are read as the outputs' elements 24-35 (133).
class ORBIX_MEMAPI_EXPORT CSessionDocumentFormat_orbix
{
public:
    static constexpr quint32 kMagic = 0x4F524258; // "ORBX"
    static constexpr quint16 kVersion = 3;
    static constexpr quint16 kVersionWithoutLayout = 1;
    static constexpr quint16 kVersionWithMatrixInserts = 2;
    static constexpr quint32 kMaxLayoutBytes = 16 * 1024 * 1024;

    static HRESULT write(QDataStream &stream, const QList<TParameterChange> &contents,
                         const QByteArray &layout = QByteArray());
    // Reads and checks a whole document against the catalogue. A failure names its
    // cause (IConsoleMemAPI::TDocumentStatus: not a session, a newer version, cut short,
    // corrupt or naming what the catalogue has not), with the reason in *error;
    // *contents is then untouched. The layout block is apart: a
    // document whose parameters are sound but whose layout block is cut short or too
    // long gives S_FALSE, its parameters and an empty layout, the reason in *error.
    static HRESULT read(QDataStream &stream, QList<TParameterChange> *contents, QString *error = nullptr,
                        QByteArray *layout = nullptr);
};

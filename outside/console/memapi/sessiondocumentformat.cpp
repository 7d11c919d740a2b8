/*
 * Turns a list of parameter changes and a window layout into the session stream and back. The
 * stream holds a magic number and version, the counted values, the counted names and, in versions
 * that have it, the layout with its length. Reading maps old keys to present ones and checks every
 * entry with CParameterMemory_orbix::check() before handing over the list. Damage to the
 * parameters fails the read, while damage to the layout alone gives S_FALSE and keeps the
 * settings.
 */
#include "sessiondocumentformat.h"

#include "consolecatalogue.h"
#include "namestream.h"
#include "parametermemory.h"

#include <iconsolememapi.h>

#include <QDataStream>

namespace {

// Restores the caller's byte order and version when a read or write is done.
class PinnedStream
{
public:
    explicit PinnedStream(QDataStream &stream)
        : m_stream(stream)
        , m_order(stream.byteOrder())
        , m_version(stream.version())
    {
        // Byte order and version shape the bytes of a document, so they are fixed here whatever
        // the caller had set; the old ones were saved by the initialisers above.
        stream.setByteOrder(QDataStream::BigEndian);
        stream.setVersion(QDataStream::Qt_6_4);
    }
    ~PinnedStream()
    {
        m_stream.setByteOrder(m_order);
        m_stream.setVersion(m_version);
    }
    PinnedStream(const PinnedStream &) = delete;
    PinnedStream &operator=(const PinnedStream &) = delete;

private:
    QDataStream &m_stream;
    QDataStream::ByteOrder m_order;
    int m_version;
};

void writeKey(QDataStream &stream, const TParameterKey &key)
{
    stream << quint16(key.moduleId) << quint16(key.parameter) << quint16(key.index);
}

// Gives the reason and the status in one return statement; a null error drops the reason.
HRESULT fail(QString *error, const char *why, HRESULT status = E_FAIL)
{
    if (error)
        *error = QString::fromLatin1(why);
    return status;
}

constexpr HRESULT kNotASession = IConsoleMemAPI::kDocumentNotASession;
constexpr HRESULT kNewer = IConsoleMemAPI::kDocumentNewerVersion;
constexpr HRESULT kTruncated = IConsoleMemAPI::kDocumentTruncated;
constexpr HRESULT kCorrupt = IConsoleMemAPI::kDocumentCorrupt;

constexpr quint32 kLayoutReadStep = 64 * 1024;

// Where a key a document of this version names lives now.
TParameterKey keyOf(quint16 version, const TParameterKey &key)
{
    constexpr int kOutputInserts = 133, kMatrixInserts = 134, kFirstMatrixOutput = 24;
    const TParameterKey current = CConsoleCatalogue_orbix::currentKey(key);
    // The catalogue's own mapping comes first, and this step tests its result. In a document of
    // such a version, module 134 with index 3 becomes module 133 with index 27; in a later one it
    // stays as it is.
    if (version <= CSessionDocumentFormat_orbix::kVersionWithMatrixInserts && current.moduleId == kMatrixInserts)
        return {kOutputInserts, current.parameter, current.index + kFirstMatrixOutput};
    return current;
}

} // namespace

HRESULT CSessionDocumentFormat_orbix::write(QDataStream &stream, const QList<TParameterChange> &contents,
                                            const QByteArray &layout)
{
    // Refused before the first byte is written, so a layout over the limit leaves the stream
    // untouched.
    if (quint32(layout.size()) > kMaxLayoutBytes)
        return E_FAIL;
    PinnedStream pinned(stream);
    // Sorted into two lists first, because each count must be written ahead of its entries. The
    // pointers refer into contents, and the order within each list is kept.
    QList<const TParameterChange *> values, names;
    for (const TParameterChange &change : contents)
        (change.isName ? names : values).append(&change);
    stream << kMagic << kVersion << quint32(values.size());
    for (const TParameterChange *change : values) {
        writeKey(stream, change->key);
        stream << qint32(change->value);
    }
    stream << quint32(names.size());
    for (const TParameterChange *change : names) {
        writeKey(stream, change->key);
        writeNameUnits(stream, change->name);
    }
    stream << quint32(layout.size());
    stream.writeRawData(layout.constData(), int(layout.size()));
    // One check at the end is enough, since a stream keeps its first error status.
    return stream.status() == QDataStream::Ok ? S_OK : E_FAIL;
}

HRESULT CSessionDocumentFormat_orbix::read(QDataStream &stream, QList<TParameterChange> *contents, QString *error,
                                           QByteArray *layout)
{
    PinnedStream pinned(stream);
    quint32 magic = 0;
    quint16 version = 0;
    stream >> magic >> version;
    // Tested before the magic number, so that a file too short to hold the header is reported as
    // cut short and not as a foreign one.
    if (stream.status() != QDataStream::Ok)
        return fail(error, "document is empty or cut short", kTruncated);
    if (magic != kMagic)
        return fail(error, "not a session document", kNotASession);
    if (version > kVersion)
        return fail(error, "session document of a newer version", kNewer);
    if (version < kVersionWithoutLayout)
        return fail(error, "session document of an unknown version", kCorrupt);

    // Counts are checked against what the catalogue can hold before anything is kept.
    const quint32 limit = quint32(CConsoleCatalogue_orbix::instance().slotCount());
    QList<TParameterChange> read;
    // The same loop reads both lists, values in the first round and names in the second, in the
    // order write() puts them.
    for (const bool names : {false, true}) {
        quint32 count = 0;
        stream >> count;
        if (stream.status() != QDataStream::Ok)
            return fail(error, "document cut short", kTruncated);
        if (count > limit)
            return fail(error, "document holds more entries than the console has", kCorrupt);
        for (quint32 i = 0; i < count; ++i) {
            quint16 module = 0, parameter = 0, index = 0;
            stream >> module >> parameter >> index;
            TParameterChange change{keyOf(version, {module, parameter, index}), names, 0, {}};
            if (names) {
                if (!readNameUnits(stream, &change.name))
                    return fail(error, "name too long", kCorrupt);
            } else {
                qint32 value = 0;
                stream >> value;
                change.value = value;
            }
            // Tested before the entry is checked, because a failed read leaves zeros that could
            // pass for a real key or value.
            if (stream.status() != QDataStream::Ok)
                return fail(error, "document cut short", kTruncated);
            const HRESULT checked = CParameterMemory_orbix::check(change);
            if (checked == E_FAIL)
                return fail(error, "document names a parameter the console does not have", kCorrupt);
            if (FAILED(checked))
                return fail(error, "document holds a value out of range", kCorrupt);
            // Gathered in a local list, so a failure further on leaves the caller's *contents as
            // it was.
            read.append(change);
        }
    }
    *contents = read;
    // Emptied beforehand, so a document without a layout, or with a lost one, does not leave the
    // caller an old layout.
    if (layout)
        layout->clear();
    if (version == kVersionWithoutLayout)
        return S_OK;
    // The parameters stand on their own: a layout block that cannot be read costs the
    // windows, not the settings.
    const auto layoutLost = [error](const char *why) {
        // The reason is set although S_FALSE counts as success, so callers must look at the result
        // to tell a partial read from a full one.
        fail(error, why);
        return S_FALSE;
    };
    quint32 length = 0;
    stream >> length;
    if (stream.status() != QDataStream::Ok)
        return layoutLost("window layout cut short");
    if (length > kMaxLayoutBytes)
        return layoutLost("window layout too long");
    // Read in steps: the length is only a claim, and a short document must not cost the
    // memory it claims.
    QByteArray bytes;
    while (quint32(bytes.size()) < length) {
        // A length of 150000, if allowed, is read in steps of 65536, 65536 and 18928 bytes.
        const int step = int(qMin<quint32>(length - quint32(bytes.size()), kLayoutReadStep));
        const qsizetype at = bytes.size();
        bytes.resize(at + step);
        if (stream.readRawData(bytes.data() + at, step) != step)
            return layoutLost("window layout cut short");
    }
    // Reached only with all the bytes read, so a partial layout is not handed out.
    if (layout)
        *layout = bytes;
    return S_OK;
}

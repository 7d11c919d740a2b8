#include "cmngwriter.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <zlib.h>

namespace {

constexpr int kTicksPerSecond = 100;
constexpr char kSignature[] = "\x8aMNG\r\n\x1a\n";
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kSignatureLength = 8;

void appendUInt32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    bytes.append(raw, 4);
}

// Length, type, data and the CRC of type and data.
void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendUInt32(out, quint32(data.size()));
    QByteArray typed(type, 4);
    typed += data;
    out += typed;
    appendUInt32(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

} // namespace

QByteArray CMngWriter::write(const QList<QImage> &frames, int ticksPerFrame)
{
    if (frames.isEmpty())
        return {};
    QByteArray out(kSignature, kSignatureLength);

    QByteArray header;
    appendUInt32(header, quint32(frames.first().width()));
    appendUInt32(header, quint32(frames.first().height()));
    appendUInt32(header, kTicksPerSecond);
    appendUInt32(header, 0); // layers: unspecified
    appendUInt32(header, quint32(frames.size()));
    appendUInt32(header, quint32(frames.size() * ticksPerFrame));
    appendUInt32(header, 0); // simplicity profile: unspecified
    appendChunk(out, "MHDR", header);

    // Play the whole sequence again, for ever.
    QByteArray term;
    term.append(char(3)); // repeat the sequence
    term.append(char(0)); // then show the last frame
    appendUInt32(term, 0); // no pause between passes
    appendUInt32(term, 0x7fffffff); // as often as it is shown
    appendChunk(out, "TERM", term);

    for (qsizetype i = 0; i < frames.size(); ++i) {
        QByteArray fram;
        fram.append(char(1)); // each frame replaces the one before
        if (i == 0) {
            fram.append(char(0)); // no name
            fram.append(char(2)); // the interframe delay changes, from now on
            fram.append(char(0)); // timeout unchanged
            fram.append(char(0)); // clipping unchanged
            fram.append(char(0)); // sync id unchanged
            appendUInt32(fram, quint32(ticksPerFrame));
        }
        appendChunk(out, "FRAM", fram);

        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!frames[i].save(&buffer, "PNG") || !png.startsWith(QByteArray(kPngSignature, kSignatureLength)))
            return {};
        out += png.mid(kSignatureLength);
    }
    appendChunk(out, "MEND", QByteArray());
    return out;
}

// The fast-sync codec on the data a synchronisation moves, from the simulated console: a
// session's dump in one buffer, and a synchronisation of every table block by block.
// First the codec's decoder against a plain, independent decoder of the same format
// (with a plain encoder: each side decodes the other's streams), in interleaved rounds;
// then the codec against zlib and lz4 at level 1, in rounds whose order turns. Ratio
// (compressed / raw) and MB/s of raw data. A buffer a codec does not shrink is sent as it
// is, with nothing to decompress, whichever the codec: decompression rates count the raw
// bytes of the buffers each side decompressed, compression rates every buffer, since each
// codec tries every one. Figures: release preset.
//
//   bench_codec [ROUNDS]           the tables (ROUNDS of each comparison, 7 unless given)
//   bench_codec --write-seeds DIR  the fuzz targets' seeds (examples and dumps) into DIR
#include "benchload.h"
#include "benchtiming.h"
#include "consoledumps.h"

#include <fastsynccodec.h>

#include <lz4.h>
#include <zlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

struct Codec
{
    const char *name;
    // Compressed length into out (room enough), or 0 when it did not compress.
    std::function<int(const Bytes &in, Bytes &out)> compress;
    // Decompressed length, raw length known.
    std::function<int(const Bytes &in, int packed, Bytes &out, int rawLength)> decompress;
};

std::int32_t table[NSFastSyncCodec::kTableEntries];

// The format written out plainly from its description, sharing nothing with the codec:
// index arithmetic, one item at a time, every bound tested per item.
namespace NSPlain {

int decode(const unsigned char *in, int n, unsigned char *out, int capacity)
{
    int i = 0;
    int o = 0;
    while (i < n) {
        if (n - i < 2)
            return -1;
        const unsigned word = unsigned(in[i]) | (unsigned(in[i + 1]) << 8);
        i += 2;
        if (i == n)
            return -1;
        for (int bit = 0; bit < 16 && i < n; ++bit) {
            if ((word >> bit) & 1u) {
                if (n - i < 2)
                    return -1;
                const int offset = ((in[i] & 0xF0) << 4) | in[i + 1];
                const int count = (in[i] & 0x0F) + 3;
                i += 2;
                if (offset == 0 || offset > o || count > capacity - o)
                    return -1;
                for (int k = 0; k < count; ++k, ++o)
                    out[o] = out[o - offset];
            } else {
                if (o >= capacity)
                    return -1;
                out[o++] = in[i++];
            }
        }
    }
    return o;
}

// The compressor as described: batches of 16 or 1, the control word built with sentinel
// bits. out holds n + 32 bytes; 0 when the stream would be longer than the input.
int encode(const unsigned char *in, int n, unsigned char *out, std::vector<int> &table)
{
    table.assign(4096, -1);
    if (n == 0)
        return 0;
    int o = 2;
    int controlAt = 0;
    int i = 0;
    std::uint32_t bits = 0xFFFF0000u;
    auto writeWord = [&] {
        out[controlAt] = static_cast<unsigned char>(bits & 0xFF);
        out[controlAt + 1] = static_cast<unsigned char>((bits >> 8) & 0xFF);
    };
    auto item = [&](bool hashed) {
        if (hashed) {
            const unsigned x = (unsigned(in[i]) << 8) ^ (unsigned(in[i + 1]) << 4) ^ unsigned(in[i + 2]);
            const unsigned h = ((x * 40543u) >> 4) & 0xFFFu;
            const int p = table[h];
            table[h] = i;
            if (p >= 0 && i - p >= 1 && i - p <= 4095 && in[p] == in[i] && in[p + 1] == in[i + 1]
                && in[p + 2] == in[i + 2]) {
                int length = 3;
                while (length < 18 && in[p + length] == in[i + length])
                    ++length;
                const int offset = i - p;
                out[o++] = static_cast<unsigned char>(((offset >> 8) << 4) | (length - 3));
                out[o++] = static_cast<unsigned char>(offset & 0xFF);
                bits >>= 1; // bit 16 kept: a copy
                i += length;
                return;
            }
        }
        out[o++] = in[i++];
        bits = (bits & ~0x10000u) >> 1;
    };
    while (true) {
        if (o > n)
            return 0;
        const int left = n - i;
        if (left == 0)
            break;
        const int batch = left >= 288 ? 16 : 1;
        for (int k = 0; k < batch; ++k) {
            item(left >= 18);
            if ((bits >> 16) == 0) {
                writeWord();
                bits = 0xFFFF0000u;
                controlAt = o;
                o += 2;
            }
        }
    }
    if (bits == 0xFFFF0000u)
        return o - 2;
    while ((bits >> 16) != 0)
        bits >>= 1;
    writeWord();
    return o;
}

} // namespace NSPlain

const Codec kCodecs[] = {
    {"fast-sync",
     [](const Bytes &in, Bytes &out) {
         return NSFastSyncCodec::compress(in.data(), int(in.size()), out.data(), int(out.size()), table);
     },
     [](const Bytes &in, int packed, Bytes &out, int rawLength) {
         return NSFastSyncCodec::decompress(in.data(), packed, out.data(), rawLength);
     }},
    {"zlib -1",
     [](const Bytes &in, Bytes &out) {
         uLongf length = uLongf(out.size());
         return compress2(out.data(), &length, in.data(), uLong(in.size()), 1) == Z_OK ? int(length) : 0;
     },
     [](const Bytes &in, int packed, Bytes &out, int rawLength) {
         uLongf length = uLongf(rawLength);
         return uncompress(out.data(), &length, in.data(), uLong(packed)) == Z_OK ? int(length) : -1;
     }},
    {"lz4 -1",
     [](const Bytes &in, Bytes &out) {
         return LZ4_compress_default(reinterpret_cast<const char *>(in.data()), reinterpret_cast<char *>(out.data()),
                                     int(in.size()), int(out.size()));
     },
     [](const Bytes &in, int packed, Bytes &out, int rawLength) {
         return LZ4_decompress_safe(reinterpret_cast<const char *>(in.data()), reinterpret_cast<char *>(out.data()),
                                    packed, rawLength);
     }},
};

Bytes bytesOf(const QByteArray &data)
{
    return Bytes(data.begin(), data.end());
}


struct DataSet
{
    const char *name;
    std::vector<Bytes> buffers;
};

std::size_t rawSize(const std::vector<Bytes> &buffers)
{
    std::size_t raw = 0;
    for (const Bytes &buffer : buffers)
        raw += buffer.size();
    return raw;
}

// Streams of both encoders; false, with a message, when a stream of one side does not
// decode to its input on the other (or on its own) side.
bool crossCheck(const DataSet &set, std::vector<Bytes> &codecStreams, std::vector<int> &lengths)
{
    std::vector<int> plainTable;
    bool ok = true;
    int identical = 0;
    int packed = 0;
    codecStreams.assign(set.buffers.size(), {});
    lengths.assign(set.buffers.size(), 0);
    for (std::size_t i = 0; i < set.buffers.size(); ++i) {
        const Bytes &raw = set.buffers[i];
        const int n = int(raw.size());
        Bytes ours(raw.size() + NSFastSyncCodec::kCompressOverrun);
        Bytes theirs(raw.size() + NSFastSyncCodec::kCompressOverrun + 2);
        const int ourLength = NSFastSyncCodec::compress(raw.data(), n, ours.data(), int(ours.size()), table);
        const int theirLength = NSPlain::encode(raw.data(), n, theirs.data(), plainTable);
        codecStreams[i] = ours;
        lengths[i] = ourLength;
        if (ourLength == 0 && theirLength == 0)
            continue;
        ++packed;
        if (ourLength == theirLength && std::equal(ours.begin(), ours.begin() + ourLength, theirs.begin()))
            ++identical;
        Bytes back(raw.size());
        const auto decodes = [&](auto decoder, const Bytes &stream, int length) {
            std::fill(back.begin(), back.end(), 0);
            return length > 0 && decoder(stream.data(), length, back.data(), n) == n && back == raw;
        };
        const auto codecDecoder = NSFastSyncCodec::decompress;
        const auto plainDecoder = NSPlain::decode;
        if ((ourLength > 0 && !(decodes(plainDecoder, ours, ourLength) && decodes(codecDecoder, ours, ourLength)))
            || (theirLength > 0
                && !(decodes(codecDecoder, theirs, theirLength) && decodes(plainDecoder, theirs, theirLength)))) {
            std::printf("  buffer %zu: a stream does not decode on both sides\n", i);
            ok = false;
        }
    }
    std::printf("  cross-check: %d of %zu buffers packed, each side decodes the other's streams: %s; "
                "streams byte for byte equal: %d of %d\n",
                packed, set.buffers.size(), ok ? "yes" : "NO", identical, packed);
    return ok;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The codec's decoder and the plain one on the same streams, in alternating order round by
// round; min / median / max MB/s of raw data and the ratio of the medians.
bool compareDecoders(const DataSet &set, int rounds)
{
    std::printf("\n%s: %zu buffer(s), %zu bytes\n", set.name, set.buffers.size(), rawSize(set.buffers));
    std::vector<Bytes> streams;
    std::vector<int> lengths;
    if (!crossCheck(set, streams, lengths))
        return false;
    // Both decoders decode the packed buffers only.
    std::size_t raw = 0;
    for (std::size_t i = 0; i < set.buffers.size(); ++i)
        raw += lengths[i] > 0 ? set.buffers[i].size() : 0;
    std::vector<Bytes> out(set.buffers.size());
    for (std::size_t i = 0; i < set.buffers.size(); ++i)
        out[i].resize(set.buffers[i].size());
    auto pass = [&](auto decoder) {
        return [&, decoder] {
            for (std::size_t i = 0; i < set.buffers.size(); ++i) {
                if (lengths[i] > 0)
                    decoder(streams[i].data(), lengths[i], out[i].data(), int(out[i].size()));
            }
        };
    };
    const auto codecPass = pass(NSFastSyncCodec::decompress);
    const auto plainPass = pass(NSPlain::decode);
    std::vector<double> codecRates;
    std::vector<double> plainRates;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool codecNow = (round + side) % 2 == 0;
            const double seconds = timePerPass(codecNow ? std::function<void()>(codecPass) : plainPass, 0.15);
            (codecNow ? codecRates : plainRates).push_back(double(raw) / seconds / 1e6);
        }
    }
    const auto row = [](const char *name, const std::vector<double> &rates) {
        std::printf("  %-22s %8.1f %8.1f %8.1f\n", name, *std::min_element(rates.begin(), rates.end()),
                    median(rates), *std::max_element(rates.begin(), rates.end()));
    };
    std::printf("  decompress MB/s of the %zu packed bytes over %d rounds:  min   median      max\n", raw, rounds);
    row("fast-sync decoder", codecRates);
    row("plain decoder (anchor)", plainRates);
    std::printf("  ratio of medians (fast-sync / plain): %.2f\n", median(codecRates) / median(plainRates));
    return true;
}

// The three codecs on the same buffers, in rounds whose order turns (each codec goes
// first, second and third alike); ratio and min / median / max MB/s of raw data.
bool measure(const char *what, const std::vector<Bytes> &buffers, int rounds)
{
    const std::size_t raw = rawSize(buffers);
    constexpr std::size_t kCount = std::size(kCodecs);
    std::printf("\n%s: %zu buffer(s), %zu bytes, %d rounds\n", what, buffers.size(), raw, rounds);
    struct Side
    {
        std::vector<Bytes> packed, unpacked;
        std::vector<int> lengths; // 0: sent as it is
        double ratio = 0;
        std::size_t decoded = 0; // raw bytes of the buffers it decompresses
        int stored = 0;
        std::vector<double> compressRates, decompressRates;
    };
    std::vector<Side> sides(kCount);
    for (Side &side : sides) {
        side.packed.resize(buffers.size());
        side.unpacked.resize(buffers.size());
        side.lengths.resize(buffers.size());
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            // Room for any of the three; zlib's bound is the largest.
            side.packed[i].resize(compressBound(uLong(buffers[i].size())) + NSFastSyncCodec::kCompressOverrun);
            side.unpacked[i].resize(buffers[i].size());
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < kCount; ++k) {
            const std::size_t c = (k + std::size_t(round)) % kCount;
            const Codec &codec = kCodecs[c];
            Side &side = sides[c];
            const double compressSeconds = timePerPass(
                [&] {
                    for (std::size_t i = 0; i < buffers.size(); ++i) {
                        const int length = codec.compress(buffers[i], side.packed[i]);
                        side.lengths[i] = std::size_t(length) < buffers[i].size() ? length : 0;
                    }
                },
                0.1);
            const double decompressSeconds = timePerPass(
                [&] {
                    for (std::size_t i = 0; i < buffers.size(); ++i) {
                        if (side.lengths[i] > 0)
                            codec.decompress(side.packed[i], side.lengths[i], side.unpacked[i],
                                             int(buffers[i].size()));
                    }
                },
                0.1);
            for (std::size_t i = 0; i < buffers.size(); ++i) {
                if (side.lengths[i] > 0 && side.unpacked[i] != buffers[i]) {
                    std::printf("  %s: buffer %zu does not round-trip\n", codec.name, i);
                    return false;
                }
            }
            std::size_t total = 0;
            side.decoded = 0;
            side.stored = 0;
            for (std::size_t i = 0; i < buffers.size(); ++i) {
                const bool packed = side.lengths[i] > 0;
                total += packed ? std::size_t(side.lengths[i]) : buffers[i].size();
                side.decoded += packed ? buffers[i].size() : 0;
                side.stored += packed ? 0 : 1;
            }
            side.ratio = double(total) / double(raw);
            side.compressRates.push_back(double(raw) / compressSeconds / 1e6);
            side.decompressRates.push_back(side.decoded ? double(side.decoded) / decompressSeconds / 1e6 : 0);
        }
    }
    const auto rates = [](const std::vector<double> &v) {
        char text[64];
        std::snprintf(text, sizeof text, "%7.1f %7.1f %7.1f", *std::min_element(v.begin(), v.end()), median(v),
                      *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    std::printf("  %-10s %7s   %-23s   %-23s\n", "", "", "compress MB/s", "decompress MB/s");
    std::printf("  %-10s %7s   %7s %7s %7s   %7s %7s %7s   %s\n", "codec", "ratio", "min", "median", "max", "min",
                "median", "max", "sent as they are");
    for (std::size_t c = 0; c < kCount; ++c) {
        std::printf("  %-10s %7.3f   %s   %s   %d of %zu (%zu bytes decompressed)\n", kCodecs[c].name,
                    sides[c].ratio, rates(sides[c].compressRates).c_str(), rates(sides[c].decompressRates).c_str(),
                    sides[c].stored, buffers.size(), sides[c].decoded);
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Round-trip seeds are raw data behind a byte that picks the room (0x80: the full room);
// decompression seeds are streams behind their capacity, two bytes, low first.
int writeSeeds(const QString &folder, const QList<QByteArray> &dumps)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("roundtrip")) || !dir.mkpath(QStringLiteral("decompress")))
        return 1;
    QList<QByteArray> inputs{QByteArray(19, 'a'), QByteArray(40, 'a')};
    // A few dumps of different sizes, not all: seeds stay small.
    for (qsizetype i = 0; i < dumps.size(); i += qMax<qsizetype>(1, dumps.size() / 6)) {
        if (dumps[i].size() <= 0xFFFF)
            inputs.append(dumps[i]);
    }
    int n = 0;
    for (const QByteArray &input : inputs) {
        Bytes stream(input.size() + NSFastSyncCodec::kCompressOverrun);
        const int length = NSFastSyncCodec::compress(reinterpret_cast<const unsigned char *>(input.constData()),
                                                     int(input.size()), stream.data(), int(stream.size()), table);
        const QString name = QStringLiteral("seed-%1").arg(n++);
        if (!writeFile(dir.filePath(QStringLiteral("roundtrip/") + name), char(0x80) + input))
            return 1;
        if (length > 0) {
            QByteArray seed;
            seed.append(char(input.size() & 0xFF)).append(char(input.size() >> 8));
            seed.append(reinterpret_cast<const char *>(stream.data()), length);
            if (!writeFile(dir.filePath(QStringLiteral("decompress/") + name), seed))
                return 1;
        }
    }
    std::printf("%d seeds in %s\n", n, qPrintable(folder));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QList<QByteArray> dumps = NSConsoleDumps::sessionDumps();
    if (argc == 3 && std::strcmp(argv[1], "--write-seeds") == 0)
        return writeSeeds(QString::fromLocal8Bit(argv[2]), dumps);
    const int rounds = argc == 2 ? std::max(1, std::atoi(argv[1])) : 7;

    DataSet session{"session dump, one buffer", {{}}};
    for (const QByteArray &dump : dumps)
        session.buffers.front().insert(session.buffers.front().end(), dump.begin(), dump.end());
    DataSet sync{"synchronisation of every table, block by block", {}};
    for (const QByteArray &dump : NSConsoleDumps::sessionDumps(NSConsoleDumps::TBlocks::Synchronised))
        sync.buffers.push_back(bytesOf(dump));

    std::printf("Decoders (load %s)", loadAverage().c_str());
    std::printf("\n");
    bool ok = true;
    for (const DataSet *set : {&session, &sync})
        ok = compareDecoders(*set, rounds) && ok;

    std::printf("\nAgainst zlib and lz4:");
    for (const DataSet *set : {&session, &sync})
        ok = measure(set->name, set->buffers, rounds) && ok;
    std::printf("\nGoals: decompress at least as fast as the plain decoder and 600 MB/s or more on the session "
                "dump; compress faster than zlib -1, smaller than lz4 -1.\n");
    return ok ? 0 : 1;
}

// The fast-sync codec against zlib and lz4 at level 1 on the data a synchronisation
// moves: a session's block dumps from the simulated console, as one buffer and block by
// block. Ratio (compressed / raw) and MB/s of raw data both ways. Figures: release preset.
//
//   bench_codec                    the table
//   bench_codec --write-seeds DIR  the fuzz targets' seeds (examples and dumps) into DIR
#include "consoledumps.h"

#include <fastsynccodec.h>

#include <lz4.h>
#include <zlib.h>

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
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

// Runs fn over every buffer until at least 0.3 s have passed; seconds per pass.
double timePerPass(const std::function<void()> &pass)
{
    int passes = 0;
    const auto start = Clock::now();
    std::chrono::duration<double> spent{};
    do {
        pass();
        ++passes;
        spent = Clock::now() - start;
    } while (spent.count() < 0.3);
    return spent.count() / passes;
}

void measure(const char *what, const std::vector<Bytes> &buffers)
{
    std::size_t raw = 0;
    for (const Bytes &buffer : buffers)
        raw += buffer.size();
    std::printf("\n%s: %zu buffer(s), %zu bytes\n", what, buffers.size(), raw);
    std::printf("  %-10s %8s %14s %16s\n", "codec", "ratio", "compress MB/s", "decompress MB/s");
    for (const Codec &codec : kCodecs) {
        std::vector<Bytes> packed(buffers.size());
        std::vector<int> lengths(buffers.size());
        std::vector<Bytes> unpacked(buffers.size());
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            // Room for any of the three; zlib's bound is the largest.
            packed[i].resize(compressBound(uLong(buffers[i].size())) + NSFastSyncCodec::kCompressOverrun);
            unpacked[i].resize(buffers[i].size());
        }
        const double compressSeconds = timePerPass([&] {
            for (std::size_t i = 0; i < buffers.size(); ++i)
                lengths[i] = codec.compress(buffers[i], packed[i]);
        });
        std::size_t total = 0;
        for (std::size_t i = 0; i < buffers.size(); ++i)
            total += lengths[i] > 0 ? std::size_t(lengths[i]) : buffers[i].size(); // stored as it is
        const double decompressSeconds = timePerPass([&] {
            for (std::size_t i = 0; i < buffers.size(); ++i) {
                if (lengths[i] > 0)
                    codec.decompress(packed[i], lengths[i], unpacked[i], int(buffers[i].size()));
            }
        });
        for (std::size_t i = 0; i < buffers.size(); ++i) {
            if (lengths[i] > 0 && unpacked[i] != buffers[i]) {
                std::printf("  %s: buffer %zu does not round-trip\n", codec.name, i);
                return;
            }
        }
        std::printf("  %-10s %8.3f %14.1f %16.1f\n", codec.name, double(total) / double(raw),
                    double(raw) / compressSeconds / 1e6, double(raw) / decompressSeconds / 1e6);
    }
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

    std::vector<Bytes> blocks;
    Bytes whole;
    for (const QByteArray &dump : dumps) {
        blocks.push_back(bytesOf(dump));
        whole.insert(whole.end(), dump.begin(), dump.end());
    }
    measure("the whole session in one buffer", {whole});
    measure("block by block (one dump each)", blocks);
    std::printf("\nGoals: compress faster than zlib -1, smaller than lz4 -1, decompress 300 MB/s or more.\n");
    return 0;
}

#pragma once

// The fast-sync stream: the byte format that the editor and the console exchange when a
// synchronisation moves its blocks compressed. No Qt here: the codec plug-in, the
// simulated console, the fuzz targets and the benchmark compile this one copy.
//
// A stream is a sequence of groups: a 16-bit control word (low byte first), then up to
// 16 items. Bit i of the word tells item i: 0 a literal byte, 1 a copy of two bytes
// b0 b1, offset ((b0 & 0xF0) << 4) | b1 (1 to 4095) and length (b0 & 0x0F) + 3 (3 to 18),
// copied byte by byte from offset bytes back, so a copy may overlap what it produces. The
// bits after the last item are 1. There is no header: the receiver knows the length.

#include <cstdint>

namespace NSFastSyncCodec {

inline constexpr std::uint32_t kAlgorithmId = 0x4D616B20;
inline constexpr int kTableEntries = 4096;
// The work memory: one table of positions.
inline constexpr int kWorkMemorySize = kTableEntries * int(sizeof(std::int32_t));
// How far a compression may write past the input's length before it gives up.
inline constexpr int kCompressOverrun = 32;

// Results of the codec's operations besides S_OK.
inline constexpr std::int32_t kResultFailure = std::int32_t(0x80004005u);
inline constexpr std::int32_t kResultNotSmaller = -4101;
// compress without its work memory, decompress without a buffer.
inline constexpr std::int32_t kResultNoBuffer = -4102;
inline constexpr std::int32_t kResultMalformed = -4103;
inline constexpr std::int32_t kResultOutputTooSmall = -4104;

struct TIdentity
{
    std::uint32_t algorithmId;
    std::uint32_t workMemorySize;
};
inline constexpr TIdentity kIdentity{kAlgorithmId, std::uint32_t(kWorkMemorySize)};

// The work memory as a compression leaves it: no position remembered.
void clearTable(std::int32_t *table);

// The most bytes a stream of streamLength bytes can produce. Only the last group may be
// short, and a copy of two bytes makes at most 18: a whole group (a control word and 16
// copies, 34 bytes) makes 288, about 8.5 times its length. A receiver refuses a larger
// claimed length before it sets aside the output.
inline constexpr long long maxDecodedLength(long long streamLength)
{
    return streamLength / 34 * 288 + streamLength % 34 / 2 * 18;
}

// Compresses length bytes into output, which holds capacity bytes and is never written
// past them. The stream's length; 0 when the stream would be longer than the input or
// does not fit into capacity (with capacity of length + kCompressOverrun or more, only
// the first). The table (kTableEntries) is cleared first, so equal inputs give equal
// streams.
int compress(const unsigned char *input, int length, unsigned char *output, int capacity, std::int32_t *table);

// Decodes length bytes of stream into output (capacity bytes). The number of bytes
// produced; kResultMalformed for a stream no compressor makes (cut off inside an item or
// after a control word, a copy of offset 0 or from before the output's start),
// kResultOutputTooSmall when it produces more than capacity bytes. Nothing is read or
// written outside the two buffers.
int decompress(const unsigned char *input, int length, unsigned char *output, int capacity);

} // namespace NSFastSyncCodec

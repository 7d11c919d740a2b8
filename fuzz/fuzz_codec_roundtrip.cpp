// Any input: the compressor never writes past the capacity it is given, its stream is
// never longer than the input, equal inputs give equal streams, and the stream decodes
// to the input again. The first byte picks how much room the compressor gets.
#include <fastsynccodec.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace NSFastSyncCodec;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size == 0)
        return 0;
    const int slack = int(data[0] % (kCompressOverrun + 8)) - 8; // -8 to 31 bytes over the input
    ++data;
    --size;
    const int length = int(size);
    const int capacity = length + (data[-1] & 0x80 ? kCompressOverrun : slack);
    if (capacity < 0)
        return 0;
    static std::int32_t table[kTableEntries];
    // Exactly capacity bytes: AddressSanitizer reports any byte written past them.
    auto stream = std::make_unique<unsigned char[]>(size_t(capacity));
    const int packed = compress(data, length, stream.get(), capacity, table);
    if (packed < 0 || packed > length || packed > capacity)
        std::abort();
    if (packed == 0)
        return 0;
    auto again = std::make_unique<unsigned char[]>(size_t(capacity));
    if (compress(data, length, again.get(), capacity, table) != packed
        || std::memcmp(again.get(), stream.get(), size_t(packed)) != 0)
        std::abort();
    auto back = std::make_unique<unsigned char[]>(size);
    if (decompress(stream.get(), packed, back.get(), length) != length || std::memcmp(back.get(), data, size) != 0)
        std::abort();
    return 0;
}

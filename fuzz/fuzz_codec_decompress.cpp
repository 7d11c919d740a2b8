// Any stream and any capacity: the decoder reads and writes only inside the two buffers
// and answers a length within the capacity or one of its refusals. The first two bytes
// are the capacity.
#include <fastsynccodec.h>

#include <cstdlib>
#include <memory>

using namespace NSFastSyncCodec;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 2)
        return 0;
    const int capacity = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    // Exactly the sizes given: AddressSanitizer reports any access outside them.
    auto stream = std::make_unique<unsigned char[]>(size);
    std::copy(data, data + size, stream.get());
    auto output = std::make_unique<unsigned char[]>(size_t(capacity));
    const int result = decompress(stream.get(), int(size), output.get(), capacity);
    if (result > capacity || (result < 0 && result != kResultMalformed && result != kResultOutputTooSmall))
        std::abort();
    return 0;
}

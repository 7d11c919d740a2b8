#include "fastsynccodec.h"

#include <algorithm>
#include <cstring>

namespace NSFastSyncCodec {

namespace {

constexpr int kGroupItems = 16;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 18;
constexpr int kMaxOffset = 4095;
constexpr std::int32_t kNoEntry = -1;
// Below this many bytes left the compressor writes literals only; from kBatchInput on it
// handles 16 items per overrun test, as no item of the batch can then reach the end.
constexpr int kBatchInput = kGroupItems * kMaxMatch;
// The decoder's batch: 16 items take at most 32 bytes of stream and make 288 bytes.
constexpr int kBatchStream = kGroupItems * 2;

inline unsigned hashAt(const unsigned char *at)
{
    const unsigned x = (unsigned(at[0]) << 8) ^ (unsigned(at[1]) << 4) ^ unsigned(at[2]);
    return ((x * 40543u) >> 4) & (kTableEntries - 1);
}

class Compressor
{
public:
    Compressor(const unsigned char *input, int length, unsigned char *output, int capacity, std::int32_t *table)
        : m_in(input)
        , m_length(length)
        , m_out(output)
        , m_capacity(capacity)
        , m_table(table)
    { }

    int run()
    {
        while (true) {
            // The overrun test counts the reserved control word, as the stream format's
            // peer does: a stream it would refuse is refused here too.
            if (m_written > m_length)
                return 0;
            const int left = m_length - m_at;
            if (left == 0)
                return finish();
            const int batch = left >= kBatchInput ? kGroupItems : 1;
            // Items write two bytes at most; the per-item test is needed only near the
            // end of the caller's buffer.
            const bool roomy = m_written + 2 * batch <= m_capacity;
            for (int item = 0; item < batch; ++item) {
                const bool written = left < kMaxMatch ? literal(roomy) : matchOrLiteral(roomy);
                if (!written)
                    return 0;
                if (++m_items == kGroupItems)
                    closeGroup();
            }
        }
    }

private:
    bool literal(bool roomy)
    {
        if (!roomy && m_written >= m_capacity)
            return false;
        m_out[m_written++] = m_in[m_at++];
        return true;
    }

    bool matchOrLiteral(bool roomy)
    {
        const unsigned char *here = m_in + m_at;
        const unsigned h = hashAt(here);
        const std::int32_t candidate = m_table[h];
        m_table[h] = m_at;
        const int offset = m_at - candidate;
        if (candidate < 0 || offset < 1 || offset > kMaxOffset)
            return literal(roomy);
        const unsigned char *from = m_in + candidate;
        if (from[0] != here[0] || from[1] != here[1] || from[2] != here[2])
            return literal(roomy);
        int length = kMinMatch;
        while (length < kMaxMatch && from[length] == here[length])
            ++length;
        if (!roomy && m_written + 2 > m_capacity)
            return false;
        m_out[m_written++] = static_cast<unsigned char>(((offset >> 8) << 4) | (length - kMinMatch));
        m_out[m_written++] = static_cast<unsigned char>(offset & 0xFF);
        m_bits |= 1u << m_items;
        m_at += length;
        return true;
    }

    void writeControl()
    {
        m_out[m_controlAt] = static_cast<unsigned char>(m_bits & 0xFF);
        m_out[m_controlAt + 1] = static_cast<unsigned char>(m_bits >> 8);
    }

    void closeGroup()
    {
        writeControl();
        m_bits = 0;
        m_items = 0;
        // Reserved only: the two bytes are written once the group has items.
        m_controlAt = m_written;
        m_written += 2;
    }

    int finish()
    {
        if (m_items == 0)
            return m_written - 2;
        m_bits |= (0xFFFFu << m_items) & 0xFFFFu;
        writeControl();
        return m_written;
    }

    const unsigned char *const m_in;
    const int m_length;
    unsigned char *const m_out;
    const int m_capacity;
    std::int32_t *const m_table;
    int m_at = 0;
    int m_written = 2;
    int m_controlAt = 0;
    unsigned m_bits = 0;
    int m_items = 0;
};

} // namespace

void clearTable(std::int32_t *table)
{
    std::fill_n(table, kTableEntries, kNoEntry);
}

int compress(const unsigned char *input, int length, unsigned char *output, int capacity, std::int32_t *table)
{
    clearTable(table);
    if (length <= 0 || capacity <= 0)
        return 0;
    return Compressor(input, length, output, capacity, table).run();
}

namespace {

// Appends count bytes that begin offset bytes back; the caller has tested both against the
// output. Byte by byte when the copy overlaps what it produces, as the format repeats it.
inline void copyBack(unsigned char *to, int offset, int count)
{
    const unsigned char *from = to - offset;
    if (offset >= count) {
        std::memcpy(to, from, std::size_t(count));
        return;
    }
    for (int i = 0; i < count; ++i)
        to[i] = from[i];
}

} // namespace

int decompress(const unsigned char *input, int length, unsigned char *output, int capacity)
{
    // Positions as pointers and all state in locals: the items of a group stay in
    // registers.
    const unsigned char *in = input;
    const unsigned char *const inEnd = input + std::max(length, 0);
    unsigned char *out = output;
    unsigned char *const outEnd = output + std::max(capacity, 0);

    while (in < inEnd) {
        if (inEnd - in < 2)
            return kResultMalformed; // a lone control byte
        unsigned control = unsigned(in[0]) | (unsigned(in[1]) << 8);
        in += 2;
        if (in == inEnd)
            return kResultMalformed; // a control word without an item

        if (inEnd - in >= kBatchStream && outEnd - out >= kGroupItems * kMaxMatch) {
            // The whole group fits both buffers: no end tests per item.
            for (int item = 0; item < kGroupItems; ++item, control >>= 1) {
                if (!(control & 1u)) {
                    *out++ = *in++;
                    continue;
                }
                const unsigned b0 = in[0];
                const int offset = int(((b0 & 0xF0u) << 4) | in[1]);
                const int count = int(b0 & 0x0Fu) + kMinMatch;
                in += 2;
                if (offset == 0 || offset > out - output)
                    return kResultMalformed;
                copyBack(out, offset, count);
                out += count;
            }
            continue;
        }

        for (int item = 0; item < kGroupItems && in < inEnd; ++item, control >>= 1) {
            if (!(control & 1u)) {
                if (out == outEnd)
                    return kResultOutputTooSmall;
                *out++ = *in++;
                continue;
            }
            if (inEnd - in < 2)
                return kResultMalformed;
            const unsigned b0 = in[0];
            const int offset = int(((b0 & 0xF0u) << 4) | in[1]);
            const int count = int(b0 & 0x0Fu) + kMinMatch;
            in += 2;
            if (offset == 0 || offset > out - output)
                return kResultMalformed;
            if (count > outEnd - out)
                return kResultOutputTooSmall;
            copyBack(out, offset, count);
            out += count;
        }
    }
    return int(out - output);
}

} // namespace NSFastSyncCodec

/*
 * Copies bytes into and out of a fixed array, in at most two pieces per call: up to the array's
 * end, then on from its front. Both sides read the fill count first to learn how much they may
 * touch and change it last, after the copy and the move of their own position. The count also
 * tells a full ring from an empty one, as the two positions are equal in both cases.
 */
#include "circularbuffer.h"

#include "combasics.h"

#include <algorithm>
#include <cstring>

CircularBuffer::CircularBuffer(long capacity)
    : m_capacity(capacity > 0 ? capacity : 0)
{
    if (m_capacity > 0)
        m_store = new unsigned char[static_cast<std::size_t>(m_capacity)];
}

CircularBuffer::~CircularBuffer()
{
    delete[] m_store;
}

long CircularBuffer::load(const long &member) const
{
    // Adding 0 returns the current value atomically; the cast is needed because the call takes a
    // writable pointer.
    return InterlockedExchangeAdd(const_cast<long *>(&member), 0);
}

long CircularBuffer::avail() const
{
    return load(m_fill);
}

long CircularBuffer::head() const
{
    return load(m_write);
}

long CircularBuffer::tail() const
{
    return load(m_read);
}

long CircularBuffer::write(const unsigned char *source, long length)
{
    if (length <= 0 || !source || m_capacity == 0)
        return 0;
    // The reader can only lower the fill count meanwhile, so this space stays free. With capacity
    // 8 and 6 bytes stored, a write of 5 takes 2.
    const long n = std::min(length, m_capacity - avail());
    long remaining = n;
    while (remaining > 0) {
        const long pos = load(m_write);
        const long chunk = std::min(remaining, m_capacity - pos);
        std::memcpy(m_store + pos, source, static_cast<std::size_t>(chunk));
        InterlockedExchangeAdd(&m_write, chunk);
        // With capacity 8 and the position at 6, a write of 5 copies 2 bytes, goes back to 0 and
        // ends at 3.
        if (pos + chunk == m_capacity)
            InterlockedExchangeAdd(&m_write, -m_capacity);
        source += chunk;
        remaining -= chunk;
    }
    // Only now may the reader see the bytes.
    InterlockedExchangeAdd(&m_fill, n);
    return n;
}

long CircularBuffer::read(unsigned char *destination, long length)
{
    if (length <= 0 || m_capacity == 0)
        return 0;
    const long n = std::min(length, avail());
    long remaining = n;
    while (remaining > 0) {
        const long pos = load(m_read);
        const long chunk = std::min(remaining, m_capacity - pos);
        if (destination) {
            std::memcpy(destination, m_store + pos, static_cast<std::size_t>(chunk));
            destination += chunk;
        }
        InterlockedExchangeAdd(&m_read, chunk);
        if (pos + chunk == m_capacity)
            InterlockedExchangeAdd(&m_read, -m_capacity);
        remaining -= chunk;
    }
    // Only now may the writer reuse the space.
    InterlockedExchangeAdd(&m_fill, -n);
    return n;
}

const unsigned char *CircularBuffer::contiguous(long length) const
{
    if (length <= 0 || m_capacity == 0 || avail() < length)
        return nullptr;
    const long pos = tail();
    // With capacity 8 and the read position at 6, a length of 2 gives a pointer and a length of 3
    // gives null, even when 3 bytes are stored.
    return pos + length <= m_capacity ? m_store + pos : nullptr;
}

#pragma once

#include "utilities_global.h"

// A fixed-size byte ring for one writer thread and one reader thread, without a lock:
// only the writer moves the write position, only the reader the read position, and
// both change the fill count atomically. A capacity of 0 or less makes an unusable
// ring whose operations all do nothing; negative lengths are refused the same way.
class ORBIX_UTILITIES_EXPORT CircularBuffer
{
public:
    explicit CircularBuffer(long capacity);
    ~CircularBuffer();
    CircularBuffer(const CircularBuffer &) = delete;
    CircularBuffer &operator=(const CircularBuffer &) = delete;

    long avail() const; // bytes stored
    long head() const;  // write position
    long tail() const;  // read position
    long capacity() const { return m_capacity; }
    long space() const { return m_capacity - avail(); }

    long write(const unsigned char *source, long length);
    // A null destination drops the bytes.
    long read(unsigned char *destination, long length);
    // The stored bytes at the read position when length of them lie there without
    // wrapping; null otherwise. Consumes nothing: follow with read(nullptr, length).
    const unsigned char *contiguous(long length) const;

private:
    long load(const long &member) const;

    long m_write = 0;
    long m_read = 0;
    long m_fill = 0;
    unsigned char *m_store = nullptr;
    const long m_capacity;
};

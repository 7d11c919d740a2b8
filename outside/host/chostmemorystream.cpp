/*
 * Keeps a byte array behind one mutex: writes append at the end, reads advance a separate position
 * from the start, so neither disturbs the other. contents returns all the bytes, read or not.
 */
#include "chostmemorystream.h"

#include <algorithm>
#include <cstring>
#include <limits>

CHostMemoryStream_orbix::CHostMemoryStream_orbix(const QByteArray &contents)
    : m_bytes(contents)
{ }

QByteArray CHostMemoryStream_orbix::contents() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

HRESULT CHostMemoryStream_orbix::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (iid == IID_IUnknown_orbix) {
        addRef();
        *out = static_cast<IStream *>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT CHostMemoryStream_orbix::Read(void *buffer, ULONG count, ULONG *read)
{
    if (read)
        *read = 0;
    if (!buffer && count)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    // The position never passes the end, so left is not negative. With 10 bytes, position 8 and
    // count 4, taken is 2 and the result S_FALSE.
    const qsizetype left = m_bytes.size() - m_readPosition;
    const qsizetype taken = qsizetype(std::min<ULONG>(count, ULONG(left)));
    if (taken)
        std::memcpy(buffer, m_bytes.constData() + m_readPosition, std::size_t(taken));
    m_readPosition += taken;
    if (read)
        *read = ULONG(taken);
    return ULONG(taken) == count ? S_OK : S_FALSE;
}

HRESULT CHostMemoryStream_orbix::Write(const void *buffer, ULONG count, ULONG *written)
{
    if (written)
        *written = 0;
    if (!buffer && count)
        return E_POINTER;
    std::lock_guard lock(m_mutex);
    // Subtracting from the limit instead of adding count to the size keeps the check from
    // wrapping.
    if (count > ULONG(std::numeric_limits<int>::max()) - ULONG(m_bytes.size()))
        return E_OUTOFMEMORY;
    m_bytes.append(static_cast<const char *>(buffer), qsizetype(count));
    if (written)
        *written = count;
    return S_OK;
}

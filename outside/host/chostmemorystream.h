#pragma once

#include "chostcounted.h"
#include "host_global.h"

#include <istream.h>

#include <QByteArray>

#include <mutex>

// The stream a host hands to IPersistStream: bytes in memory, read from the start and
// written at the end. The host fills it from a session file before a load and writes
// it to the file after a successful save. Thread-safe.
class ORBIX_HOST_EXPORT CHostMemoryStream_orbix : public CHostCounted_orbix, public IStream
{
public:
    // Count 1 for the creator.
    explicit CHostMemoryStream_orbix(const QByteArray &contents = {});
    QByteArray contents() const;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
    // S_FALSE when fewer than count bytes were left.
    HRESULT Read(void *buffer, ULONG count, ULONG *read) override;
    HRESULT Write(const void *buffer, ULONG count, ULONG *written) override;

private:
    mutable std::mutex m_mutex;
    QByteArray m_bytes;
    qsizetype m_readPosition = 0;
};

#pragma once

#include <hresult.h>

#include <atomic>

// The count of a host object: 1 for its creator, deleted at 0.
class CHostCounted_orbix
{
public:
    CHostCounted_orbix(const CHostCounted_orbix &) = delete;
    CHostCounted_orbix &operator=(const CHostCounted_orbix &) = delete;

protected:
    CHostCounted_orbix() = default;
    virtual ~CHostCounted_orbix() = default;

    ULONG addRef() { return static_cast<ULONG>(m_count.fetch_add(1) + 1); }
    ULONG release()
    {
        const long count = m_count.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return static_cast<ULONG>(count);
    }

private:
    std::atomic<long> m_count{1};
};

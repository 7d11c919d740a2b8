#pragma once

#include <iunknown.h>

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

// IUnknown of a host object with one interface: QueryInterface answers IUnknown and
// the interface's own id.
template<class Interface, const V_GUID_orbix &InterfaceId>
class THostUnknown_orbix : public CHostCounted_orbix, public Interface
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown_orbix || iid == InterfaceId) {
            AddRef();
            *out = static_cast<Interface *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return addRef(); }
    ULONG Release() override { return release(); }
};

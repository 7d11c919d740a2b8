/*
 * Hands out the console model behind a counted object that holds it as a member, so the two are
 * created and destroyed together. A user of the model must keep a reference to the factory for as
 * long as it uses the model.
 */
#include "memapifactory.h"

#include <consolememapi.h>

#include <atomic>
#include <new>

namespace {

class CMemAPIFactory final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown_orbix) {
            AddRef();
            *object = static_cast<IUnknown *>(this);
            return S_OK;
        }
        // No AddRef here: this answer adds no reference, so no Release may be made for it.
        if (iid == IID_IMemAPI_orbix) {
            *object = static_cast<IMemAPI *>(&m_model);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG AddRef() override { return ++m_count; }

    ULONG Release() override
    {
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

private:
    ~CMemAPIFactory() = default;

    std::atomic<ULONG> m_count{1};
    CConsoleMemAPI_orbix m_model;
};

} // namespace

IUnknown *MemAPI_Factory()
{
    // Nothing may escape into the caller's library.
    try {
        return new CMemAPIFactory;
    } catch (...) {
        return nullptr;
    }
}

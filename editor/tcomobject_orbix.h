#pragma once

#include "editortrace.h"
#include "tinterfaceptr.h"

#include <combasics.h>
#include <iunknown.h>

// What one object answers to QueryInterface by itself, whether or not it is aggregated:
// the object, the interface id and the out pointer.
using InnerQueryFunction = HRESULT (*)(IUnknown *object, REFIID iid, void **out);

// The object that aggregates another: QueryInterface, AddRef and Release of the
// aggregated object go to it while its count is above 0.
struct TOuterObject_orbix
{
    IUnknown *object = nullptr;
    long *count = nullptr;
};

// The counted object of every host-facing interface of the editor: after the interface's
// table come the count (a new object starts at 1), the outer object (none when it stands
// alone) and the inner query function.
//
// Once the outer object's count has reached 0 an aggregated object falls back to its own
// count, so the outer object's destructor can release its aggregated objects and so
// delete them.
template<class Interface> class TComObject_orbix : public Interface
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (m_outer.object)
            return m_outer.object->QueryInterface(iid, out);
        return innerQueryInterface(iid, out);
    }

    ULONG AddRef() override
    {
        if (m_outer.object)
            return m_outer.object->AddRef();
        const long count = InterlockedExchangeAdd(&m_refCount, 1) + 1;
        EditorTrace("%s:: AddRef() yields:%ld", m_className, count);
        return static_cast<ULONG>(count);
    }

    ULONG Release() override
    {
        if (m_outer.object && InterlockedExchangeAdd(m_outer.count, 0) != 0)
            return m_outer.object->Release();
        // Once the count is down another thread may delete this object: read nothing of it after.
        const char *className = m_className;
        const long count = InterlockedExchangeAdd(&m_refCount, -1) - 1;
        EditorTrace("%s::Release() yields:%ld", className, count);
        if (count == 0)
            lastReleased();
        return static_cast<ULONG>(count);
    }

    // This object's own answer. The outer object asks its aggregated objects this way.
    HRESULT innerQueryInterface(REFIID iid, void **out) { return m_innerQuery(this, iid, out); }

    // Handed to the objects that this one aggregates.
    TOuterObject_orbix asOuter() { return {this, &m_refCount}; }

    long useCount() { return InterlockedExchangeAdd(&m_refCount, 0); }

    TComObject_orbix(const TComObject_orbix &) = delete;
    TComObject_orbix &operator=(const TComObject_orbix &) = delete;

protected:
    TComObject_orbix(const char *className, InnerQueryFunction innerQuery, TOuterObject_orbix outer = {})
        : m_outer(outer)
        , m_innerQuery(innerQuery)
        , m_className(className)
    {
        EditorTrace("%s::%s() Constructor called - useCount: %ld", className, className, m_refCount);
    }
    virtual ~TComObject_orbix() = default;

    // The count has reached 0. An aggregated object deletes itself; the component starts
    // its disposal instead.
    virtual void lastReleased() { delete this; }

    // The answer of an aggregated object's inner query function: IUnknown and its own
    // interface, counted through its table (and so on the outer object).
    static HRESULT answerOwnInterface(IUnknown *object, REFIID iid, REFIID ownIid, void **out)
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown_orbix || iid == ownIid) {
            object->AddRef();
            *out = object;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

private:
    long m_refCount = 1;
    TOuterObject_orbix m_outer;
    InnerQueryFunction m_innerQuery;
    const char *m_className;
};

// Asks an aggregated object for an interface by its inner query function; E_NOINTERFACE
// when the object is missing. The outer object made the object, so it is one of ours.
template<class Interface> HRESULT queryAggregated(const TInterfacePtr<Interface> &aggregated, REFIID iid, void **out)
{
    if (!aggregated)
        return E_NOINTERFACE;
    return static_cast<TComObject_orbix<Interface> *>(aggregated.get())->innerQueryInterface(iid, out);
}

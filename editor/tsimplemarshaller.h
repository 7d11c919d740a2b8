#pragma once

#include "genericeditor_global.h"

#include <hresult.h>
#include <tmarshallevent_orbix.h>

#include <QObject>

#include <memory>

class IUnknown;

// The parameters of one host call carried to the GUI thread: a counted reference to the
// called object, the call's arguments (in a derived class) and, once it has run, its
// result. The event that carries it owns it and deletes it on the GUI thread after the
// call, so the called object lives at least that long.
class ORBIX_GENERICEDITOR_EXPORT TSimpleMarshaller : public QObject
{
    Q_OBJECT

public:
    // Takes a reference to target (null allowed).
    explicit TSimpleMarshaller(IUnknown *target);
    ~TSimpleMarshaller() override;

    // Posts callback with params to the GUI thread. False when there is no GUI thread to
    // run it; params are then gone already (its reference released on this thread).
    static bool post(std::unique_ptr<TSimpleMarshaller> params, TMarshallEvent_orbix::Callback callback);

    // Raised when the call has run and again when the object is destroyed.
    void markDone();
    long doneMark() const;

    IUnknown *target() const { return m_target; }
    HRESULT result() const { return m_result; }
    void setResult(HRESULT result) { m_result = result; }

    TSimpleMarshaller(const TSimpleMarshaller &) = delete;
    TSimpleMarshaller &operator=(const TSimpleMarshaller &) = delete;

private:
    HRESULT m_result = S_OK;
    IUnknown *m_target = nullptr;
    mutable long m_done = 0;
};

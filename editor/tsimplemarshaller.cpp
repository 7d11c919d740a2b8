#include "tsimplemarshaller.h"

#include <appserver.h>
#include <combasics.h>
#include <iunknown.h>

#include <QCoreApplication>

namespace {

// A marshalled call that owns its parameter object: it is deleted with the event, after
// delivery on the GUI thread, or wherever an undelivered event is dropped.
class TOwningMarshallEvent : public TMarshallEvent_orbix
{
public:
    TOwningMarshallEvent(std::unique_ptr<TSimpleMarshaller> params, Callback callback)
        : TMarshallEvent_orbix(params.get(), callback)
        , m_params(std::move(params))
    { }

private:
    std::unique_ptr<TSimpleMarshaller> m_params;
};

} // namespace

TSimpleMarshaller::TSimpleMarshaller(IUnknown *target)
    : m_target(target)
{
    if (m_target)
        m_target->AddRef();
    // Made on the host's thread, used and destroyed on the GUI thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

TSimpleMarshaller::~TSimpleMarshaller()
{
    markDone();
    if (IUnknown *target = m_target) {
        m_target = nullptr;
        target->Release();
    }
}

bool TSimpleMarshaller::post(std::unique_ptr<TSimpleMarshaller> params, TMarshallEvent_orbix::Callback callback)
{
    return CAppServer_orbix::postMarshallEvent(new TOwningMarshallEvent(std::move(params), callback));
}

void TSimpleMarshaller::markDone()
{
    InterlockedExchangeAdd(&m_done, 1);
}

long TSimpleMarshaller::doneMark() const
{
    return InterlockedExchangeAdd(&m_done, 0);
}

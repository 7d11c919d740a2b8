#include "cguithreadhop_orbix.h"

#include <cappserver_orbix.h>
#include <cmarshallreceiver_orbix.h>
#include <nsutilities.h>
#include <tmarshallevent_orbix.h>

#include <atomic>

// The receiver of the posted calls. It lives and dies with its hop, on the GUI thread. A
// courier that dies first takes its pending call with it, so no code of the plug-in that
// made it runs once it is gone (the library may be unloaded by then).
class CGuiThreadHop_orbix::Courier final : public CMarshallReceiver_orbix
{
public:
    explicit Courier(std::function<void()> work)
        : m_work(std::move(work))
    { }

    void run() const
    {
        if (m_work)
            m_work();
    }

    static void delivered(QObject *target)
    {
        auto *courier = dynamic_cast<Courier *>(target);
        if (!courier)
            return;
        // Cleared before the work: a report that arrives while it runs posts again, so
        // its change is not lost. Sequentially consistent, as the reporter's exchange: a
        // release store could be seen after the work's read of the value, and a report
        // in between would find the call still pending and post nothing.
        courier->m_pending.exchange(false, std::memory_order_seq_cst);
        courier->run();
    }

    bool post()
    {
        if (m_pending.exchange(true, std::memory_order_seq_cst))
            return true;
        if (CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(this, &Courier::delivered), this))
            return true;
        m_pending.store(false, std::memory_order_release); // no GUI thread to reach now
        return false;
    }

    bool pending() const { return m_pending.load(std::memory_order_acquire); }

private:
    const std::function<void()> m_work;
    std::atomic<bool> m_pending{false};
};

CGuiThreadHop_orbix::CGuiThreadHop_orbix(std::function<void()> work)
    : m_courier(std::make_unique<Courier>(std::move(work)))
{ }

CGuiThreadHop_orbix::~CGuiThreadHop_orbix() = default;

bool CGuiThreadHop_orbix::onGuiThread()
{
    return NS_Utilities::mainThreadRunning();
}

void CGuiThreadHop_orbix::request()
{
    if (onGuiThread())
        m_courier->run();
    else
        m_courier->post();
}

bool CGuiThreadHop_orbix::requestDeferred()
{
    return m_courier->post();
}

bool CGuiThreadHop_orbix::isPending() const
{
    return m_courier->pending();
}

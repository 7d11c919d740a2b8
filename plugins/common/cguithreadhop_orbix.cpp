#include "cguithreadhop_orbix.h"

#include <nsutilities.h>
#include <tmarshallevent_orbix.h>

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <mutex>

// The target of the posted calls. It lives and dies with its hop, on the GUI thread. The
// calls are posted to the courier itself: a courier that dies first takes its pending
// call with it, so no code of the plug-in that made it runs once it is gone (the library
// may be unloaded by then).
class CGuiThreadHop_orbix::Courier final : public QObject
{
public:
    explicit Courier(std::function<void()> work)
        : m_work(std::move(work))
    {
        if (QCoreApplication *application = QCoreApplication::instance())
            moveToThread(application->thread());
    }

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
        // its change is not lost.
        courier->m_pending.store(false, std::memory_order_release);
        courier->run();
    }

    void post()
    {
        if (m_pending.exchange(true, std::memory_order_acq_rel))
            return;
        if (!QCoreApplication::instance()) {
            m_pending.store(false, std::memory_order_release); // no GUI thread to reach now
            return;
        }
        // Posted under the lock that delivery takes too: the event's fields, written on
        // this thread, are then visible to the GUI thread (and to ThreadSanitizer, which
        // cannot see Qt's own queue lock).
        std::lock_guard posting(m_postLock);
        QCoreApplication::postEvent(this, new TMarshallEvent_orbix(this, &Courier::delivered));
    }

    bool pending() const { return m_pending.load(std::memory_order_acquire); }

protected:
    bool event(QEvent *event) override
    {
        {
            std::lock_guard delivered(m_postLock);
        }
        if (!TMarshallEvent_orbix::isMarshallType(event->type()))
            return QObject::event(event);
        static_cast<TMarshallEvent_orbix *>(event)->process();
        return true;
    }

private:
    const std::function<void()> m_work;
    std::atomic<bool> m_pending{false};
    std::mutex m_postLock;
};

CGuiThreadHop_orbix::CGuiThreadHop_orbix(std::function<void()> work)
    : m_courier(std::make_unique<Courier>(std::move(work)))
{ }

CGuiThreadHop_orbix::~CGuiThreadHop_orbix() = default;

void CGuiThreadHop_orbix::request()
{
    if (NS_Utilities::mainThreadRunning())
        m_courier->run();
    else
        m_courier->post();
}

void CGuiThreadHop_orbix::requestDeferred()
{
    m_courier->post();
}

bool CGuiThreadHop_orbix::isPending() const
{
    return m_courier->pending();
}

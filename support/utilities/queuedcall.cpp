#include "queuedcall.h"

#include "tsanhandover.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class TQueuedCallEvent final : public QEvent
{
public:
    explicit TQueuedCallEvent(std::function<void()> call)
        : QEvent(eventType())
        , m_call(std::move(call))
    { }
    // An event dropped undelivered is freed on the receiver's thread too: take it first.
    ~TQueuedCallEvent() override { NS_Utilities::tsanAcquire(this); }

    TQueuedCallEvent(const TQueuedCallEvent &) = delete;
    TQueuedCallEvent &operator=(const TQueuedCallEvent &) = delete;

    static QEvent::Type eventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void run() const
    {
        if (m_call)
            m_call();
    }

private:
    const std::function<void()> m_call;
};

} // namespace

void CQueuedCallReceiver_orbix::queueCall(std::function<void()> call)
{
    auto *event = new TQueuedCallEvent(std::move(call));
    NS_Utilities::tsanRelease(event);
    QCoreApplication::postEvent(this, event);
}

bool CQueuedCallReceiver_orbix::event(QEvent *event)
{
    // Before the event is read at all: a queued one was written on the posting thread.
    NS_Utilities::tsanAcquire(event);
    if (event->type() != TQueuedCallEvent::eventType())
        return QObject::event(event);
    static_cast<TQueuedCallEvent *>(event)->run();
    return true;
}

#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QTimerEvent>

#include <functional>
#include <type_traits>
#include <utility>

namespace NSAddOnFrame {

// One delayed call, held by its owner: it goes with the owner, and deletes itself when it
// has fired (at once, as Qt's own single-shot timers do: no deferred delete to post).
class TDelayedCall final : public QObject
{
public:
    TDelayedCall(QObject *owner, int msec, std::function<void()> call)
        : QObject(owner)
        , m_call(std::move(call))
    {
        m_timer.start(msec, this);
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_timer.timerId()) {
            QObject::timerEvent(event);
            return;
        }
        m_timer.stop();
        const std::function<void()> call = std::move(m_call);
        // Gone before the call, which may delete the owner and so this.
        delete this;
        call();
    }

private:
    QBasicTimer m_timer;
    std::function<void()> m_call;
};

// Calls slot on owner once, msec from now (on owner's thread, which must be this one).
// QTimer::singleShot keeps its call in a timer of Qt's own, which outlives owner: when it
// fires or goes after the plug-in's library was unloaded, it runs the library's code for
// the call it holds. This call goes with owner, while the library is still there.
template <typename Owner, typename Slot>
void callLater(Owner *owner, int msec, Slot &&slot)
{
    std::function<void()> call;
    if constexpr (std::is_member_function_pointer_v<std::decay_t<Slot>>)
        call = [owner, slot] { (owner->*slot)(); };
    else
        call = std::forward<Slot>(slot);
    new TDelayedCall(owner, msec, std::move(call));
}

} // namespace NSAddOnFrame

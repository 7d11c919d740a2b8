#pragma once

#include <tmemproxy.h>

#include <QObject>

#include <atomic>
#include <functional>

// Follows a channel's patch to the head amp behind it, for the +48V switch and the gain
// knob: bound (with its control's tree) to the channel's patch, it asks the model's
// headAmpSource on every patch change and hands the control the address of that head
// amp's parameter (the block and parameter of info, "kRX812/kRX812Phantom1", at the
// element slot x 8 + port), or an empty address when the channel has none. Reports from
// another thread are carried to the GUI thread, one pending at a time.
class CHeadAmpFollower : public QObject, public TMemProxy_orbix
{
public:
    using Apply = std::function<void(const QString &headAmpAddress)>;

    CHeadAmpFollower(QObject *control, Apply apply);
    ~CHeadAmpFollower() override;

    void setInfo(const QString &info) { m_info = info; }
    QString info() const { return m_info; }

    void parameterChanged(const TParameterKey &key, int value) override;
    void unbindFromModel() { unbind(); }
    // GUI thread: asks the model again.
    void follow();

private:
    static void deliver(QObject *target);

    Apply m_apply;
    QString m_info;
    std::atomic<bool> m_pending{false};
};

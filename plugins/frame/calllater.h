#pragma once

#include <QObject>
#include <QTimer>

#include <utility>

namespace NSAddOnFrame {

// Calls slot on owner once, msec from now, from a timer that owner holds. QTimer::singleShot
// keeps its call in a timer of Qt's own, which outlives owner: when it fires or goes after
// the plug-in's library was unloaded, it runs the library's code for the call it holds.
// This timer, its call and its connection go with owner, while the library is still there.
template <typename Owner, typename Slot>
void callLater(Owner *owner, int msec, Slot &&slot)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, std::forward<Slot>(slot));
    QObject::connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(msec);
}

} // namespace NSAddOnFrame

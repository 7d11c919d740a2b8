#pragma once

#include "platform_global.h"

#include <functional>

// The host application's event loop: timers that fire on the thread running the loop.
// The host drives the loop; the editor only installs timers into it.
namespace NS_Platform {

struct EventLoopTimer;
using EventLoopTimerRef = EventLoopTimer *;
using EventLoopTimerProc = void (*)(EventLoopTimerRef timer, void *userData);
using EventTimerInterval = double; // seconds

// interval 0 makes a one-shot timer. A timer may be removed from any thread, also from
// inside its own callback; it never fires after RemoveEventLoopTimer has returned on
// the loop's thread.
ORBIX_PLATFORM_EXPORT OSStatus InstallEventLoopTimer(EventTimerInterval firstDelay,
                                                     EventTimerInterval interval,
                                                     EventLoopTimerProc proc, void *userData,
                                                     EventLoopTimerRef *outTimer);
ORBIX_PLATFORM_EXPORT OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// Makes the timer due after nextFire seconds (0: at the loop's next pass) and wakes the
// loop; its interval is kept. Any thread. paramErr for a timer that is not installed.
ORBIX_PLATFORM_EXPORT OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);

// Runs every timer that is due now, on the calling thread; returns how many fired.
// Nested event loops (a modal dialog) call it to keep the host's timers alive.
ORBIX_PLATFORM_EXPORT int FireDueEventLoopTimers();

// One pass of the loop: fire due timers, then wait until the next timer is due, the
// loop is woken, or maxWaitMs has passed.
ORBIX_PLATFORM_EXPORT void RunEventLoopOnce(int maxWaitMs);
// Runs passes until done() is true (checked after each pass) or the time is out.
ORBIX_PLATFORM_EXPORT bool RunEventLoopUntil(const std::function<bool()> &done, int timeoutMs);
// Runs until QuitApplicationEventLoop.
ORBIX_PLATFORM_EXPORT void RunApplicationEventLoop();
ORBIX_PLATFORM_EXPORT void QuitApplicationEventLoop();
ORBIX_PLATFORM_EXPORT void WakeEventLoop();

// Number of installed timers, and one of them in the order installed, or null (for tests
// and diagnostics).
ORBIX_PLATFORM_EXPORT int InstalledEventLoopTimerCount();
ORBIX_PLATFORM_EXPORT EventLoopTimerRef InstalledEventLoopTimer(int index);

} // namespace NS_Platform

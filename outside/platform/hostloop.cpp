/*
 * Runs timers on whichever thread drives the loop, while other threads may install, remove or
 * reschedule them. A pass in RunEventLoopOnce fires what is due and then sleeps on a condition
 * variable until the next due time or a wake. The timer list and the woken flag share one mutex,
 * which is released while callbacks run, so callbacks may use these functions and even run nested
 * passes.
 */
#include "hostloop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace NS_Platform {

using Clock = std::chrono::steady_clock;

struct EventLoopTimer
{
    Clock::time_point due;
    Clock::duration interval;
    EventLoopTimerProc proc = nullptr;
    void *userData = nullptr;
    bool removed = false; // guarded by the loop's mutex
};

namespace {

struct LoopState
{
    std::mutex mutex;
    std::condition_variable wake;
    // Guarded by the mutex. It records a wake that arrives while no thread is waiting, so the next
    // wait returns at once.
    bool woken = false;
    std::vector<std::shared_ptr<EventLoopTimer>> timers;
    std::atomic<bool> quit{false};
};

LoopState &state()
{
    static LoopState s;
    return s;
}

// Negative values count as zero; 0.25 becomes 250 ms in clock ticks.
Clock::duration toDuration(EventTimerInterval seconds)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
}

} // namespace

OSStatus InstallEventLoopTimer(EventTimerInterval firstDelay, EventTimerInterval interval,
                               EventLoopTimerProc proc, void *userData, EventLoopTimerRef *outTimer)
{
    if (!proc || !outTimer || firstDelay < 0 || interval < 0)
        return paramErr;
    auto timer = std::make_shared<EventLoopTimer>();
    timer->due = Clock::now() + toDuration(firstDelay);
    timer->interval = toDuration(interval);
    timer->proc = proc;
    timer->userData = userData;
    {
        LoopState &s = state();
        std::lock_guard lock(s.mutex);
        s.timers.push_back(timer);
        *outTimer = timer.get();
        // A loop already asleep chose its wake-up time without this timer, so it has to start a
        // new pass and choose again.
        s.woken = true;
    }
    state().wake.notify_all();
    return noErr;
}

// The installed timer behind a reference; the caller holds the loop's lock.
static auto installedTimer(LoopState &s, EventLoopTimerRef timer)
{
    // Matches by address without dereferencing the reference, so one whose timer is gone is simply
    // not found.
    return std::find_if(s.timers.begin(), s.timers.end(), [timer](const auto &t) { return t.get() == timer; });
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer)
{
    LoopState &s = state();
    std::lock_guard lock(s.mutex);
    auto it = installedTimer(s, timer);
    if (it == s.timers.end())
        return paramErr;
    (*it)->removed = true;
    s.timers.erase(it); // a firing pass still holds its own reference
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire)
{
    if (nextFire < 0)
        return paramErr;
    LoopState &s = state();
    {
        std::lock_guard lock(s.mutex);
        auto it = installedTimer(s, timer);
        if (it == s.timers.end())
            return paramErr;
        (*it)->due = Clock::now() + toDuration(nextFire);
        s.woken = true;
    }
    s.wake.notify_all();
    return noErr;
}

// Collects the due timers under the lock, then calls them one by one without it. The shared
// pointers in the list keep each timer alive until the pass ends, even when a callback removes it.
int FireDueEventLoopTimers()
{
    LoopState &s = state();
    std::vector<std::shared_ptr<EventLoopTimer>> due;
    const auto now = Clock::now();
    {
        std::lock_guard lock(s.mutex);
        for (const auto &t : s.timers) {
            // The next due time counts from this pass, not from the missed one: a 1 s timer due at
            // 10.0 and seen at 10.3 is next due at 11.3, and missed intervals are not made up.
            if (t->due <= now) {
                due.push_back(t);
                // Rescheduled before it runs, so a nested pass inside the callback sees
                // it due again only after one interval.
                t->due = now + t->interval;
            }
        }
    }
    int fired = 0;
    for (const auto &t : due) {
        EventLoopTimerProc proc;
        void *userData;
        {
            std::lock_guard lock(s.mutex);
            // An earlier callback, another thread, or a nested pass that already fired this
            // one-shot may have removed the timer since it was collected.
            if (t->removed)
                continue;
            proc = t->proc;
            userData = t->userData;
            if (t->interval == Clock::duration::zero()) {
                // One-shot: gone before it runs, so its callback may install a new one.
                t->removed = true;
                s.timers.erase(std::remove(s.timers.begin(), s.timers.end(), t), s.timers.end());
            }
        }
        // A one-shot is no longer installed here, so rescheduling it from its own callback gives
        // paramErr.
        proc(t.get(), userData);
        ++fired;
    }
    return fired;
}

void RunEventLoopOnce(int maxWaitMs)
{
    FireDueEventLoopTimers();
    LoopState &s = state();
    std::unique_lock lock(s.mutex);
    auto until = Clock::now() + std::chrono::milliseconds(std::max(0, maxWaitMs));
    // With maxWaitMs 100 and a timer due in 30 ms, the wait lasts at most about 30 ms; an overdue
    // timer ends it immediately.
    for (const auto &t : s.timers)
        until = std::min(until, t->due);
    // The predicate ignores spurious wake-ups and skips the wait if a callback of this same pass
    // installed a timer.
    s.wake.wait_until(lock, until, [&s] { return s.woken; });
    s.woken = false;
}

bool RunEventLoopUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Less than 1 ms left truncates to 0 and ends the loop, so a timeout of 0 runs no pass.
        // The result comes from one last look at done().
        if (left.count() <= 0)
            return done();
        // Capped at 10 ms so that done() is polled even when nothing wakes the loop.
        RunEventLoopOnce(static_cast<int>(std::min<long long>(left.count(), 10)));
    }
    return true;
}

void RunApplicationEventLoop()
{
    LoopState &s = state();
    // Cleared on entry, so the loop can be run again after an earlier quit.
    s.quit = false;
    while (!s.quit.load())
        RunEventLoopOnce(100);
}

void QuitApplicationEventLoop()
{
    // Set before the wake, so a sleeping loop finds it on waking instead of sitting out its 100
    // ms.
    state().quit = true;
    WakeEventLoop();
}

void WakeEventLoop()
{
    LoopState &s = state();
    {
        std::lock_guard lock(s.mutex);
        s.woken = true;
    }
    s.wake.notify_all();
}

int InstalledEventLoopTimerCount()
{
    LoopState &s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.timers.size());
}

// The reference does not keep the timer alive, and indexes shift down when an earlier timer is
// removed.
EventLoopTimerRef InstalledEventLoopTimer(int index)
{
    LoopState &s = state();
    std::lock_guard lock(s.mutex);
    return index >= 0 && index < static_cast<int>(s.timers.size()) ? s.timers[std::size_t(index)].get() : nullptr;
}

} // namespace NS_Platform

/*
 * Delivers an event through a chain of handlers in which each one decides whether the rest see it.
 * SendEventToApplication copies the chain under the mutex and starts callFrom at index 0; a
 * handler goes further by giving the reference it received to CallNextEventHandler. Handlers run
 * without the lock, so they may install or remove handlers, which changes later deliveries but not
 * the current one.
 */
#include "hostevents.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace NS_Platform {

struct EventHandler
{
    EventHandlerProc proc;
    void *userData;
};

// A position in one delivery's snapshot of the chain.
struct EventHandlerCall
{
    const std::vector<std::shared_ptr<EventHandler>> *chain;
    std::size_t index;
};

namespace {

std::mutex &chainMutex()
{
    static std::mutex m;
    return m;
}

std::vector<std::shared_ptr<EventHandler>> &chain()
{
    static std::vector<std::shared_ptr<EventHandler>> c; // last installed first
    return c;
}

OSStatus callFrom(const std::vector<std::shared_ptr<EventHandler>> &handlers, std::size_t index, EventRef event)
{
    if (index >= handlers.size())
        return eventNotHandledErr;
    // Lives in this stack frame, so a handler must not keep the reference after it returns. With
    // two handlers, the first gets index 1 and the second index 2, where passing on gives
    // eventNotHandledErr.
    EventHandlerCall next{&handlers, index + 1};
    const auto &h = handlers[index];
    return h->proc(&next, event, h->userData);
}

} // namespace

OSStatus InstallApplicationEventHandler(EventHandlerProc proc, void *userData, EventHandlerRef *outHandler)
{
    if (!proc)
        return paramErr;
    auto handler = std::make_shared<EventHandler>(EventHandler{proc, userData});
    std::lock_guard lock(chainMutex());
    chain().insert(chain().begin(), handler);
    if (outHandler)
        *outHandler = handler.get();
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler)
{
    std::lock_guard lock(chainMutex());
    auto &c = chain();
    // Compares addresses only, so an unknown or null reference is never dereferenced.
    auto it = std::find_if(c.begin(), c.end(), [handler](const auto &h) { return h.get() == handler; });
    if (it == c.end())
        return paramErr;
    c.erase(it);
    return noErr;
}

OSStatus SendEventToApplication(EventRef event)
{
    if (!event)
        return paramErr;
    // Shared ownership keeps a handler's record alive until this delivery ends, even if it is
    // removed meanwhile.
    std::vector<std::shared_ptr<EventHandler>> snapshot;
    {
        std::lock_guard lock(chainMutex());
        snapshot = chain();
    }
    return callFrom(snapshot, 0, event);
}

OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event)
{
    if (!next || !event)
        return paramErr;
    return callFrom(*next->chain, next->index, event);
}

std::uint32_t GetEventClass(EventRef event)
{
    return event ? event->eventClass : 0;
}

} // namespace NS_Platform

#pragma once

#include "platform_global.h"

// The host's chain of application event handlers. The handler installed last is asked
// first; it may pass the event on to the next one, which may answer that it did not
// handle it (eventNotHandledErr).
namespace NS_Platform {

inline constexpr std::uint32_t fourCharCode(const char (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16)
           | (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

inline constexpr std::uint32_t kEventClassApplication = fourCharCode("appl");
inline constexpr std::uint32_t kEventClassAppleEvent = fourCharCode("eppc");
inline constexpr std::uint32_t kEventClassCommand = fourCharCode("cmds");
inline constexpr std::uint32_t kEventClassMenu = fourCharCode("menu");
inline constexpr std::uint32_t kEventClassMouse = fourCharCode("mous");
inline constexpr std::uint32_t kEventClassKeyboard = fourCharCode("keyb");
inline constexpr std::uint32_t kEventClassWindow = fourCharCode("wind");

struct HostEvent
{
    std::uint32_t eventClass = 0;
    std::uint32_t kind = 0;
};
using EventRef = HostEvent *;

struct EventHandlerCall;
using EventHandlerCallRef = EventHandlerCall *;
struct EventHandler;
using EventHandlerRef = EventHandler *;
using EventHandlerProc = OSStatus (*)(EventHandlerCallRef next, EventRef event, void *userData);

ORBIX_PLATFORM_EXPORT OSStatus InstallApplicationEventHandler(EventHandlerProc proc, void *userData,
                                                              EventHandlerRef *outHandler);
ORBIX_PLATFORM_EXPORT OSStatus RemoveEventHandler(EventHandlerRef handler);

// Delivers an event to the chain, starting with the handler installed last.
// eventNotHandledErr when no handler took it.
ORBIX_PLATFORM_EXPORT OSStatus SendEventToApplication(EventRef event);
ORBIX_PLATFORM_EXPORT OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event);
ORBIX_PLATFORM_EXPORT std::uint32_t GetEventClass(EventRef event);

} // namespace NS_Platform

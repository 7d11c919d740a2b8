#pragma once

#include "platform_global.h"

// The host application's windows, as records: a window is known by its id and has a
// content rectangle in screen coordinates. The editor only reads them; the host makes,
// moves and disposes of them. Thread-safe.
namespace NS_Platform {

// In the host's order: top, left, bottom, right.
struct Rect
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

struct HostWindow;
using WindowRef = HostWindow *;

enum WindowRegionCode : std::uint16_t {
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
};

inline constexpr OSStatus errInvalidWindowRef = -5600;

// A new window whose content covers bounds (width and height at least 1).
ORBIX_PLATFORM_EXPORT OSStatus CreateHostWindow(const Rect &contentBounds, WindowRef *outWindow);
ORBIX_PLATFORM_EXPORT OSStatus DisposeHostWindow(WindowRef window);
// The structure region is the content region: host windows here have no frame of
// their own.
ORBIX_PLATFORM_EXPORT OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect *outBounds);
ORBIX_PLATFORM_EXPORT OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect &bounds);

// The id by which a window is handed across interfaces (pointer-wide), and back. An id
// that names no live window gives null: ids are never dereferenced unchecked.
ORBIX_PLATFORM_EXPORT std::uintptr_t GetHostWindowId(WindowRef window);
ORBIX_PLATFORM_EXPORT WindowRef HostWindowFromId(std::uintptr_t id);

} // namespace NS_Platform

/*
 * Keeps host windows as heap records and a set of the live pointers that decides whether a
 * reference may be used. Creating a window adds its pointer and disposing removes it; reading or
 * changing bounds looks the pointer up under the mutex before touching the record.
 */
#include "hostwindows.h"

#include <mutex>
#include <unordered_set>

namespace NS_Platform {

struct HostWindow
{
    Rect content;
};

namespace {

std::mutex windowsMutex;
std::unordered_set<HostWindow *> liveWindows;

// Zero or negative extents are refused: left 10 with right 10 fails, right 11 passes.
bool validBounds(const Rect &bounds)
{
    return bounds.right > bounds.left && bounds.bottom > bounds.top;
}

bool validRegion(WindowRegionCode region)
{
    return region == kWindowStructureRgn || region == kWindowContentRgn;
}

} // namespace

OSStatus CreateHostWindow(const Rect &contentBounds, WindowRef *outWindow)
{
    if (!outWindow)
        return paramErr;
    *outWindow = nullptr;
    if (!validBounds(contentBounds))
        return paramErr;
    auto *window = new HostWindow{contentBounds};
    std::lock_guard lock(windowsMutex);
    liveWindows.insert(window);
    *outWindow = window;
    return noErr;
}

OSStatus DisposeHostWindow(WindowRef window)
{
    {
        std::lock_guard lock(windowsMutex);
        // Leaving the set comes before the delete, so other calls stop accepting the pointer
        // first, and of two disposals only one reaches the delete. Null is never in the set.
        if (!liveWindows.erase(window))
            return errInvalidWindowRef;
    }
    delete window;
    return noErr;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect *outBounds)
{
    if (!outBounds || !validRegion(region))
        return paramErr;
    // Held through the copy, so the window cannot be disposed of between the check and the read.
    std::lock_guard lock(windowsMutex);
    if (!liveWindows.count(window))
        return errInvalidWindowRef;
    *outBounds = window->content;
    return noErr;
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect &bounds)
{
    if (!validRegion(region) || !validBounds(bounds))
        return paramErr;
    std::lock_guard lock(windowsMutex);
    if (!liveWindows.count(window))
        return errInvalidWindowRef;
    window->content = bounds;
    return noErr;
}

std::uintptr_t GetHostWindowId(WindowRef window)
{
    // The id is the pointer's value, unchecked here; HostWindowFromId does the lookup.
    return reinterpret_cast<std::uintptr_t>(window);
}

WindowRef HostWindowFromId(std::uintptr_t id)
{
    auto *window = reinterpret_cast<HostWindow *>(id);
    std::lock_guard lock(windowsMutex);
    return liveWindows.count(window) ? window : nullptr;
}

} // namespace NS_Platform

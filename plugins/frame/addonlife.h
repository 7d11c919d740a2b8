#pragma once

// What of a plug-in library is alive: its plug-in objects and its windows (a closed window
// may still wait for its deferred delete). The editor unloads the library only while the
// count is zero, read through the exported orbix_live_count.
namespace NSAddOnFrame {

void liveObjectMade() noexcept;
void liveObjectGone() noexcept;
long liveObjects() noexcept;

// A member or base that counts its owner as alive, from its construction to the end of
// its destruction.
class TLiveObject
{
public:
    TLiveObject() noexcept { liveObjectMade(); }
    TLiveObject(const TLiveObject &) noexcept { liveObjectMade(); }
    TLiveObject &operator=(const TLiveObject &) noexcept = default;
    ~TLiveObject() { liveObjectGone(); }
};

} // namespace NSAddOnFrame

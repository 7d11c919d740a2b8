#include "addonlife.h"

#include <igenericeditorplugininterface_orbix.h>

#include <atomic>

namespace {
// One per library: each plug-in carries its own copy of the frame.
std::atomic<long> liveCount{0};
} // namespace

namespace NSAddOnFrame {

void liveObjectMade() noexcept
{
    liveCount.fetch_add(1);
}

void liveObjectGone() noexcept
{
    liveCount.fetch_sub(1);
}

long liveObjects() noexcept
{
    return liveCount.load();
}

} // namespace NSAddOnFrame

extern "C" __attribute__((visibility("default"))) long orbix_live_count()
{
    return NSAddOnFrame::liveObjects();
}

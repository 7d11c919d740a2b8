/*
 * Keeps one process-wide table of plug-in factories and makes instances through it. A factory is
 * registered first and then given its types; CFPlugInInstanceCreate calls it only for a type
 * declared that way. One mutex guards the table, and the exported functions take it themselves.
 */
#include "cfplugin.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace NS_Platform {

namespace {

struct Factory
{
    V_GUID_orbix id;
    CFPlugInFactoryFunction function;
    std::vector<V_GUID_orbix> types;
};

std::mutex &registryMutex()
{
    static std::mutex m;
    return m;
}

std::vector<Factory> &registry()
{
    static std::vector<Factory> r;
    return r;
}

// The caller holds the registry lock. The pointer leads into the vector, so a later push_back or
// erase can invalidate it.
Factory *findFactory(const V_GUID_orbix &id)
{
    auto &r = registry();
    auto it = std::find_if(r.begin(), r.end(), [&id](const Factory &f) { return f.id == id; });
    return it == r.end() ? nullptr : &*it;
}

} // namespace

bool CFPlugInRegisterFactoryFunction(const V_GUID_orbix &factoryId, CFPlugInFactoryFunction function)
{
    if (!function)
        return false;
    std::lock_guard lock(registryMutex());
    // A known id is refused, so the first function and its declared types stay as they were.
    if (findFactory(factoryId))
        return false;
    registry().push_back(Factory{factoryId, function, {}});
    return true;
}

bool CFPlugInRegisterPlugInType(const V_GUID_orbix &factoryId, const V_GUID_orbix &typeId)
{
    std::lock_guard lock(registryMutex());
    Factory *f = findFactory(factoryId);
    if (!f)
        return false;
    // Declaring a type twice succeeds and leaves a single entry.
    if (std::find(f->types.begin(), f->types.end(), typeId) == f->types.end())
        f->types.push_back(typeId);
    return true;
}

bool CFPlugInUnregisterFactory(const V_GUID_orbix &factoryId)
{
    std::lock_guard lock(registryMutex());
    auto &r = registry();
    auto it = std::find_if(r.begin(), r.end(), [&factoryId](const Factory &f) { return f.id == factoryId; });
    if (it == r.end())
        return false;
    r.erase(it);
    return true;
}

void *CFPlugInInstanceCreate(void *allocator, const V_GUID_orbix &factoryId, const V_GUID_orbix &typeId)
{
    // Copied out under the lock, because the Factory entry may move or be erased once the lock is
    // released.
    CFPlugInFactoryFunction function = nullptr;
    {
        std::lock_guard lock(registryMutex());
        Factory *f = findFactory(factoryId);
        if (!f || std::find(f->types.begin(), f->types.end(), typeId) == f->types.end())
            return nullptr;
        function = f->function;
    }
    // Called without the lock: a factory may register further factories.
    return function(allocator, typeId);
}

} // namespace NS_Platform

/*
 * Basic support for COM-style interfaces: an atomic add, UTF-16 strings copied into malloc memory,
 * and plug-in instances that are created, initialised if they allow it, and handed over with one
 * reference.
 */
#include "combasics.h"

#include "nsutilities.h"

#include <cfplugin.h>

#include <QString>

#include <cstdlib>
#include <cstring>

long InterlockedExchangeAdd(long *target, long increment)
{
    // Returns the old value: adding -1 to a count of 1 returns 1 and leaves 0.
    return __atomic_fetch_add(target, increment, __ATOMIC_SEQ_CST);
}

namespace NS_Utilities {
int wideStrLen(const unsigned short *text)
{
    if (!text)
        return 0;
    int n = 0;
    while (text[n])
        ++n;
    return n;
}
} // namespace NS_Utilities

namespace {
unsigned short *copyOLEString(const void *units, std::size_t length)
{
    auto *block = static_cast<unsigned short *>(std::malloc((length + 1) * sizeof(unsigned short)));
    if (!block)
        return nullptr;
    // A null text arrives with length 0, and memcpy must not be given a null pointer even for zero
    // bytes.
    if (length)
        std::memcpy(block, units, length * sizeof(unsigned short));
    block[length] = 0;
    return block;
}
} // namespace

unsigned short *CreateOLEString(const unsigned short *text)
{
    return copyOLEString(text, static_cast<std::size_t>(NS_Utilities::wideStrLen(text)));
}

unsigned short *CreateOLEString(const QString &text)
{
    return copyOLEString(text.utf16(), static_cast<std::size_t>(text.size()));
}

IUnknown *CreateIUnknown(const V_GUID_orbix &typeId, const V_GUID_orbix &factoryId)
{
    auto *instance = static_cast<IUnknown *>(NS_Platform::CFPlugInInstanceCreate(nullptr, factoryId, typeId));
    if (!instance)
        return nullptr;
    void *found = nullptr;
    if (FAILED(instance->QueryInterface(IID_IInstanceInitialise_orbix, &found)))
        return instance; // used uninitialised
    auto *init = static_cast<IInstanceInitialise *>(found);
    if (!init || FAILED(init->initialiseInstance(factoryId, typeId))) {
        // Gives up the reference from creation; init still holds the one from QueryInterface, so
        // it stays valid until its own Release below.
        instance->Release();
        instance = nullptr;
    }
    if (init)
        init->Release();
    return instance;
}

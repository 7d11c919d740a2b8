#include "macloaderfactory.h"

#include "compimpinitialise.h"

#include <impinitialise.h>

#include <cfplugin.h>

static_assert(std::is_same_v<decltype(&MacLoaderFactory), NS_Platform::CFPlugInFactoryFunction>,
              "the host registers MacLoaderFactory as a plug-in factory");

void *MacLoaderFactory(void *, const V_GUID_orbix &typeId)
{
    // The property page type (kPropertyPageTypeId_orbix) is made here once the page
    // exists; until then the host gets no page.
    if (!(typeId == IID_IMPInitialise_orbix))
        return nullptr;
    CompIMPInitialise *component = nullptr;
    try {
        component = new CompIMPInitialise;
        component->initialise();
        return static_cast<IUnknown *>(static_cast<IMPInitialise *>(component));
    } catch (...) {
        if (component)
            component->Release();
        return nullptr;
    }
}

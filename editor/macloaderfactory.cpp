/*
 * Maps a requested type id to a new property page or a new, initialised component, and turns
 * exceptions into null so that none crosses the C boundary.
 */
#include "macloaderfactory.h"

#include "compimpinitialise.h"
#include "compipropertypage.h"
#include "editorclassids.h"

#include <impinitialise.h>

#include <cfplugin.h>

static_assert(std::is_same_v<decltype(&MacLoaderFactory), NS_Platform::CFPlugInFactoryFunction>,
              "the host registers MacLoaderFactory as a plug-in factory");

void *MacLoaderFactory(void *, const V_GUID_orbix &typeId)
{
    try {
        if (typeId == kPropertyPageTypeId_orbix)
            return static_cast<IUnknown *>(static_cast<IPropertyPage *>(new CompIPropertyPage));
        if (!(typeId == IID_IMPInitialise_orbix))
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    CompIMPInitialise *component = nullptr;
    try {
        component = new CompIMPInitialise;
        component->initialise();
        return static_cast<IUnknown *>(static_cast<IMPInitialise *>(component));
    } catch (...) {
        // If initialise() threw, the component still holds its creation reference and would leak;
        // if construction threw, the pointer is still null.
        if (component)
            component->Release();
        return nullptr;
    }
}

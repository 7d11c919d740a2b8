#include "taddondescriptor.h"

#include "pluginunload.h"

#include <igenericeditorplugininterface_orbix.h>

#include <QLibrary>

TAddOnDescriptor::TAddOnDescriptor(const QDir &folder, QLibrary *library, IGenericEditorPluginInterface_orbix *addOn)
    : library(library)
    , addOn(addOn)
    , folder(folder)
    , m_liveCount(library ? reinterpret_cast<OrbixLiveCountFunction>(library->resolve(kOrbixLiveCountSymbol)) : nullptr)
{ }

TAddOnDescriptor::~TAddOnDescriptor()
{
    if (IGenericEditorPluginInterface_orbix *object = addOn) {
        addOn = nullptr;
        object->Release();
    }
    // Windows of the plug-in may outlive its object: the library goes when they are gone.
    if (QLibrary *file = library) {
        library = nullptr;
        NSPlugInUnload::unloadWhenUnused(file, m_liveCount);
    }
}

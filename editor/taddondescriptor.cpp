#include "taddondescriptor.h"

#include <igenericeditorplugininterface_orbix.h>

#include <QLibrary>

TAddOnDescriptor::TAddOnDescriptor(const QDir &folder, QLibrary *library, IGenericEditorPluginInterface_orbix *addOn)
    : library(library)
    , addOn(addOn)
    , folder(folder)
{
}

TAddOnDescriptor::~TAddOnDescriptor()
{
    if (IGenericEditorPluginInterface_orbix *object = addOn) {
        addOn = nullptr;
        object->Release();
    }
    // Deleting a QLibrary leaves the file loaded: unload it explicitly.
    if (QLibrary *file = library) {
        library = nullptr;
        file->unload();
        delete file;
    }
}

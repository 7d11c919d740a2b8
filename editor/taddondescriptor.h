#pragma once

#include "genericeditor_global.h"

#include <guid.h>
#include <igenericeditorplugininterface_orbix.h>

#include <QDir>

class QLibrary;

// The editor's record of one loaded plug-in. It owns the library and the one reference
// to the plug-in object that came from the plug-in's factory. A descriptor pointer names
// its plug-in for the whole life of the component (menu items carry it).
class ORBIX_GENERICEDITOR_EXPORT TAddOnDescriptor
{
public:
    TAddOnDescriptor(const QDir &folder, QLibrary *library, IGenericEditorPluginInterface_orbix *addOn);
    // Releases the object first, then unloads the library: the object's code lives in it.
    // A library whose windows are still alive goes once they are gone.
    ~TAddOnDescriptor();

    TAddOnDescriptor(const TAddOnDescriptor &) = delete;
    TAddOnDescriptor &operator=(const TAddOnDescriptor &) = delete;

    // Zero when loaded; the menu build sets the class id of the plug-in's entries.
    V_GUID_orbix classId;
    QLibrary *library;
    IGenericEditorPluginInterface_orbix *addOn;
    // The folder that holds the plug-in file.
    QDir folder;

private:
    // The library's count of live objects and windows; null when it offers none.
    OrbixLiveCountFunction m_liveCount;
};

#pragma once

class IClientServices;
class IGenericEditorPluginInterface_orbix;

// What an editor window may ask of the plug-in object that made it. A window and its
// plug-in object live in one library, so this interface never crosses a library.
class IAddOnOwner_orbix
{
public:
    // The plug-in object as the editor knows it, without a reference.
    virtual IGenericEditorPluginInterface_orbix *addOnInterface() = 0;
    // The editor's services as initialise kept them; null before initialise and for a
    // variant that keeps none.
    virtual IClientServices *clientServices() const = 0;

protected:
    ~IAddOnOwner_orbix() = default;
};

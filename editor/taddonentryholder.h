#pragma once

#include <igenericeditorplugininterface_orbix.h>
#include <nsutilities.h>
#include <taddonentry.h>

#include <utility>

// An entry record, given back to the plug-in that made it when the holder goes.
struct TEntryHolder
{
    IGenericEditorPluginInterface_orbix *owner = nullptr;
    TAddOnEntry *entry = nullptr;

    TEntryHolder(IGenericEditorPluginInterface_orbix *owner, TAddOnEntry *entry)
        : owner(owner)
        , entry(entry)
    { }
    ~TEntryHolder() { release(); }
    TEntryHolder(const TEntryHolder &) = delete;
    TEntryHolder &operator=(const TEntryHolder &) = delete;

    void release()
    {
        if (TAddOnEntry *record = std::exchange(entry, nullptr))
            owner->freeEntry(record);
    }
};

// Entry index of addOn; with Control held, the entry as its menu item shows it.
inline TAddOnEntry *fetchAddOnEntry(IGenericEditorPluginInterface_orbix *addOn, int index, unsigned modifiers)
{
    if (!addOn)
        return nullptr;
    return modifiers & NS_Utilities::kControlButton ? addOn->getMenuEntry(index, nullptr)
                                                    : addOn->getEntry(index, nullptr);
}

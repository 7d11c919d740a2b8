#pragma once

#include "genericeditor_global.h"

#include <QList>
#include <QString>

class TAddOnDescriptor;

// The component's plug-ins, in load order. The list owns its descriptors and destroys
// them in load order, so the first plug-in loaded is released and unloaded first. Filled
// once when the component is made; read later under the component's owner lock or on the
// GUI thread.
class ORBIX_GENERICEDITOR_EXPORT TAddOnList
{
public:
    TAddOnList() = default;
    ~TAddOnList();

    TAddOnList(const TAddOnList &) = delete;
    TAddOnList &operator=(const TAddOnList &) = delete;

    // The plug-in folder of a bundle from the path of its Resources folder
    // (<bundle>/Contents/Resources): Resources/Plugins/ directly inside the bundle folder.
    // Empty for an empty path: that names no bundle, not the current folder.
    static QString plugInFolder(const QString &resourcesPath);
    // The plug-in folder of the editor's own bundle, found by the editor's identifier and
    // never by the host's; empty when the bundle cannot be found.
    static QString editorPlugInFolder();

    // Loads every plug-in file below folder: names ending in ".dylib" in any case, each
    // folder's entries in name order without regard to case, sub-folders at their place,
    // symbolic links left out. A file that does not load, has no orbix_factory or whose
    // factory gives no object is unloaded again and passed over. An empty folder name
    // scans nothing. Returns the number of plug-ins added.
    int loadFolder(const QString &folder);

    qsizetype size() const { return m_descriptors.size(); }
    bool isEmpty() const { return m_descriptors.isEmpty(); }
    TAddOnDescriptor *at(qsizetype index) const { return m_descriptors.at(index); }
    QList<TAddOnDescriptor *>::const_iterator begin() const { return m_descriptors.cbegin(); }
    QList<TAddOnDescriptor *>::const_iterator end() const { return m_descriptors.cend(); }

    // Whether the plug-ins have been initialised; set once, by the first attempt.
    bool initialised() const { return m_initialised; }
    void setInitialised() { m_initialised = true; }

private:
    QList<TAddOnDescriptor *> m_descriptors;
    bool m_initialised = false;
};

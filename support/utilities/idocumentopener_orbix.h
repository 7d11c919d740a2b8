#pragma once

#include "utilities_global.h"

class QString;

namespace NS_Utilities {

// Opens a document in the desktop's viewer for its type. The default asks the desktop's
// opener (xdg-open, given the path as an argument that no shell reads, or else
// QDesktopServices) and keeps its output off the terminal; it answers false when the
// opener finds no viewer. Tests install their own, since a headless machine opens nothing.
class ORBIX_UTILITIES_EXPORT IDocumentOpener_orbix
{
public:
    virtual ~IDocumentOpener_orbix();
    // True when the viewer took the file.
    virtual bool openDocument(const QString &path) = 0;
};

ORBIX_UTILITIES_EXPORT IDocumentOpener_orbix &documentOpener();

// Installs an opener (not owned) and returns the one before; null puts the desktop's back.
ORBIX_UTILITIES_EXPORT IDocumentOpener_orbix *setDocumentOpener(IDocumentOpener_orbix *opener);

} // namespace NS_Utilities

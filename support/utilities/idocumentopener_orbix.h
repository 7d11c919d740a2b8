#pragma once

#include "utilities_global.h"

class QString;

namespace NS_Utilities {

// Opens a document in the desktop's viewer for its type. The default asks the desktop
// (QDesktopServices, which starts the viewer directly, never through a shell); tests
// install their own, since a headless machine opens nothing.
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

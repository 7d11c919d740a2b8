#pragma once

#include "utilities_global.h"

#include <functional>

class QString;

namespace NS_Utilities {

// Opens a document in the desktop's viewer for its type. The default asks the desktop's
// opener (xdg-open, given the path as an argument that no shell reads, or else
// QDesktopServices) and keeps its output off the terminal; the opener's result counts,
// however long it takes to come. Tests install their own, since a headless machine opens
// nothing.
class ORBIX_UTILITIES_EXPORT IDocumentOpener_orbix
{
public:
    // The viewer's answer: true when it took the file.
    using Answer = std::function<void(bool opened)>;

    virtual ~IDocumentOpener_orbix();
    // GUI thread. Returns at once; answer runs on the GUI thread once the viewer has
    // answered, before openDocument returns or any time later.
    virtual void openDocument(const QString &path, Answer answer) = 0;
};

ORBIX_UTILITIES_EXPORT IDocumentOpener_orbix &documentOpener();

// Installs an opener (not owned) and returns the one before; null puts the desktop's back.
ORBIX_UTILITIES_EXPORT IDocumentOpener_orbix *setDocumentOpener(IDocumentOpener_orbix *opener);

} // namespace NS_Utilities

#pragma once

#include "utilities_global.h"

#include <QString>
#include <QStringList>

// Where the pictures of every plug-in are found by name. A plug-in compiles its
// pictures in as Qt resources under a folder of its own and registers that folder
// when it is initialised, possibly on the host's connect thread; lookups happen on
// the GUI thread. Folders are searched in the order they were registered.
namespace NS_Utilities {

// False when the folder is already registered.
ORBIX_UTILITIES_EXPORT bool registerPictureFolder(const QString &resourceFolder);
// Before the plug-in that holds the resources is unloaded.
ORBIX_UTILITIES_EXPORT bool unregisterPictureFolder(const QString &resourceFolder);
ORBIX_UTILITIES_EXPORT QStringList pictureFolders();
// The resource path of the named picture, or an empty string.
ORBIX_UTILITIES_EXPORT QString findPicture(const QString &name);

} // namespace NS_Utilities

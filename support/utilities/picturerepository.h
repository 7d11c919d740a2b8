#pragma once

#include "utilities_global.h"

#include <QString>
#include <QStringList>

// Where the pictures of every plug-in are found by name. A plug-in compiles its
// pictures in as Qt resources under a folder of its own and registers that folder
// when it is initialised, possibly on the host's connect thread; lookups happen on
// the GUI thread. Folders are searched in the order they were registered.
namespace NS_Utilities {

// Registrations are counted per folder: two copies of one plug-in carry the same folder,
// and it stays until each has unregistered it. False for an empty folder name.
ORBIX_UTILITIES_EXPORT bool registerPictureFolder(const QString &resourceFolder);
// Once per registration, before the plug-in that holds the resources is unloaded; false
// when the folder is not registered.
ORBIX_UTILITIES_EXPORT bool unregisterPictureFolder(const QString &resourceFolder);
ORBIX_UTILITIES_EXPORT QStringList pictureFolders();
// The resource path of the named picture, or an empty string.
ORBIX_UTILITIES_EXPORT QString findPicture(const QString &name);

} // namespace NS_Utilities

/*
 * Answers a request for the user's Documents folder by asking Qt for its location and then
 * checking for the directory, or creating it on demand; *path is written only on success.
 */
#include "folders.h"

#include <QDir>
#include <QStandardPaths>

namespace NS_Platform {

OSStatus FSFindFolder(std::int16_t domain, std::uint32_t folderType, bool createFolder, std::string *path)
{
    if (!path || domain != kUserDomain || folderType != kDocumentsFolderType)
        return paramErr;
    // The desktop's own Documents folder (user-dirs.dirs), else $HOME/Documents.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        return fnfErr;
    QDir dir(folder);
    if (!dir.exists()) {
        if (!createFolder)
            return fnfErr;
        // Makes the folder itself, with any missing parents.
        if (!dir.mkpath(QStringLiteral(".")))
            return dirNFErr;
    }
    *path = dir.absolutePath().toStdString();
    return noErr;
}

} // namespace NS_Platform

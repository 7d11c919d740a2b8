#include "picturerepository.h"

#include <QFileInfo>

#include <mutex>

namespace NS_Utilities {

namespace {
std::mutex &folderMutex()
{
    static std::mutex m;
    return m;
}
QStringList &folders()
{
    static QStringList list;
    return list;
}
QString normalised(const QString &folder)
{
    return folder.endsWith('/') ? folder.chopped(1) : folder;
}
} // namespace

bool registerPictureFolder(const QString &resourceFolder)
{
    const QString folder = normalised(resourceFolder);
    if (folder.isEmpty())
        return false;
    std::lock_guard lock(folderMutex());
    if (folders().contains(folder))
        return false;
    folders().append(folder);
    return true;
}

bool unregisterPictureFolder(const QString &resourceFolder)
{
    std::lock_guard lock(folderMutex());
    return folders().removeAll(normalised(resourceFolder)) > 0;
}

QStringList pictureFolders()
{
    std::lock_guard lock(folderMutex());
    return folders();
}

QString findPicture(const QString &name)
{
    // A picture name is a plain file name: no way out of the registered folders.
    if (name.isEmpty() || name.contains('/') || name == QLatin1String(".."))
        return QString();
    for (const QString &folder : pictureFolders()) {
        const QString path = folder + '/' + name;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace NS_Utilities

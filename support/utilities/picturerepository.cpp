/*
 * Keeps one counted list of picture folders and looks file names up in it. Registering and
 * unregistering edit the list under one mutex; a lookup copies the folder names under that mutex
 * and then checks the files without holding it. The first folder that has the name wins, so
 * registration order decides between equal names.
 */
#include "picturerepository.h"

#include <QFileInfo>
#include <QList>
#include <QPair>

#include <mutex>

namespace NS_Utilities {

namespace {
std::mutex &folderMutex()
{
    static std::mutex m;
    return m;
}
// In registration order, each with the number of its registrations.
QList<QPair<QString, int>> &folders()
{
    // Built on first use, so a folder can be registered while other static objects are still being
    // constructed.
    static QList<QPair<QString, int>> list;
    return list;
}
QString normalised(const QString &folder)
{
    // Makes ":/a/" and ":/a" count as one folder; "/" alone becomes empty, which registration
    // refuses.
    return folder.endsWith('/') ? folder.chopped(1) : folder;
}
} // namespace

bool registerPictureFolder(const QString &resourceFolder)
{
    const QString folder = normalised(resourceFolder);
    if (folder.isEmpty())
        return false;
    std::lock_guard lock(folderMutex());
    for (auto &registered : folders()) {
        if (registered.first == folder) {
            ++registered.second;
            return true;
        }
    }
    folders().append({folder, 1});
    return true;
}

bool unregisterPictureFolder(const QString &resourceFolder)
{
    const QString folder = normalised(resourceFolder);
    std::lock_guard lock(folderMutex());
    auto &list = folders();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].first == folder) {
            // After two registrations the first call drops the count from 2 to 1 and the folder
            // keeps its place.
            if (--list[i].second == 0)
                list.removeAt(i);
            return true;
        }
    }
    return false;
}

QStringList pictureFolders()
{
    std::lock_guard lock(folderMutex());
    QStringList names;
    for (const auto &registered : std::as_const(folders()))
        names.append(registered.first);
    return names;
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

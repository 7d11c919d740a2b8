#pragma once

// A file's permission bits as the system keeps them; -1 when there is no file.
#include <QFile>
#include <QString>

#include <sys/stat.h>

namespace TestLib {

inline int fileMode(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

} // namespace TestLib

#include "wholefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace NS_Utilities {

bool writeWhole(QIODevice &device, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = device.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

QString fileWriteErrorText(const QFileDevice &file)
{
    // Qt reports a full disk (ENOSPC) as a resource error.
    if (file.error() == QFileDevice::ResourceError)
        return QCoreApplication::translate("NS_Utilities", "the disk is full");
    if (file.error() == QFileDevice::NoError)
        return QCoreApplication::translate("NS_Utilities", "the file could not be written completely");
    return QCoreApplication::translate("QFile", file.errorString().toUtf8().constData());
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    // Unbuffered: Qt 6.4's QSaveFile replaces the old file even when the flush of its
    // buffer in commit() fails.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeWhole(file, bytes) && file.commit())
        return true;
    if (error)
        *error = fileWriteErrorText(file);
    return false;
}

bool copyFileWhole(const QString &path, const QString &copy, QString *error)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return writeFileWhole(copy, file.readAll(), error);
    if (error)
        *error = QCoreApplication::translate("QFile", file.errorString().toUtf8().constData());
    return false;
}

} // namespace NS_Utilities

#include "wholefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NS_Utilities {

namespace {

QString errorTextOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("NS_Utilities", "the disk is full");
    case EISDIR:
        return QCoreApplication::translate("NS_Utilities", "it is a folder");
    case ENOENT:
        // The file itself may be missing; only a folder on its way stops a new one.
        return QCoreApplication::translate("NS_Utilities", "its folder is not there");
    default:
        return qt_error_string(error);
    }
}

int closeDescriptor(int descriptor)
{
    // Linux closes the descriptor also when close() is interrupted: never again.
    return ::close(descriptor) == 0 || errno == EINTR ? 0 : errno;
}

} // namespace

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

TWholeFileWriter_orbix::TWholeFileWriter_orbix(const QString &path)
    : m_path(path)
{ }

TWholeFileWriter_orbix::~TWholeFileWriter_orbix()
{
    discard();
}

void TWholeFileWriter_orbix::fail(Step step, int error)
{
    m_failedStep = step;
    m_errorText = errorTextOf(error);
}

void TWholeFileWriter_orbix::discard()
{
    if (m_descriptor < 0)
        return;
    closeDescriptor(m_descriptor);
    m_descriptor = -1;
    ::unlink(QFile::encodeName(m_temporary).constData());
}

bool TWholeFileWriter_orbix::open()
{
    if (m_descriptor >= 0 || m_failedStep != NoFailure)
        return false;
    QFileInfo target(m_path);
    if (target.isSymLink())
        target = QFileInfo(target.symLinkTarget());
    if (target.isDir()) {
        fail(Opening, EISDIR);
        return false;
    }
    // A file its owner made read-only stays as it is.
    if (target.exists() && !target.isWritable()) {
        fail(Opening, EACCES);
        return false;
    }
    m_path = target.absoluteFilePath();
    m_temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".saving");
    const QByteArray temporary = QFile::encodeName(m_temporary);
    // What an interrupted save left goes first; a link put in its place is not followed.
    if (::unlink(temporary.constData()) != 0 && errno != ENOENT && errno != EISDIR) {
        fail(Opening, errno);
        return false;
    }
    do {
        m_descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (m_descriptor < 0 && errno == EINTR);
    if (m_descriptor < 0) {
        fail(Opening, errno);
        return false;
    }
    // The new file keeps the old one's permissions.
    struct stat old = {};
    if (::stat(QFile::encodeName(m_path).constData(), &old) == 0)
        ::fchmod(m_descriptor, old.st_mode & 07777);
    return true;
}

bool TWholeFileWriter_orbix::commit(const QByteArray &bytes)
{
    if (m_descriptor < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_descriptor, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            fail(Writing, written < 0 ? errno : ENOSPC);
            discard();
            return false;
        }
        done += written;
    }
    // A disk that is full or failing may say so only here.
    if (::fsync(m_descriptor) != 0) {
        fail(Writing, errno);
        discard();
        return false;
    }
    const int closed = closeDescriptor(m_descriptor);
    m_descriptor = -1;
    const QByteArray temporary = QFile::encodeName(m_temporary);
    if (closed != 0) {
        fail(Writing, closed);
        ::unlink(temporary.constData());
        return false;
    }
    if (::rename(temporary.constData(), QFile::encodeName(m_path).constData()) != 0) {
        fail(Replacing, errno);
        ::unlink(temporary.constData());
        return false;
    }
    // The rename reaches the disk with the folder. The file is whole in its place by now
    // and a power loss leaves the old one or the new one, so a folder that cannot be
    // synchronised (some file systems refuse) fails nothing.
    const QByteArray folder = QFile::encodeName(QFileInfo(m_path).absolutePath());
    const int folderDescriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        closeDescriptor(folderDescriptor);
    }
    return true;
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    TWholeFileWriter_orbix file(path);
    if (file.open() && file.commit(bytes))
        return true;
    if (error)
        *error = file.errorText();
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

bool keepUnreadableSettingsFile(const QSettings &settings)
{
    const QString path = settings.fileName();
    if (!QFileInfo(path).isFile())
        return true;
    bool unreadable = settings.status() == QSettings::FormatError;
    if (!unreadable) {
        // Settings objects of one process share what was read once: only the first to read
        // a file hears of a parse error. A copy under a name of its own is read afresh.
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("settings"));
        unreadable = !folder.isValid() || !QFile::copy(path, copy)
            || QSettings(copy, settings.format()).status() == QSettings::FormatError;
    }
    return !unreadable || copyFileWhole(path, path + QStringLiteral(".bak"), nullptr);
}

} // namespace NS_Utilities

#include "wholefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace NS_Utilities {

namespace {

// Links followed before a chain counts as a loop, as the system counts them.
constexpr int kMaxLinks = 40;
// "-XXXXXX": each writer's own end of its temporary file's name.
constexpr int kUniqueLength = 6;
constexpr char kUniqueCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Read at a time from a file of unknown length.
constexpr qint64 kReadStep = 0x10000;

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

QString notAFileText(mode_t mode)
{
    if (S_ISDIR(mode))
        return QCoreApplication::translate("NS_Utilities", "it is a folder");
    if (S_ISFIFO(mode))
        return QCoreApplication::translate("NS_Utilities", "it is a named pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QCoreApplication::translate("NS_Utilities", "it is a device, not a file");
    if (S_ISSOCK(mode))
        return QCoreApplication::translate("NS_Utilities", "it is a socket, not a file");
    return QCoreApplication::translate("NS_Utilities", "it is not a regular file");
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

int closeDescriptor(int descriptor)
{
    // Linux closes the descriptor also when close() is interrupted: never again.
    return ::close(descriptor) == 0 || errno == EINTR ? 0 : errno;
}

bool sameFile(const struct stat &one, const struct stat &other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A descriptor for reading a regular file, or -1 and *error.
int openRegular(const QString &path, QString *error, struct stat *status)
{
    const QByteArray name = QFile::encodeName(path);
    // Told by its type before it is opened: opening a device may already do something.
    if (::stat(name.constData(), status) != 0) {
        setError(error, qt_error_string(errno));
        return -1;
    }
    if (!S_ISREG(status->st_mode)) {
        setError(error, notAFileText(status->st_mode));
        return -1;
    }
    int descriptor;
    do {
        // Without waiting for a writer, should a named pipe stand there by now.
        descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        setError(error, qt_error_string(errno));
        return -1;
    }
    if (::fstat(descriptor, status) != 0 || !S_ISREG(status->st_mode)) {
        setError(error, notAFileText(status->st_mode));
        closeDescriptor(descriptor);
        return -1;
    }
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

// ".NAME.saving", NAME cut (between characters) where the temporary name would pass
// the system's limit on the length of a name.
QByteArray temporaryPrefix(const QByteArray &fileName)
{
    constexpr qsizetype room = NAME_MAX - qsizetype(sizeof ".saving-") - kUniqueLength;
    qsizetype length = qMin(fileName.size(), room);
    while (length > 0 && length < fileName.size() && (uchar(fileName.at(length)) & 0xC0) == 0x80)
        --length;
    return '.' + fileName.left(length) + ".saving";
}

// A temporary file of this writer or of another: the prefix, then nothing (left by
// earlier builds) or a writer's own end.
bool isTemporaryName(const QByteArray &name, const QByteArray &prefix)
{
    if (!name.startsWith(prefix))
        return false;
    const QByteArray end = name.mid(prefix.size());
    return end.isEmpty()
        || (end.size() == 1 + kUniqueLength && end.at(0) == '-'
            && std::all_of(end.cbegin() + 1, end.cend(), [](char c) { return std::isalnum(uchar(c)); }));
}

} // namespace

QString linkChainEnd(const QString &path)
{
    QString end = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        const QByteArray name = QFile::encodeName(end);
        struct stat status = {};
        if (::lstat(name.constData(), &status) != 0 || !S_ISLNK(status.st_mode))
            return end;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), target, sizeof target);
        if (length <= 0 || size_t(length) >= sizeof target)
            return end;
        const QString next = QFile::decodeName(QByteArray(target, length));
        // A relative target is found from the link's folder.
        end = next.startsWith(QLatin1Char('/')) ? next : end.left(end.lastIndexOf(QLatin1Char('/')) + 1) + next;
    }
    return {};
}

bool openRegularFile(QFile &file, QString *error, int *mode)
{
    struct stat status = {};
    const int descriptor = openRegular(file.fileName(), error, &status);
    if (descriptor < 0)
        return false;
    if (mode)
        *mode = int(status.st_mode & 07777);
    if (file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    closeDescriptor(descriptor);
    setError(error, QCoreApplication::translate("QFile", file.errorString().toUtf8().constData()));
    return false;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit, QString *error, int *mode)
{
    struct stat status = {};
    const int descriptor = openRegular(path, error, &status);
    if (descriptor < 0)
        return std::nullopt;
    if (mode)
        *mode = int(status.st_mode & 07777);
    // The size said at the start is only a first guess: the file may grow meanwhile.
    QByteArray bytes;
    bytes.reserve(qsizetype(qBound<qint64>(0, qint64(status.st_size), limit) + 1));
    int failure = 0;
    while (bytes.size() <= limit) {
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(qMin(kReadStep, limit + 1 - at)));
        const ssize_t read = ::read(descriptor, bytes.data() + at, size_t(bytes.size() - at));
        bytes.resize(at + qMax<qsizetype>(read, 0));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            failure = errno;
        if (read <= 0)
            break;
    }
    closeDescriptor(descriptor);
    if (failure != 0) {
        setError(error, qt_error_string(failure));
        return std::nullopt;
    }
    if (bytes.size() > limit) {
        setError(error, QCoreApplication::translate("NS_Utilities", "it is too large (more than %1 bytes)").arg(limit));
        return std::nullopt;
    }
    return bytes;
}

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

TWholeFileWriter_orbix::TWholeFileWriter_orbix(const QString &path, Placing placing)
    : m_path(path)
    , m_placing(placing)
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
    ::unlink(m_temporary.constData());
    closeDescriptor(m_descriptor);
    m_descriptor = -1;
}

bool TWholeFileWriter_orbix::createTemporary(const QByteArray &prefix)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix + '-';
        for (int i = 0; i < kUniqueLength; ++i)
            name += kUniqueCharacters[QRandomGenerator::global()->bounded(int(sizeof kUniqueCharacters - 1))];
        int descriptor;
        do {
            descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0 && errno == EEXIST)
            continue;
        if (descriptor < 0) {
            fail(Opening, errno);
            return false;
        }
        // Held until the file is in its place or gone: another writer takes an unlocked
        // temporary file for what a writer that is gone left. A file system without
        // locks leaves every temporary file to its writer.
        int locked;
        do {
            locked = ::flock(descriptor, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        // Taken for a leftover between its making and the lock: made again.
        struct stat own = {}, named = {};
        if (::fstat(descriptor, &own) == 0 && ::lstat(name.constData(), &named) == 0 && sameFile(own, named)) {
            m_descriptor = descriptor;
            m_temporary = name;
            return true;
        }
        closeDescriptor(descriptor);
    }
    fail(Opening, EEXIST);
    return false;
}

void TWholeFileWriter_orbix::removeLeftovers(const QByteArray &prefix) const
{
    const qsizetype slash = prefix.lastIndexOf('/');
    const QByteArray folder = prefix.left(slash);
    const QByteArray start = prefix.mid(slash + 1);
    DIR *entries = ::opendir(folder.isEmpty() ? "/" : folder.constData());
    if (!entries)
        return;
    while (const dirent *entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        const QByteArray path = folder + '/' + name;
        if (!isTemporaryName(name, start) || path == m_temporary)
            continue;
        const int descriptor = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0)
            continue;
        // Only a writer that is gone holds no lock on its file.
        struct stat opened = {}, named = {};
        if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0
            && ::lstat(path.constData(), &named) == 0 && sameFile(opened, named))
            ::unlink(path.constData());
        closeDescriptor(descriptor);
    }
    ::closedir(entries);
}

bool TWholeFileWriter_orbix::open()
{
    if (m_descriptor >= 0 || m_failedStep != NoFailure)
        return false;
    // A name to be made new is taken by whatever stands there, a link included.
    const QString end = m_placing == Replace ? linkChainEnd(m_path) : m_path;
    if (end.isEmpty()) {
        fail(Opening, ELOOP);
        return false;
    }
    const QFileInfo target(end);
    if (target.isDir()) {
        fail(Opening, EISDIR);
        return false;
    }
    // A file its owner made read-only stays as it is.
    if (m_placing == Replace && target.exists() && !target.isWritable()) {
        fail(Opening, EACCES);
        return false;
    }
    m_path = target.absoluteFilePath();
    const QByteArray prefix
        = QFile::encodeName(target.absolutePath()) + '/' + temporaryPrefix(QFile::encodeName(target.fileName()));
    if (!createTemporary(prefix))
        return false;
    removeLeftovers(prefix);
    // The new file keeps the old one's permissions unless told others.
    struct stat old = {};
    if (m_permissions >= 0)
        ::fchmod(m_descriptor, mode_t(m_permissions));
    else if (::stat(QFile::encodeName(m_path).constData(), &old) == 0)
        ::fchmod(m_descriptor, old.st_mode & 07777);
    return true;
}

bool TWholeFileWriter_orbix::place()
{
    const QByteArray path = QFile::encodeName(m_path);
    int error = 0;
    if (m_placing == Replace) {
        if (::rename(m_temporary.constData(), path.constData()) == 0)
            return true;
        error = errno;
    } else {
        if (::renameat2(AT_FDCWD, m_temporary.constData(), AT_FDCWD, path.constData(), RENAME_NOREPLACE) == 0)
            return true;
        error = errno;
        // A file system that cannot rename without replacing can still make a new name.
        if (error == EINVAL || error == ENOSYS) {
            if (::link(m_temporary.constData(), path.constData()) == 0) {
                ::unlink(m_temporary.constData());
                return true;
            }
            error = errno;
        }
        m_nameTaken = error == EEXIST;
    }
    fail(Replacing, error);
    ::unlink(m_temporary.constData());
    return false;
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
    // The lock stays with a second descriptor until the file is in its place.
    const int lockHolder = ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0);
    const int closed = closeDescriptor(m_descriptor);
    m_descriptor = -1;
    bool placed = false;
    if (closed != 0) {
        fail(Writing, closed);
        ::unlink(m_temporary.constData());
    } else {
        placed = place();
    }
    if (lockHolder >= 0)
        closeDescriptor(lockHolder);
    if (!placed)
        return false;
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

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error, int mode)
{
    TWholeFileWriter_orbix file(path);
    file.setPermissions(mode);
    if (file.open() && file.commit(bytes))
        return true;
    if (error)
        *error = file.errorText();
    return false;
}

bool copyFileWhole(const QString &path, const QString &copy, QString *error)
{
    QFile file(path);
    int mode = -1;
    // A private file stays private in its copy.
    return openRegularFile(file, error, &mode) && writeFileWhole(copy, file.readAll(), error, mode);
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

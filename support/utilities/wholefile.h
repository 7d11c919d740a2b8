#pragma once

#include "utilities_global.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QFile;
class QFileDevice;
class QIODevice;
class QSettings;

// Reading and writing files so that a failure loses nothing and names its cause.
namespace NS_Utilities {

// The file at the end of the path's chain of symbolic links, which need not exist yet;
// the path itself when it is no link. Empty when the chain does not end (a loop).
ORBIX_UTILITIES_EXPORT QString linkChainEnd(const QString &path);

// Opens the file for reading when it is a regular file: a named pipe, a device or a
// folder is refused without waiting for a writer or reading a byte. *error says why not;
// *mode gets the file's permission bits.
ORBIX_UTILITIES_EXPORT bool openRegularFile(QFile &file, QString *error, int *mode = nullptr);
// The content of a regular file of at most limit bytes; *mode gets its permission bits.
// Nothing, and *error says why, for anything else.
ORBIX_UTILITIES_EXPORT std::optional<QByteArray> readRegularFile(const QString &path, qint64 limit, QString *error,
                                                                 int *mode = nullptr);

// Writes all of bytes. A write that stops short is tried again, so that a full disk
// shows as the device's error instead of as a shorter file.
ORBIX_UTILITIES_EXPORT bool writeWhole(QIODevice &device, const QByteArray &bytes);
// Why a write to the file failed, for a person to read: a full disk by name.
ORBIX_UTILITIES_EXPORT QString fileWriteErrorText(const QFileDevice &file);

// A file's new content, made beside it (".NAME.saving-XXXXXX" in its folder, a name of
// each writer's own) and put in its place only when the whole content is on the disk:
// until commit() succeeds the file is as it was. The content goes to the disk in one
// write; the file and then its folder are synchronised, so that a power loss leaves the
// old file or the new one. A writer holds a lock on its temporary file; what a writer
// that is gone left (an interrupted save) is removed by the next one. A file reached
// through symbolic links is replaced at the end of their chain, the links kept.
class ORBIX_UTILITIES_EXPORT TWholeFileWriter_orbix
{
public:
    enum Step { NoFailure, Opening, Writing, Replacing };
    // Replace puts the content in the file's place; Create only under a name that nothing
    // has taken by then (nameTaken() after a failed commit).
    enum Placing { Replace, Create };

    explicit TWholeFileWriter_orbix(const QString &path, Placing placing = Replace);
    // An open writer that was not committed removes its temporary file.
    ~TWholeFileWriter_orbix();
    TWholeFileWriter_orbix(const TWholeFileWriter_orbix &) = delete;
    TWholeFileWriter_orbix &operator=(const TWholeFileWriter_orbix &) = delete;

    // Makes the temporary file; false when the file cannot be written there.
    bool open();
    // Writes bytes as the file's content and puts it in place; once, after open().
    bool commit(const QByteArray &bytes);
    // Where it failed, and why, for a person to read ("the disk is full", "it is a folder").
    Step failedStep() const { return m_failedStep; }
    QString errorText() const { return m_errorText; }
    bool nameTaken() const { return m_nameTaken; }
    // The new file's permission bits (before open()); by default those of the file it
    // replaces, or what the process's umask leaves of 0666.
    void setPermissions(int mode) { m_permissions = mode; }

private:
    void fail(Step step, int error);
    void discard();
    bool createTemporary(const QByteArray &prefix);
    void removeLeftovers(const QByteArray &prefix) const;
    bool place();

    QString m_path;
    Placing m_placing;
    int m_permissions = -1;
    QByteArray m_temporary;
    int m_descriptor = -1;
    bool m_nameTaken = false;
    Step m_failedStep = NoFailure;
    QString m_errorText;
};

// Makes bytes the file's content, all of it or nothing: the old file stays whole until
// the new one is complete. *error says why not. mode: the file's permission bits, -1
// for those of the file it replaces.
ORBIX_UTILITIES_EXPORT bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error, int mode = -1);
// A complete copy of the file with its permissions, replacing one that is there, or none.
ORBIX_UTILITIES_EXPORT bool copyFileWhole(const QString &path, const QString &copy, QString *error);
// Qt drops what it cannot parse of a settings file when it writes the file again: before
// settings are written, a file that Qt cannot read whole is kept as FILE.bak. False when
// it could not be kept (write nothing then).
ORBIX_UTILITIES_EXPORT bool keepUnreadableSettingsFile(const QSettings &settings);

} // namespace NS_Utilities

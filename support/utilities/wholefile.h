#pragma once

#include "utilities_global.h"

#include <QString>

class QByteArray;
class QFileDevice;
class QIODevice;
class QSettings;

// Writing files so that a failure loses nothing and names its cause.
namespace NS_Utilities {

// Writes all of bytes. A write that stops short is tried again, so that a full disk
// shows as the device's error instead of as a shorter file.
ORBIX_UTILITIES_EXPORT bool writeWhole(QIODevice &device, const QByteArray &bytes);
// Why a write to the file failed, for a person to read: a full disk by name.
ORBIX_UTILITIES_EXPORT QString fileWriteErrorText(const QFileDevice &file);

// A file's new content, made beside it (".NAME.saving" in its folder) and put in its
// place only when the whole content is on the disk: until commit() succeeds the file is
// as it was. The content goes to the disk in one write; the file and then its folder
// are synchronised, so that a power loss leaves the old file or the new one. A
// temporary file left by an interrupted save is removed by the next one. A file
// reached through a symbolic link is replaced where the link points.
class ORBIX_UTILITIES_EXPORT TWholeFileWriter_orbix
{
public:
    enum Step { NoFailure, Opening, Writing, Replacing };

    explicit TWholeFileWriter_orbix(const QString &path);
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

private:
    void fail(Step step, int error);
    void discard();

    QString m_path;
    QString m_temporary;
    int m_descriptor = -1;
    Step m_failedStep = NoFailure;
    QString m_errorText;
};

// Makes bytes the file's content, all of it or nothing: the old file stays whole until
// the new one is complete. *error says why not.
ORBIX_UTILITIES_EXPORT bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error);
// A complete copy of the file, replacing one that is there, or none.
ORBIX_UTILITIES_EXPORT bool copyFileWhole(const QString &path, const QString &copy, QString *error);
// Qt drops what it cannot parse of a settings file when it writes the file again: before
// settings are written, a file that Qt cannot read whole is kept as FILE.bak. False when
// it could not be kept (write nothing then).
ORBIX_UTILITIES_EXPORT bool keepUnreadableSettingsFile(const QSettings &settings);

} // namespace NS_Utilities

#pragma once

#include "utilities_global.h"

class QByteArray;
class QFileDevice;
class QIODevice;
class QString;

// Writing files so that a failure loses nothing and names its cause.
namespace NS_Utilities {

// Writes all of bytes. A write that stops short is tried again, so that a full disk
// shows as the device's error instead of as a shorter file.
ORBIX_UTILITIES_EXPORT bool writeWhole(QIODevice &device, const QByteArray &bytes);
// Why a write to the file failed, for a person to read: a full disk by name.
ORBIX_UTILITIES_EXPORT QString fileWriteErrorText(const QFileDevice &file);
// Makes bytes the file's content, all of it or nothing: the old file stays whole until
// the new one is complete. *error says why not.
ORBIX_UTILITIES_EXPORT bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error);
// A complete copy of the file, replacing one that is there, or none.
ORBIX_UTILITIES_EXPORT bool copyFileWhole(const QString &path, const QString &copy, QString *error);

} // namespace NS_Utilities

#pragma once

#include "utilities_global.h"

#include <QtCore/qcontainerfwd.h>

class QDir;
class QImage;
class QPainter;
class QPixmap;
class QPoint;
class QSize;
class QString;
class QWidget;

// The shared utility functions of every deliverable.
namespace NS_Utilities {

// The two codes by which the console model and the document functions report a cancel
// by the user.
inline constexpr long kCancelledStatus = 1223;

// True on the thread that runs the Qt application (the GUI thread).
ORBIX_UTILITIES_EXPORT bool mainThreadRunning();

// Code units before the first zero unit; 0 for null.
ORBIX_UTILITIES_EXPORT int wideStrLen(const unsigned short *text);

// True for 1223 and for E_ABORT, which is compared as 32 bits whether the caller passes
// it sign-extended or not.
ORBIX_UTILITIES_EXPORT bool aborted(long status);

// Modifier keys held now: Shift 0x100, Control 0x200, Option (Alt) 0x400.
ORBIX_UTILITIES_EXPORT int modifierState();
inline constexpr int kShiftButton = 0x100;
inline constexpr int kControlButton = 0x200;
inline constexpr int kAltButton = 0x400;

// True for a printf format with exactly one floating conversion (flags, width and
// precision of at most two digits each) and nothing that would read another argument.
ORBIX_UTILITIES_EXPORT bool isFloatFormat(const QString &format);

// points x 1.25, rounded half up.
ORBIX_UTILITIES_EXPORT int adjustFontSizeForMac(int points);

// Returns the widget; the name and the flag are not used.
ORBIX_UTILITIES_EXPORT QWidget *checkForSystemLimit(QWidget *widget, const char *name, bool flag);

// 1 + the widget's descendant widgets; for null, every widget of the application.
ORBIX_UTILITIES_EXPORT int numberOfWidgets(QWidget *widget);

ORBIX_UTILITIES_EXPORT void milisecondDelay(long ms);

// On the GUI thread closes the active popup (menu) if there is one. True when no popup
// is open afterwards.
ORBIX_UTILITIES_EXPORT bool cancelPopupWidgets();

// A picture by name: from the picture folders the plug-ins registered, else
// ./images/<name>; a null pixmap when neither has it.
ORBIX_UTILITIES_EXPORT QPixmap loadPixmap(const QString &name);

// A faded (disabled-looking) picture of the widget with its children.
ORBIX_UTILITIES_EXPORT void createDisabledImage(QWidget *widget, QPixmap *out);

// An opaque grey copy, no pixel darker than 50.
ORBIX_UTILITIES_EXPORT QImage applyGreyTransformation(const QPixmap &pixmap);

// Draws cell (column, row) of a strip of grid.width() x grid.height() equal cells at *at
// (or 0,0).
ORBIX_UTILITIES_EXPORT void drawPartialPixmap(QPainter &painter, const QPoint &cell, const QPixmap &strip,
                                              const QSize &grid, const QPoint *at);

// hide: covers the widget with its faded picture and hides its children; !hide: takes
// the cover away and shows the children the cover hid. With discard the cover is deleted
// and, when hiding, the widget itself too.
ORBIX_UTILITIES_EXPORT void hideShowWidgets(bool hide, QWidget *widget, bool discard);

// The Resources folder of the bundle with that identifier, or of the program's own
// bundle for null; a null string when there is no such bundle.
ORBIX_UTILITIES_EXPORT QString moduleLocation(QString *bundleId);

// Appends the absolute paths of the files in dir (in its sort order) and, when
// recursive, of its sub-folders' files at each sub-folder's place (sub-folders sorted by
// name without regard to case). Symbolic links and hidden entries are left out.
ORBIX_UTILITIES_EXPORT void enumDirectory(QDir &dir, QStringList &files, bool recursive);

// Opens the help document fileName (reduced to its plain name) from the Contents folder
// of the bundle bundleId; a warning with the caption when that fails, also when the
// viewer refuses the document after this has returned. parent is unused.
ORBIX_UTILITIES_EXPORT void ShowHelpDocumentation(const QString &caption, QWidget *parent, const QString &fileName,
                                                  QString *bundleId);

// Opens the file in the desktop's viewer (through documentOpener()) without waiting for
// it. False when the file does not exist or the viewer refuses it at once; true when
// handed to the viewer, and true after a message of its own for a path that cannot be
// opened at all. A refusal that comes later is told in a warning of its own.
ORBIX_UTILITIES_EXPORT bool LaunchHelpSystem(const QString &path, QWidget *parent);

} // namespace NS_Utilities

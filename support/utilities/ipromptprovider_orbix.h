#pragma once

#include "utilities_global.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace NS_Utilities {

// Every message box and file dialog of the system goes through the installed provider:
// Qt's own (non-native) dialogs unless another one is installed, as tests do.
class ORBIX_UTILITIES_EXPORT IPromptProvider_orbix
{
public:
    enum MessageIcon { Information, Warning, Critical, Question };

    virtual ~IPromptProvider_orbix();

    // A modal message box with the given button texts (none: one "OK"). Returns the
    // index of the button chosen; a box closed without one gives escapeButton (-1 when
    // it has none).
    virtual int message(QWidget *parent, MessageIcon icon, const QString &caption, const QString &text,
                        const QStringList &buttons = QStringList(), int defaultButton = 0,
                        int escapeButton = -1) = 0;

    // File dialogs: the chosen path, empty when cancelled. *selectedFilter comes in as
    // the filter to select first and goes out as the one the user chose. The save
    // dialog asks nothing about existing files: its caller does.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filters, QString *selectedFilter) = 0;
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &start,
                                 const QString &filters, QString *selectedFilter) = 0;
};

// The provider in use (GUI thread).
ORBIX_UTILITIES_EXPORT IPromptProvider_orbix &promptProvider();

// Installs a provider (not owned) and returns the one before; null puts Qt's back.
ORBIX_UTILITIES_EXPORT IPromptProvider_orbix *setPromptProvider(IPromptProvider_orbix *provider);

} // namespace NS_Utilities

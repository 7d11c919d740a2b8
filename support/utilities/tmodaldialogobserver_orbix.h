#pragma once

#include "utilities_global.h"

#include <QObject>

// Answers whether a modal dialog is open and closes the innermost one. It keeps no list:
// the application knows its active modal widget. Closing nested dialogs takes one pass
// through the event loop each (call cancelAllDialogs, return to the loop, ask again).
class ORBIX_UTILITIES_EXPORT TModalDialogObserver_orbix : public QObject
{
    Q_OBJECT

public:
    explicit TModalDialogObserver_orbix(QObject *parent = nullptr);

    // GUI thread.
    bool moreProcessingNeeded() const;

public Q_SLOTS:
    // Schedules the active modal widget to close: a dialog is rejected, any other modal
    // widget closed. Off the GUI thread it does nothing.
    void cancelAllDialogs();
};

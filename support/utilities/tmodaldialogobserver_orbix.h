#pragma once

#include "utilities_global.h"

#include <QObject>
#include <QPointer>

class QWidget;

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

    // True while a dialog that the editor or a plug-in runs is shown, or while any of
    // their code that runs events (a dialog's exec, queued work let run) is on the stack:
    // nothing of the component or a plug-in may go then. The host's own dialogs do not
    // count. GUI thread.
    static bool editorCodeRunsEvents();
    // Rejects the shown dialogs that the editor or a plug-in runs, innermost first, only
    // those inside within when it is given. With detach, each leaves its parent, so that
    // deleting the parent does not take it from under its exec; it is deleted once its exec
    // has returned. GUI thread; elsewhere nothing happens.
    static void rejectEditorDialogs(QWidget *within = nullptr, bool detach = false);

public Q_SLOTS:
    // Schedules the active modal widget to close: a dialog is rejected, any other modal
    // widget closed. Off the GUI thread it does nothing.
    void cancelAllDialogs();
};

// Marks editor or plug-in code that runs events: a dialog's exec (the dialog given), or
// queued work let run. While one is on the stack the editor's disposal frees nothing; a
// dialog given is the editor's to reject. GUI thread; elsewhere it marks nothing.
class ORBIX_UTILITIES_EXPORT TNestedEventsScope_orbix
{
public:
    explicit TNestedEventsScope_orbix(QWidget *dialog = nullptr);
    ~TNestedEventsScope_orbix();
    TNestedEventsScope_orbix(const TNestedEventsScope_orbix &) = delete;
    TNestedEventsScope_orbix &operator=(const TNestedEventsScope_orbix &) = delete;

    // Scopes open now.
    static int depth();

private:
    friend class TModalDialogObserver_orbix;
    QPointer<QWidget> m_dialog;
    bool m_registered = false;
    bool m_detached = false;
};

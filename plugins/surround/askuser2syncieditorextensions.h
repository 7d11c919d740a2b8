#pragma once

#include "askuser2sync.h"

#include <impclientprogresshandler.h>
#include <teditorwindow_orbix.h>

#include <QPointer>

#include <memory>

class IConsoleMemAPI;
class QProgressDialog;

// The re-synchronise dialog: asks for the direction and the libraries, then runs the
// console model's synchronisation behind a progress dialog with "Stop", and reports a
// failure. Made for one run: every path of execute() ends by deleting the window from
// the event loop.
//
// The console model's worker reports through a state the run shares with the window: a
// window destroyed during the run (its parent deleted meanwhile) stops the run and takes
// no more reports, and execute() touches nothing of it after. Reports are carried to the
// GUI thread once per burst and shown 50 ms later.
class AskUser2SyncIEditorExtensions : public TEditorWindow_orbix<askUser2Sync>, public IMPClientProgressHandler
{
    Q_OBJECT
    Q_PROPERTY(uint recall_selective READ recallSelective WRITE setrecall_selective)
    Q_PROPERTY(bool recall_upload READ recallUpload WRITE setrecall_upload)

public:
    // The status a stopped run keeps.
    static constexpr int kStopped = 1223;
    // How long after a report the progress dialog shows it.
    static constexpr int kDisplayDelay = 50;
    static constexpr int kProgressWidth = 432;

    AskUser2SyncIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                                  Qt::WindowFlags flags = Qt::Dialog);
    ~AskUser2SyncIEditorExtensions() override;

    // Any thread: forwarded to the run's state.
    int reportProgress(int, int progress, int total, const unsigned short *text) override;
    int reportStatus(int, int status) override;

    // The marshalled half of a report, on the GUI thread: the display follows 50 ms
    // later. Nothing for a null target or one that is no such window.
    static void postProgressUpdate(QObject *target);

    uint recallSelective() const { return recall_selective; }
    bool recallUpload() const { return recall_upload; }
    // The run's progress dialog, from its creation until the window goes.
    QProgressDialog *progressDialog() const;
    // The run's status word.
    int syncStatus() const;

public slots:
    void handle_MPProgress() override;
    void stopSynchronization();
    void setrecall_upload(bool upload) { recall_upload = upload; }
    void setrecall_selective(uint selective) { recall_selective = selective; }

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
    bool keepsFirstModel(HRESULT &answer) const override;
    HRESULT runDialog() override;

private:
    class RunState;

    // The dialog, the question, the run and its failure message.
    void synchronize(IMemAPI &model, IConsoleMemAPI &console);
    void showFailure(IMemAPI &model, int status, HRESULT result);
    // Every path's end: the window hides and goes from the event loop.
    void finish();

    const std::shared_ptr<RunState> m_state;
    QPointer<QProgressDialog> m_progressDialog;
};

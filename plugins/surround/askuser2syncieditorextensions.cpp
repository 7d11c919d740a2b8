#include "askuser2syncieditorextensions.h"

#include <addonlife.h>
#include <calllater.h>
#include <cguithreadhop_orbix.h>
#include <guiduuid.h>
#include <iclientservices.h>
#include <iconsolememapi.h>
#include <iprefsquery.h>
#include <ipromptprovider_orbix.h>
#include <nsutilities.h>
#include <parentwidgetof.h>
#include <tmodaldialogobserver_orbix.h>
#include <vicodec.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QProgressDialog>
#include <QRadioButton>

#include <atomic>
#include <mutex>

namespace {

enum Preference {
    kFastSyncAllowed = 14,
    kFastSyncChosen = 15,
    kAllLibraries = 16,
    kToConsole = 17,
};

// A partial run of this value takes its libraries choice from the dialog, as mode 0.
constexpr unsigned int kPartialAsOrdinary = 42;

bool consoleBusy(int status)
{
    return status >= IConsoleMemAPI::kSyncBusy && status <= IConsoleMemAPI::kSyncLocked;
}

bool codecUsable(IClientServices *services)
{
    if (!services)
        return false;
    const QUuid codecClass = uuidFromGuid(kFastSyncCodecClassId);
    auto *codec = static_cast<VICodec *>(services->createObject(&codecClass));
    if (!codec)
        return false;
    unsigned int algorithm = kCodecAlgorithmNone;
    const bool usable = codec->getAlgorithmId(&algorithm) == S_OK && algorithm != kCodecAlgorithmNone;
    codec->Release();
    return usable;
}

void processPendingEvents()
{
    if (QCoreApplication::instance()) {
        const TNestedEventsScope_orbix running;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace

// What the run shares with the console model's worker: the status word, the last report
// and whether reports are taken. It lives as long as the window or the run, whichever is
// longer, so the worker never reaches a destroyed window. Its hop carries one report per
// burst to the GUI thread.
class AskUser2SyncIEditorExtensions::RunState final : public IMPClientProgressHandler
{
public:
    struct Report
    {
        QString text;
        int value = 0;
        int total = 0;
    };

    explicit RunState(AskUser2SyncIEditorExtensions *window)
        : m_window(window)
        , m_hop([this] { postProgressUpdate(m_window.data()); })
    { }

    // Worker thread.
    int reportProgress(int, int progress, int total, const unsigned short *text) override
    {
        std::lock_guard lock(progressLock);
        if (!m_taking)
            return 0;
        m_text = text
            ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text), qsizetype(NS_Utilities::wideStrLen(text)))
            : QString();
        m_value = progress;
        m_total = total;
        if (++m_pendingUpdates == 1 && !m_hop.requestDeferred())
            m_pendingUpdates = 0; // nobody delivers: the next report tries again
        return 0;
    }

    int reportStatus(int, int status) override
    {
        std::lock_guard lock(progressLock);
        std::atomic_ref<int>(m_syncStatus).store(status);
        return 0;
    }

    // GUI thread.
    void takeReports(bool taking)
    {
        std::lock_guard lock(progressLock);
        m_taking = taking;
    }

    // The last report, copied deeply: no string data is shared with the worker.
    Report takeReport()
    {
        std::lock_guard lock(progressLock);
        Report report;
        report.text = m_text.isNull() ? QString() : QString(m_text.constData(), m_text.size());
        report.value = m_value;
        report.total = m_total;
        m_pendingUpdates = 0;
        return report;
    }

    // The window goes: no report is taken any more, and a run under way stops.
    void windowGone()
    {
        std::lock_guard lock(progressLock);
        if (m_taking)
            std::atomic_ref<int>(m_syncStatus).store(kStopped);
        m_taking = false;
    }

    int status() const { return std::atomic_ref<int>(m_syncStatus).load(); }
    void setStatus(int status) { reportStatus(0, status); }
    // Read by the worker through std::atomic_ref while the run is under way.
    int *statusWord() { return &m_syncStatus; }

    std::recursive_mutex progressLock;

private:
    // Keeps the plug-in loaded while a run that outlived its window returns.
    NSAddOnFrame::TLiveObject m_alive;
    // GUI thread only.
    const QPointer<AskUser2SyncIEditorExtensions> m_window;
    bool m_taking = false;
    QString m_text;
    int m_value = 0;
    int m_total = 0;
    int m_pendingUpdates = 0;
    alignas(std::atomic_ref<int>::required_alignment) mutable int m_syncStatus = 0;
    CGuiThreadHop_orbix m_hop;
};

AskUser2SyncIEditorExtensions::AskUser2SyncIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                                                             Qt::WindowFlags flags)
    : TEditorWindow_orbix<askUser2Sync>(context, parent, nullptr, true,
                                        flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowSystemMenuHint)
    , m_state(std::make_shared<RunState>(this))
{ }

AskUser2SyncIEditorExtensions::~AskUser2SyncIEditorExtensions()
{
    std::lock_guard lock(m_state->progressLock);
    m_state->windowGone();
    if (QProgressDialog *dialog = m_progressDialog.data()) {
        disconnect(dialog, nullptr, this, nullptr);
        m_progressDialog.clear();
        dialog->hide();
        dialog->deleteLater();
    }
}

int AskUser2SyncIEditorExtensions::reportProgress(int reserved, int progress, int total, const unsigned short *text)
{
    return m_state->reportProgress(reserved, progress, total, text);
}

int AskUser2SyncIEditorExtensions::reportStatus(int reserved, int status)
{
    return m_state->reportStatus(reserved, status);
}

QProgressDialog *AskUser2SyncIEditorExtensions::progressDialog() const
{
    return m_progressDialog.data();
}

int AskUser2SyncIEditorExtensions::syncStatus() const
{
    return m_state->status();
}

void AskUser2SyncIEditorExtensions::stopSynchronization()
{
    reportStatus(0, kStopped);
}

void AskUser2SyncIEditorExtensions::postProgressUpdate(QObject *target)
{
    auto *window = dynamic_cast<AskUser2SyncIEditorExtensions *>(target);
    if (!window)
        return;
    NSAddOnFrame::callLater(window, kDisplayDelay, &AskUser2SyncIEditorExtensions::handle_MPProgress);
}

void AskUser2SyncIEditorExtensions::handle_MPProgress()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    const QPointer<AskUser2SyncIEditorExtensions> self(this);
    const RunState::Report report = m_state->takeReport();
    const QPointer<QProgressDialog> dialog = m_progressDialog;
    // A stopped run's dialog stays as Stop left it: an update would show it again.
    if (!dialog || dialog->wasCanceled())
        return;
    dialog->setLabelText(report.text);
    if (self && dialog) {
        dialog->setMaximum(report.total);
        dialog->setValue(report.value);
    }
}

HRESULT AskUser2SyncIEditorExtensions::savePrivateState(QVariant &)
{
    return E_FAIL;
}

HRESULT AskUser2SyncIEditorExtensions::restorePrivateState(const QVariant &)
{
    return E_FAIL;
}

bool AskUser2SyncIEditorExtensions::keepsFirstModel(HRESULT &answer) const
{
    answer = E_FAIL;
    return true;
}

void AskUser2SyncIEditorExtensions::attachModel(IMemAPI *model)
{
    bool fastSyncAllowed = false;
    bool fastSyncChosen = false;
    if (IPrefsQuery *preferences = model->preferences()) {
        fastSyncAllowed = preferences->getValue(kFastSyncAllowed).toInt() != 0;
        fastSyncChosen = preferences->getValue(kFastSyncChosen).toInt() != 0;
        allLibs_item->setChecked(preferences->getValue(kAllLibraries).toInt() != 0);
        if (preferences->getValue(kToConsole).toInt() == 0)
            console2pc_item->setChecked(true);
        else
            pc2console_item->setChecked(true);
        IConsoleMemAPI *console = model->consoleMemAPI(0);
        if (console && console->syncOptionLocked())
            pc2console_item->setEnabled(false);
    }
    fastsync_item->setEnabled(fastSyncAllowed && codecUsable(model->clientServices()));
    fastsync_item->setChecked(fastSyncChosen);
}

HRESULT AskUser2SyncIEditorExtensions::runDialog()
{
    if (!NS_Utilities::mainThreadRunning())
        return S_OK;
    // A run of this window is under way or done: it is left alone, and it ends the window.
    if (m_progressDialog)
        return S_OK;
    const QPointer<AskUser2SyncIEditorExtensions> self(this);
    // The run's state outlives a window destroyed meanwhile.
    const std::shared_ptr<RunState> state = m_state;
    IMemAPI *model = getMemAPI();
    IConsoleMemAPI *console = model ? model->consoleMemAPI(0) : nullptr;
    if (console)
        synchronize(*model, *console);
    if (self)
        finish();
    return S_OK;
}

void AskUser2SyncIEditorExtensions::synchronize(IMemAPI &model, IConsoleMemAPI &console)
{
    const QPointer<AskUser2SyncIEditorExtensions> self(this);
    const std::shared_ptr<RunState> state = m_state;
    const unsigned int selective = recall_selective;
    bool accepted = selective != 0 || exec() == QDialog::Accepted;
    if (!self)
        return;
    console.setFetchReadOnlyScenes(false);

    if (selective == 0 && accepted && directionId() == kPcToConsole && allLibs_item->isChecked()
        && console.hasReadOnlyScenes()) {
        const QString question
            = tr("Scene numbers up to %1 are set as read-only on the console (and could not be updated).\n"
                 "Do you want to get the corresponding scene data from the console?")
                  .arg(console.readOnlySceneCount());
        const int answer = NS_Utilities::promptProvider().message(
            parentWidgetOf(model.clientServices()), NS_Utilities::IPromptProvider_orbix::Question,
            QStringLiteral("ORBIX"), question, {tr("&Yes"), tr("&No"), tr("Cancel")}, 2, 2);
        if (!self)
            return;
        if (answer == 0)
            console.setFetchReadOnlyScenes(true);
        else if (answer != 1)
            accepted = false;
    }
    if (!accepted || (selective == 0 && directionId() < 0))
        return;

    const bool libraries = selective == 0 || selective == kPartialAsOrdinary ? allLibs_item->isChecked() : true;
    const int direction = selective == 0 ? directionId() : (recall_upload ? kPcToConsole : kConsoleToPc);

    IClientServices *services = model.clientServices();
    auto *dialog = new QProgressDialog(QString(), tr("Stop"), 0, 100, parentWidgetOf(services),
                                       Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(QString());
    dialog->setModal(true);
    m_progressDialog = dialog;
    state->setStatus(E_FAIL);
    state->takeReports(true);
    dialog->setWindowTitle(
        tr("ORBIX - %1Synchronization (%2)")
            .arg(selective != 0 ? tr("Partial ") : QString(),
                 direction == kPcToConsole ? QStringLiteral("PC -> ORBIX") : QStringLiteral("ORBIX -> PC")));
    dialog->setAutoClose(true);
    dialog->setAutoReset(true);
    dialog->setFixedWidth(kProgressWidth);
    dialog->setFixedHeight(dialog->height());
    connect(dialog, &QProgressDialog::canceled, this, &AskUser2SyncIEditorExtensions::stopSynchronization);
    // Taken away otherwise (Escape, the host quitting, the editor going), the box stops
    // the run as Stop does: a reject hides it without a word of canceled().
    connect(dialog, &QDialog::rejected, this, &AskUser2SyncIEditorExtensions::stopSynchronization);
    // Cancelled as well, the rejected box takes no more reports and does not show itself again.
    connect(dialog, &QDialog::rejected, dialog, &QProgressDialog::cancel);
    connect(dialog, &QObject::destroyed, this, &AskUser2SyncIEditorExtensions::stopSynchronization);

    state->setStatus(0);
    const int mode = selective == kPartialAsOrdinary ? 0 : int(selective);
    if (IPrefsQuery *preferences = model.preferences()) {
        preferences->setValue(kFastSyncChosen, fastsync_item->isChecked() ? 1 : 0);
        preferences->setValue(kAllLibraries, allLibs_item->isChecked() ? 1 : 0);
        preferences->setValue(kToConsole, console2pc_item->isChecked() ? 0 : 1);
    }

    dialog->show();
    processPendingEvents();
    // A quit meanwhile destroys this window or the box: the run does not begin.
    if (!self || !m_progressDialog)
        return;
    HRESULT result;
    {
        // The box is the editor's dialog while the run goes on: the page's removal and
        // the editor's disposal reject it, which stops the run.
        const TNestedEventsScope_orbix running(dialog);
        result = console.runSynchronization(mode, direction == kPcToConsole, !libraries, state.get(),
                                            state->statusWord(), m_progressDialog.data());
    }
    processPendingEvents();
    if (!self)
        return;

    int status = state->status();
    if (status == 0) {
        status = result;
        state->setStatus(status);
    }
    if (status == 0 || NS_Utilities::aborted(status))
        return;
    showFailure(model, status, result);
}

void AskUser2SyncIEditorExtensions::showFailure(IMemAPI &model, int status, HRESULT result)
{
    QString detail;
    if (consoleBusy(status))
        detail = tr("Console is busy. Please try again later.");
    else if (status == result)
        detail = tr("Some data transfer was not complete.");
    else
        detail = tr("Please ensure that your cables are connected.");
    QString statusText;
    model.statusText(status, &statusText);
    NS_Utilities::promptProvider().message(nullptr, NS_Utilities::IPromptProvider_orbix::Warning, windowTitle(),
                                           tr("Synchronization failed.\n\n%1\n[ %2 ]").arg(detail, statusText));
}

void AskUser2SyncIEditorExtensions::finish()
{
    const QPointer<AskUser2SyncIEditorExtensions> self(this);
    m_state->setStatus(-1);
    processPendingEvents();
    if (!self)
        return;
    if (m_progressDialog)
        disconnect(m_progressDialog.data(), nullptr, this, nullptr);
    NSAddOnFrame::callLater(this, 0, &QObject::deleteLater);
    hide();
}

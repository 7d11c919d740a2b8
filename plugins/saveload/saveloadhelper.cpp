#include "saveloadhelper.h"

#include <iclientservices.h>
#include <imemapi.h>
#include <iprefsquery.h>
#include <ipromptprovider_orbix.h>
#include <nsutilities.h>
#include <tdocusaveload_orbix.h>

namespace {

constexpr int kCommandDelayMs = 50;
constexpr int kWorkingDirectory = 1025;

void warn(const QString &text)
{
    NS_Utilities::promptProvider().message(nullptr, NS_Utilities::IPromptProvider_orbix::Warning, QString(), text);
}

} // namespace

SaveLoadHelper::SaveLoadHelper(IMemAPI *model, QWidget *dialogParent, int action, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_dialogParent(dialogParent)
    , m_action(action)
{
    if (!model || !NS_Utilities::mainThreadRunning()) {
        deleteLater();
        return;
    }
    m_active = true;
    m_busy = true;
    model->setBusy(true);
    m_delay.setSingleShot(true);
    m_delay.setInterval(kCommandDelayMs);
    connect(&m_delay, &QTimer::timeout, this, &SaveLoadHelper::performAction);
    m_delay.start();
}

SaveLoadHelper::~SaveLoadHelper()
{
    // Gone before its turn (the plug-in released): the busy bracket still closes.
    if (m_busy)
        m_model->setBusy(false);
}

void SaveLoadHelper::performAction()
{
    auto *document = dynamic_cast<NS_Utilities::TDocuSaveLoad_orbix *>(m_model->documentObject());
    m_busy = false;
    m_model->setBusy(false);
    if (document) {
        const QPointer<SaveLoadHelper> alive(this);
        IMemAPI *const model = m_model;
        IPrefsQuery *prefs = model->preferences();
        if (prefs)
            document->DSL_setWorkingDirectry(prefs->getValue(kWorkingDirectory).toString());
        HRESULT status = S_OK;
        switch (m_action) {
        case NewSession:
            // Unsaved changes are asked about first, as Open does; a cancel changes nothing.
            if (document->DSL_discardCurrentDocument(m_dialogParent.data(), 0) == S_OK)
                document->DSL_newDocument();
            break;
        case OpenSession:
            status = document->DSL_load(m_dialogParent.data(), 0);
            // The windows of the layout that the session brought, whatever the status: a
            // session read in part may still have windows to show.
            if (IClientServices *services = model->clientServices())
                services->reopenEditorWindows(true);
            if (status != S_OK && !NS_Utilities::aborted(status) && !document->DSL_failureShown()) {
                QString text;
                model->statusText(status, &text);
                warn(QStringLiteral("Load operation not complete due to an error.\n\n%1").arg(text));
                status = S_OK;
            }
            break;
        case SaveSession:
            status = document->DSL_save(m_dialogParent.data(), 0);
            break;
        case SaveSessionAs:
            status = document->DSL_saveAs(m_dialogParent.data(), 0);
            break;
        default:
            status = E_FAIL;
            break;
        }
        if (prefs)
            prefs->setValue(kWorkingDirectory, document->DSL_getWorkingDirectry());
        // A failure the document has told about already gets no second box.
        if (status != S_OK && !NS_Utilities::aborted(status) && !document->DSL_failureShown())
            warn(QStringLiteral("Action failed!\n\n[error:%1]").arg(status));
        if (!alive)
            return;
    }
    m_active = false;
    deleteLater();
}

/*
 * Gives the Sync form its console model and keeps the scene label current. A report from a watched
 * address only asks the hop for a run; showScene then reads the scene and the edit flags anew, so
 * it doesn't matter which address reported or in what order. The re-sync button takes another
 * path, through the owning add-on to its client services, which open the dialog.
 */
#include "syncieditorextensions.h"

#include "surroundaddon.h"

#include <csimplenotifier.h>
#include <guiduuid.h>
#include <iclientservices.h>

#include <QLabel>
#include <QPointer>

namespace {

constexpr int kBackupLibrary = 302;
constexpr int kLibLast = 1;
constexpr int kLibEditFlagAll = 13;
// The libraries whose edit flags mark the scene, in the order they are read.
constexpr int kEditFlagLibraries[] = {0, 1, 2, 11};

// The two leading digits are the library number in hexadecimal: 0B here is 11 in
// kEditFlagLibraries. Keep both lists in step, as a library missing here would not refresh the
// label when its flag changes.
const char *const kWatchedAddresses[] = {
    "00kBackupLibrary/kLibLast",        "00kBackupLibrary/kLibEditFlagAll", "01kBackupLibrary/kLibEditFlagAll",
    "02kBackupLibrary/kLibEditFlagAll", "0BkBackupLibrary/kLibEditFlagAll",
};

} // namespace

SyncIEditorExtensions::SyncIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                                             Qt::WindowFlags flags)
    : TEditorWindow_orbix<Sync>(context, parent, nullptr, flags)
{ }

SyncIEditorExtensions::~SyncIEditorExtensions()
{
    // No report may reach the hop while it goes.
    stopModelDelivery();
}

IMemAPI *SyncIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<Sync>::getMemAPI();
}

HRESULT SyncIEditorExtensions::savePrivateState(QVariant &)
{
    return S_OK;
}

HRESULT SyncIEditorExtensions::restorePrivateState(const QVariant &)
{
    return S_OK;
}

bool SyncIEditorExtensions::keepsFirstModel(HRESULT &answer) const
{
    answer = S_OK;
    return true;
}

void SyncIEditorExtensions::attachModel(IMemAPI *model)
{
    for (const char *address : kWatchedAddresses) {
        CSimpleNotifier_orbix::Create(*model, this, QString::fromLatin1(address), -1, SLOT(handleSceneChange(int)),
                                      nullptr, nullptr);
    }
    // postInitialize asks getMemAPI for the model instead of taking the argument, so the base
    // class must already return it at this point.
    postInitialize(0);
    model->bindWidgetTree(this, 0);
}

QString SyncIEditorExtensions::sceneText(int scene, bool edited)
{
    // Scene 7 edited gives " 007.", and unedited " 007 " with a space in place of the dot, so the
    // length stays the same. No scene but an edit gives " Ud.". Numbers above 999 take more room,
    // as %03d pads but doesn't cut.
    const char mark = edited ? '.' : ' ';
    if (scene < 0)
        return QStringLiteral(" Ud%1").arg(QLatin1Char(mark));
    return QString::asprintf(" %03d%c", scene, mark);
}

void SyncIEditorExtensions::handleSceneChange(int)
{
    m_sceneHop.request();
}

void SyncIEditorExtensions::showScene()
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    bool edited = false;
    // One flag that isn't zero is enough for the mark, so the reading stops there.
    for (int library : kEditFlagLibraries) {
        if (model->getValue(kBackupLibrary, kLibEditFlagAll, library, 0, 0) != 0) {
            edited = true;
            break;
        }
    }
    const int scene = model->getValue(kBackupLibrary, kLibLast, 0, 0, 0);
    scene_label->setText(sceneText(scene, edited));
}

void SyncIEditorExtensions::doReSync()
{
    // An owner of another type, or an add-on without services, makes the click do nothing.
    auto *addOn = dynamic_cast<SurroundAddOn *>(owner());
    IClientServices *services = addOn ? addOn->clientServices() : nullptr;
    if (!services)
        return;
    const QUuid classId = uuidFromGuid(kSurroundClassId);
    QWidget *opened = nullptr;
    const HRESULT result
        = services->openEditorWindow(&classId, SurroundAddOn::kReSynchronizeEntry, &opened, nullptr, false);
    const QPointer<QWidget> dialog(opened);
    // Only S_OK goes on: another success code, or a success without a window, ends here too.
    if (result != S_OK || !dialog)
        return;
    // The window is handed over as a plain QWidget, so the cast looks for the interface that can
    // run it; a window without it stays open but isn't executed.
    if (auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(dialog.data()))
        extensions->execute();
}

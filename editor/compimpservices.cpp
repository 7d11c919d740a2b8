/*
 * Answers the host's requests for synchronisation, item names, status icons and sync options. The
 * model is fetched from the owner on each call that needs it, so a model that comes or goes
 * between calls is noticed. Synchronising and aborting fail without a model, while the sync
 * options fall back to fixed values. Returned strings are newly made and pass to the caller.
 */
#include "compimpservices.h"

#include "imidiowner_orbix.h"

#include <combasics.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <orbixbundle.h>

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>

#include <cstdlib>

namespace {

// The URL of a picture in the folder that holds the editor bundle's Resources folder;
// empty without the bundle.
BSTR iconUrl(const char *name)
{
    QString bundleId = QString::fromLatin1(kOrbixBundleIdentifier);
    const QString resources = NS_Utilities::moduleLocation(&bundleId);
    if (resources.isEmpty())
        return CreateOLEString(QString());
    // absoluteDir drops the last path part: /a/Contents/Resources leads to /a/Contents.
    const QDir base = QFileInfo(resources).absoluteDir();
    return CreateOLEString(QUrl::fromLocalFile(base.filePath(QString::fromLatin1(name))).toString());
}

} // namespace

CompIMPServices::CompIMPServices(IMIDIOwner_orbix *owner, TOuterObject_orbix outer)
    : TComObject_orbix<IMPServices>("CompIMPServices", &CompIMPServices::innerQuery, outer)
    , m_owner(owner)
{ }

HRESULT CompIMPServices::innerQuery(IUnknown *object, REFIID iid, void **out)
{
    return answerOwnInterface(object, iid, IID_IMPServices_orbix, out);
}

HRESULT CompIMPServices::MPSynchronize(bool allLibraries, int mode, int option)
{
    IMemAPI *model = m_owner ? m_owner->midiConsoleModel() : nullptr;
    if (!model)
        return E_UNEXPECTED;
    // The model takes option before mode, the reverse of this method; both are ints, so the
    // compiler would not notice a swap.
    return model->hostSyncRequest(0, allLibraries, option, mode, 0);
}

HRESULT CompIMPServices::MPGetItemName(int index, BSTR *name)
{
    // Only the owner's presence is checked; the index has no range check, and 3 gives "3".
    if (!name || !m_owner)
        return E_UNEXPECTED;
    *name = CreateOLEString(QString::number(index));
    return *name ? S_OK : E_OUTOFMEMORY;
}

HRESULT CompIMPServices::MPAbort()
{
    IMemAPI *model = m_owner ? m_owner->midiConsoleModel() : nullptr;
    if (!model)
        return E_UNEXPECTED;
    model->hostSyncCancel();
    // E_ABORT is the regular answer once the cancellation has been passed on.
    return E_ABORT;
}

HRESULT CompIMPServices::MPGetStatusIcons(BSTR *offlineIcon, BSTR *onlineIcon)
{
    if (onlineIcon)
        *onlineIcon = iconUrl(kOnlineIcon);
    if (offlineIcon)
        *offlineIcon = iconUrl(kOfflineIcon);
    return S_OK;
}

HRESULT CompIMPServices::MPGetSyncOptions(int *first, BSTR *choices, int *third, bool *fourth, int *fifth)
{
    IMemAPI *model = m_owner ? m_owner->midiConsoleModel() : nullptr;
    if (model) {
        // A string the model made before it failed is freed, not overwritten.
        if (choices)
            *choices = nullptr;
        const HRESULT result = model->hostSyncOptions(first, choices, third, fourth, fifth);
        if (SUCCEEDED(result))
            return result;
        if (choices && *choices) {
            std::free(*choices);
            *choices = nullptr;
        }
    }
    // Reached without a model or after its failure, which the host does not learn of: the
    // fallbacks overwrite the outputs and S_OK is returned.
    if (choices)
        *choices = CreateOLEString(QStringLiteral("All;Current"));
    if (third)
        *third = 0;
    if (first)
        *first = 1;
    // True only with a model whose state has bit 0 clear: 2 gives true, 3 gives false.
    if (fourth)
        *fourth = model && !(model->onlineState() & 1);
    if (fifth)
        *fifth = 0;
    return S_OK;
}

#include "surroundieditorextensions.h"

#include "surroundaddon.h"

#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <cvaluerangeproxy.h>
#include <guiduuid.h>
#include <iclientservices.h>

#include <QPointer>

namespace {

// Pairs are made through the dialog for these channels only.
constexpr int kPairableChannels = 48;

} // namespace

SurroundIEditorExtensions::SurroundIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TEditorWindow_orbix<Surround>(context)
{ }

SurroundIEditorExtensions::~SurroundIEditorExtensions()
{
    // No report may reach the hops while they go.
    stopModelDelivery();
}

IMemAPI *SurroundIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<Surround>::getMemAPI();
}

HRESULT SurroundIEditorExtensions::savePrivateState(QVariant &)
{
    return S_OK;
}

HRESULT SurroundIEditorExtensions::restorePrivateState(const QVariant &)
{
    return S_OK;
}

void SurroundIEditorExtensions::attachModel(IMemAPI *model)
{
    model->bindWidgetTree(this, 0);
    postInitialize(0);
}

void SurroundIEditorExtensions::invokePairingDialog()
{
    // The click toggled the button: it shows the console's pair flag, not the click.
    pair_button->setOn(!pair_button->isOn());
    const QPointer<SurroundIEditorExtensions> self(this);
    if (selectionProxy)
        openPairingDialog(selectionProxy->value());
    if (self && pairNotifier)
        pairNotifier->refresh();
}

void SurroundIEditorExtensions::openPairingDialog(int channel)
{
    if (channel < 0 || channel >= kPairableChannels)
        return;
    auto *addOn = dynamic_cast<SurroundAddOn *>(owner());
    IClientServices *services = addOn ? addOn->clientServices() : nullptr;
    if (!services)
        return;
    const QUuid classId = uuidFromGuid(kSurroundClassId);
    QWidget *opened = nullptr;
    const HRESULT result = services->openEditorWindow(&classId, SurroundAddOn::kPairingEntry, &opened, nullptr, false);
    const QPointer<QWidget> dialog(opened);
    if (result != S_OK || !dialog)
        return;
    // The channel checked above: the console's selection may have moved meanwhile.
    dialog->setProperty("channel", channel);
    if (auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(dialog.data()))
        extensions->execute();
}

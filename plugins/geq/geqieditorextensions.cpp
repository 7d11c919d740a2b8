/*
 * Joins the GEQ form to its model and to the linking dialog, and saves and restores the unit of a
 * locked window. A link report goes from the notifier through handle_linkModeChange() and
 * m_linkHop to showLink(), which sets the button. A click goes the other way: the dialog runs for
 * the current unit, and a refresh then asks for the link again.
 */
#include "geqieditorextensions.h"

#include "geqaddon.h"

#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <cvaluerangeproxy.h>
#include <guiduuid.h>
#include <iclientservices.h>
#include <ieditorextensions_orbix.h>
#include <imemapi.h>

#include <QDialog>
#include <QPointer>

GEQIEditorExtensions::GEQIEditorExtensions(const TEditorWindowContext_orbix &context, bool locked)
    : TEditorWindow_orbix<GEQ>(context)
    , m_locked(locked)
{
    if (m_locked)
        setWindowTitle(tr("%1 [Locked]").arg(windowTitle()));
}

GEQIEditorExtensions::~GEQIEditorExtensions()
{
    // No report may reach the hops while they go.
    stopModelDelivery();
}

IMemAPI *GEQIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<GEQ>::getMemAPI();
}

bool GEQIEditorExtensions::isLocked() const
{
    return m_locked;
}

IClientServices *GEQIEditorExtensions::addOnServices() const
{
    return clientServices();
}

void GEQIEditorExtensions::attachModel(IMemAPI *model)
{
    linkNotifier = CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("FEkGEQ/kGEQLink"), -1,
                                                 SLOT(handle_linkModeChange(int)), nullptr, nullptr);
    postInitialize(-1);
    connectSelectionProxy();
    // Bound at once to the selector's unit: the model's first report of the console's
    // unit came while the start-up count held the timer back.
    performUnitChange();
}

void GEQIEditorExtensions::invokePairingDialog()
{
    // The click has flipped the button already, so this flip restores what it showed before; the
    // new state comes with a report.
    link_button->setOn(!link_button->isOn());
    // The dialog runs inside this call and the window can be deleted meanwhile, so members are
    // used afterwards only if this guard still holds.
    const QPointer<GEQIEditorExtensions> self(this);
    openLinkingDialog();
    if (self && linkNotifier)
        linkNotifier->refresh();
}

void GEQIEditorExtensions::openLinkingDialog()
{
    IClientServices *services = clientServices();
    if (!dynamic_cast<GEQAddOn *>(owner()) || !services)
        return;
    const QUuid classId = uuidFromGuid(kGEQClassId);
    QWidget *opened = nullptr;
    const HRESULT result = services->openEditorWindow(&classId, GEQAddOn::kLinkingEntry, &opened, nullptr, false);
    const QPointer<QWidget> dialog(opened);
    auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(dialog.data());
    if (result != S_OK || !extensions)
        return;
    if (auto *modal = qobject_cast<QDialog *>(dialog.data()))
        connect(this, &GEQ::unitChanged, modal, &QDialog::reject);
    // The run works on the unit in this property, so it has to be set before execute().
    dialog->setProperty("channel", currentUnit());
    extensions->execute();
}

void GEQIEditorExtensions::handle_linkModeChange(int value)
{
    m_linkHop.report(value);
}

void GEQIEditorExtensions::showLink(int link)
{
    // Pairs are numbered from 1, and 0 means no link.
    link_button->setOn(link > 0);
}

HRESULT GEQIEditorExtensions::savePrivateState(QVariant &data)
{
    // A following window leaves data as it came, since its unit is the console's and not its own.
    if (m_locked && unitSelector)
        data = QVariant(unitSelector->value());
    return S_OK;
}

HRESULT GEQIEditorExtensions::restorePrivateState(const QVariant &data)
{
    // Only a unit the console has, stored as a number, is taken.
    if (!m_locked || !unitSelector || data.typeId() != QMetaType::Int)
        return S_OK;
    const int unit = data.toInt();
    if (unit >= 0 && unit < kUnits)
        unitSelector->setValue(unit);
    return S_OK;
}

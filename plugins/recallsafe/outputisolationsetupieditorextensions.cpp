/*
 * Sets up and runs the output isolation dialog as an editor window. The first model attached
 * builds the grid and wires the row buttons, and running it blocks until OK or Cancel, then
 * schedules its deletion. It has no private state, so saving and restoring both fail.
 */
#include "outputisolationsetupieditorextensions.h"

#include <conoffbutton_orbix.h>

#include <QPointer>

OutputIsolationSetupIEditorExtensions::OutputIsolationSetupIEditorExtensions(const TEditorWindowContext_orbix &context,
                                                                             QWidget *parent, const char *name,
                                                                             Qt::WindowFlags flags)
    : TEditorWindow_orbix<OutputIsolationSetup>(context, parent, name, true, flags)
{ }

QWidget *OutputIsolationSetupIEditorExtensions::create(const TEditorWindowContext_orbix &)
{
    // No owner: the dialog answers getAddOn with nothing.
    return newEditorWindow<OutputIsolationSetupIEditorExtensions>(TEditorWindowContext_orbix{});
}

IMemAPI *OutputIsolationSetupIEditorExtensions::getMemAPI() const
{
    return OutputIsolationSetup::getMemAPI();
}

HRESULT OutputIsolationSetupIEditorExtensions::savePrivateState(QVariant &)
{
    return E_FAIL;
}

HRESULT OutputIsolationSetupIEditorExtensions::restorePrivateState(const QVariant &)
{
    return E_FAIL;
}

void OutputIsolationSetupIEditorExtensions::attachModel(IMemAPI *model)
{
    // Built once, for the first model: a later one changes nothing.
    if (OutputIsolationSetup::getMemAPI())
        return;
    // Storing the model is also what makes the check above turn later calls away.
    setModel(model);
    buildOutputGrid();
    for (int row = 0; row < rowButtons().size(); ++row) {
        // COnOffButton_orbix::toggled carries no row, so each button gets a bridge that adds it.
        // The dialog owns the bridges.
        auto *bridge = new SafeOnOffButtonSignalBridge(this, row);
        connect(rowButtons()[row], &COnOffButton_orbix::toggled, bridge, &SafeOnOffButtonSignalBridge::slotToggled);
        connect(bridge, &SafeOnOffButtonSignalBridge::toggled, this, &OutputIsolationSetup::safeOnOffButtonToggled);
    }
}

HRESULT OutputIsolationSetupIEditorExtensions::runDialog()
{
    // exec() runs its own event loop, in which the dialog may be destroyed; the pointer is then
    // null and deleteLater is skipped.
    const QPointer<OutputIsolationSetupIEditorExtensions> self(this);
    exec();
    if (self)
        deleteLater();
    return S_OK;
}

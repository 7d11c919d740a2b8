/*
 * Runs the System Setup form as an editor window. Attaching a model connects the default button
 * and selects the saved MIDI ports again, and running the window hands over to the form's
 * executeDialog. The default button stores the shown values in the preferences' default set, saves
 * that set and then selects the current one again.
 */
#include "systemsetupieditorextensions.h"

#include <iclientservices.h>
#include <imemapi.h>
#include <iprefsquery.h>
#include <ipromptprovider_orbix.h>
#include <orbixsettings.h>
#include <parentwidgetof.h>
#include <tmidiproxyinout.h>

#include <QPushButton>
#include <QSettings>
#include <QUuid>

namespace {

IClientServices *servicesOf(const TEditorWindowContext_orbix &context)
{
    return context.owner ? context.owner->clientServices() : nullptr;
}

// CustomizeWindowHint drops the default window hints, so just the title and system menu are asked
// for.
constexpr Qt::WindowFlags kDialogFlags
    = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;

} // namespace

SystemSetupIEditorExtensions::SystemSetupIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TEditorWindow_orbix<SystemSetup>(context, parentWidgetOf(servicesOf(context)), kDialogFlags)
{
    setModal(true);
}

void SystemSetupIEditorExtensions::attachModel(IMemAPI *model)
{
    attachMemAPI(model);
    // UniqueConnection keeps a second attach from making one click save twice.
    connect(buttonSetDefault, &QPushButton::clicked, this, &SystemSetupIEditorExtensions::performSetDefault,
            Qt::UniqueConnection);
    IClientServices *services = clientServices();
    IPrefsQuery *prefs = model->preferences();
    if (services && prefs) {
        // The refresh forgets the port proxies' selections: select the saved ports again.
        services->refreshPortInformation();
        if (TMIDIProxyInOut_orbix *port = model->midiPort(0)) {
            const QUuid ports[2] = {prefs->getPortId(false), prefs->getPortId(true)};
            port->selectPorts(ports, 0);
        }
    }
}

HRESULT SystemSetupIEditorExtensions::runDialog()
{
    executeDialog();
    // executeDialog returns nothing, so S_OK does not tell whether the user accepted.
    return S_OK;
}

void SystemSetupIEditorExtensions::invokeHelp()
{
    if (IClientServices *services = clientServices())
        services->showHelpDocument(QStringLiteral("TH_ORBIX"));
}

void SystemSetupIEditorExtensions::performSetDefault()
{
    // Starts as the failure text: a missing model, a refused switch of value set and a failed save
    // all leave it in place.
    QString text = QStringLiteral("Unexpected error occured!?\n\nYou Default Preferences may be incorrect.");
    IMemAPI *model = memAPI();
    IPrefsQuery *prefs = model ? model->preferences() : nullptr;
    if (prefs) {
        // Read before the switch and written after storePreferences, so the default set receives
        // the current set's working directory.
        const QVariant workingDirectory = prefs->getValue(kWorkingDirectory);
        if (prefs->selectValueSet(true) == S_OK) {
            const bool wasStoring = isStoring();
            setStoring(true);
            storePreferences(prefs, inputPorts(), outputPorts());
            prefs->setValue(kWorkingDirectory, workingDirectory);
            QSettings settings(QSettings::UserScope, QString::fromLatin1(kOrbixSettingsOrganisation),
                               QString::fromLatin1(kOrbixSettingsProduct));
            const HRESULT saved = prefs->saveSettings(settings);
            // Runs whatever saveSettings returned, so a failed save does not leave the default set
            // selected.
            prefs->selectValueSet(false);
            setStoring(wasStoring);
            if (saved == S_OK)
                text = QStringLiteral("Your Default Preferences were changed successfully.");
        }
    }
    NS_Utilities::promptProvider().message(this, NS_Utilities::IPromptProvider_orbix::Information,
                                           QStringLiteral("ORBIX"), text);
}

#pragma once

#include "systemsetup.h"

#include <teditorwindow_orbix.h>

// The System Setup dialog as the editor runs it: setMemAPI attaches the model and selects
// the saved ports again, execute runs the dialog's whole life.
class SystemSetupIEditorExtensions : public TEditorWindow_orbix<SystemSetup>
{
    Q_OBJECT

public:
    explicit SystemSetupIEditorExtensions(const TEditorWindowContext_orbix &context);

public slots:
    void invokeHelp();
    // Saves the values shown as the default preferences, leaving the current ones as
    // they are.
    void performSetDefault();

protected:
    void attachModel(IMemAPI *model) override;
    HRESULT runDialog() override;
};

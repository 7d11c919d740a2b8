#pragma once

#include "recallsafe.h"

#include <teditorwindow_orbix.h>

// The recall safe window: the form with the window interface. It keeps the console model
// for the form and reaches the editor's services through the plug-in object that made it.
class RecallSafeIEditorExtensions : public TEditorWindow_orbix<RecallSafe>
{
    Q_OBJECT

public:
    explicit RecallSafeIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent = nullptr);

    IMemAPI *getMemAPI() const override;
    RecallSafeAddOn *addOn() const override;

protected:
    // The window keeps nothing in the layout.
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
};

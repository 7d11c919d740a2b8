#pragma once

#include "selectiverecall.h"

#include <teditorwindow_orbix.h>

// The selective recall window: the form with the window interface. It keeps the console
// model for the form and reaches the editor's services through the plug-in object that
// made it.
class SelectiveRecallIEditorExtensions : public TEditorWindow_orbix<SelectiveRecall>
{
    Q_OBJECT

public:
    explicit SelectiveRecallIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent = nullptr);

    SelectiveRecallAddOn *addOn() const override;
    IMemAPI *getMemAPI() const override;

protected:
    // The window keeps nothing in the layout.
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
};

/*
 * Joins the recall safe form to the window interface: it finds the plug-in object through the
 * window's owner, starts and binds the form when a model is attached, and stores no private state.
 */
#include "recallsafeieditorextensions.h"

#include "recallsafeaddon.h"

RecallSafeIEditorExtensions::RecallSafeIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent)
    : TEditorWindow_orbix<RecallSafe>(context, parent)
{ }

IMemAPI *RecallSafeIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<RecallSafe>::getMemAPI();
}

RecallSafeAddOn *RecallSafeIEditorExtensions::addOn() const
{
    // Null when the owner is not this plug-in's object.
    return dynamic_cast<RecallSafeAddOn *>(owner());
}

HRESULT RecallSafeIEditorExtensions::savePrivateState(QVariant &)
{
    return S_OK;
}

HRESULT RecallSafeIEditorExtensions::restorePrivateState(const QVariant &)
{
    return S_OK;
}

void RecallSafeIEditorExtensions::attachModel(IMemAPI *model)
{
    // Start-up runs before the widget tree is bound; the form ignores the -1.
    postInitialize(-1);
    model->bindWidgetTree(this, 0);
}

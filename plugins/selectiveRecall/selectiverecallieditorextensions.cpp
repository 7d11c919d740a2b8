/*
 * Joins the selective recall form to the window interface: it narrows the owner to its own plug-in
 * type, keeps no private state, and starts the form when a model arrives.
 */
#include "selectiverecallieditorextensions.h"

#include "selectiverecalladdon.h"

SelectiveRecallIEditorExtensions::SelectiveRecallIEditorExtensions(const TEditorWindowContext_orbix &context,
                                                                   QWidget *parent)
    : TEditorWindow_orbix<SelectiveRecall>(context, parent)
{ }

SelectiveRecallAddOn *SelectiveRecallIEditorExtensions::addOn() const
{
    return dynamic_cast<SelectiveRecallAddOn *>(owner());
}

IMemAPI *SelectiveRecallIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<SelectiveRecall>::getMemAPI();
}

HRESULT SelectiveRecallIEditorExtensions::savePrivateState(QVariant &)
{
    return S_OK;
}

HRESULT SelectiveRecallIEditorExtensions::restorePrivateState(const QVariant &)
{
    return S_OK;
}

void SelectiveRecallIEditorExtensions::attachModel(IMemAPI *model)
{
    // The form builds its rows here, so this precedes the binding, which walks the widget tree and
    // would miss rows made later.
    postInitialize(-1);
    model->bindWidgetTree(this, 0);
}

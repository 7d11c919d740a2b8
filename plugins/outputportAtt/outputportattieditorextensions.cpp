#include "outputportattieditorextensions.h"

OutputPortAttIEditorExtensions::OutputPortAttIEditorExtensions(const TEditorWindowContext_orbix &context,
                                                               QWidget *parent, const char *name)
    : TEditorWindow_orbix<OutputPortAtt>(context, parent, name)
{ }

HRESULT OutputPortAttIEditorExtensions::savePrivateState(QVariant &)
{
    return E_FAIL;
}

HRESULT OutputPortAttIEditorExtensions::restorePrivateState(const QVariant &)
{
    return E_FAIL;
}

void OutputPortAttIEditorExtensions::attachModel(IMemAPI *model)
{
    // The phase buttons and level sliders have their addresses; the patch popups and
    // names follow in init, which binds the tree once more.
    model->bindWidgetTree(this, 0);
    init();
}

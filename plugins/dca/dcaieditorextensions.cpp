/*
 * Connects the form to a console model. attachModel renews the name editors' observers, binds the
 * widget tree, then has the grid redraw slots follow the assign words through m_watchers.
 */
#include "dcaieditorextensions.h"

#include <cnameeditor_orbix.h>
#include <groupassignform.h>
#include <imemapi.h>
#include <tnameobserver.h>

namespace {

// The leading 1 is the code Qt's SLOT() macro puts before a slot's signature. Mix, matrix and
// stereo words share the output slot: 24 + 8 + 4 = 36.
constexpr NSGroupAssign::TAssignWatch kWatches[] = {
    {"FEkInputDCA/kDCAAssign", 64, "1updateDcaInputGrid( int )"},
    {"FEkMixDCA/kDCAAssign", 24, "1updateDcaOutputGrid( int )"},
    {"FEkMatrixDCA/kDCAAssign", 8, "1updateDcaOutputGrid( int )"},
    {"FEkStereoDCA/kDCAAssign", 4, "1updateDcaOutputGrid( int )"},
};

} // namespace

DCAIEditorExtensions::DCAIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent, const char *name)
    : TEditorWindow_orbix<DCA_Group_Assign>(context, parent, name)
{ }

IMemAPI *DCAIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<DCA_Group_Assign>::getMemAPI();
}

void DCAIEditorExtensions::attachModel(IMemAPI *model)
{
    // The name observers of another model go first: one observer per editor.
    const std::pair<CNameEditor_orbix *, int> names[]
        = {{dcag_in_name[0], 1}, {dcag_in_name[1], 2}, {dcag_in_name[2], 3}, {dcag_in_name[3], 4}, {dcag_in_name[4], 5},
           {dcag_in_name[5], 6}, {dcag_in_name[6], 7}, {dcag_in_name[7], 8}, {dcag_out_name1, 7},  {dcag_out_name2, 8}};
    // DCA 7 and 8 come twice, as both the input and the output side have editors for them.
    for (const auto &[editor, dca] : names) {
        qDeleteAll(editor->findChildren<TNameObserver_orbix *>(Qt::FindDirectChildrenOnly));
        bindDcaNameEditor(editor, dca);
    }
    model->bindWidgetTree(this, 0);
    NSGroupAssign::watchAssignWords(*model, this, m_watchers, kWatches);
}

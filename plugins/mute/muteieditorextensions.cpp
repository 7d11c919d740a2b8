/*
 * Joins the mute assign form to a console model: attaching one binds the widget tree first, then
 * starts the watchers listed in a table of words, counts and slots.
 */
#include "muteieditorextensions.h"

#include <groupassignform.h>
#include <imemapi.h>

namespace {

// Mixes, matrices and stereo share the OUT grid, hence one slot for 24 + 8 + 4 words. The leading
// 1 is what Qt's SLOT() macro puts before a signature.
constexpr NSGroupAssign::TAssignWatch kWatches[] = {
    {"FEkInputMute/kMuteAssign", 64, "1updateMuteInputGrid( int )"},
    {"FEkMixGroup/kMuteAssign", 24, "1updateMuteOutputGrid( int )"},
    {"FEkMatrixGroup/kMuteAssign", 8, "1updateMuteOutputGrid( int )"},
    {"FEkStereoGroup/kMuteAssign", 4, "1updateMuteOutputGrid( int )"},
};

} // namespace

MuteIEditorExtensions::MuteIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                                             const char *name)
    : TEditorWindow_orbix<MUTE_Group_Assign>(context, parent, name)
{ }

IMemAPI *MuteIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<MUTE_Group_Assign>::getMemAPI();
}

void MuteIEditorExtensions::attachModel(IMemAPI *model)
{
    model->bindWidgetTree(this, 0);
    NSGroupAssign::watchAssignWords(*model, this, m_watchers, kWatches);
}

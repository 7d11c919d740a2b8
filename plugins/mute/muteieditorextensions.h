#pragma once

#include "mute_group_assign.h"

#include <teditorwindow_orbix.h>

class QObject;

// The mute group assign window: the form with the window interface. Attaching a model
// binds the tree and watches the 100 assign words, so that the grids follow the console.
class MuteIEditorExtensions : public TEditorWindow_orbix<MUTE_Group_Assign>
{
    Q_OBJECT

public:
    MuteIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent, const char *name);

    IMemAPI *getMemAPI() const override;

protected:
    void attachModel(IMemAPI *model) override;

private:
    // The watchers of the attached model; another model replaces them.
    QObject *m_watchers = nullptr;
};

#pragma once

#include "dca_group_assign.h"

#include <teditorwindow_orbix.h>

class QObject;

// The DCA group assign window: the form with the window interface. Attaching a model
// gives the name editors their DCA names, binds the tree and watches the 100 assign
// words, so that the grids follow the console.
class DCAIEditorExtensions : public TEditorWindow_orbix<DCA_Group_Assign>
{
    Q_OBJECT

public:
    DCAIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent, const char *name);

    IMemAPI *getMemAPI() const override;

protected:
    void attachModel(IMemAPI *model) override;

private:
    // The watchers of the attached model; another model replaces them.
    QObject *m_watchers = nullptr;
};

#pragma once

#include "d_patch.h"

#include <tpatchpagewindow.h>

// The DIRECT OUT PATCH page: the 56 input channels with a direct out (rows) against the
// 64 slot outputs (columns), a slot output's value being the channel's direct out.
class DirectOutPatchIEditorExtensions : public TPatchPageWindow_orbix<D_Patch>
{
    Q_OBJECT

public:
    static constexpr int kRows = 56;
    static constexpr int kColumns = 64;

    explicit DirectOutPatchIEditorExtensions(const TEditorWindowContext_orbix &context);
    ~DirectOutPatchIEditorExtensions() override;

protected:
    void attachModel(IMemAPI *model) override;
    PatchQuestion patchQuestion(CGrid_orbix *grid, int row, int column, int value) override;
    int cascadeSide() const override;
};

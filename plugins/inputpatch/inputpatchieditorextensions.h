#pragma once

#include "i_patch.h"

#include <tpatchpagewindow.h>

// The INPUT PATCH page: the 64 input channels (rows) against the 136 input sources
// (columns), a channel's value being its source (0 none, source s in column s - 1).
class InputPatchIEditorExtensions : public TPatchPageWindow_orbix<I_Patch>
{
    Q_OBJECT

public:
    static constexpr int kRows = 64;
    static constexpr int kColumns = 136;

    explicit InputPatchIEditorExtensions(const TEditorWindowContext_orbix &context);
    ~InputPatchIEditorExtensions() override;

public slots:
    void doClearAll();
    void doPreset();

protected:
    void attachModel(IMemAPI *model) override;
    PatchQuestion patchQuestion(CGrid_orbix *grid, int row, int column, int value) override;
    int cascadeSide() const override;
    const std::array<const char *, 9> *effectMasks() const override;
};

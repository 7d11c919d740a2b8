#pragma once

#include "o_patch.h"

#include <tpatchpagewindow.h>

// The OUTPUT PATCH page: the 43 output sources (rows) against the 104 output
// destinations (columns: OMNI outputs, slot outputs, effect inputs), a destination's
// value being its source.
class OutputPatchIEditorExtensions : public TPatchPageWindow_orbix<O_Patch>
{
    Q_OBJECT

public:
    static constexpr int kRows = 43;
    static constexpr int kColumns = 104;

    explicit OutputPatchIEditorExtensions(const TEditorWindowContext_orbix &context);
    ~OutputPatchIEditorExtensions() override;

protected:
    void attachModel(IMemAPI *model) override;
    PatchQuestion patchQuestion(CGrid_orbix *grid, int row, int column, int value) override;
    QColor rowForeground(int row) const override;
    int cascadeSide() const override;
    const std::array<const char *, 9> *effectMasks() const override;
    QString fixedMasks() const override;
};

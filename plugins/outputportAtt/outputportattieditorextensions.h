#pragma once

#include "outputportatt.h"

#include <teditorwindow_orbix.h>

// The output port attenuation window as the editor holds it. It keeps no private data:
// a restored layout opens it in Output mode.
class OutputPortAttIEditorExtensions : public TEditorWindow_orbix<OutputPortAtt>
{
    Q_OBJECT

public:
    explicit OutputPortAttIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent = nullptr,
                                            const char *name = nullptr);

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
};

#pragma once

#include "outputisolationsetup.h"

#include <teditorwindow_orbix.h>

// The output isolation setup dialog as an editor window: built for the first console
// model it is given, run once by execute(), which deletes it afterwards. It keeps no
// owner and no private data.
class OutputIsolationSetupIEditorExtensions : public TEditorWindow_orbix<OutputIsolationSetup>
{
    Q_OBJECT

public:
    explicit OutputIsolationSetupIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent = nullptr,
                                                   const char *name = nullptr, Qt::WindowFlags flags = {});

    // For the plug-in's window table: the dialog gets no owner.
    static QWidget *create(const TEditorWindowContext_orbix &context);

    // The model the dialog was built for.
    IMemAPI *getMemAPI() const override;

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
    // Runs the dialog and schedules its deletion; S_OK after OK and after Cancel alike.
    HRESULT runDialog() override;
};

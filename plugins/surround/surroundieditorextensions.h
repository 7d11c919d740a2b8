#pragma once

#include "surround.h"

#include <teditorwindow_orbix.h>

// The surround window: the form with the window interface. It keeps no private data;
// attaching the console model binds the window to channel 0 and starts following the
// console's selected channel. The pair button opens the channel pairing dialog.
class SurroundIEditorExtensions : public TEditorWindow_orbix<Surround>
{
    Q_OBJECT

public:
    explicit SurroundIEditorExtensions(const TEditorWindowContext_orbix &context);
    ~SurroundIEditorExtensions() override;

    IMemAPI *getMemAPI() const override;

    // Pairs the channel, or breaks its pair, through the plug-in's pairing dialog; only
    // the first 48 input channels.
    void openPairingDialog(int channel);

public slots:
    void invokePairingDialog();

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
};

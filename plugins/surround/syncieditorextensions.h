#pragma once

#include "sync.h"

#include <cguithreadhop_orbix.h>
#include <teditorwindow_orbix.h>

// The Sync tool window: the form with the window interface. It keeps no private data.
// Attaching the console model watches the last recalled scene and the libraries' edit
// flags, follows the model's online state and binds the VSC display; a second model is
// ignored. The re-sync button runs the plug-in's re-synchronise dialog.
class SyncIEditorExtensions : public TEditorWindow_orbix<Sync>
{
    Q_OBJECT

public:
    explicit SyncIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent = nullptr,
                                   Qt::WindowFlags flags = {});
    ~SyncIEditorExtensions() override;

    IMemAPI *getMemAPI() const override;

    // The label's text for a scene (negative: none) and whether a library was edited.
    static QString sceneText(int scene, bool edited);

public slots:
    void doReSync() override;
    // Any thread: the last scene or an edit flag changed.
    void handleSceneChange(int);

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
    bool keepsFirstModel(HRESULT &answer) const override;

private:
    // On the GUI thread: the scene and edit mark as the model holds them now.
    void showScene();

    CGuiThreadHop_orbix m_sceneHop{this, &SyncIEditorExtensions::showScene};
};

#pragma once

#include "scene.h"

#include <cguithreadhop_orbix.h>
#include <teditorwindow_orbix.h>

#include <QPointer>

#include <atomic>

class CSimpleNotifier_orbix;
class IClientServices;

// The scene window: the form with the window interface. Its pages of other plug-ins come
// through the editor's services, which it reaches through the scene plug-in object that
// made it.
class SceneIEditorExtensions : public TEditorWindow_orbix<Scene>
{
    Q_OBJECT

public:
    explicit SceneIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent = nullptr);
    ~SceneIEditorExtensions() override;

    IMemAPI *getMemAPI() const override;
    HRESULT createPageWidget(const QUuid &classId, int entry, QWidget **window) override;

    // Turns window to page once the GUI thread has finished what it is doing; any thread.
    // E_FAIL for a widget that is no scene window or when nothing can be posted,
    // E_INVALIDARG for a page the window does not have.
    static HRESULT postPageSwitch(QWidget *window, int page);

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;
    void embedPageWindow(QWidget *window, QWidget *page) override;

private:
    void switchToPostedPage();
    // The services, when a scene plug-in object made the window.
    IClientServices *sceneServices() const;

    QPointer<CSimpleNotifier_orbix> m_pairModeNotifier;
    // A posted switch: the last page asked for. The hop's pending call dies with the
    // window, so no switch runs the plug-in's code once the window (and the library it
    // keeps loaded) is gone.
    std::atomic<int> m_postedPage{0};
    CGuiThreadHop_orbix m_pageSwitchHop;
};

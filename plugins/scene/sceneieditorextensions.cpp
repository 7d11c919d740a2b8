/*
 * Connects the scene form to the console model and to the editor's services, which fill its first
 * three pages. attachModel() follows the pair mode, binds the controls and then calls
 * postInitialize(). A page change from outside takes one of two ways: restorePrivateState()
 * signals the tabs at once, while postPageSwitch() stores the page and leaves the change to
 * switchToPostedPage() on the GUI thread.
 */
#include "sceneieditorextensions.h"

#include "sceneaddon.h"

#include <csimplenotifier.h>
#include <cthtabwidget_orbix.h>
#include <iclientservices.h>

#include <QPoint>
#include <QUuid>
#include <QVariant>

SceneIEditorExtensions::SceneIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent)
    : TEditorWindow_orbix<Scene>(context, parent)
    , m_pageSwitchHop(this, &SceneIEditorExtensions::switchToPostedPage)
{
    setObjectName(QStringLiteral("SceneWindow"));
}

SceneIEditorExtensions::~SceneIEditorExtensions() = default;

IMemAPI *SceneIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<Scene>::getMemAPI();
}

// Null when the owner is no SceneAddOn; opening a page then fails, and embedding falls back to the
// form's own way.
IClientServices *SceneIEditorExtensions::sceneServices() const
{
    return dynamic_cast<SceneAddOn *>(owner()) ? clientServices() : nullptr;
}

HRESULT SceneIEditorExtensions::createPageWidget(const QUuid &classId, int entry, QWidget **window)
{
    IClientServices *services = sceneServices();
    if (!services || !window)
        return E_FAIL;
    return services->openEditorWindow(&classId, entry, window, nullptr, false);
}

void SceneIEditorExtensions::embedPageWindow(QWidget *window, QWidget *page)
{
    // Through the services, so that the editor knows the window is embedded: its deletion
    // with this window then makes no busy call of its own.
    IClientServices *services = sceneServices();
    if (!services || FAILED(services->reparentEditorWindow(window, page, QPoint(0, 0), true)))
        Scene::embedPageWindow(window, page);
}

void SceneIEditorExtensions::attachModel(IMemAPI *model)
{
    // A model attached in place of another: the old model's notifier goes with it.
    delete m_pairModeNotifier;
    m_pairModeNotifier = CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                                       SLOT(handle_VerticalChange(int)), nullptr, nullptr);
    model->bindWidgetTree(this, 0);
    postInitialize();
}

HRESULT SceneIEditorExtensions::savePrivateState(QVariant &data)
{
    // The page is still -1 when none was ever made current, and nothing is stored then.
    if (currentPage() < 0)
        return S_FALSE;
    data = QVariant(static_cast<unsigned int>(currentPage()));
    return S_OK;
}

HRESULT SceneIEditorExtensions::restorePrivateState(const QVariant &data)
{
    bool ok = false;
    const unsigned int page = data.toUInt(&ok);
    // A page the window does not have (a damaged layout) is ignored.
    if (!ok || page >= PageCount)
        return E_INVALIDARG;
    emit tabChanged(static_cast<int>(page));
    return S_OK;
}

HRESULT SceneIEditorExtensions::postPageSwitch(QWidget *window, int page)
{
    auto *scene = dynamic_cast<SceneIEditorExtensions *>(window);
    if (!scene)
        return E_FAIL;
    if (page < 0 || page >= PageCount)
        return E_INVALIDARG;
    // Stored before the request, so that the hop finds this page or a later one. Two quick calls
    // therefore end on the page asked for last.
    scene->m_postedPage.store(page, std::memory_order_release);
    return scene->m_pageSwitchHop.requestDeferred() ? S_OK : E_FAIL;
}

void SceneIEditorExtensions::switchToPostedPage()
{
    const int page = m_postedPage.load(std::memory_order_acquire);
    // The direct call fills the page even if changeTab() emits nothing; if it does emit,
    // slotTabChanged() finds the page current and stops.
    slotTabChanged(page);
    SceneTab->changeTab(page);
}

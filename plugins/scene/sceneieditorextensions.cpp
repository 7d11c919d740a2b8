#include "sceneieditorextensions.h"

#include "sceneaddon.h"

#include <cappserver_orbix.h>
#include <csimplenotifier.h>
#include <cthtabwidget_orbix.h>
#include <iclientservices.h>
#include <tmarshallevent_orbix.h>

#include <QPoint>
#include <QUuid>
#include <QVariant>

SceneIEditorExtensions::SceneIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent)
    : TEditorWindow_orbix<Scene>(context, parent)
{
    setObjectName(QStringLiteral("SceneWindow"));
}

SceneIEditorExtensions::~SceneIEditorExtensions() = default;

IMemAPI *SceneIEditorExtensions::getMemAPI() const
{
    return TEditorWindow_orbix<Scene>::getMemAPI();
}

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
    if (!dynamic_cast<SceneIEditorExtensions *>(window))
        return E_FAIL;
    if (page < 0 || page >= PageCount)
        return E_INVALIDARG;
    return CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(window, &pageSwitchCallback, page)) ? S_OK
                                                                                                            : E_FAIL;
}

void SceneIEditorExtensions::pageSwitchCallback(QObject *target, int page)
{
    auto *window = qobject_cast<SceneIEditorExtensions *>(target);
    if (!window)
        return;
    window->slotTabChanged(page);
    window->SceneTab->changeTab(page);
}

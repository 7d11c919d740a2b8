#include "sceneaddon.h"

#include "sceneids.h"
#include "sceneieditorextensions.h"

namespace {

constexpr TAddOnEntryRow_orbix sceneEntry(const char *menuPath, unsigned short itemOrder, QKeyCombination shortcut = {})
{
    return {.classId = kSceneWindowClassId,
            .caption = "Scene",
            .menuPath = menuPath,
            .shortcut = shortcut,
            .menuOrder = 300,
            .itemOrder = itemOrder,
            .tag = "SCENE___",
            .windowId = 1};
}

// One window, so one window key: the entries differ only by the page they turn to (the
// entry index, as the page id is left at 0).
constexpr TAddOnEntryRow_orbix kEntries[] = {
    sceneEntry("&Windows[/]Scene[/]Scene Memory", 1201, Qt::CTRL | Qt::ALT | Qt::Key_3),
    sceneEntry("&Windows[/]Scene[/]Selective Recall", 1202),
    sceneEntry("&Windows[/]Scene[/]Recall Safe", 1203),
    sceneEntry("&Windows[/]Scene[/]Fade Time", 1204),
};

constexpr TAddOnWindowRow_orbix kWindows[] = {
    {1, &createEditorWindow<SceneIEditorExtensions>},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "SceneAddOn",
    .variant = TAddOnVariant_orbix::Services,
    .pictureFolder = ":/orbix/scene/pictures",
    .entries = kEntries,
    .windows = kWindows,
};

} // namespace

SceneAddOn::SceneAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

HRESULT SceneAddOn::showPage(QWidget *window, int pageId)
{
    return SceneIEditorExtensions::postPageSwitch(window, pageId - 1);
}

ORBIX_ADDON_FACTORY(SceneAddOn)

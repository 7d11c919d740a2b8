/*
 * Keeps the Edit and View menus in step with the console model and the active window, and tells
 * whether a session command is in progress. View is refilled each time it is about to show, while
 * Edit changes are passed on through a hop.
 */
#include "saveloadqobject.h"

#include "saveloadhelper.h"

#include <clayerhandler.h>
#include <iclientservices.h>
#include <iconsolememapi.h>

#include <QAction>
#include <QMenu>

SaveLoadQObject::SaveLoadQObject(IClientServices *services, IMemAPI *model)
    : m_services(services)
    , m_model(model)
{ }

SaveLoadQObject::~SaveLoadQObject()
{
    // The model's signal may still be on its way: no report reaches the hop after this.
    if (m_model)
        m_model->connectSignal("2editMenuChanged()", this, "1menuAboutToShowEdit()", false);
}

bool SaveLoadQObject::commandActive() const
{
    // A helper drops its active state before its deferred deletion, so a finished command does not
    // block the next one.
    return m_command && m_command->isActive();
}

void SaveLoadQObject::layerMenuAboutToShow()
{
    QMenu *menu = nullptr;
    if (!m_services || m_services->getMenu(QStringLiteral("&View"), &menu) != S_OK || !menu)
        return;
    QWidget *window = nullptr;
    // Without an active window the menu is still refilled, with a null window.
    if (m_services->getActiveEditorWindow(&window) != S_OK)
        window = nullptr;
    CLayerHandler::fillViewMenu(menu, window);
}

void SaveLoadQObject::menuAboutToShowEdit()
{
    m_editMenuHop.request();
}

void SaveLoadQObject::updateEditMenu()
{
    QMenu *menu = nullptr;
    if (!m_services || m_services->getMenu(QStringLiteral("&Edit"), &menu) != S_OK || !menu)
        return;
    // With no console to ask, both items stay enabled.
    bool undo = true;
    bool redo = true;
    if (IConsoleMemAPI *console = m_model ? m_model->consoleMemAPI(0) : nullptr) {
        undo = console->canUndo();
        redo = console->canRedo();
    }
    // By their ids: other plug-ins' items may come before them.
    for (QAction *action : menu->actions()) {
        // Actions whose data is not a number fail the conversion and are left untouched.
        bool ok = false;
        const int id = action->data().toInt(&ok);
        if (ok && id == kUndoItemId)
            action->setEnabled(undo);
        else if (ok && id == kRedoItemId)
            action->setEnabled(redo);
    }
}

#pragma once

#include <cguithreadhop_orbix.h>

#include <QObject>
#include <QPointer>

class IClientServices;
class IMemAPI;
class SaveLoadHelper;

// The menus' side of the session commands: Undo and Redo follow what the console model
// can undo and redo, the View menu shows the active window's layers. Owns the running
// session command, so that one runs at a time.
class SaveLoadQObject : public QObject
{
    Q_OBJECT

public:
    // The ids of the Undo and Redo items in the editor's menus.
    static constexpr int kUndoItemId = 200100;
    static constexpr int kRedoItemId = 200200;

    SaveLoadQObject(IClientServices *services, IMemAPI *model);
    ~SaveLoadQObject() override;

    // A session command waits or runs.
    bool commandActive() const;
    void setCommand(SaveLoadHelper *command) { m_command = command; }

public slots:
    void layerMenuAboutToShow();
    // Also the console model's editMenuChanged(), from any thread.
    void menuAboutToShowEdit();

private:
    void updateEditMenu();

    IClientServices *const m_services;
    IMemAPI *const m_model;
    QPointer<SaveLoadHelper> m_command;
    CGuiThreadHop_orbix m_editMenuHop{this, &SaveLoadQObject::updateEditMenu};
};

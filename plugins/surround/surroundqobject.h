#pragma once

#include <QObject>

class IClientServices;
class IMemAPI;

// Keeps the surround plug-in's menu items current: Offline Edit's check mark and
// Re-Synchronize's enabled state in the Synchronization menu, Ch Paste and Ch Move in the
// Edit menu. Items are found by their text, whatever else the menus hold.
class SurroundQObject : public QObject
{
    Q_OBJECT

public:
    SurroundQObject(IClientServices *services, IMemAPI *model);

    // Refreshes the menu whenever it is about to show; the Edit menu also when the
    // console model says what it offers changed. Once per menu, however often called.
    void watchSynchronizationMenu();
    void watchEditMenu();

public slots:
    void menuAboutToShow();
    void menuAboutToShowEdit();

private:
    IClientServices *const m_services;
    IMemAPI *const m_model;
};

#pragma once

#include <addonlife.h>

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class IMemAPI;

// One session command (New, Open, Save, Save As), carried out 50 ms after it was chosen,
// once the menu has closed. The console model is busy from the choice until the command
// starts; the dialogs run outside the busy state. Deletes itself when done.
class SaveLoadHelper : public QObject
{
    Q_OBJECT

public:
    enum Action { NewSession = 1, OpenSession = 2, SaveSession = 3, SaveSessionAs = 4 };

    // Starts the wait on the GUI thread; elsewhere, or without a model, it only deletes
    // itself later.
    SaveLoadHelper(IMemAPI *model, QWidget *dialogParent, int action, QObject *parent);
    ~SaveLoadHelper() override;

    // Waiting for its turn or running.
    bool isActive() const { return m_active; }

public slots:
    void performAction();

private:
    // The command's code lives in the plug-in: the library stays while it waits.
    NSAddOnFrame::TLiveObject m_alive;
    IMemAPI *const m_model;
    const QPointer<QWidget> m_dialogParent;
    const int m_action;
    QTimer m_delay;
    bool m_busy = false;
    bool m_active = false;
};

#pragma once

#include "chmove.h"

#include <teditorwindow_orbix.h>

class IConsoleMemAPI;

// The channel move dialog: offers the channels of the group of the console's selected
// channel, asks the console whether the move is a single or a pair move, confirms it with
// the user and has the console move the data. Made for one run: execute() ends by
// deleting the dialog from the event loop. It keeps no plug-in object.
class ChMoveIEditorExtensions : public TEditorWindow_orbix<ChMove>
{
    Q_OBJECT

public:
    ChMoveIEditorExtensions(const TEditorWindowContext_orbix &context, QWidget *parent,
                            Qt::WindowFlags flags = Qt::Dialog);

    // Binds the dialog and fills both popups with the selected channel's group.
    void prepareChannelLists();
    // Checks the move with the console, asks the user and, when agreed, writes back the
    // channels to move (the even ones of a pair move): S_OK; otherwise E_FAIL.
    HRESULT confirmChannelMove(int &source, int &destination);

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    // Binding waits for the run.
    void attachModel(IMemAPI *) override { }
    HRESULT runDialog() override;

private:
    IConsoleMemAPI *consoleModel() const;
    void refuseMove();
};

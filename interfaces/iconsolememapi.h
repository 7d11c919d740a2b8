#pragma once

#include "imemapi.h"

// The console side of the model: connection, scene and undo state. The model that
// answers it is also its IMemAPI.
class IConsoleMemAPI : public IMemAPI
{
public:
    // Non-zero while a console answers on the registered port.
    virtual int isConnected() = 0;
    // True when the console's current scene has changes that are not stored.
    virtual bool isSceneEdited(int reserved1, int reserved2) = 0;
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;

protected:
    ~IConsoleMemAPI() = default;
};

#pragma once

// The console model's parameter memory as the editor and the plug-ins reach it.
// Filled in with the console model; the window base relies on stopDelivery already.

class QObject;

class IMemAPI
{
public:
    // After this returns, no notification reaches receiver, on any thread; a delivery
    // already running on another thread has finished. Windows call it while they are
    // being destroyed.
    virtual void stopDelivery(QObject *receiver) = 0;

protected:
    ~IMemAPI() = default;
};

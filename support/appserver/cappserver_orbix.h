#pragma once

#include "appserver_global.h"

class CMarshallReceiver_orbix;
class QApplication;
class QObject;
class QRecursiveMutex;
class TMarshallEvent_orbix;

// The process-wide, use-counted handle on the Qt application inside the host. The
// first use creates the application when the process has none and drives it from a
// 1 ms host timer; the last use dropped on the GUI thread makes the next tick quit and
// delete it. Call release() once for every Instance() or use().
class ORBIX_APPSERVER_EXPORT CAppServer_orbix
{
public:
    static CAppServer_orbix *Instance();
    long use();         // the count before the addition
    void release();
    long usageCount() const;
    QApplication *app() const;

    // Shows the wait cursor until the GUI thread next delivers posted events, that is
    // until the current action has returned to the host's loop. GUI thread only.
    static void PrepareForBusyAction();

    // The one way to hand an event to the GUI thread; wakes the host loop for it. Takes
    // ownership: an event posted with no dispatcher (before the first use, after the quit) is deleted.
    static bool postMarshallEvent(TMarshallEvent_orbix *event);
    // The same, to a receiver of the caller's own (null: the dispatcher), which the event
    // dies with if it goes first.
    static bool postMarshallEvent(TMarshallEvent_orbix *event, CMarshallReceiver_orbix *receiver);

    // Guards the handle, the quit state and the record of the own application.
    static QRecursiveMutex *s_lock;
    // Receiver of every marshalled event; post through postMarshallEvent, never here.
    static QObject *s_marshallDispatcher;

    // State that tests and diagnostics look at.
    enum QuitState { Running = 0, QuitRequested = 1, QuitDone = 2 };
    static int quitState();
    static bool ownsApplication();
    static bool runningAsPlugin();
    static int timerActivation(); // nesting depth of host ticks, GUI thread only

    CAppServer_orbix(const CAppServer_orbix &) = delete;
    CAppServer_orbix &operator=(const CAppServer_orbix &) = delete;

private:
    friend class CApplication;
    CAppServer_orbix();
    ~CAppServer_orbix();
    static void hostTick();

    long m_useCount = 1;
};

#pragma once

#include <hostevents.h>
#include <hostloop.h>

#include <QApplication>
#include <QTimer>

// The Qt application the server creates when the host has none. It is driven by a
// 1 ms timer of the host's loop and never runs a loop of its own at level 0.
class CApplication : public QApplication
{
    Q_OBJECT

public:
    CApplication(int &argc, char **argv);
    ~CApplication() override;

    // Asked first for every host event; true means Qt must not process it.
    bool macEventFilter(NS_Platform::EventHandlerCallRef next, NS_Platform::EventRef event);

Q_SIGNALS:
    // A host event that the filter left to Qt.
    void hostEventForQt(unsigned int eventClass);

private:
    static void timerProc(NS_Platform::EventLoopTimerRef timer, void *userData);
    static NS_Platform::OSStatus handlerProc(NS_Platform::EventHandlerCallRef next, NS_Platform::EventRef event,
                                             void *userData);
    void pumpHostWhileNested();

    NS_Platform::EventLoopTimerRef m_timer = nullptr;
    NS_Platform::EventLoopTimerProc m_timerProc = nullptr;
    NS_Platform::EventHandlerRef m_handler = nullptr;
    // While Qt runs a nested loop (a modal dialog, a menu) the host's loop is blocked;
    // this wakes Qt's loop so the pump keeps the host's timers, and so the tick, running.
    QTimer m_nestedPump;
};

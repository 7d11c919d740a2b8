#include "capplication_p.h"

#include "applicationicon_p.h"
#include "cappserver_orbix.h"
#include "cmarshalldispatcher_p.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QWidget>

using namespace NS_Platform;

CApplication::CApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Every window and message box of the editor carries it.
    setWindowIcon(orbixApplicationIcon());
    m_timerProc = &CApplication::timerProc;
    InstallEventLoopTimer(0, 0.001, m_timerProc, nullptr, &m_timer);
    setMarshallWakeTimer(m_timer);
    InstallApplicationEventHandler(&CApplication::handlerProc, this, &m_handler);

    // The pump runs whenever Qt's dispatcher wakes, at any depth of nested loops; the
    // timer only makes sure it wakes every millisecond. A timer slot would not do: Qt
    // does not fire a timer whose slot is still on the stack, so a loop opened from a
    // nested tick inside that slot would stop the host's timers.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, this,
            &CApplication::pumpHostWhileNested);
    m_nestedPump.setInterval(1);
    m_nestedPump.callOnTimeout(this, [] {});
    m_nestedPump.start();
}

CApplication::~CApplication()
{
    m_nestedPump.stop();
    if (m_handler) {
        RemoveEventHandler(m_handler);
        m_handler = nullptr;
    }
    if (m_timer) {
        setMarshallWakeTimer(nullptr); // no post wakes it from now on
        RemoveEventLoopTimer(m_timer);
        m_timer = nullptr;
        m_timerProc = nullptr;
    }
}

void CApplication::timerProc(EventLoopTimerRef, void *)
{
    CAppServer_orbix::hostTick();
}

void CApplication::pumpHostWhileNested()
{
    // At level 0 the host's own loop runs the timers.
    if (QThread::currentThread()->loopLevel() > 0)
        FireDueEventLoopTimers();
}

OSStatus CApplication::handlerProc(EventHandlerCallRef next, EventRef event, void *userData)
{
    auto *app = static_cast<CApplication *>(userData);
    if (app->macEventFilter(next, event))
        return noErr;
    Q_EMIT app->hostEventForQt(GetEventClass(event));
    return eventNotHandledErr;
}

bool CApplication::macEventFilter(EventHandlerCallRef next, EventRef event)
{
    const std::uint32_t eventClass = GetEventClass(event);
    if (eventClass == kEventClassMenu) {
        // A host menu opens: a popup of ours must not stay open underneath it.
        while (QWidget *popup = QApplication::activePopupWidget()) {
            if (!popup->close())
                break;
        }
    } else if (eventClass != kEventClassApplication && eventClass != fourCharCode("appr")
               && eventClass != kEventClassCommand && eventClass != kEventClassAppleEvent && eventClass != 1) {
        return false;
    }
    return CallNextEventHandler(next, event) != eventNotHandledErr;
}

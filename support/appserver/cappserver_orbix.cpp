#include "cappserver_orbix.h"

#include "capplication_p.h"
#include "cmarshalldispatcher_p.h"
#include "tmarshallevent_orbix.h"

#include <combasics.h>
#include <nsutilities.h>

#include <QCursor>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QThread>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace {

// Exists before any code can test the handle: two threads may make the first use at once.
QRecursiveMutex g_serverLock;
// The handle's state is guarded by this one too, which ThreadSanitizer sees; the exported
// Qt lock stays for callers, always taken first.
std::recursive_mutex g_stateMutex;

class ServerLock
{
public:
    ServerLock()
        : m_exported(&g_serverLock)
        , m_state(g_stateMutex)
    { }

private:
    QMutexLocker<QRecursiveMutex> m_exported;
    std::lock_guard<std::recursive_mutex> m_state;
};

CAppServer_orbix *s_instance = nullptr;
QApplication *s_ownApplication = nullptr;
std::atomic<int> s_quitState{CAppServer_orbix::Running};
std::atomic<bool> s_runningAsPlugin{false};
int s_timerActivated = 0; // GUI thread only
// The own application's host timer, which a post makes due at once so that the host's
// loop does not sleep out the tick; and whether such a wake is on its way. The timer is
// changed under the whole post lock and read under its shared side; a post that finds
// a wake on its way is delivered by that tick.
NS_Platform::EventLoopTimerRef s_tickTimer = nullptr;
std::atomic<bool> s_wakePending{false};

// Qt keeps a reference to both.
int s_argc = 1;
char s_arg0[] = "orbix";
char *s_argv[] = {s_arg0, nullptr};

// Without a session bus the first D-Bus client of the process (Qt's accessibility
// bridge, asked when a window is first placed) has libdbus start a bus launcher, which
// can hang the start. An address that refuses at once keeps every client from trying.
void refuseAbsentSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")))
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/dev/null"));
}

void deleteDispatcher()
{
    QObject *dispatcher = nullptr;
    {
        std::lock_guard lock(marshallPostMutex());
        dispatcher = std::exchange(CAppServer_orbix::s_marshallDispatcher, nullptr);
    }
    // Nothing is posted to it now; its destructor takes the lock itself.
    delete dispatcher;
}

void restoreCursor(QObject *)
{
    QApplication::restoreOverrideCursor();
}

} // namespace

QRecursiveMutex *CAppServer_orbix::s_lock = &g_serverLock;
QObject *CAppServer_orbix::s_marshallDispatcher = nullptr;

CAppServer_orbix::CAppServer_orbix() = default;

CAppServer_orbix::~CAppServer_orbix()
{
    ServerLock lock;
    if (s_ownApplication && qApp) {
        int expected = Running;
        s_quitState.compare_exchange_strong(expected, QuitRequested);
    }
}

CAppServer_orbix *CAppServer_orbix::Instance()
{
    ServerLock lock;
    if (s_instance) {
        s_instance->use();
        return s_instance;
    }
    auto *server = new CAppServer_orbix;
    s_ownApplication = nullptr;
    s_quitState = Running;
    if (!QCoreApplication::instance()) {
        s_runningAsPlugin = true;
        QApplication::setDesktopSettingsAware(false);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, true);
        refuseAbsentSessionBus();
        s_ownApplication = new CApplication(s_argc, s_argv);
    }
    bool hasDispatcher = false;
    {
        std::lock_guard postLock(marshallPostMutex());
        hasDispatcher = s_marshallDispatcher != nullptr;
    }
    if (!hasDispatcher) {
        // The first use may come on any thread; the dispatcher moves to the GUI thread.
        // The move sends it an event, which takes the post lock: not held here.
        auto *dispatcher = new CMarshallDispatcher;
        std::lock_guard postLock(marshallPostMutex());
        s_marshallDispatcher = dispatcher;
        qAddPostRoutine(deleteDispatcher);
    }
    s_instance = server;
    return server;
}

long CAppServer_orbix::use()
{
    return InterlockedExchangeAdd(&m_useCount, 1);
}

void CAppServer_orbix::release()
{
    ServerLock lock;
    const long before = InterlockedExchangeAdd(&m_useCount, -1);
    // Off the GUI thread the handle stays, with count 0, for the next Instance().
    if (before == 1 && NS_Utilities::mainThreadRunning()) {
        s_instance = nullptr;
        delete this;
    }
}

long CAppServer_orbix::usageCount() const
{
    return InterlockedExchangeAdd(const_cast<long *>(&m_useCount), 0);
}

QApplication *CAppServer_orbix::app() const
{
    return qApp;
}

bool CAppServer_orbix::postMarshallEvent(TMarshallEvent_orbix *event)
{
    return postMarshallEvent(event, nullptr);
}

bool CAppServer_orbix::postMarshallEvent(TMarshallEvent_orbix *event, CMarshallReceiver_orbix *receiver)
{
    if (!event)
        return false;
    TMarshallPostLock lock(marshallPostMutex());
    if (!s_marshallDispatcher) {
        delete event;
        return false;
    }
    publishMarshalled(event);
    QCoreApplication::postEvent(receiver ? receiver : s_marshallDispatcher, event);
    // At any depth the next pass of the host's loop delivers it, not the next tick. The
    // flag is read after the post: a tick that clears it after that sends the event; one
    // that cleared it before is seen here (Qt's queue lock orders the two). Read before
    // it is taken, so that a burst of posts does not bounce it between the cores.
    if (s_tickTimer && !s_wakePending.load() && !s_wakePending.exchange(true))
        NS_Platform::SetEventLoopTimerNextFireTime(s_tickTimer, 0);
    return true;
}

void setMarshallWakeTimer(NS_Platform::EventLoopTimerRef timer)
{
    std::lock_guard lock(marshallPostMutex());
    s_tickTimer = timer;
    s_wakePending = false;
}

void CAppServer_orbix::PrepareForBusyAction()
{
    if (!NS_Utilities::mainThreadRunning() || !qApp || QCoreApplication::closingDown())
        return;
    {
        std::shared_lock lock(marshallPostMutex());
        if (!s_marshallDispatcher)
            return;
    }
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    postMarshallEvent(new TMarshallEvent_orbix(nullptr, restoreCursor));
}

void CAppServer_orbix::hostTick()
{
    const int outer = s_timerActivated;
    if (qApp) {
        ++s_timerActivated;
        // Events posted from here on wake the loop again.
        s_wakePending = false;
        QCoreApplication::sendPostedEvents();
        // Only the outermost tick fires Qt's timers and window-system events and
        // carries out deferred deletes: at level 0 Qt never does that by itself.
        if (outer == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        --s_timerActivated;
    }
    // A tick inside a nested loop must not pull the application from under it.
    if (outer != 0 || QThread::currentThread()->loopLevel() > 0)
        return;
    ServerLock lock;
    int expected = QuitRequested;
    if (s_quitState.compare_exchange_strong(expected, QuitDone)) {
        QCoreApplication::exit(0);
        delete qApp; // removes this timer and runs the post routines
        s_ownApplication = nullptr;
    }
}

int CAppServer_orbix::quitState()
{
    return s_quitState;
}

bool CAppServer_orbix::ownsApplication()
{
    ServerLock lock;
    return s_ownApplication != nullptr;
}

bool CAppServer_orbix::runningAsPlugin()
{
    return s_runningAsPlugin;
}

int CAppServer_orbix::timerActivation()
{
    return s_timerActivated;
}

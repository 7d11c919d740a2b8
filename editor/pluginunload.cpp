#include "pluginunload.h"

#include <nsutilities.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLibrary>
#include <QList>
#include <QTimer>

#include <mutex>

namespace NSPlugInUnload {

namespace {

// How often the GUI thread looks again at libraries that wait.
constexpr int kRetryMs = 20;

struct Waiting
{
    QLibrary *library;
    OrbixLiveCountFunction liveCount;
};

std::mutex waitingMutex;
QList<Waiting> waiting;
bool retryScheduled = false;

bool unused(OrbixLiveCountFunction liveCount)
{
    return !liveCount || liveCount() <= 0;
}

void unloadNow(QLibrary *library)
{
    // Deleting a QLibrary leaves the file loaded.
    library->unload();
    delete library;
}

void runDeferredDeletes()
{
    if (QCoreApplication::instance() && NS_Utilities::mainThreadRunning())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void retry();

// With the lock held, on any thread: the retry runs on the GUI thread.
void scheduleRetryLocked()
{
    if (retryScheduled || waiting.isEmpty())
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // no loop to try again from: the libraries stay loaded
    retryScheduled = true;
    QMetaObject::invokeMethod(
        app, [] { QTimer::singleShot(kRetryMs, QCoreApplication::instance(), retry); }, Qt::QueuedConnection);
}

void retry()
{
    runDeferredDeletes();
    QList<QLibrary *> done;
    {
        std::lock_guard lock(waitingMutex);
        retryScheduled = false;
        for (qsizetype i = 0; i < waiting.size();) {
            if (unused(waiting[i].liveCount)) {
                done.append(waiting[i].library);
                waiting.removeAt(i);
            } else {
                ++i;
            }
        }
        scheduleRetryLocked();
    }
    for (QLibrary *library : std::as_const(done))
        unloadNow(library);
}

} // namespace

void unloadWhenUnused(QLibrary *library, OrbixLiveCountFunction liveCount)
{
    if (!library)
        return;
    if (!unused(liveCount))
        runDeferredDeletes();
    if (unused(liveCount)) {
        unloadNow(library);
        return;
    }
    std::lock_guard lock(waitingMutex);
    waiting.append({library, liveCount});
    scheduleRetryLocked();
}

int waitingLibraries()
{
    std::lock_guard lock(waitingMutex);
    return int(waiting.size());
}

} // namespace NSPlugInUnload

#include "pluginunload.h"

#include <nsutilities.h>

#include <QApplication>
#include <QEvent>
#include <QLibrary>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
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

// Objects of the library's own classes that are still alive (a dialog that deletes itself
// from a timer, a window nobody closed) would run its code once it is gone: they go first.
void deleteObjectsOf(QLibrary *library)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !NS_Utilities::mainThreadRunning())
        return;
    Dl_info info{};
    const QFunctionPointer factory = library->resolve("orbix_factory");
    if (!factory || !dladdr(reinterpret_cast<const void *>(factory), &info) || !info.dli_fbase)
        return;
    const void *base = info.dli_fbase;
    // The widgets, what hangs below them and below the application.
    QList<QObject *> candidates = QCoreApplication::instance()->findChildren<QObject *>();
    for (QWidget *widget : QApplication::allWidgets()) {
        candidates.append(widget);
        candidates.append(widget->findChildren<QObject *>(Qt::FindDirectChildrenOnly));
    }
    QList<QPointer<QObject>> own;
    for (QObject *object : std::as_const(candidates)) {
        Dl_info classInfo{};
        if (dladdr(object->metaObject(), &classInfo) && classInfo.dli_fbase == base)
            own.append(object);
    }
    for (const QPointer<QObject> &object : std::as_const(own))
        delete object.data(); // null once a parent took it along
}

void unloadNow(QLibrary *library)
{
    deleteObjectsOf(library);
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

#include "nsutilities.h"

#include <QCoreApplication>
#include <QThread>

namespace NS_Utilities {

bool mainThreadRunning()
{
    // Before any application exists there is no GUI thread to be on.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace NS_Utilities

#include "parentwidgetof.h"

#include <iclientservices.h>

#include <QWidget>

QWidget *parentWidgetOf(IClientServices *services)
{
    if (!services)
        return nullptr;
    QWidget *workspace = nullptr;
    if (FAILED(services->getWorkspace(&workspace)) || !workspace)
        return nullptr;
    // The QObject parent, which a workspace parked outside any window may lack.
    return qobject_cast<QWidget *>(workspace->parent());
}

#pragma once

// The editor's services as a tab window sees them: opening a page window by class id
// makes a plain widget for the class ids that have a plug-in, and fails for the others
// as the editor does for a missing plug-in. Records every request.

#include "fakeclientservices.h"

#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace TestLib {

class TabPageServices : public FakeClientServices
{
public:
    QList<QUuid> installed; // class ids that have a plug-in
    QList<QPair<QUuid, int>> requests; // every openEditorWindow
    QList<QPointer<QWidget>> made; // the windows made, in order
    QList<QPair<QWidget *, QWidget *>> reparented;

    int requestsFor(const QUuid &classId) const
    {
        int n = 0;
        for (const auto &request : requests)
            n += request.first == classId;
        return n;
    }

    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool) override
    {
        if (!classId || !out)
            return E_FAIL;
        *out = nullptr;
        requests.append({*classId, entry});
        if (!installed.contains(*classId))
            return E_FAIL;
        auto *window = new QWidget;
        window->setObjectName(classId->toString());
        made.append(window);
        *out = window;
        return S_OK;
    }

    HRESULT reparentEditorWindow(QWidget *window, QWidget *parent, const QPoint &pos, bool show) override
    {
        if (!window)
            return E_FAIL;
        reparented.append(qMakePair(window, parent));
        window->setParent(parent);
        window->move(pos);
        if (show)
            window->show();
        return S_OK;
    }
};

} // namespace TestLib

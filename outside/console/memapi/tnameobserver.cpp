#include "tnameobserver.h"

#include "consolecatalogue.h"
#include "consolememapi.h"

#include <QThread>
#include <QVariant>

TNameObserver_orbix *TNameObserver_orbix::CreateAndConnect(QObject *label, const QString &address, bool editable)
{
    return label ? new TNameObserver_orbix(label, address, editable) : nullptr;
}

TNameObserver_orbix::TNameObserver_orbix(QObject *label, const QString &address, bool editable)
    : QObject(label), m_editable(editable)
{
    setNamedAddress(address);
    if (label && label->metaObject()->indexOfSignal("editingFinished()") >= 0)
        connect(label, SIGNAL(editingFinished()), this, SLOT(storeCommittedName()));
}

TNameObserver_orbix::~TNameObserver_orbix()
{
    unbind();
}

void TNameObserver_orbix::parameterNameChanged(const TParameterKey &, const QString &name)
{
    {
        std::lock_guard lock(m_pendingLock);
        // A copy of its own: the text crosses threads.
        m_pendingName = QString(name.constData(), name.size());
        m_hasPending = true;
        if (QThread::currentThread() != thread()) {
            // One posted call shows the latest name of a burst. Posted to this observer,
            // it is dropped if the observer is gone by then.
            if (!m_showPosted)
                QMetaObject::invokeMethod(this, &TNameObserver_orbix::showPendingName, Qt::QueuedConnection);
            m_showPosted = true;
            return;
        }
    }
    showPendingName();
}

void TNameObserver_orbix::showPendingName()
{
    QString name;
    {
        std::lock_guard lock(m_pendingLock);
        m_showPosted = false;
        if (!m_hasPending)
            return; // shown already, by a report on this thread
        m_hasPending = false;
        name = std::move(m_pendingName);
        m_pendingName = QString();
    }
    if (QObject *target = parent())
        target->setProperty("text", name);
}

void TNameObserver_orbix::storeCommittedName()
{
    auto *model = dynamic_cast<CConsoleMemAPI_orbix *>(memAPI());
    QObject *editor = parent();
    if (!model || !editor)
        return;
    const QString name = editor->property("text").toString().left(CConsoleCatalogue_orbix::kMaxNameLength);
    const TParameterKey key = parameterKey();
    // A name the model refuses: the editor shows the stored one again.
    if (FAILED(model->setName(key.moduleId, key.parameter, key.index, name, IMemAPI::editToken(0), 1)))
        editor->setProperty("text", model->name(key.moduleId, key.parameter, key.index));
}

#include "tnameobserver.h"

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

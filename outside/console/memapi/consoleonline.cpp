// Online state, the model's signals and the editor's services.
#include "consolememapi_p.h"

#include <QByteArray>

#include <algorithm>

using namespace ConsoleModel;

void CConsoleMemAPI_orbix::Private::setOnlineBits(int bits)
{
    if (online.exchange(bits & 3) != (bits & 3))
        signalObject.announceOnline();
    updateMeterStream();
}

void CConsoleMemAPI_orbix::Private::sendHeldEdits()
{
    QList<TParameterChange> held;
    held.swap(heldEdits);
    QList<TParameterChange> now;
    for (const TParameterChange &edit : std::as_const(held)) {
        const bool listed = std::any_of(now.cbegin(), now.cend(), [&edit](const TParameterChange &c) {
            return c.key == edit.key && c.isName == edit.isName;
        });
        if (!listed)
            now.append(current(edit.key, edit.isName));
    }
    transmit(now, int(now.size()));
}

HRESULT CConsoleMemAPI_orbix::setOnlineState(int state)
{
    // Bit 1 is the console's presence, which only the console's answers change.
    DeliveryGuard lock(*d);
    d->setOnlineBits((d->online.load() & 2) | (state & 1));
    return S_OK;
}

bool CConsoleMemAPI_orbix::connectSignal(const char *signal, QObject *receiver, const char *slot, bool connect)
{
    if (!signal || !receiver || !slot || signal[0] != '2' || (slot[0] != '1' && slot[0] != '2'))
        return false;
    // Only the model's own signals, to a slot (or signal) the receiver has.
    const QByteArray signalName = QMetaObject::normalizedSignature(signal + 1);
    const QByteArray slotName = QMetaObject::normalizedSignature(slot + 1);
    if (d->signalObject.metaObject()->indexOfSignal(signalName.constData()) < 0
        || receiver->metaObject()->indexOfMethod(slotName.constData()) < 0)
        return false;
    if (!connect)
        return QObject::disconnect(&d->signalObject, signal, receiver, slot);
    // A second connect of the same pair adds nothing: one call per emission.
    QObject::connect(&d->signalObject, signal, receiver, slot, Qt::UniqueConnection);
    return true;
}

IClientServices *CConsoleMemAPI_orbix::clientServices()
{
    DeliveryGuard lock(*d);
    return d->firstOfPorts(&Private::Port::services);
}

void CConsoleMemAPI_orbix::Private::flushOutbox()
{
    // A port that answers on the writing thread brings the model back here: that
    // thread's outer loop writes what its answer queued.
    thread_local bool writing = false;
    if (writing)
        return;
    while (true) {
        std::unique_lock writer(portWriteLock, std::try_to_lock);
        if (!writer.owns_lock())
            return; // the thread that writes takes these messages too, in order
        writing = true;
        while (true) {
            QByteArray bytes;
            {
                std::lock_guard guard(outboxLock);
                if (outbox.empty())
                    break;
                bytes = std::move(outbox.front());
                outbox.pop_front();
            }
            // The port changes only under portWriteLock.
            if (TMIDIProxyInOut_orbix *proxy = ports.empty() ? nullptr : ports[0].proxy)
                proxy->write(int(bytes.size()), bytes.constData());
        }
        writing = false;
        writer.unlock();
        std::lock_guard guard(outboxLock);
        if (outbox.empty())
            return;
    }
}

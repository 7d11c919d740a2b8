// Online state, the model's signals and the editor's services.
#include "consolememapi_p.h"

#include "consolecatalogue.h"

#include <guid.h>
#include <guiduuid.h>
#include <iclientservices.h>

#include <QByteArray>
#include <QUuid>

#include <algorithm>
#include <cstring>

using namespace ConsoleModel;

namespace {

// The preference that lets the console open the editor's windows; on unless it says 0.
constexpr int kWindowControlPreference = 10;
// The effect units' block and the parameter their editors are registered by.
constexpr int kEffectModule = 118;
constexpr int kEffectTypeParameter = 10;

} // namespace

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

void CConsoleMemAPI_orbix::Private::keepSessionFromConsole()
{
    supersedeOwedDumps();
    // Edits held for the console's first answer were made to what the session replaced.
    heldEdits.clear();
    offlineChosen = true;
    setOnlineBits(online.load() & 2);
}

HRESULT CConsoleMemAPI_orbix::setOnlineState(int state)
{
    // Bit 1 is the console's presence, which only the console's answers change.
    DeliveryGuard lock(*d);
    d->offlineChosen = !(state & 1);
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

void CConsoleMemAPI_orbix::openRequestedWindow(const QByteArray &classId, int number)
{
    // No preferences, no window control, as with the meters.
    IPrefsQuery *prefs = preferences();
    bool ok = false;
    const int allowed = prefs ? prefs->getValue(kWindowControlPreference).toInt(&ok) : 0;
    if (!ok || allowed == 0)
        return;
    V_GUID_orbix textual;
    int entry = number;
    if (classId.isEmpty()) {
        const int unit = number - 1;
        const TCatalogueBlock *effects = CConsoleCatalogue_orbix::instance().block(kEffectModule);
        if (!effects || unit < 0 || unit >= effects->elementCount)
            return;
        const int type = getValue(kEffectModule, kEffectTypeParameter, unit, 0, 0);
        const std::optional<TValueEditor> editor = editorForValue(kEffectModule, kEffectTypeParameter, unit, type);
        if (!editor || editor->classId.size() != qsizetype(sizeof textual.bytes))
            return;
        // Registered in the native layout.
        V_GUID_orbix native;
        std::memcpy(native.bytes, editor->classId.constData(), sizeof native.bytes);
        textual = swapGuidByteOrder(native);
        entry = editor->entry;
    } else {
        if (classId.size() != qsizetype(sizeof textual.bytes))
            return;
        std::memcpy(textual.bytes, classId.constData(), sizeof textual.bytes);
    }
    IClientServices *services = clientServices();
    if (!services)
        return;
    // An id no plug-in offers opens nothing: the editor's answer is not the console's business.
    const QUuid id = uuidFromGuid(textual);
    QWidget *window = nullptr;
    services->openEditorWindow(&id, entry, &window, nullptr, true);
}

#include "csimulatedconsole.h"

#include <consolecatalogue.h>
#include <consolesysex.h>
#include <parametermemory.h>

#include <QList>

#include <atomic>
#include <mutex>

struct CSimulatedConsole_orbix::Private
{
    explicit Private(int id) : deviceId(id)
    {
        if (const TCatalogueBlock *status = CConsoleCatalogue_orbix::instance().block(u"kSceneStatus"))
            sceneStatus = {status->moduleId, 0, 0};
    }

    const int deviceId;
    TParameterKey sceneStatus;

    mutable std::mutex lock;
    CParameterMemory_orbix memory;
    Output output;
    std::atomic<int> received{0};
    std::atomic<int> refused{0};

    // lock held. The changes as messages to the editor.
    void report(const QList<TParameterChange> &changes, QList<QByteArray> *out) const
    {
        for (const TParameterChange &change : changes) {
            TSysexMessage message;
            message.deviceId = deviceId;
            message.command = change.isName ? TSysexMessage::NameChange : TSysexMessage::ValueChange;
            message.key = change.key;
            message.value = change.value;
            message.name = change.name;
            out->append(CConsoleSysex_orbix::encode(message));
        }
    }

    // lock held. Any change of the scene's contents leaves the current scene edited.
    void markSceneEdited(const QList<TParameterChange> &changes, QList<QByteArray> *out)
    {
        for (const TParameterChange &change : changes) {
            if (!(change.key == sceneStatus)) {
                QList<TParameterChange> edited;
                memory.setValue(sceneStatus, 1, false, &edited);
                report(edited, out);
                return;
            }
        }
    }

    void send(const QList<QByteArray> &messages)
    {
        Output target;
        {
            std::lock_guard guard(lock);
            target = output;
        }
        if (!target)
            return;
        for (const QByteArray &message : messages)
            target(message);
    }
};

CSimulatedConsole_orbix::CSimulatedConsole_orbix(int deviceId) : d(std::make_unique<Private>(deviceId)) {}

CSimulatedConsole_orbix::~CSimulatedConsole_orbix() = default;

void CSimulatedConsole_orbix::setOutput(Output output)
{
    std::lock_guard guard(d->lock);
    d->output = std::move(output);
}

int CSimulatedConsole_orbix::deviceId() const
{
    return d->deviceId;
}

HRESULT CSimulatedConsole_orbix::receive(const QByteArray &bytes)
{
    ++d->received;
    TSysexMessage message;
    if (!CConsoleSysex_orbix::decode(bytes, &message)) {
        ++d->refused;
        return E_FAIL;
    }
    if (message.deviceId != d->deviceId)
        return S_FALSE;
    QList<QByteArray> replies;
    HRESULT result = S_OK;
    {
        std::lock_guard guard(d->lock);
        TSysexMessage reply;
        reply.deviceId = d->deviceId;
        switch (message.command) {
        case TSysexMessage::ValueChange:
        case TSysexMessage::NameChange: {
            const bool isName = message.command == TSysexMessage::NameChange;
            QList<TParameterChange> changes;
            result = isName ? d->memory.setName(message.key, message.name, &changes)
                            : d->memory.setValue(message.key, message.value, true, &changes);
            if (FAILED(result))
                break;
            // The editor made the change: it is not echoed, but the scene is now edited.
            d->markSceneEdited(changes, &replies);
            result = S_OK;
            break;
        }
        case TSysexMessage::Request:
            if (d->memory.hasValue(message.key)) {
                reply.command = TSysexMessage::ValueChange;
                reply.value = d->memory.value(message.key);
            } else if (d->memory.hasName(message.key)) {
                reply.command = TSysexMessage::NameChange;
                reply.name = d->memory.name(message.key);
            } else {
                result = E_FAIL;
                break;
            }
            reply.key = message.key;
            replies.append(CConsoleSysex_orbix::encode(reply));
            break;
        case TSysexMessage::DumpRequest:
            if (!CConsoleCatalogue_orbix::instance().block(message.key.moduleId)) {
                result = E_FAIL;
                break;
            }
            reply.command = TSysexMessage::BlockDump;
            reply.key.moduleId = message.key.moduleId;
            reply.entries = d->memory.blockContents(message.key.moduleId);
            replies.append(CConsoleSysex_orbix::encode(reply));
            break;
        case TSysexMessage::IdentityRequest:
            reply.command = TSysexMessage::Identity;
            reply.version = CConsoleSysex_orbix::kProtocolVersion;
            reply.text = QString::fromLatin1(kIdentityText);
            replies.append(CConsoleSysex_orbix::encode(reply));
            break;
        default:
            result = S_FALSE; // the console's own kinds of message
            break;
        }
    }
    if (FAILED(result))
        ++d->refused;
    d->send(replies);
    return result;
}

HRESULT CSimulatedConsole_orbix::setValue(int moduleId, int parameter, int index, int value)
{
    QList<QByteArray> messages;
    HRESULT result;
    {
        std::lock_guard guard(d->lock);
        QList<TParameterChange> changes;
        result = d->memory.setValue({moduleId, parameter, index}, value, true, &changes);
        // The console tells the editor what was written; the editor clears a patch
        // partner by the same rule.
        if (!changes.isEmpty())
            d->report(changes.mid(0, 1), &messages);
        d->markSceneEdited(changes, &messages);
    }
    d->send(messages);
    return result;
}

HRESULT CSimulatedConsole_orbix::setName(int moduleId, int parameter, int index, const QString &name)
{
    QList<QByteArray> messages;
    HRESULT result;
    {
        std::lock_guard guard(d->lock);
        QList<TParameterChange> changes;
        result = d->memory.setName({moduleId, parameter, index}, name, &changes);
        d->report(changes, &messages);
        d->markSceneEdited(changes, &messages);
    }
    d->send(messages);
    return result;
}

int CSimulatedConsole_orbix::value(int moduleId, int parameter, int index) const
{
    std::lock_guard guard(d->lock);
    return d->memory.value({moduleId, parameter, index});
}

QString CSimulatedConsole_orbix::name(int moduleId, int parameter, int index) const
{
    std::lock_guard guard(d->lock);
    return d->memory.name({moduleId, parameter, index});
}

int CSimulatedConsole_orbix::receivedCount() const
{
    return d->received.load();
}

int CSimulatedConsole_orbix::refusedCount() const
{
    return d->refused.load();
}

#include "consolememapi_p.h"

#include "packednames.h"

#include "consolecatalogue.h"
#include "consolesysex.h"
#include "memoryrules.h"
#include "parameteraddress.h"
#include "parametermemory.h"
#include "proxyregistry.h"
#include "sessiondocument.h"
#include "sessiondocumentformat.h"
#include "tmemproxy.h"
#include "undorecord.h"
#include "valuetexts.h"

#include <combasics.h>
#include <fastsynccodec.h>
#include <iclientservices.h>
#include <iprefsquery.h>
#include <nsutilities.h>
#include <taddonentry.h>
#include <tmidiproxyinout.h>

#include <QBuffer>
#include <QDataStream>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

Q_LOGGING_CATEGORY(lcConsoleModel, "orbix.console")

using namespace ConsoleModel;

namespace {

// The effect units' block: their tables' texts depend on the parameter that asks.
constexpr int kEffectModule = 118;

bool isMeter(const TParameterKey &key)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId);
    const TCatalogueParameter *parameter = block ? CConsoleCatalogue_orbix::parameter(*block, key.parameter) : nullptr;
    return parameter && parameter->kind == TParameterKind::Meter;
}

} // namespace

HRESULT CConsoleMemAPI_orbix::Private::bind(CConsoleMemAPI_orbix *model, TMemProxy_orbix *proxy, int element,
                                            QObject *owner)
{
    const QString address = proxy->namedAddress();
    if (address.isEmpty()) {
        // Learns the model only: its owner writes the binding's fields itself.
        registry.attach(proxy, owner, {});
        proxy->attachModel(model, nullptr);
        return S_FALSE;
    }
    QString error;
    // A composite address is one list of rows, laid out from its blocks' own elements:
    // an object that takes all rows (a grid) watches them all, any other the row of its
    // element.
    const bool composite = address.contains(u';');
    QList<TAddressPart> parts = CParameterAddress_orbix::read(address, composite ? 0 : element, &error);
    if (composite && !parts.isEmpty() && !proxy->takesAllRows())
        parts = CParameterAddress_orbix::row(parts, element, &error);
    if (parts.isEmpty()) {
        noteRefusal(address, error);
        // A meter goes dark rather than freeze at its last reading.
        const bool wasBound = registry.detach(proxy);
        proxy->detachModel();
        if (wasBound && isMeter(proxy->parameterKey()))
            proxy->parameterChanged(proxy->parameterKey(), 0);
        return E_INVALIDARG;
    }
    std::vector<TParameterKey> keys;
    QList<bool> names;
    for (const TAddressPart &part : parts) {
        for (const TCatalogueParameter &parameter : part.block->parameters) {
            if (!part.allParameters && parameter.number != part.parameter)
                continue;
            for (int e = part.firstElement; e < part.firstElement + part.elementCount; ++e) {
                keys.push_back({part.moduleId, parameter.number, e});
                names.append(parameter.kind == TParameterKind::Name);
            }
        }
    }
    const TAddressPart &first = parts.front();
    const TParameterKey primary{first.moduleId,
                                first.allParameters ? first.block->parameters.front().number : first.parameter,
                                first.firstElement};
    const CProxyRegistry::Target target = registry.attach(proxy, owner, keys);
    proxy->attachModel(model, &primary);

    // A watcher reports what it watches once, when it is bound.
    for (std::size_t i = 0; i < keys.size() && registry.isCurrent(target); ++i)
        report(proxy, current(keys[i], names[qsizetype(i)]));
    return S_OK;
}

CConsoleMemAPI_orbix::CConsoleMemAPI_orbix(int portCount)
    : d(std::make_unique<Private>(portCount))
{
    d->document = std::make_unique<CSessionDocument_orbix>(*this);
    if (const TCatalogueBlock *status = CConsoleCatalogue_orbix::instance().block(u"kSceneStatus"))
        d->sceneStatusModule = status->moduleId;
}

CConsoleMemAPI_orbix::~CConsoleMemAPI_orbix()
{
    std::lock_guard lock(d->deliveryLock);
    for (TMemProxy_orbix *proxy : d->registry.proxies()) {
        d->registry.detach(proxy);
        proxy->detachModel();
    }
}

HRESULT CConsoleMemAPI_orbix::registerEditorEntry(const char *tag, const TAddOnEntry *entry, int tagValue)
{
    if (!tag || !*tag)
        return E_INVALIDARG;
    // The caller frees tag and record right after the call: everything is copied.
    TEditorEntry copy;
    copy.tag = QByteArray(tag, qsizetype(strnlen(tag, kAddOnTagLength)));
    copy.tagValue = tagValue;
    if (entry) {
        copy.classId = QByteArray(reinterpret_cast<const char *>(entry->classId.bytes), sizeof entry->classId.bytes);
        if (entry->caption)
            copy.caption = QString(entry->caption->constData(), entry->caption->size());
        if (entry->menuPath)
            copy.menuPath = QString(entry->menuPath->constData(), entry->menuPath->size());
        copy.windowId = entry->windowId;
        copy.pageId = entry->pageId;
        copy.flags = entry->flags;
    }
    std::lock_guard lock(d->settingsLock);
    for (TEditorEntry &known : d->entries) {
        if (known.tag == copy.tag) {
            known = copy;
            return S_OK;
        }
    }
    d->entries.append(copy);
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::registerEditorForValue(int moduleId, int parameter, int index, int value,
                                                     const V_GUID_orbix *classId, int entry)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(moduleId);
    if (!classId || !block || !CConsoleCatalogue_orbix::parameter(*block, parameter) || index < 0
        || index >= block->elementCount)
        return E_INVALIDARG;
    // The caller's id may be a temporary: the bytes are copied.
    TValueEditor editor{QByteArray(reinterpret_cast<const char *>(classId->bytes), sizeof classId->bytes), entry};
    std::lock_guard lock(d->settingsLock);
    d->valueEditors[{moduleId, parameter, index, value}] = std::move(editor);
    return S_OK;
}

std::optional<CConsoleMemAPI_orbix::TValueEditor> CConsoleMemAPI_orbix::editorForValue(int moduleId, int parameter,
                                                                                       int index, int value) const
{
    std::lock_guard lock(d->settingsLock);
    const auto found = d->valueEditors.find({moduleId, parameter, index, value});
    if (found == d->valueEditors.end())
        return std::nullopt;
    return found->second;
}

HRESULT CConsoleMemAPI_orbix::pushUndoRecord(QIODevice *record)
{
    if (!record)
        return E_INVALIDARG;
    const std::unique_ptr<QIODevice> owned(record);
    QByteArray bytes;
    if (auto *buffer = qobject_cast<QBuffer *>(record)) {
        bytes = buffer->data();
    } else {
        if (!record->isOpen())
            record->open(QIODevice::ReadOnly);
        else if (!record->isSequential())
            record->seek(0);
        // Never more than a record can hold: a device of the caller may be of any size.
        char chunk[16384];
        while (record->isReadable() && bytes.size() <= CUndoRecord_orbix::maxBytes()) {
            const qint64 got = record->read(chunk, sizeof chunk);
            if (got <= 0)
                break;
            bytes.append(chunk, qsizetype(got));
        }
    }
    QList<TParameterChange> entries;
    if (bytes.size() > CUndoRecord_orbix::maxBytes() || !CUndoRecord_orbix::read(bytes, &entries)) {
        qCWarning(lcConsoleModel) << "undo record cannot be read; no step made";
        return E_FAIL;
    }
    if (entries.isEmpty())
        return S_FALSE;
    for (const TParameterChange &entry : entries) {
        if (FAILED(CParameterMemory_orbix::check(entry))) {
            qCWarning(lcConsoleModel) << "undo record names a parameter the console does not have; no step made";
            return E_FAIL;
        }
    }
    DeliveryGuard lock(*d);
    // What the recorded parameters' writes change besides them comes along, so that one
    // undo gives all of it back: noted at the write when the record follows it, else
    // what the memory's rules will reach, as it stands before the write.
    entries = d->withRuleReach(entries);
    d->undoSteps.append(entries);
    while (d->undoSteps.size() > kUndoDepth)
        d->undoSteps.removeFirst();
    d->redoSteps.clear();
    d->signalObject.announceEditMenu();
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::hostSyncRequest(int, bool, int, int, int)
{
    // Brings the console's memory over: its identity, then a dump of every block.
    DeliveryGuard lock(*d);
    // The console still answers an earlier request, in order, before this one: its
    // entries stay, so that each answer goes with its own request.
    d->forgetLostAnswers();
    TSysexMessage message;
    message.command = TSysexMessage::IdentityRequest;
    if (!d->send(message))
        return E_FAIL;
    message.command = TSysexMessage::DumpRequest;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        if (CConsoleCatalogue_orbix::isMeterBlock(block))
            continue; // streamed, never dumped
        message.key.moduleId = block.moduleId;
        qsizetype answerBytes = 0;
        {
            std::lock_guard memory(d->memoryLock);
            answerBytes = Private::blockDumpBytes(d->memory, block.moduleId);
        }
        const qsizetype requestBytes = CConsoleSysex_orbix::encode(message).size();
        if (d->send(message))
            d->owe(block.moduleId, {}, requestBytes, answerBytes);
    }
    // Edits still held from an earlier request are newer than these dumps too.
    for (const TParameterChange &held : std::as_const(d->heldEdits))
        d->noteNewer(held);
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::hostSyncOptions(int *first, unsigned short **choices, int *third, bool *fourth,
                                              int *fifth)
{
    TSyncOptions answer;
    {
        std::lock_guard lock(d->settingsLock);
        if (d->syncAnswer)
            answer = *d->syncAnswer;
        else
            answer = {S_OK, 1, QStringLiteral("All;Current"), 0, !(d->online.load() & 1), 0};
    }
    if (first)
        *first = answer.first;
    if (choices)
        *choices = CreateOLEString(answer.choices);
    if (third)
        *third = answer.third;
    if (fourth)
        *fourth = answer.fourth;
    if (fifth)
        *fifth = answer.fifth;
    return answer.result;
}

HRESULT CConsoleMemAPI_orbix::hostSyncCancel()
{
    ++d->syncCancels;
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::notifyUiRemoval(bool removing)
{
    d->uiRemoval.enter(removing);
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::workspaceState(int state)
{
    std::lock_guard lock(d->settingsLock);
    const auto found = d->workspaceAnswers.find(state);
    return found == d->workspaceAnswers.end() ? S_OK : found->second;
}

QObject *CConsoleMemAPI_orbix::documentObject()
{
    return d->document.get();
}

int CConsoleMemAPI_orbix::getValue(int moduleId, int parameter, int index, int, int)
{
    std::lock_guard lock(d->memoryLock);
    const TParameterKey key{moduleId, parameter, index};
    // A short name reads as its four packed characters.
    return d->memory.hasName(key) ? CPackedName_orbix::pack(d->memory.name(key)) : d->memory.value(key);
}

HRESULT CConsoleMemAPI_orbix::setValue(int moduleId, int parameter, int index, int value, int token, int transmit)
{
    {
        std::unique_lock memory(d->memoryLock);
        const TParameterKey key{moduleId, parameter, index};
        if (d->memory.hasName(key)) {
            // A packed write that matches the name's first four characters keeps it whole.
            if (!CPackedName_orbix::changes(d->memory.name(key), value))
                return S_FALSE;
            memory.unlock();
            return setName(moduleId, parameter, index, CPackedName_orbix::unpack(value), token, transmit);
        }
    }
    DeliveryGuard lock(*d);
    const TParameterKey key{moduleId, parameter, index};
    const bool editorEdit = token == editToken(0);
    QList<TParameterChange> changes;
    QList<TParameterChange> before;
    HRESULT result;
    {
        std::lock_guard memory(d->memoryLock);
        // What the write may change besides the parameter, for its undo record.
        if (editorEdit) {
            for (const TParameterKey &reached : CMemoryRules_orbix::reach(d->memory, key))
                before.append({reached, false, d->memory.value(reached), {}});
        }
        result = d->memory.setValue(key, value, true, &changes);
    }
    if (editorEdit && SUCCEEDED(result))
        d->noteSideEffects(key, before, changes);
    return d->written(result, changes, editorEdit, transmit != 0);
}

HRESULT CConsoleMemAPI_orbix::bindProxy(TMemProxy_orbix *proxy, int element)
{
    if (!proxy)
        return E_INVALIDARG;
    DeliveryGuard lock(*d);
    return d->bind(this, proxy, element, dynamic_cast<QObject *>(proxy));
}

HRESULT CConsoleMemAPI_orbix::bindWidgetTree(QObject *root, int element)
{
    if (!root)
        return E_INVALIDARG;
    DeliveryGuard lock(*d);
    root->setProperty(kBoundElementProperty, element);
    // Reports may create or delete objects of the tree: hold each by a guard.
    QList<QPointer<QObject>> objects{root};
    for (QObject *child : root->findChildren<QObject *>())
        objects.append(child);
    HRESULT result = S_OK;
    for (const QPointer<QObject> &object : objects) {
        auto *proxy = object ? dynamic_cast<TMemProxy_orbix *>(object.data()) : nullptr;
        if (!proxy || !proxy->bindsWithTree())
            continue;
        if (FAILED(d->bind(this, proxy, element, object)))
            result = S_FALSE;
    }
    return result;
}

HRESULT CConsoleMemAPI_orbix::setBusy(bool busy)
{
    d->busy.enter(busy);
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::notifyWindowClosing(bool closing)
{
    d->windowClosing.enter(closing);
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::registerMidiPort(TMIDIProxyInOut_orbix *port, IPrefsQuery *preferences, int index,
                                               IClientServices *services)
{
    if (index < 0 || std::size_t(index) >= d->ports.size())
        return E_INVALIDARG;
    // A write already under way finishes before this returns: the caller may then
    // release the old proxy. Messages still queued were meant for the old connection.
    std::lock_guard writer(d->portWriteLock);
    std::lock_guard lock(d->deliveryLock); // sends nothing: no flush, which would need the writer lock

    if (index == 0 && d->ports[0].proxy != port) {
        std::lock_guard guard(d->outboxLock);
        d->outbox.clear();
    }
    d->ports[std::size_t(index)] = {port, preferences, services};
    if (index == 0 && !port) {
        d->setOnlineBits(0);
        d->pendingDumps.clear();
        d->lostDumps.clear();
        d->heldEdits.clear();
    }
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::setWorkspace(QWidget *workspace)
{
    std::lock_guard lock(d->settingsLock);
    d->workspace = workspace;
    return S_OK;
}

TMIDIProxyInOut_orbix *CConsoleMemAPI_orbix::midiPort(int index)
{
    DeliveryGuard lock(*d);
    return index >= 0 && std::size_t(index) < d->ports.size() ? d->ports[std::size_t(index)].proxy : nullptr;
}

int CConsoleMemAPI_orbix::midiPortCount()
{
    return int(d->ports.size());
}

IPrefsQuery *CConsoleMemAPI_orbix::preferences()
{
    DeliveryGuard lock(*d);
    return d->firstOfPorts(&Private::Port::preferences);
}

HRESULT CConsoleMemAPI_orbix::valueText(short, int table, QString *text, int, int value, int flags, int moduleId,
                                        int parameter)
{
    if (!text)
        return E_INVALIDARG;
    // The entry is the value's: callers pass a row or 0 as the index.
    QString found = table == CValueTexts_orbix::kChannelLabels && flags ? channelName(value) : QString();
    if (found.isNull() && moduleId == kEffectModule)
        found = CValueTexts_orbix::effectText(table, parameter, value);
    if (found.isNull())
        found = CValueTexts_orbix::text(table, value);
    if (found.isNull())
        return S_FALSE;
    *text = found;
    return S_OK;
}

IConsoleMemAPI *CConsoleMemAPI_orbix::consoleMemAPI(int which)
{
    return which == 0 ? this : nullptr;
}

HRESULT CConsoleMemAPI_orbix::hostNotification(const void *)
{
    ++d->hostNotifications;
    return S_FALSE;
}

HRESULT CConsoleMemAPI_orbix::writeDocument(QDataStream &stream)
{
    QList<TParameterChange> contents;
    {
        std::lock_guard lock(d->memoryLock);
        contents = d->memory.differences();
    }
    // The editor's windows travel with the session; asked outside the model's locks.
    QByteArray layout;
    if (IClientServices *services = clientServices()) {
        QDataStream layoutStream(&layout, QIODevice::WriteOnly);
        layoutStream.setVersion(QDataStream::Qt_6_4);
        if (FAILED(services->saveWindowLayout(layoutStream)))
            layout.clear();
    }
    return CSessionDocumentFormat_orbix::write(stream, contents, layout);
}

HRESULT CConsoleMemAPI_orbix::readDocument(QDataStream &stream)
{
    QList<TParameterChange> contents;
    QByteArray layout;
    QString error;
    const HRESULT read = CSessionDocumentFormat_orbix::read(stream, &contents, &error, &layout);
    if (FAILED(read)) {
        qCWarning(lcConsoleModel).noquote() << "session document not read:" << error;
        return read; // its cause, for statusText
    }
    bool inPart = read != S_OK;
    if (inPart)
        qCWarning(lcConsoleModel).noquote() << "session document read without its window layout:" << error;
    // Checked in full already: the new memory is the defaults with the document on top.
    CParameterMemory_orbix next;
    for (const TParameterChange &entry : contents) {
        if (entry.isName)
            next.setName(entry.key, entry.name, nullptr);
        else
            next.setValue(entry.key, entry.value, false, nullptr);
    }
    // What the console would refuse to hold is not shown either: a document of an earlier
    // version may hold GEQ gains beyond their unit's limit.
    CMemoryRules_orbix::keepGainsWithinLimits(next, nullptr);
    {
        DeliveryGuard lock(*d);
        QList<TParameterChange> changes;
        {
            std::lock_guard memory(d->memoryLock);
            d->memory.assign(next, &changes);
        }
        d->undoSteps.clear();
        d->redoSteps.clear();
        d->sideEffects.clear();
        d->document->m_dirty = false;
        d->deliver(changes);
        // What the editor shows now is the session, as after Open: offline, whatever the
        // console was asked for before.
        d->keepSessionFromConsole();
    }
    d->signalObject.announceEditMenu();
    // The windows come after the settings, outside the model's locks; a layout the editor
    // cannot read leaves the settings loaded.
    if (!layout.isEmpty()) {
        if (IClientServices *services = clientServices()) {
            QDataStream layoutStream(layout);
            layoutStream.setVersion(QDataStream::Qt_6_4);
            if (FAILED(services->loadWindowLayout(layoutStream))) {
                qCWarning(lcConsoleModel) << "session document read without its window layout: the layout is corrupt";
                inPart = true;
            }
        }
    }
    return inPart ? S_FALSE : S_OK;
}

void CConsoleMemAPI_orbix::resetToDefaults()
{
    DeliveryGuard lock(*d);
    QList<TParameterChange> changes;
    {
        std::lock_guard memory(d->memoryLock);
        d->memory.reset(&changes);
    }
    d->undoSteps.clear();
    d->redoSteps.clear();
    d->sideEffects.clear();
    d->document->m_dirty = false;
    d->deliver(changes);
    d->keepSessionFromConsole();
    d->signalObject.announceEditMenu();
}

HRESULT CConsoleMemAPI_orbix::saveToStream(IStream *)
{
    return E_NOTIMPL;
}

HRESULT CConsoleMemAPI_orbix::loadFromStream(IStream *)
{
    return E_NOTIMPL;
}

// The block dump a packed dump of the running synchronisation stands for, decoded with
// the run's codec; false for a stream that does not decode, or outside a packed run.
bool CConsoleMemAPI_orbix::unpackDump(TSysexMessage *message)
{
    VICodec *codec = d->syncCodec.load();
    if (!codec)
        return false;
    // The claimed length is only a claim: more than the stream can produce is refused
    // before the output is set aside.
    if (message->value > NSFastSyncCodec::maxDecodedLength(message->packed.size()))
        return false;
    QByteArray raw(message->value, Qt::Uninitialized);
    int produced = int(raw.size());
    const HRESULT result
        = codec->decompress(reinterpret_cast<const unsigned char *>(message->packed.constData()),
                            int(message->packed.size()), reinterpret_cast<unsigned char *>(raw.data()), &produced);
    return result == S_OK && produced == message->value && CConsoleSysex_orbix::unpackedDump(*message, raw, message);
}

HRESULT CConsoleMemAPI_orbix::midiInput(int port, const void *data, int length, bool, bool)
{
    if (port < 0 || std::size_t(port) >= d->ports.size())
        return E_INVALIDARG;
    if (!data || length <= 0)
        return E_FAIL;
    TSysexMessage message;
    QString error;
    if (!CConsoleSysex_orbix::decode(QByteArray(static_cast<const char *>(data), length), &message, &error)) {
        qCWarning(lcConsoleModel).noquote() << "malformed message from the console ignored:" << error;
        return E_FAIL;
    }
    DeliveryGuard lock(*d);
    if (message.deviceId != d->deviceId())
        return S_FALSE;
    // An answer to a block request or dump goes with the first request owed for its block
    // that it can answer.
    const bool isAcknowledgement = message.command == TSysexMessage::DumpAck;
    const bool isAnswer = isAcknowledgement || message.command == TSysexMessage::BlockDump
        || message.command == TSysexMessage::PackedDump;
    std::optional<Private::PendingDump> asked;
    if (isAnswer) {
        d->forgetLostAnswers();
        using AnswerTo = Private::AnswerTo;
        asked = d->takeOwed(message.key.moduleId,
                            !isAcknowledgement                             ? AnswerTo::DumpRequest
                                : message.value == TSysexMessage::DumpBusy ? AnswerTo::Either
                                                                           : AnswerTo::DumpSent);
        if (!asked && !isAcknowledgement)
            asked = d->takeLostDump(message.key.moduleId);
        d->lastAnswerAt = std::chrono::steady_clock::now();
    }
    const bool answersRun = asked && asked->forRun && d->runTakesAnswers();
    if (asked && !answersRun) {
        // The console has worked off one more of what it owes. A packed dump or an
        // acknowledgement was asked for by a run that has ended: nothing of it is wanted
        // (nor can a packed one be read without the run's codec).
        d->noteOwedAnswer();
        if (message.command != TSysexMessage::BlockDump)
            return S_FALSE;
        // The run that asked for it has been stopped: it is older than what the editor holds.
        if (asked->forRun)
            asked->superseded = true;
    }
    if (isAnswer && !asked) {
        // An answer to a request given up for lost: the console is working. A dump nobody
        // is waiting for is no answer of a run that sends, nor taken over what it sends.
        d->noteOwedAnswer();
        if (!isAcknowledgement && d->runSends) {
            qCInfo(lcConsoleModel) << "unasked-for block dump from the console ignored: block" << message.key.moduleId;
            return S_FALSE;
        }
    }
    if (message.command == TSysexMessage::PackedDump && !unpackDump(&message)) {
        qCWarning(lcConsoleModel) << "packed block dump from the console that does not decode: block"
                                  << message.key.moduleId;
        if (answersRun)
            d->noteSyncDamaged(message.key.moduleId);
        return E_FAIL;
    }
    // A console that speaks is there; the first time, the editor goes online with it,
    // unless offline editing was chosen before.
    const int state = d->online.load();
    d->setOnlineBits(state & 2 ? state : (d->offlineChosen ? 2 : 3));
    // What was edited while its first answer was awaited goes out now, after this
    // message (an older dump keeps its hands off those parameters).
    const bool cameOnline = !(state & 1) && (d->online.load() & 1);
    // Offline editing: the console's changes wait for the next synchronisation, except
    // the answers to a run.
    // A window request changes no setting: the console's panel works offline too.
    if (!(d->online.load() & 1) && !answersRun && message.command != TSysexMessage::Identity
        && message.command != TSysexMessage::WindowRequest)
        return S_FALSE;
    QList<TParameterChange> changes;
    switch (message.command) {
    case TSysexMessage::ValueChange:
    case TSysexMessage::NameChange: {
        const bool isName = message.command == TSysexMessage::NameChange;
        const TParameterChange change{message.key, isName, message.value, message.name};
        if (FAILED(CParameterMemory_orbix::check(change))) {
            qCWarning(lcConsoleModel) << "console message for a parameter or value the model does not have";
            return E_FAIL;
        }
        std::lock_guard memory(d->memoryLock);
        if (isName)
            d->memory.setName(change.key, change.name, &changes);
        else
            d->memory.setValue(change.key, change.value, true, &changes);
        break;
    }
    case TSysexMessage::BlockDump: {
        // A whole block or nothing.
        for (const TParameterChange &entry : message.entries) {
            if (FAILED(CParameterMemory_orbix::check(entry))) {
                qCWarning(lcConsoleModel) << "console block dump with an entry the model does not have";
                if (answersRun)
                    d->noteSyncDamaged(message.key.moduleId);
                return E_FAIL;
            }
        }
        std::lock_guard memory(d->memoryLock);
        for (const TParameterChange &entry : message.entries) {
            if (asked && (asked->superseded || asked->newer.count({entry.key.parameter, entry.key.index})))
                continue;
            if (entry.isName)
                d->memory.setName(entry.key, entry.name, &changes);
            else
                d->memory.setValue(entry.key, entry.value, false, &changes);
        }
        break;
    }
    case TSysexMessage::Identity:
        break;
    case TSysexMessage::DumpAck:
        if (answersRun)
            d->noteSyncAnswer(message.key.moduleId, message.value);
        break;
    case TSysexMessage::MeterBlock:
        return d->applyMeters(message);
    case TSysexMessage::WindowRequest: {
        // Windows open on the model's (the GUI) thread; the posted call goes with the model.
        const QByteArray classId = message.packed;
        const int number = message.value;
        d->signalObject.queueCall([this, classId, number] { openRequestedWindow(classId, number); });
        break;
    }
    default:
        // Requests are the console's to answer.
        return S_FALSE;
    }
    d->deliver(changes);
    if (message.command == TSysexMessage::BlockDump) {
        if (answersRun)
            d->noteSyncAnswer(message.key.moduleId, std::nullopt); // applied and reported
        else
            d->noteDumped(message.key.moduleId);
    }
    if (cameOnline)
        d->sendHeldEdits();
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::setEditorShown(int state)
{
    d->editorState = state;
    return S_OK;
}

int CConsoleMemAPI_orbix::onlineState()
{
    return d->online.load();
}

QIODevice *CConsoleMemAPI_orbix::createUndoRecord()
{
    auto *record = new QBuffer;
    record->open(QIODevice::WriteOnly);
    return record;
}

HRESULT CConsoleMemAPI_orbix::undoRedo(bool undo)
{
    DeliveryGuard lock(*d);
    QList<QList<TParameterChange>> &from = undo ? d->undoSteps : d->redoSteps;
    QList<QList<TParameterChange>> &to = undo ? d->redoSteps : d->undoSteps;
    if (from.isEmpty())
        return S_FALSE;
    QList<TParameterChange> step = from.takeLast();
    // Undo replays a step backwards, redo forwards. The step for the other direction
    // holds what every place held before the replay: read first, since a write may
    // clear another place of the step (a patch partner).
    QList<TParameterChange> before;
    before.reserve(step.size());
    for (const TParameterChange &entry : std::as_const(step))
        before.append(d->current(entry.key, entry.isName));
    QList<TParameterChange> changes;
    for (qsizetype n = 0; n < step.size(); ++n) {
        const TParameterChange &entry = step[undo ? step.size() - 1 - n : n];
        std::lock_guard memory(d->memoryLock);
        if (entry.isName)
            d->memory.setName(entry.key, entry.name, &changes);
        else
            d->memory.restoreValue(entry.key, entry.value, &changes);
    }
    to.append(before);
    d->markEdited();
    d->deliver(changes);
    d->transmit(changes, int(changes.size()));
    d->signalObject.announceEditMenu();
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::unbindProxy(TMemProxy_orbix *proxy)
{
    if (!proxy)
        return E_INVALIDARG;
    DeliveryGuard lock(*d);
    const bool known = d->registry.detach(proxy);
    proxy->detachModel();
    return known ? S_OK : S_FALSE;
}

void CConsoleMemAPI_orbix::stopDelivery(QObject *receiver)
{
    if (!receiver)
        return;
    DeliveryGuard lock(*d);
    for (TMemProxy_orbix *proxy : d->registry.detachBelow(receiver))
        proxy->detachModel();
}

int CConsoleMemAPI_orbix::isConnected()
{
    return (d->online.load() >> 1) & 1;
}

bool CConsoleMemAPI_orbix::isSceneEdited(int, int)
{
    return getValue(d->sceneStatusModule, 0, 0, 0, 0) != 0;
}

bool CConsoleMemAPI_orbix::canUndo()
{
    DeliveryGuard lock(*d);
    return !d->undoSteps.isEmpty();
}

bool CConsoleMemAPI_orbix::canRedo()
{
    DeliveryGuard lock(*d);
    return !d->redoSteps.isEmpty();
}

QString CConsoleMemAPI_orbix::name(int moduleId, int parameter, int index) const
{
    std::lock_guard lock(d->memoryLock);
    return d->memory.name({moduleId, parameter, index});
}

HRESULT CConsoleMemAPI_orbix::setName(int moduleId, int parameter, int index, const QString &name, int token,
                                      int transmit)
{
    DeliveryGuard lock(*d);
    QList<TParameterChange> changes;
    HRESULT result;
    {
        std::lock_guard memory(d->memoryLock);
        result = d->memory.setName({moduleId, parameter, index}, name, &changes);
    }
    return d->written(result, changes, token == editToken(0), transmit != 0);
}

CSessionDocument_orbix *CConsoleMemAPI_orbix::document() const
{
    return d->document.get();
}

CConsoleMemAPI_orbix::TBracket CConsoleMemAPI_orbix::busyBracket() const
{
    return d->busy.state();
}

CConsoleMemAPI_orbix::TBracket CConsoleMemAPI_orbix::windowClosingBracket() const
{
    return d->windowClosing.state();
}

CConsoleMemAPI_orbix::TBracket CConsoleMemAPI_orbix::uiRemovalBracket() const
{
    return d->uiRemoval.state();
}

int CConsoleMemAPI_orbix::editorState() const
{
    return d->editorState.load();
}

int CConsoleMemAPI_orbix::hostNotificationCount() const
{
    return d->hostNotifications.load();
}

int CConsoleMemAPI_orbix::syncCancelCount() const
{
    return d->syncCancels.load();
}

QWidget *CConsoleMemAPI_orbix::workspace() const
{
    std::lock_guard lock(d->settingsLock);
    return d->workspace.data();
}

QList<CConsoleMemAPI_orbix::TEditorEntry> CConsoleMemAPI_orbix::editorEntries() const
{
    std::lock_guard lock(d->settingsLock);
    return d->entries;
}

void CConsoleMemAPI_orbix::setWorkspaceStateAnswer(int state, HRESULT answer)
{
    std::lock_guard lock(d->settingsLock);
    d->workspaceAnswers[state] = answer;
}

void CConsoleMemAPI_orbix::setHostSyncOptionsAnswer(const std::optional<TSyncOptions> &answer)
{
    std::lock_guard lock(d->settingsLock);
    d->syncAnswer = answer;
}

// Undo steps the model makes itself: one control's value, and edits of several
// parameters at once (channel commands, pairing) that undo as one.
#include "consolememapi_p.h"

#include "memoryrules.h"

#include <QBuffer>
#include <QDataStream>

#include <algorithm>

using namespace ConsoleModel;

QList<TParameterChange> CConsoleMemAPI_orbix::Private::withRuleReach(const QList<TParameterChange> &entries)
{
    QList<TParameterChange> expanded;
    std::lock_guard memoryGuard(memoryLock);
    recordedAhead.clear();
    for (const TParameterChange &entry : entries) {
        // Undo replays a step from its end: the entry comes back first, then what its
        // rules had changed, which a rule of the entry's own restore cannot undo again.
        if (!entry.isName) {
            const auto noted = sideEffects.find({entry.key.moduleId, entry.key.parameter, entry.key.index});
            const int current = memory.value(entry.key);
            // The note is of the writes this record follows when they took the parameter
            // from the entry's value to the present one.
            const bool follows = noted != sideEffects.end() && noted->second.at(0).value == entry.value
                && noted->second.at(1).value == current && current != entry.value;
            if (follows)
                expanded.append(noted->second.mid(2));
            if (noted != sideEffects.end())
                sideEffects.erase(noted);
            if (!follows && current == entry.value)
                recordedAhead.append(entry.key);
            if (!follows) {
                const QList<TParameterKey> keys = CMemoryRules_orbix::reach(memory, entry.key);
                for (qsizetype i = keys.size() - 1; i >= 1; --i)
                    expanded.append({keys[i], false, memory.value(keys[i]), {}});
            }
        }
        expanded.append(entry);
    }
    return expanded;
}

void CConsoleMemAPI_orbix::Private::keepUndoStep(const QList<TParameterChange> &before)
{
    undoSteps.append(before);
    while (undoSteps.size() > kUndoDepth)
        undoSteps.removeFirst();
    redoSteps.clear();
    signalObject.announceEditMenu();
}

HRESULT CConsoleMemAPI_orbix::Private::writeStep(const QList<TParameterChange> &edits, bool undoable)
{
    for (const TParameterChange &edit : edits) {
        if (FAILED(CParameterMemory_orbix::check(edit)))
            return E_INVALIDARG; // nothing written
    }
    QList<TParameterChange> changes;
    QList<TParameterChange> before;
    {
        std::lock_guard memoryGuard(memoryLock);
        for (const TParameterChange &edit : edits) {
            // The values a write may replace, taken before it, so that one undo gives
            // all of them back.
            // Reversed, as in withRuleReach: the key comes back first on undo.
            QList<TParameterChange> replaced;
            QList<TParameterKey> keys = CMemoryRules_orbix::reach(memory, edit.key);
            std::reverse(keys.begin(), keys.end());
            for (const TParameterKey &key : keys) {
                replaced.append(edit.isName ? TParameterChange{key, true, 0, memory.name(key)}
                                            : TParameterChange{key, false, memory.value(key), {}});
            }
            QList<TParameterChange> made;
            if (edit.isName)
                memory.setName(edit.key, edit.name, &made);
            else
                memory.setValue(edit.key, edit.value, true, &made);
            for (const TParameterChange &old : replaced) {
                const bool changed = std::any_of(made.cbegin(), made.cend(), [&](const TParameterChange &c) {
                    return c.key == old.key && c.isName == old.isName;
                });
                if (changed)
                    before.append(old);
            }
            changes.append(made);
        }
    }
    if (changes.isEmpty())
        return S_FALSE;
    if (undoable) {
        // Undo replays a step from its end: the first value a parameter had comes back last.
        keepUndoStep(before);
    }
    markEdited();
    deliver(changes);
    transmit(changes, int(changes.size()));
    return S_OK;
}

void CConsoleMemAPI_orbix::Private::noteSideEffects(const TParameterKey &key, const QList<TParameterChange> &before,
                                                    const QList<TParameterChange> &changes)
{
    const std::tuple<int, int, int> id{key.moduleId, key.parameter, key.index};
    const bool recorded = recordedAhead.contains(key);
    recordedAhead.clear();
    if (recorded || before.isEmpty() || !(before.front().key == key)) {
        sideEffects.erase(id);
        return;
    }
    const auto made = [&changes](const TParameterKey &place) {
        return std::find_if(changes.cbegin(), changes.cend(),
                            [&](const TParameterChange &c) { return c.key == place && !c.isName; });
    };
    // The parameter's value before and after, then what else changed with what it held
    // first: writes that go on from where the last one left the parameter (a drag) add
    // up to one note.
    const auto found = sideEffects.find(id);
    QList<TParameterChange> note = found != sideEffects.end() && found->second.at(1).value == before.front().value
        ? found->second
        : QList<TParameterChange>{before.front(), before.front()};
    const auto written = made(key);
    note[1].value = written != changes.cend() ? written->value : before.front().value;
    for (const TParameterChange &old : before.mid(1)) {
        const bool known = old.key == key
            || std::any_of(note.cbegin() + 2, note.cend(), [&](const TParameterChange &c) { return c.key == old.key; });
        if (!known && made(old.key) != changes.cend())
            note.append(old);
    }
    if (note.size() > 2)
        sideEffects[id] = note;
    else
        sideEffects.erase(id);
}

HRESULT CConsoleMemAPI_orbix::recordProxyUndo(TMemProxy_orbix *proxy)
{
    if (!proxy)
        return E_INVALIDARG;
    if (proxy->memAPI() != this)
        return S_FALSE; // unbound, or bound to another model: nothing of ours to restore
    QIODevice *record = createUndoRecord();
    {
        QDataStream stream(record);
        proxy->writeUndo(stream);
    }
    return pushUndoRecord(record);
}

HRESULT CConsoleMemAPI_orbix::clearUndoHistory()
{
    {
        DeliveryGuard lock(*d);
        d->undoSteps.clear();
        d->redoSteps.clear();
        d->sideEffects.clear();
        d->recordedAhead.clear();
    }
    d->signalObject.announceEditMenu();
    return S_OK;
}

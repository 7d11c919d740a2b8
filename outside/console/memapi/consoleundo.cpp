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
    for (const TParameterChange &entry : entries) {
        // Undo replays a step from its end: the entry comes back first, then what its
        // rules had changed, which a rule of the entry's own restore cannot undo again.
        if (!entry.isName) {
            const auto noted = sideEffects.find({entry.key.moduleId, entry.key.parameter, entry.key.index});
            // A note is the write this record follows only when that write replaced the
            // entry's value and the parameter holds another now; a record made before its
            // write finds the note of an earlier one.
            const bool follows = noted != sideEffects.end() && noted->second.front().value == entry.value
                && memory.value(entry.key) != entry.value;
            if (follows)
                expanded.append(noted->second.mid(1));
            if (noted != sideEffects.end())
                sideEffects.erase(noted);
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
    // The parameter's own value before the write first, then what else the write changed.
    QList<TParameterChange> others;
    for (const TParameterChange &old : before) {
        const bool changed = !(old.key == key) && std::any_of(changes.cbegin(), changes.cend(), [&](const TParameterChange &c) {
            return c.key == old.key && c.isName == old.isName;
        });
        if (changed)
            others.append(old);
    }
    if (others.isEmpty() || !(before.value(0).key == key))
        sideEffects.erase({key.moduleId, key.parameter, key.index});
    else
        sideEffects[{key.moduleId, key.parameter, key.index}] = QList<TParameterChange>{before.front()} + others;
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
    }
    d->signalObject.announceEditMenu();
    return S_OK;
}

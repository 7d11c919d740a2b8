/*
 * Keeps an editor's text and a parameter's name in step both ways. A reported name is parked under
 * m_pendingLock and shown on the observer's own thread; finished typing is joined to the stored
 * name, set in the model and recorded for undo. Both directions use the same part of the name,
 * given by m_first and m_count.
 */
#include "tnameobserver.h"

#include "consolecatalogue.h"
#include "consolememapi.h"
#include "undorecord.h"

#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QKeySequence>
#include <QThread>
#include <QVariant>

#include <memory>

#include <algorithm>

TNameObserver_orbix *TNameObserver_orbix::CreateAndConnect(QObject *editor, const QString &address, bool)
{
    if (!editor)
        return nullptr;
    auto *observer = new TNameObserver_orbix(editor, address, 0, 0, true);
    // The signal is looked up by name at run time, so an editor without editingFinished() still
    // shows names but stores none through this connection.
    if (editor->metaObject()->indexOfSignal("editingFinished()") >= 0)
        connect(editor, SIGNAL(editingFinished()), observer, SLOT(setShortNameFromParent()));
    editor->installEventFilter(observer);
    return observer;
}

TNameObserver_orbix::TNameObserver_orbix(QObject *parent, const QString &address, int first, int count)
    : TNameObserver_orbix(parent, address, first, count, false)
{ }

TNameObserver_orbix::TNameObserver_orbix(QObject *parent, const QString &address, int first, int count, bool setsText)
    : CQueuedCallReceiver_orbix(parent)
    , m_first(std::clamp(first, 0, CConsoleCatalogue_orbix::kMaxNameLength))
    , m_count(count)
    , m_setsText(setsText)
{
    setNamedAddress(address);
}

TNameObserver_orbix::~TNameObserver_orbix()
{
    // The base destructor would unbind too late: m_pendingLock and the pending name are destroyed
    // before it runs, and a report could still reach them.
    unbind();
}

QString TNameObserver_orbix::shown(const QString &name) const
{
    // With m_first 4 and m_count 3, "Channel" shows as "nel"; a count of 0 shows everything from
    // m_first on.
    return name.mid(m_first, m_count > 0 ? m_count : -1);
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
                queueCall([this] { showPendingName(); });
            m_showPosted = true;
            return;
        }
    }
    // The inner scope has released the lock by now, as showPendingName takes it again.
    showPendingName();
}

void TNameObserver_orbix::showPendingName()
{
    QString name;
    {
        std::lock_guard lock(m_pendingLock);
        // Cleared under the same lock that guards the name, so a report arriving after this posts
        // a new call and is not lost.
        m_showPosted = false;
        if (!m_hasPending)
            return; // shown already, by a report on this thread
        m_hasPending = false;
        name = std::move(m_pendingName);
        m_pendingName = QString();
    }
    // From here the lock is free: slots run by the property change or the signal may cause another
    // report.
    const QString text = shown(name);
    if (QObject *target = parent(); target && m_setsText)
        target->setProperty("text", text);
    emit nameChange(text);
}

void TNameObserver_orbix::setShortNameFromParent()
{
    auto *model = dynamic_cast<CConsoleMemAPI_orbix *>(memAPI());
    QObject *editor = parent();
    if (!model || !editor)
        return;
    const TParameterKey key = parameterKey();
    const QString stored = model->name(key.moduleId, key.parameter, key.index);
    QString typed = editor->property("text").toString();
    if (m_count > 0)
        typed.truncate(m_count);
    // Finishing without a change ends here, so it makes no edit and no undo step.
    if (typed == shown(stored))
        return;
    // The part before m_first is kept: with m_first 2, stored "AB12" and typed "xy" give "ABxy".
    const QString name = (stored.left(m_first) + typed).left(CConsoleCatalogue_orbix::kMaxNameLength);
    std::unique_ptr<QIODevice> record(model->createUndoRecord());
    if (record) {
        QDataStream stream(record.get());
        // Must come before setName, because writeUndo asks the model for the name it holds at that
        // moment.
        writeUndo(stream);
        record->close();
    }
    // Only S_OK pushes the record, and release() hands it to the model; with any other result the
    // unique_ptr deletes it.
    const HRESULT result = model->setName(key.moduleId, key.parameter, key.index, name, IMemAPI::editToken(0), 1);
    // A name the model refuses: the editor shows the stored one again.
    if (FAILED(result))
        reloadValues();
    else if (result == S_OK && record)
        model->pushUndoRecord(record.release());
}

void TNameObserver_orbix::writeUndo(QDataStream &stream) const
{
    auto *model = dynamic_cast<CConsoleMemAPI_orbix *>(memAPI());
    if (!model)
        return;
    const TParameterKey key = parameterKey();
    CUndoRecord_orbix::writeName(stream, key, model->name(key.moduleId, key.parameter, key.index));
}

bool TNameObserver_orbix::eventFilter(QObject *watched, QEvent *event)
{
    // After a name is stored the editor holds no typing of its own (showing a name clears
    // its history): its Undo and Redo keys are then the window's, as in any other control.
    if (watched == parent() && event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // A property the editor lacks reads as false, so its key is treated as having nothing to
        // undo or redo.
        if ((key->matches(QKeySequence::Undo) && !watched->property("undoAvailable").toBool())
            || (key->matches(QKeySequence::Redo) && !watched->property("redoAvailable").toBool()))
            return true;
    }
    return CQueuedCallReceiver_orbix::eventFilter(watched, event);
}

void TNameObserver_orbix::reloadValues()
{
    auto *model = dynamic_cast<CConsoleMemAPI_orbix *>(memAPI());
    if (!model)
        return;
    const TParameterKey key = parameterKey();
    {
        // Goes through the pending slot, replacing a name still waiting there; a call already
        // posted then finds nothing left to show.
        std::lock_guard lock(m_pendingLock);
        m_pendingName = model->name(key.moduleId, key.parameter, key.index);
        m_hasPending = true;
    }
    showPendingName();
}

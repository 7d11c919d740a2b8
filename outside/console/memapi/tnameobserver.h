#pragma once

#include "memapi_global.h"
#include "tmemproxy.h"

#include <queuedcall.h>

#include <mutex>

// Keeps an editor equal to a name parameter of the console, or to a run of its
// characters, and stores what the user types there as an edit of the editor, one undo
// step each. Reports
// may come on any thread; the observer shows them on its parent's thread, through
// nameChange() and, when made by CreateAndConnect, the parent's "text" property.
class ORBIX_MEMAPI_EXPORT TNameObserver_orbix : public CQueuedCallReceiver_orbix, public TMemProxy_orbix
{
    Q_OBJECT

public:
    // A new observer of the whole name at address, a child of editor that sets the
    // editor's "text" and stores the text an editor commits (editingFinished()); the
    // editor's Undo and Redo keys reach the editor's commands while the editor has no
    // typing of its own to undo or redo. It is
    // bound later, by IMemAPI::bindProxy or with the editor's window tree. Null without
    // editor. The flag is the windows' own and changes nothing: the observer always
    // stores what is typed.
    static TNameObserver_orbix *CreateAndConnect(QObject *editor, const QString &address, bool reserved);

    // An observer of count characters of the name from first on (count 0 or less: to
    // the name's end), a child of parent. Its owner connects it to the editor.
    TNameObserver_orbix(QObject *parent, const QString &address, int first, int count);
    ~TNameObserver_orbix() override;

    QObject *label() const { return parent(); }

    void parameterNameChanged(const TParameterKey &key, const QString &name) override;
    // The whole stored name.
    void writeUndo(QDataStream &stream) const override;

public slots:
    // Stores the parent's text ("text" property) in place of the observed characters.
    // Text equal to what is shown stores nothing, so a longer name stays whole; a name
    // the model refuses shows the stored one again.
    void setShortNameFromParent();
    // Shows the stored name again: the user abandoned an edit.
    void reloadValues();

signals:
    // The observed characters, on the parent's thread.
    void nameChange(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TNameObserver_orbix(QObject *parent, const QString &address, int first, int count, bool setsText);
    QString shown(const QString &name) const;
    void showPendingName();

    const int m_first;
    const int m_count;
    const bool m_setsText;
    // The last name reported off the parent's thread, until that thread shows it.
    std::mutex m_pendingLock;
    QString m_pendingName;
    bool m_hasPending = false;
    bool m_showPosted = false;
};

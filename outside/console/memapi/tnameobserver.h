#pragma once

#include "memapi_global.h"
#include "tmemproxy.h"

#include <QObject>

#include <mutex>

// Keeps a label's text (its "text" property: a QLabel, a line edit) equal to a name
// parameter of the console. Reports may come on any thread; the text is always set on
// the label's own thread. An editor that commits its text (editingFinished()) has the
// committed name stored as an edit of the editor.
class ORBIX_MEMAPI_EXPORT TNameObserver_orbix : public QObject, public TMemProxy_orbix
{
    Q_OBJECT

public:
    // A new observer of address, a child of label. It is bound later, by
    // IMemAPI::bindProxy or with the label's window tree. Null without label.
    static TNameObserver_orbix *CreateAndConnect(QObject *label, const QString &address, bool editable);

    TNameObserver_orbix(QObject *label, const QString &address, bool editable);
    ~TNameObserver_orbix() override;

    QObject *label() const { return parent(); }
    bool isEditable() const { return m_editable; }

    void parameterNameChanged(const TParameterKey &key, const QString &name) override;

private slots:
    void storeCommittedName();

private:
    void showPendingName();

    const bool m_editable;
    // The last name reported off the label's thread, until that thread shows it.
    std::mutex m_pendingLock;
    QString m_pendingName;
    bool m_hasPending = false;
    bool m_showPosted = false;
};

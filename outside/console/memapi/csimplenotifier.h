#pragma once

#include "memapi_global.h"
#include "tmemproxy.h"

#include <QMetaMethod>
#include <QObject>
#include <QPointer>

#include <atomic>

class CSimpleNotifier_orbix;
// The name under which the windows' slots take a notifier ("...(int,CSimpleNotifier*)").
using CSimpleNotifier = CSimpleNotifier_orbix;

// Watches one parameter for a receiver and calls one of the receiver's slots with every
// new value, directly, on the thread of the change. The slot is one of
//   name()   name(int value)   name(int value, CSimpleNotifier *notifier)
class ORBIX_MEMAPI_EXPORT CSimpleNotifier_orbix : public QObject, public TMemProxy_orbix
{
    Q_OBJECT

public:
    // Binds a watcher of address and reports the current value at once. slot is a
    // SLOT() text ("1handle(int)"). element -1 stands for the element the receiver's
    // window was bound with, and follows it when the window is bound again. With
    // object (a notifier the caller made, such as a CValueRangeProxy_orbix) that one
    // is set up and returned; without receiver, object's parent receives. A new
    // notifier is a child of the receiver and lives as long as it. Null when there is
    // no receiver or it has no such slot; an address the model cannot read leaves the
    // notifier unbound.
    static CSimpleNotifier_orbix *Create(IMemAPI &model, QObject *receiver, const QString &address, int element,
                                         const char *slot, QObject *object, void *userData);

    explicit CSimpleNotifier_orbix(QObject *parent = nullptr);
    ~CSimpleNotifier_orbix() override;

    // The last value reported.
    int currentValue() const { return m_current.load(); }
    void *userData() const { return m_userData; }

    void parameterChanged(const TParameterKey &key, int value) override;
    bool bindsWithTree() const override;
    QObject *reportReceiver() const override;

public slots:
    // Writes the watched parameter as an edit of the editor.
    void setValue(int value);
    // Reports the current value again.
    void refresh();

signals:
    void valueChanged(int value);

protected:
    // The value as it reaches valueChanged and the receiver's slot.
    void report(int value);

private:
    bool connectSlot(QObject *receiver, const char *slot);

    QPointer<QObject> m_receiver;
    QMetaMethod m_slot;
    std::atomic<int> m_current{0};
    void *m_userData = nullptr;
    bool m_followsTree = false;
};

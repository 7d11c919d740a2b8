/*
 * Carries the changes of one watched parameter to a slot of a receiver, looked up by its text at
 * run time. Create resolves the slot first, stores the settings next and binds last, because
 * binding may already report. From then on parameterChanged and refresh both end in report, which
 * stores the value, emits valueChanged and invokes the slot.
 */
#include "csimplenotifier.h"

#include <imemapi.h>

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcConsoleModel)

namespace {

// The element a tree above object was bound with; 0 when none was.
int boundElement(const QObject *object)
{
    // The search starts at object itself, so the nearest bound ancestor decides.
    for (; object; object = object->parent()) {
        const QVariant element = object->property(kBoundElementProperty);
        if (element.isValid())
            return element.toInt();
    }
    return 0;
}

} // namespace

CSimpleNotifier_orbix::CSimpleNotifier_orbix(QObject *parent) : QObject(parent) {}

CSimpleNotifier_orbix::~CSimpleNotifier_orbix()
{
    // No report may reach the slot machinery while it is taken down.
    unbind();
}

bool CSimpleNotifier_orbix::connectSlot(QObject *receiver, const char *slot)
{
    if (!receiver || !slot || !*slot)
        return false;
    // SLOT() and SIGNAL() texts carry a leading code digit.
    const char *signature = (*slot == '1' || *slot == '2') ? slot + 1 : slot;
    // indexOfMethod compares exact text; normalizing lets "handle( int )" find handle(int).
    const QByteArray normalized = QMetaObject::normalizedSignature(signature);
    const int index = receiver->metaObject()->indexOfMethod(normalized.constData());
    if (index < 0)
        return false;
    const QMetaMethod method = receiver->metaObject()->method(index);
    const QList<QByteArray> types = method.parameterTypes();
    // report picks its arguments by the parameter count alone, so the types have to be settled
    // here.
    const bool fits = types.isEmpty() || (types.size() == 1 && types[0] == "int")
                      || (types.size() == 2 && types[0] == "int"
                          && (types[1] == "CSimpleNotifier*" || types[1] == "CSimpleNotifier_orbix*"));
    if (!fits)
        return false;
    // Stored only after every check, so a failed call leaves an earlier receiver and slot in
    // place.
    m_receiver = receiver;
    m_slot = method;
    return true;
}

CSimpleNotifier_orbix *CSimpleNotifier_orbix::Create(IMemAPI &model, QObject *receiver, const QString &address,
                                                     int element, const char *slot, QObject *object,
                                                     void *userData)
{
    auto *given = qobject_cast<CSimpleNotifier_orbix *>(object);
    if (object && !given) {
        qCWarning(lcConsoleModel) << "notifier object is not a CSimpleNotifier_orbix";
        return nullptr;
    }
    if (!receiver && given)
        receiver = given->parent();
    if (!receiver)
        return nullptr;
    CSimpleNotifier_orbix *notifier = given ? given : new CSimpleNotifier_orbix(receiver);
    if (!notifier->connectSlot(receiver, slot)) {
        qCWarning(lcConsoleModel) << "no slot" << slot << "on" << receiver->metaObject()->className();
        // A notifier the caller passed in stays the caller's, even on failure.
        if (!given)
            delete notifier;
        return nullptr;
    }
    notifier->m_userData = userData;
    notifier->m_followsTree = element < 0;
    notifier->setNamedAddress(address);
    model.bindProxy(notifier, element < 0 ? boundElement(receiver) : element);
    return notifier;
}

void CSimpleNotifier_orbix::report(int value)
{
    // Stored before the signal, so that handlers reading currentValue see the new value.
    m_current = value;
    emit valueChanged(value);
    // The pointer turns null when the receiver is destroyed; a notifier with another parent then
    // just stops calling.
    QObject *receiver = m_receiver.data();
    if (!receiver || !m_slot.isValid())
        return;
    switch (m_slot.parameterCount()) {
    case 0:
        m_slot.invoke(receiver, Qt::DirectConnection);
        break;
    case 1:
        m_slot.invoke(receiver, Qt::DirectConnection, Q_ARG(int, value));
        break;
    // Two parameters: connectSlot admits no longer list.
    default:
        m_slot.invoke(receiver, Qt::DirectConnection, Q_ARG(int, value), Q_ARG(CSimpleNotifier *, this));
        break;
    }
}

void CSimpleNotifier_orbix::parameterChanged(const TParameterKey &, int value)
{
    report(value);
}

bool CSimpleNotifier_orbix::bindsWithTree() const
{
    return m_followsTree;
}

QObject *CSimpleNotifier_orbix::reportReceiver() const
{
    return m_receiver.data();
}

void CSimpleNotifier_orbix::setValue(int value)
{
    writeValue(value);
}

void CSimpleNotifier_orbix::refresh()
{
    // Unbound, the last reported value is repeated, 0 if there was none.
    report(memAPI() ? readValue() : currentValue());
}

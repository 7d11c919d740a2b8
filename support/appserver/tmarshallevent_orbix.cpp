/*
 * Packs a plain callback, its target and its arguments into a Qt event and unpacks them at
 * delivery. Each constructor records an event type and casts the callback to one common pointer
 * type; that event type later tells process() which signature to cast back to, and the destructor
 * whether the union holds memory to free. A new kind of call therefore needs its constructor, its
 * case in process() and, if it owns anything, its branch in the destructor.
 */
#include "tmarshallevent_orbix.h"

#include <QObject>
#include <QString>

TMarshallEvent_orbix::TMarshallEvent_orbix(QObject *target, Callback callback)
    : QEvent(QEvent::Type(Call))
    , m_callback(reinterpret_cast<void (*)()>(callback))
{
    setTarget(target);
}

TMarshallEvent_orbix::TMarshallEvent_orbix(QObject *target, IntCallback callback, int value)
    : QEvent(QEvent::Type(CallInt))
    , m_callback(reinterpret_cast<void (*)()>(callback))
{
    setTarget(target);
    m_first.i = value;
}

TMarshallEvent_orbix::TMarshallEvent_orbix(QObject *target, UIntCallback callback, unsigned int value)
    : QEvent(QEvent::Type(CallUInt))
    , m_callback(reinterpret_cast<void (*)()>(callback))
{
    setTarget(target);
    m_first.u = value;
}

TMarshallEvent_orbix::TMarshallEvent_orbix(QObject *target, ObjectCallback callback, QObject *object)
    : QEvent(QEvent::Type(CallObject))
    , m_callback(reinterpret_cast<void (*)()>(callback))
{
    setTarget(target);
    // On the heap because the union holds plain values and pointers only; the destructor frees it,
    // whether or not the event was delivered.
    m_first.object = new QPointer<QObject>(object);
}

TMarshallEvent_orbix::TMarshallEvent_orbix(QObject *target, ThreeIntCallback callback, int a, int b, int c)
    : QEvent(QEvent::Type(CallThreeInts))
    , m_callback(reinterpret_cast<void (*)()>(callback))
    , m_second(b)
    , m_third(c)
{
    setTarget(target);
    m_first.i = a;
}

TMarshallEvent_orbix::TMarshallEvent_orbix(QObject *target, StringCallback callback, QString *text)
    : QEvent(QEvent::Type(CallString))
    , m_callback(reinterpret_cast<void (*)()>(callback))
{
    setTarget(target);
    m_first.text = text;
}

TMarshallEvent_orbix::~TMarshallEvent_orbix()
{
    // The type decides which union member is live. A CallInt event with the value 7 holds 7 there,
    // not an address to delete.
    if (type() == QEvent::Type(CallObject))
        delete m_first.object;
    else if (type() == QEvent::Type(CallString))
        delete m_first.text;
}

void TMarshallEvent_orbix::setTarget(QObject *target)
{
    // The cast inspects the object's real class, so the target must still be alive when the event
    // is made.
    if (target && dynamic_cast<IWithoutProtection_orbix *>(target))
        m_rawTarget = target;
    else
        m_guardedTarget = target;
}

void TMarshallEvent_orbix::process()
{
    if (!m_callback)
        return;
    // At most one of the two pointers is set. With no raw target the guarded one decides, and it
    // reads null once its object is deleted.
    QObject *target = m_rawTarget ? m_rawTarget : m_guardedTarget.data();
    switch (int(type())) {
    case Call:
        reinterpret_cast<Callback>(m_callback)(target);
        break;
    case CallInt:
        reinterpret_cast<IntCallback>(m_callback)(target, m_first.i);
        break;
    case CallUInt:
        reinterpret_cast<UIntCallback>(m_callback)(target, m_first.u);
        break;
    case CallObject:
        reinterpret_cast<ObjectCallback>(m_callback)(target, m_first.object ? m_first.object->data() : nullptr);
        break;
    case CallThreeInts:
        reinterpret_cast<ThreeIntCallback>(m_callback)(target, m_first.i, m_second, m_third);
        break;
    case CallString:
        reinterpret_cast<StringCallback>(m_callback)(target, m_first.text);
        break;
    default:
        break;
    }
}

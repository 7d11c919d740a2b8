#pragma once

#include "appserver_global.h"

#include <QEvent>
#include <QPointer>

class QString;

// A target whose class also derives from this marker is held by a plain pointer: the
// sender answers for it living until the event is delivered.
class ORBIX_APPSERVER_EXPORT IWithoutProtection_orbix
{
};

// A call of a plain callback with a target and up to three arguments, carried to the
// GUI thread and run there. Post it with CAppServer_orbix::postMarshallEvent. Every
// callback starts by checking its target: a target deleted before delivery arrives as
// null.
class ORBIX_APPSERVER_EXPORT TMarshallEvent_orbix : public QEvent
{
public:
    enum EventType {
        Call = QEvent::User + 256,          // void (QObject *target)
        CallInt = QEvent::User + 257,       // void (QObject *target, int)
        CallUInt = QEvent::User + 258,      // void (QObject *target, unsigned int)
        CallObject = QEvent::User + 259,    // void (QObject *target, QObject *guarded)
        CallThreeInts = QEvent::User + 260, // void (QObject *target, int, int, int)
        CallString = QEvent::User + 261,    // void (QObject *target, QString *owned)
    };

    using Callback = void (*)(QObject *);
    using IntCallback = void (*)(QObject *, int);
    using UIntCallback = void (*)(QObject *, unsigned int);
    using ObjectCallback = void (*)(QObject *, QObject *);
    using ThreeIntCallback = void (*)(QObject *, int, int, int);
    using StringCallback = void (*)(QObject *, QString *);

    TMarshallEvent_orbix(QObject *target, Callback callback);
    TMarshallEvent_orbix(QObject *target, IntCallback callback, int value);
    TMarshallEvent_orbix(QObject *target, UIntCallback callback, unsigned int value);
    // The object is followed by a guarded pointer: null at delivery once it is deleted.
    TMarshallEvent_orbix(QObject *target, ObjectCallback callback, QObject *object);
    TMarshallEvent_orbix(QObject *target, ThreeIntCallback callback, int a, int b, int c);
    // The event owns the string (allocated with new by the sender) and deletes it after
    // the callback; the callback must not keep the pointer.
    TMarshallEvent_orbix(QObject *target, StringCallback callback, QString *text);
    ~TMarshallEvent_orbix() override;

    TMarshallEvent_orbix(const TMarshallEvent_orbix &) = delete;
    TMarshallEvent_orbix &operator=(const TMarshallEvent_orbix &) = delete;

    // Runs the callback now, on the calling thread; also with a null target.
    void process();

    static bool isMarshallType(int type) { return type >= Call && type <= CallString; }

private:
    void setTarget(QObject *target);

    QPointer<QObject> m_guardedTarget;
    QObject *m_rawTarget = nullptr;
    void (*m_callback)() = nullptr; // cast back by type
    // Pointer-wide, as it carries a pointer for two of the types.
    union {
        int i;
        unsigned int u;
        QPointer<QObject> *object;
        QString *text;
    } m_first{};
    int m_second = 0;
    int m_third = 0;
};

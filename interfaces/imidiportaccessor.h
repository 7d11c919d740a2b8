#pragma once

#include "interfaces_global.h"

#include <QtCore/qcontainerfwd.h>

class QString;
class QUuid;

// The machine's MIDI ports as a port proxy knows them. Each plug maps a port id to
// its text: the host's reference in decimal, ";" and the port's name.
class ORBIX_INTERFACE_TYPE IMIDIPortAccessor_orbix
{
public:
    // Deletes the proxy.
    virtual void Release() = 0;
    virtual QUuid portIdentity(const QString &name, bool output) const = 0;
    virtual QString portName(const QUuid &id) const = 0;
    virtual int numberOfPlugs(bool output) const = 0;
    virtual const QMap<QUuid, QString> &plugs(bool output) const = 0;

protected:
    ~IMIDIPortAccessor_orbix() = default;
};

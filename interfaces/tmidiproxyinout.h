#pragma once

#include "interfaces_global.h"

#include "tmidireaderrefconinterface.h"

class QUuid;

// A MIDI port proxy as the console model uses it: one console port, with its selected
// input and output port. Direction index: 0 input, 1 output.
class ORBIX_INTERFACE_TYPE TMIDIProxyInOut_orbix : public TMIDIReaderRefConInterface
{
public:
    virtual ~TMIDIProxyInOut_orbix() = default;
    // Sends one system-exclusive message (data starts with 0xF0). 0 when it could not
    // be sent.
    virtual int write(int length, const void *data) = 0;
    virtual QUuid portIdentity(int direction) const = 0;
    // ports[0] the input, ports[1] the output.
    virtual int selectPorts(const QUuid *ports, int portIndex) = 0;
    virtual void setReceiveChannelMessages(bool receive) = 0;
    virtual bool receiveChannelMessages() const = 0;
};

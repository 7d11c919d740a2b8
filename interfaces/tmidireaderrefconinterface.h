#pragma once

#include "interfaces_global.h"

// Where received MIDI bytes are handed on.
class ORBIX_INTERFACE_TYPE TMIDIReaderRefConInterface
{
public:
    // Returns the number of bytes taken, 0 when they were not.
    virtual int read(int length, const void *data, bool first, bool second) = 0;

protected:
    ~TMIDIReaderRefConInterface() = default;
};

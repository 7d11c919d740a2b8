#pragma once

// Where received MIDI bytes are handed on.
class TMIDIReaderRefConInterface
{
public:
    // Returns the number of bytes taken, 0 when they were not.
    virtual int read(int length, const void *data, bool first, bool second) = 0;

protected:
    ~TMIDIReaderRefConInterface() = default;
};

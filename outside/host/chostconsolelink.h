#pragma once

#include "host_global.h"

#include <cstdint>

class CHostAsyncOutput_orbix;
class CHostMidiThread_orbix;
class CSimulatedConsole_orbix;

// Puts a console on the far side of the host's MIDI ports: what the output sends on
// outputPort reaches the console, and the console's answers come back through the host's
// MIDI thread on inputPort. Destroy it before the three objects and while the console is
// not being changed from another thread.
class ORBIX_HOST_EXPORT CHostConsoleLink_orbix
{
public:
    CHostConsoleLink_orbix(CSimulatedConsole_orbix &console, CHostAsyncOutput_orbix &output, std::uint32_t outputPort,
                           CHostMidiThread_orbix &input, std::uint32_t inputPort);
    ~CHostConsoleLink_orbix();
    CHostConsoleLink_orbix(const CHostConsoleLink_orbix &) = delete;
    CHostConsoleLink_orbix &operator=(const CHostConsoleLink_orbix &) = delete;

private:
    CSimulatedConsole_orbix &m_console;
    CHostAsyncOutput_orbix &m_output;
};

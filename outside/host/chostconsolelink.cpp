/*
 * Connects a simulated console to the host's MIDI output and input through two callbacks, which
 * hold references and are removed on destruction. Messages for other output ports are ignored.
 */
#include "chostconsolelink.h"

#include "chostasyncoutput.h"
#include "chostmidithread.h"

#include <csimulatedconsole.h>

CHostConsoleLink_orbix::CHostConsoleLink_orbix(CSimulatedConsole_orbix &console, CHostAsyncOutput_orbix &output,
                                               std::uint32_t outputPort, CHostMidiThread_orbix &input,
                                               std::uint32_t inputPort)
    : m_console(console)
    , m_output(output)
{
    console.setOutput([&input, inputPort](const QByteArray &message) { input.receive(inputPort, message); });
    output.setReceiver([&console, outputPort](const CHostAsyncOutput_orbix::Message &message) {
        if (message.port == outputPort)
            console.receive(message.body);
    });
}

CHostConsoleLink_orbix::~CHostConsoleLink_orbix()
{
    // Goes first: it waits for a delivery under way, which may still make the console answer.
    m_output.setReceiver(nullptr);
    m_console.setOutput(nullptr);
}

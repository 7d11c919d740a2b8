#pragma once

#include <consolesysex.h>

#include <QList>

class CParameterMemory_orbix;

// What the simulated console's meters read, from its settings: a signal per input
// channel that drifts from frame to frame, through the gate, the compressor, the fader
// and the on switch; the mix buses summed from the sends; the effect units from their
// effect and utility switches. One message per meter block.
namespace SimulatedMeters {

QList<TSysexMessage> frame(const CParameterMemory_orbix &memory, int frameNumber, int deviceId);

} // namespace SimulatedMeters

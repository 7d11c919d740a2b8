#pragma once

#include <consolesysex.h>

#include <QList>

class CParameterMemory_orbix;

// What the simulated console's meters read. One message per meter block.
namespace SimulatedMeters {

// From its settings: a signal per input channel that drifts from frame to frame, through
// the gate, the compressor, the fader and the on switch; the mix buses summed from the
// sends; the effect units from their effect and utility switches.
QList<TSysexMessage> frame(const CParameterMemory_orbix &memory, int frameNumber, int deviceId);

// As with signal on every channel and every path open, whatever the settings: every meter
// of every block reads differently from one frame to the next. A level jumps up, then
// falls a step (a twenty-fourth of its span) a frame; clip lamps blink, each on every
// other frame.
QList<TSysexMessage> movingFrame(int frameNumber, int deviceId);

} // namespace SimulatedMeters

#pragma once

#include <QColor>
#include <QString>

class CPopup_orbix;

// The patch sources of the output ports: the entries of the console model's value table
// 17, numbered from 0 (no source). 1-24 mix buses, 25-32 matrices, 33-36 stereo outputs,
// 37-92 and 93-148 the input channels 1-56 twice, 149-184 the buses, matrices and stereo
// outputs again, 185-194 sources without a name.
namespace NSOutputPatchPairs {

inline constexpr int kPatchSourceTable = 17;

// 37 to 148.
bool isInputChannelSource(int source);
// The source's index within its group (mix bus 5 is 4); 0 for no source, for the
// unnamed sources and for negative numbers.
int sourceIndexInGroup(int source);
// The address of the source's short name ("04kNameMixModule/kNameShort"); empty when
// the source has no name.
QString sourceNameAddress(int source);
// The text colour of a label that shows the source's name.
QColor sourceNameColour(int source);
// The colour a source-name label starts with.
QColor defaultSourceNameColour();

// The patch popups of the three kinds of port: which entries of table 17 they offer and
// in which groups.
enum class PatchPopupKind { Omni, Slot, TwoTrack };
void configurePatchPopup(CPopup_orbix &popup, PatchPopupKind kind);

} // namespace NSOutputPatchPairs

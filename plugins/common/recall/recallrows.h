#pragma once

#include <QString>

class IMemAPI;

// Rows and channels of the recall-style windows (recall safe, selective recall, output
// isolation): the output channel numbering, the input row texts and the row rule.
namespace NSRecallRows {

// Input rows: 64 channels (48-55 the stereo inputs, 56-63 the effect returns); the
// recall safe window adds one row per head amp.
constexpr int kInputChannels = 64;
constexpr int kHeadAmpRows = 120;
constexpr int kInputRows = kInputChannels + kHeadAmpRows;
// Output index: 0-23 mix buses (module 0), 24-31 matrices (1), 32-35 stereo outputs (2).
constexpr int kOutputChannels = 36;

// Where a row lies inside its labels frame: 15 pixels a row, 4 more after every fourth.
constexpr int rowY(int row)
{
    return 15 * row + 2 * (row / 4) + 1;
}
constexpr int kRowHeight = 13;

// First and last output index of a module; -1 and -1 for any other module.
void outputModuleRange(int module, int *first, int *last);
// The module whose range holds index; an index in none is returned unchanged.
int outputModuleOf(int index);
// index minus the first index of its module.
int outputIndexInModule(int index);
// "MIX 1" to "MIX24", "MTRX1" to "MTRX8", "ST AL" to "ST BR"; empty for other rows.
QString outputChannelLabel(int row);

// The console's name of an input channel (value table 23, in the pair-mode form when
// asked); empty without a model or for a row that is no channel.
QString inputChannelLabel(IMemAPI *model, int row, bool pairMode);
// Rows 64-183: "AD 1" to "AD48", "AD1L" to "AD4R", "ExtHA1-1" to "ExtHA8-8"; empty
// for other rows.
QString headAmpRowLabel(int row);
// The head-amp element that a head-amp row shows (slot x 8 + port: A/D inputs 0x48-0x7F,
// external units 0x00-0x3F); -1 for other rows.
int headAmpElementOfRow(int row);
// Whether an element of the head-amp block has a head amp (0x40-0x47 have none).
constexpr bool isHeadAmpElement(int element)
{
    return (element >= 0x00 && element <= 0x3F) || (element >= 0x48 && element <= 0x7F);
}

} // namespace NSRecallRows

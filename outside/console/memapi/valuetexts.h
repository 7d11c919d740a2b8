#pragma once

#include "memapi_global.h"

#include <QString>

// The console's value tables: the texts a control shows for the numbers of a
// parameter, by table id.
class ORBIX_MEMAPI_EXPORT CValueTexts_orbix
{
public:
    // Table 17: the patch sources, numbered 0 (none) to 194.
    static constexpr int kPatchSources = 17;
    // Effect inputs are fed from the patch sources, numbered alike.
    static constexpr int kEffectInputSources = 16;
    static constexpr int kSurroundModes = 1;
    // Levels of faders, sends and the LFE: 0 off, then -59 dB to +10 dB in 1 dB steps.
    static constexpr int kLevels = 3;
    static constexpr int kPan = 2; // -63 to 63
    static constexpr int kHeadAmpGains = -3;
    static constexpr int kCompThresholds = 6;
    // Patch destinations: insert outs, direct outs and output ports.
    static constexpr int kInsertOutDestinations = 14;
    static constexpr int kDirectOutDestinations = 24;
    static constexpr int kOutputDestinations = 25;
    // A channel's insert in is fed from the input sources, numbered alike.
    static constexpr int kInsertInSources = 151;
    static constexpr int kVUAdjust = -10;
    // The add-on effects' parameter tables.
    static constexpr int kFirstEffectTable = -126;
    static constexpr int kLastEffectTable = -101;
    static constexpr int kQualities = 9;
    static constexpr int kFrequencies = 10;
    // Input patch sources 0-166 (inputsources.h), GEQ units at 137 + unit.
    static constexpr int kInputSources = 15;
    static constexpr int kInsertPoints = 18;
    // Channel indices 0-99 (inputs 0-63, outputs 64-99); the model's table 23 shows the
    // channels' names instead when asked for the naming form.
    static constexpr int kChannelLabels = 23;
    static constexpr int kMoveEntries = 123;
    // The GEQ window's gain faders name -7, its PEQ gain dials -5.
    static constexpr int kGEQGains = -7;
    static constexpr int kPEQGains = -5;

    // The number of entries of a table; 0 for a table the console does not have.
    static int entryCount(int table);
    // The value of a table's first entry (most tables start at 0).
    static int firstValue(int table);
    // The text of a value, or a null string.
    static QString text(int table, int value);

    // The add-on effects' tables mean one thing per effect, and the effects share the
    // table ids: the effect parameter that asks (kEffectParam n is parameter 11 + n) tells
    // them apart. The text with its unit ("1.00 kHz", "+3.0 dB", "12.0 ms", "Q 2.00",
    // "50 %"); a plain number for a parameter the table has no meaning for, a null string
    // outside the effect tables or their 0-127.
    static QString effectText(int table, int parameter, int value);
    // What the equaliser's settings 0-127 mean, for the texts and the curve alike:
    // 20 Hz to 20 kHz, -18 to +18 dB around 64, Q 0.5 to 16.
    static double effectFrequency(int value);
    static double effectGain(int value);
    static double effectQ(int value);
};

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
    static constexpr int kSurroundModes = 1;
    static constexpr int kLfeLevels = 3;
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
    // The text of an entry, or a null string.
    static QString text(int table, int index);
};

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

    // The number of entries of a table; 0 for a table the console does not have.
    static int entryCount(int table);
    // The text of an entry, or a null string.
    static QString text(int table, int index);
};

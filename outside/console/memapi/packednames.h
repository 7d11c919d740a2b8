#pragma once

#include "memapi_global.h"

#include <QString>

// Short names as one value: four 8-bit characters, the first in the top byte, the
// rest padded with 0. Windows read and write channel names that way.
class ORBIX_MEMAPI_EXPORT CPackedName_orbix
{
public:
    static constexpr int kLength = 4;

    // The first four characters; one beyond Latin-1 becomes '?'.
    static int pack(const QString &name);
    static QString unpack(int packed);
    // Whether writing packed to a parameter that holds name changes it: the first four
    // characters differ. A longer name read and written back unchanged loses nothing.
    static bool changes(const QString &name, int packed) { return pack(name) != packed; }
};

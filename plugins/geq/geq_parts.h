#pragma once

// What the source files of the GEQ form (geq*.cpp) share: the console's modules they
// read by number.

#include <QColor>
#include <QString>

namespace GEQParts {

// Modules read by number.
constexpr int kGeqPeqModule = 114;
constexpr int kPeqMode = 1;

// The PEQ bands with a type.
constexpr int kTypedBands[] = {1, 4, 5, 8};

inline const QColor kPatchGround(30, 20, 49);

inline QString latin1(const char *text)
{
    // Made at run time: Qt's font cache may keep the text beyond the plug-in's life.
    return QString::fromLatin1(text);
}

} // namespace GEQParts

#pragma once

// What the source files of the surround form (surround*.cpp) share: the channel table,
// the buses, the frame pictures by mode and the console's parameters read by number.

#include "surround.h"

#include <imemapi.h>

#include <QString>

namespace SurroundParts {

constexpr int kChannelTable = 23;
constexpr int kSurroundBuses = 8;

// clang-format off
constexpr const char *kDivFrameImages[Surround::kModes] = {
    "brev_srnd_bak_knob_stereo.png", "brev_srnd_bak_knob_3-1.png", "brev_srnd_bak_knob_5-1.png",
    "brev_srnd_bak_knob_6-1.png"};
// clang-format on

// The console's parameters this window reads by number, resolved once.
extern TParamNameEntry surroundParamNames[];
enum SurroundName {
    kBackup31Assign,
    kBackup51Assign,
    kBackup61Assign,
    kSurroundModeName,
    kSetup31Assign,
    kInputChannelNames,
    kBusGroupName,
    kPairModeName,
};
inline const TParamNameEntry &surroundName(SurroundName name)
{
    return surroundParamNames[name];
}

inline QString latin1(const char *text)
{
    // Made at run time: Qt's font cache may keep the text beyond the plug-in's life.
    return QString::fromLatin1(text);
}

} // namespace SurroundParts

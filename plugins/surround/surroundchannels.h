#pragma once

#include <imemapi.h>

// The input channels that the channel commands act on.
namespace NSSurroundChannels {

// The console's selected input channel (Ch Copy, Ch Paste and Ch Move act on it).
inline int selectedChannel(IMemAPI &model)
{
    constexpr int kKeySelect = 287, kSelectedChannel = 15;
    return model.getValue(kKeySelect, kSelectedChannel, 0, 0, 0);
}

// The first channel of the pair that holds channel.
constexpr int evenChannel(int channel)
{
    return channel - channel % 2;
}

} // namespace NSSurroundChannels

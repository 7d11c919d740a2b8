#pragma once

// The numbering of input patch sources (value table 15, "kPatchInInput/kPatchIn"), which
// the input patch, the head-amp lookup and the GEQ insert holders share: 0 is no source.
namespace InputSources {

inline constexpr int kNone = 0;
inline constexpr int kFirstAD = 1; // A/D inputs 1-48
inline constexpr int kADCount = 48;
inline constexpr int kFirstStereoAD = 49; // stereo A/D 1-4, left and right
inline constexpr int kStereoADCount = 8;
inline constexpr int kFirstSlotInput = 57; // slot inputs, 4 slots of 16
inline constexpr int kSlotInputCount = 64;
inline constexpr int kFirstEffectReturn = 121; // effect returns 1-8, left and right
inline constexpr int kEffectReturnCount = 16;
inline constexpr int kFirstGEQ = 137; // GEQ units 1-20: 137 + unit index
inline constexpr int kGEQCount = 20;
inline constexpr int kFirstTwoTrack = 157; // 2TR digital inputs 1-3, left and right
inline constexpr int kTwoTrackCount = 6;
inline constexpr int kFirstMonitor = 163; // cue and monitor, left and right
inline constexpr int kLast = 166;

} // namespace InputSources

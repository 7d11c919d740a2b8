#include "consolecatalogue.h"

#include <QHash>

#include <array>
#include <bitset>
#include <unordered_map>

namespace {

using K = TParameterKind;

constexpr TCatalogueParameter value(unsigned short number, const char *name, int minimum, int maximum,
                                    int defaultValue = 0)
{
    return {number, name, K::Value, minimum, maximum, defaultValue, nullptr};
}

constexpr TCatalogueParameter name(unsigned short number, const char *name, const char *defaultName,
                                   const char *compactDefaultName = nullptr)
{
    return {number, name, K::Name, 0, 0, 0, defaultName, compactDefaultName};
}

// Meter readings: 0 silence to kMeterFull full scale (a gain reduction: none to the most).
constexpr int kMeterFull = 4095;
constexpr TCatalogueParameter meter(unsigned short number, const char *name)
{
    return {number, name, K::Meter, 0, kMeterFull, 0, nullptr};
}

// Patch sources are the numbers of value table 17: 0 (none) to 194.
constexpr int kLastSource = 194;
// Levels are the steps of value table 3: 0 off, then 1 dB steps from -59 dB to +10 dB.
constexpr int kLastLevel = 70;

constexpr TCatalogueParameter patchOut[] = {value(0, "kPatchOut", 0, kLastSource)};
constexpr TCatalogueParameter slotOut[]
    = {value(0, "kSlotOut1", 0, kLastSource),   value(1, "kSlotOut2", 0, kLastSource),
       value(2, "kSlotOut3", 0, kLastSource),   value(3, "kSlotOut4", 0, kLastSource),
       value(4, "kSlotOut5", 0, kLastSource),   value(5, "kSlotOut6", 0, kLastSource),
       value(6, "kSlotOut7", 0, kLastSource),   value(7, "kSlotOut8", 0, kLastSource),
       value(8, "kSlotOut9", 0, kLastSource),   value(9, "kSlotOut10", 0, kLastSource),
       value(10, "kSlotOut11", 0, kLastSource), value(11, "kSlotOut12", 0, kLastSource),
       value(12, "kSlotOut13", 0, kLastSource), value(13, "kSlotOut14", 0, kLastSource),
       value(14, "kSlotOut15", 0, kLastSource), value(15, "kSlotOut16", 0, kLastSource)};
// The console's own preferences (patch confirmations and others), by index.
constexpr TCatalogueParameter preference[] = {value(0, "kPreference", 0, 1)};
// Which of the two is numbered 7 and which 8 is ours: 8 is the machine, 7 the type.
constexpr TCatalogueParameter dioCascade[] = {value(7, "kDIOCascadeType", 0, 7), value(8, "kDIOMachineID", 0, 3)};
constexpr TCatalogueParameter kvqSetup[] = {value(1, "kKVQInPort", 0, 7), value(8, "kKVQOutPort", 0, 7)};

constexpr TCatalogueParameter pairMode[] = {value(0, "kPairMode", 0, 1)};
// Fade times in tenths of a second.
constexpr TCatalogueParameter fadeLong[]
    = {value(0, "kFadeLevelOn", 0, 1), value(1, "kFadeTime", 0, 6000), value(2, "kFadeStartOffset", 0, 6000)};
constexpr TCatalogueParameter fadeShort[]
    = {value(0, "kFadeLevelOn", 0, 1), value(1, "kFadeTime", 0, 600), value(2, "kFadeStartOffset", 0, 600)};
// kFadePanMode: 1 the pan fades with the level ("same as fading"), 2 on all inputs.
constexpr TCatalogueParameter sceneFade[]
    = {value(0, "kFadeLevelOn", 0, 1), value(1, "kFadePanOn", 0, 1), value(2, "kFadePanMode", 1, 2, 1)};
constexpr TCatalogueParameter phase[] = {value(0, "kPhase", 0, 1)};
constexpr TCatalogueParameter attLevel[] = {value(0, "kOutPortLevel", -9, 0)};
constexpr TCatalogueParameter inputName[] = {name(0, "kNameShort", "CH%1")};
constexpr TCatalogueParameter mixName[] = {name(0, "kNameShort", "MIX%1", "MX%1")};
constexpr TCatalogueParameter matrixName[] = {name(0, "kNameShort", "MTRX%1", "MTX%1")};
constexpr TCatalogueParameter stereoName[] = {name(0, "kNameShort", "ST%1")};
constexpr TCatalogueParameter slotCard[] = {value(0, "kSlotCardID", 0, 255)};
// A channel's safe switch and its word of safe parameter groups, one bit per group.
constexpr TCatalogueParameter recallSafe[] = {value(0, "kRecallSafeOn", 0, 1), value(1, "kRecallSafeMode", 0, 1023)};
constexpr TCatalogueParameter recallSafeOn[] = {value(0, "kRecallSafeOn", 0, 1)};
// Selective recall on or off, and its selection mode: 0 the chosen groups are safe, 1 they
// are recalled. The recall safe window's paste is offered only in mode 0.
constexpr TCatalogueParameter recallSafeMaster[] = {value(0, "kRecallSafeOn", 0, 1), value(1, "kRecallSafeMode", 0, 1)};
constexpr TCatalogueParameter isolate[] = {value(0, "kIsolateOn", 0, 1), value(1, "kIsolateMode", 0, 1023)};
constexpr TCatalogueParameter outputIsolate[] = {value(0, "kOutputIsolate", 0, 1)};
constexpr TCatalogueParameter outputPair[] = {value(0, "kPair", 0, 1)};
constexpr TCatalogueParameter preferenceByte[] = {value(0, "kPreference", 0, 255)};
constexpr TCatalogueParameter converterHost[] = {value(0, "kRX812HostID", 0, 8)};
constexpr TCatalogueParameter channelOn[] = {value(0, "kChannelOn", 0, 1, 1)};
// The mix sends of an input channel per mix bus: on (0-23), level (24-47, value table 3)
// and taken before the fader (48-71).
#define ORBIX_SEND(n)                                                                                                  \
    value(n - 1, "kMix" #n "On", 0, 1), value(23 + n, "kMix" #n "Level", 0, kLastLevel),                               \
        value(47 + n, "kMix" #n "Pre", 0, 1)
constexpr TCatalogueParameter inputToMix[]
    = {ORBIX_SEND(1),  ORBIX_SEND(2),  ORBIX_SEND(3),  ORBIX_SEND(4),  ORBIX_SEND(5),  ORBIX_SEND(6),
       ORBIX_SEND(7),  ORBIX_SEND(8),  ORBIX_SEND(9),  ORBIX_SEND(10), ORBIX_SEND(11), ORBIX_SEND(12),
       ORBIX_SEND(13), ORBIX_SEND(14), ORBIX_SEND(15), ORBIX_SEND(16), ORBIX_SEND(17), ORBIX_SEND(18),
       ORBIX_SEND(19), ORBIX_SEND(20), ORBIX_SEND(21), ORBIX_SEND(22), ORBIX_SEND(23), ORBIX_SEND(24)};
#undef ORBIX_SEND
// The surround panning of an input channel: the panner's position (X left to right, Y
// front to rear), the link switches, the pattern link 1-8, divergences and LFE level 0-60.
constexpr TCatalogueParameter inputSurround[]
    = {value(0, "kSurroundX", -63, 63),        value(1, "kSurroundY", -63, 63), value(2, "kSurroundLink", 0, 1),
       value(3, "kSurroundPattLink", 1, 8, 1), value(4, "kSurroundDiv", 0, 60), value(5, "kSurroundDivRear", 0, 60),
       value(6, "kSurroundDivLink", 0, 1),     value(7, "kSurroundLFE", 0, 60)};
// Surround modes (value table 1): 0 stereo, 1 3-1, 2 5.1, 3 6.1.
constexpr TCatalogueParameter surroundMode[] = {value(0, "kSurroundMode", 0, 3)};
// The mix bus that feeds each speaker of a surround mode; 0 none.
constexpr TCatalogueParameter surroundBusAssign[]
    = {value(0, "kSurr31BusAssign", 0, 24), value(1, "kSurr51BusAssign", 0, 24), value(2, "kSurr61BusAssign", 0, 24)};
constexpr TCatalogueParameter surroundBusGroup[] = {value(0, "kSurrBusGroup", 0, 2)};
constexpr TCatalogueParameter vscOn[] = {value(0, "kVSCOn", 0, 1)};
// A GEQ unit: on, flat (1 resets the gains), the gain limit (0 +-15 dB, 1 +-12, 2 +-6,
// 3 -24 to 0 dB), its link number (0 none) and 31 gains in half decibels around 48 (value
// table -5).
constexpr int kGainCentre = 48;
#define ORBIX_GAIN(n) value(3 + n, "kGEQGain" #n, 0, 96, kGainCentre)
constexpr TCatalogueParameter geq[] = {value(0, "kGEQOn", 0, 1),
                                       value(1, "kGEQFlat", 0, 1),
                                       value(2, "kGEQLimitType", 0, 3),
                                       ORBIX_GAIN(1),
                                       ORBIX_GAIN(2),
                                       ORBIX_GAIN(3),
                                       ORBIX_GAIN(4),
                                       ORBIX_GAIN(5),
                                       ORBIX_GAIN(6),
                                       ORBIX_GAIN(7),
                                       ORBIX_GAIN(8),
                                       ORBIX_GAIN(9),
                                       ORBIX_GAIN(10),
                                       ORBIX_GAIN(11),
                                       ORBIX_GAIN(12),
                                       ORBIX_GAIN(13),
                                       ORBIX_GAIN(14),
                                       ORBIX_GAIN(15),
                                       ORBIX_GAIN(16),
                                       ORBIX_GAIN(17),
                                       ORBIX_GAIN(18),
                                       ORBIX_GAIN(19),
                                       ORBIX_GAIN(20),
                                       ORBIX_GAIN(21),
                                       ORBIX_GAIN(22),
                                       ORBIX_GAIN(23),
                                       ORBIX_GAIN(24),
                                       ORBIX_GAIN(25),
                                       ORBIX_GAIN(26),
                                       ORBIX_GAIN(27),
                                       ORBIX_GAIN(28),
                                       ORBIX_GAIN(29),
                                       ORBIX_GAIN(30),
                                       ORBIX_GAIN(31),
                                       value(35, "kGEQLink", 0, 10)};
#undef ORBIX_GAIN
constexpr TCatalogueParameter geqPeq[] = {value(0, "kPeqSelected", 0, 1)};
// The PEQ side of a unit beside its gains: link number, attenuation, mode.
constexpr TCatalogueParameter peqSetup[] = {value(0, "kPEQLink", 0, 10), value(1, "kPEQAtt", 0, 1),
                                            value(2, "kPEQMode", 0, 1, 1), value(3, "kPEQLocked", 0, 1)};
// The PEQ of a unit: 0 flat (1 resets the gains), 1 on, 2 the EQ type, then per band
// frequency (table 10), gain (table -7, 0.1 dB around 180) and Q (table 9); the types of
// bands 1, 4, 5, 8 (0 peaking, 1 shelf, 2 filter) and their filters' switches.
constexpr int kPeqGainCentre = 180;
#define ORBIX_BAND(n, f)                                                                                               \
    value(3 * n, "kEQ" #n "F", 0, 120, f), value(3 * n + 1, "kEQ" #n "G", 0, 360, kPeqGainCentre),                     \
        value(3 * n + 2, "kEQ" #n "Q", 0, 40, 20)
constexpr TCatalogueParameter peq[] = {value(0, "kPEQFlat", 0, 1),
                                       value(1, "kEQOn", 0, 1),
                                       value(2, "kEQType", 0, 1),
                                       ORBIX_BAND(1, 24),
                                       ORBIX_BAND(2, 48),
                                       ORBIX_BAND(3, 60),
                                       ORBIX_BAND(4, 72),
                                       ORBIX_BAND(5, 84),
                                       ORBIX_BAND(6, 96),
                                       ORBIX_BAND(7, 108),
                                       ORBIX_BAND(8, 114),
                                       value(27, "kEQ1Type", 0, 2),
                                       value(28, "kEQ4Type", 0, 2),
                                       value(29, "kEQ5Type", 0, 2),
                                       value(30, "kEQ8Type", 0, 2),
                                       value(31, "kEQ1HPFOn", 0, 1),
                                       value(32, "kEQ4LPFOn", 0, 1),
                                       value(33, "kEQ5HPFOn", 0, 1),
                                       value(34, "kEQ8LPFOn", 0, 1),
                                       value(35, "kEQAtt", 0, 1),
                                       value(36, "kEQAttLevel", 0, 36, 36),
                                       value(37, "kEQBypass", 0, 1),
                                       value(38, "kEQ2On", 0, 1, 1),
                                       value(39, "kEQ3On", 0, 1, 1),
                                       value(40, "kEQ6On", 0, 1, 1),
                                       value(41, "kEQ7On", 0, 1, 1),
                                       value(42, "kEQLibrary", 0, 99)};
#undef ORBIX_BAND
constexpr TCatalogueParameter activeFx[] = {value(0, "kActiveFx", 0, 8)};
// Where a GEQ unit is inserted, as the insert points of value table 18 number them: the
// input channel 1-56 (kPatchInGEQSrc) or the output 57-92 (kPatchOutGEQSrc: 24 mix buses,
// 8 matrices, 4 stereo outputs) or the cue and monitor insert 93-95 (CUE, MON, MON ST);
// 0 none. A unit has one insert: each clears the other.
constexpr TCatalogueParameter geqInsert[] = {value(0, "kGEQIn", 0, 56)};
constexpr TCatalogueParameter geqOutInsert[] = {value(0, "kGEQIn", 0, 95)};
// The insert of a channel or output as input patch sources (value table 15): the GEQ
// unit in it is 137 + unit; 0 none.
constexpr TCatalogueParameter insertHolder[] = {value(0, "kInsertSource", 0, 166)};
// What feeds an effect unit's two inputs: patch sources (value table 16, numbered as 17).
constexpr TCatalogueParameter effectInsert[]
    = {value(0, "kEffectIn1", 0, kLastSource), value(1, "kEffectIn2", 0, kLastSource)};
constexpr TCatalogueParameter muteAssign[] = {value(0, "kMuteAssign", 0, 255)};
constexpr TCatalogueParameter muteSafe[] = {value(0, "kMuteSafeOn", 0, 1)};
constexpr TCatalogueParameter sceneStatus[] = {value(0, "kSceneEdited", 0, 1)};
constexpr TCatalogueParameter channelPair[] = {value(0, "kPair", 0, 1)};
// Input patch sources are the numbers of value table 15: 0 (none) to 166.
constexpr TCatalogueParameter inputPatch[] = {value(0, "kPatchIn", 0, 166)};
// The slot-input group of eight that an external head-amp unit feeds; 0: none.
constexpr TCatalogueParameter converterPort[] = {value(0, "kRX812Port", 0, 8)};
// The channel and the GEQ unit selected on the console.
// kKeySelectSelCh is the selected channel too, once per entry of the table the strips'
// select buttons stand for (the eight channels of a strip window): every entry holds it.
constexpr TCatalogueParameter keySelect[]
    = {value(15, "kKeySelectIn", 0, 63), value(16, "kKeySelectGEQ", 0, 19), value(17, "kKeySelectSelCh", 0, 63)};
// Per library (0 scenes, then the others): the last recalled or stored number (-1:
// none) and whether the current contents differ from it.
constexpr TCatalogueParameter backupLibrary[] = {value(1, "kLibLast", -1, 99, -1), value(13, "kLibEditFlagAll", 0, 1)};
// Channel names per 48 channels: 0 short names, 1 long names.
constexpr TCatalogueParameter namingMode[] = {value(0, "kNameMode", 0, 1)};
// One scene of the console's scene library: stored or empty, its title, and whether the
// console keeps it read-only (the first scenes of a console may be).
constexpr TCatalogueParameter sceneMemory[]
    = {value(0, "kSceneStored", 0, 1), name(1, "kSceneTitle", "Scene %1"), value(2, "kSceneReadOnly", 0, 1)};
// Set while the console refuses to be written as a whole.
constexpr TCatalogueParameter syncLock[] = {value(0, "kSyncLock", 0, 1)};

// Mute and DCA groups: one bit per group (bit 0 group 1), masters and safes.
constexpr TCatalogueParameter muteGroup[] = {value(0, "kMuteAssign", 0, 255)};
constexpr TCatalogueParameter muteMaster[] = {value(0, "kMuteMaster", 0, 1)};
constexpr TCatalogueParameter dcaAssign[] = {value(0, "kDCAAssign", 0, 255)};
constexpr TCatalogueParameter dcaName[] = {name(0, "kNameShort", "DCA%1")};

// The settings of a channel strip.
constexpr TCatalogueParameter fader[] = {value(0, "kFader", 0, kLastLevel)};
constexpr TCatalogueParameter hpf[] = {value(0, "kEQHPFOn", 0, 1), value(1, "kEQHPFFreq", 0, 120, 24)};
constexpr TCatalogueParameter insertOn[] = {value(0, "kInsertOn", 0, 1)};
constexpr TCatalogueParameter directOut[] = {value(0, "kDirectOutOn", 0, 1)};
// Thresholds in dB below full scale: the gate's 0-72 (-72 to 0 dB), the compressor's
// 0-54 (value table 6: -54 to 0 dB).
constexpr TCatalogueParameter gate[] = {value(0, "kGateOn", 0, 1), value(1, "kGateThreshold", 0, 72, 32)};
constexpr TCatalogueParameter compressor[] = {value(0, "kCompOn", 0, 1), value(1, "kCompThreshold", 0, 54, 40)};
// A channel's four-band EQ: frequency (table 10), gain (0.1 dB around 180) and Q (table 9).
#define ORBIX_BAND(n, f)                                                                                               \
    value(3 * n - 2, "kEQ" #n "F", 0, 120, f), value(3 * n - 1, "kEQ" #n "G", 0, 360, kPeqGainCentre),                 \
        value(3 * n, "kEQ" #n "Q", 0, 40, 20)
constexpr TCatalogueParameter channelEq[]
    = {value(0, "kEQOn", 0, 1, 1), ORBIX_BAND(1, 24), ORBIX_BAND(2, 60), ORBIX_BAND(3, 84), ORBIX_BAND(4, 108)};
#undef ORBIX_BAND
// Delay time in hundredths of a millisecond, up to one second.
constexpr TCatalogueParameter delay[] = {value(0, "kDelayOn", 0, 1), value(1, "kDelayTime", 0, 100000)};
// Pan -63 (left) to 63 (value table 2); mode 3 pans a pair with one knob per side.
constexpr TCatalogueParameter pan[] = {value(0, "kChannelPan", -63, 63), value(1, "kPanMode", 0, 3)};
constexpr TCatalogueParameter cue[] = {value(0, "kCueOn", 0, 1)};
// The head amp of a slot x 8 + port (as kSetupRecallSafeHA): gain (value table -3:
// -62 to +10 dB) and phantom power.
constexpr TCatalogueParameter headAmp[] = {value(0, "kRX812Gain1", 0, 72, 32), value(1, "kRX812Phantom1", 0, 1)};

// Where the meters of the console's meter pages read (each setting's value is its place
// in the page's list of points), and whether their peaks hold.
constexpr TCatalogueParameter meterSetup[]
    = {value(0, "kMeterSetupPeakHold", 0, 1), value(1, "kMeterSetupInpPoint", 0, 4, 2),
       value(2, "kMeterSetupOutPoint", 0, 4, 2), value(3, "kMeterSetupCuePoint", 0, 1, 1)};

// The add-on effects: eight units, each with its effect type (the effect's type id, 0-127:
// 49, 52, 53 for the add-ons), a utility switch and 27 parameters; which add-on types the
// console has enabled, by type id; and the units' VU settings.
constexpr int kEffectParameterBase = 11;
#define ORBIX_FX(n) value(kEffectParameterBase + n, "kEffectParam" #n, 0, 127)
constexpr TCatalogueParameter effect[] = {value(10, "kEffectType", 0, 127),
                                          value(11, "kEffectUtility", 0, 1, 1),
                                          ORBIX_FX(1),
                                          ORBIX_FX(2),
                                          ORBIX_FX(3),
                                          ORBIX_FX(4),
                                          ORBIX_FX(5),
                                          ORBIX_FX(6),
                                          ORBIX_FX(7),
                                          ORBIX_FX(8),
                                          ORBIX_FX(9),
                                          ORBIX_FX(10),
                                          ORBIX_FX(11),
                                          ORBIX_FX(12),
                                          ORBIX_FX(13),
                                          ORBIX_FX(14),
                                          ORBIX_FX(15),
                                          ORBIX_FX(16),
                                          ORBIX_FX(17),
                                          ORBIX_FX(18),
                                          ORBIX_FX(19),
                                          ORBIX_FX(20),
                                          ORBIX_FX(21),
                                          ORBIX_FX(22),
                                          ORBIX_FX(23),
                                          ORBIX_FX(24),
                                          ORBIX_FX(25),
                                          ORBIX_FX(26),
                                          ORBIX_FX(27)};
#undef ORBIX_FX
constexpr TCatalogueParameter addOnEnable[] = {value(0, "kAddOnEnable", 0, 1)};
// VU adjust in half decibels around 20 (value table -10).
constexpr TCatalogueParameter backupEffect[]
    = {value(0, "kEffectVUType", 0, 1), value(1, "kEffectVUAdjust", 0, 40, 20)};

// Meter blocks. An input's point meters are numbered as the points of its meter setting
// (0 pre attenuation ... 4 post on), so a meter bound to the whole block reads the point
// its selector names; outputs likewise (0 pre EQ ... 4 post delay).
constexpr TCatalogueParameter inputMeters[]
    = {meter(0, "kMeterInPreAtt"),    meter(1, "kMeterInPreGate"), meter(2, "kMeterInPreFader"),
       meter(3, "kMeterInPostFader"), meter(4, "kMeterInPostOn"),  meter(5, "kMeterInGateGR"),
       meter(6, "kMeterInCompGR")};
constexpr TCatalogueParameter outputMeters[]
    = {meter(0, "kMeterOutPreEQ"), meter(1, "kMeterOutPreFader"), meter(2, "kMeterOutPostFader"),
       meter(3, "kMeterOutPostOn"), meter(4, "kMeterOutPostDelay")};
constexpr TCatalogueParameter cueMeters[] = {meter(0, "kMeterCuePreDelay"), meter(1, "kMeterCuePostDelay")};
// Clip lamps, by group: inputs 1-24, 25-48, the sixteen stereo input and effect return
// channels, mix buses, matrices then stereo outputs.
constexpr TCatalogueParameter clipMeters[]
    = {meter(0, "kMeterInput1_24"), meter(1, "kMeterInput25_48"), meter(2, "kMeterStIn_FxRtn"), meter(3, "kMeterMix"),
       meter(4, "kMeterMatrix_Stereo")};
constexpr TCatalogueParameter effectMeters[]
    = {meter(0, "kMeterVU1"), meter(1, "kMeterVU2"), meter(2, "kMeterVU3"), meter(3, "kMeterVU4"),
       meter(4, "kMeterVU5"), meter(5, "kMeterVU6"), meter(6, "kMeterGR1"), meter(7, "kMeterGR2")};

// Ids written as numbers by the windows keep those numbers; the other blocks are ours,
// from 0x400 on, clear of every number the windows use.
constexpr TCatalogueBlock catalogue[] = {
    {127, "kPatchInOMNIOutSrc", 24, 135, patchOut},
    {128, "kPatchInSlotOutSrc", 4, 136, slotOut},
    {131, "kPatchInD2TROutSrc", 6, 139, patchOut},
    {135, "kPatchOutOMNIOutSrc", 24, 127, patchOut},
    {136, "kPatchOutSlotOutSrc", 4, 128, slotOut},
    {139, "kPatchOutD2TROutSrc", 6, 131, patchOut},
    {146, "kSetupPreferences", 16, 0, preference},
    {197, "kSetupDIOCascade", 1, 0, dioCascade},
    {354, "kKVQSetup", 1, 0, kvqSetup},
    {0x400, "kSetupPairMode", 1, 0, pairMode},
    // 48 input channels, then stereo inputs 1-4 (left, right) from 0x30, then effect
    // returns 1-4 from 0x38.
    {0x401, "kInputFadeTime", 64, 0, fadeLong},
    {0x402, "kMixFadeTime", 24, 0, fadeLong},
    {0x403, "kMatrixFadeTime", 8, 0, fadeShort},
    {0x404, "kStereoFadeTime", 4, 0, fadeShort},
    {0x405, "kDCAFadeTime", 8, 0, fadeShort},
    {0x406, "kSceneFadeTimeEnable", 1, 0, sceneFade},
    // Every output port in one range, 0x00 to 0x6E.
    {0x407, "kSetupOutPortPhase", 111, 0, phase},
    {0x408, "kSetupOutPortAttLevel", 111, 0, attLevel},
    {0x409, "kNameInputChannel", 64, 0, inputName},
    {140, "kNameMixModule", 24, 0, mixName},
    {141, "kNameMatrixModule", 8, 0, matrixName},
    {142, "kNameStereoOutModule", 4, 0, stereoName},
    {0x40D, "kBackupDIOSlot", 2, 0, slotCard},
    // Recall safe, scene side and setup side: inputs, mix, matrix, stereo (ST A L, ST A R,
    // ST B L, ST B R), DCA, GEQ, effects, mute masters, MIDI remote.
    {6, "kSceneRecallSafeIn", 64, 0, recallSafe},
    {7, "kSceneRecallSafeMix", 24, 0, recallSafe},
    {8, "kSceneRecallSafeMatrix", 8, 0, recallSafe},
    {9, "kSceneRecallSafeStereo", 4, 0, recallSafe},
    {10, "kSceneRecallSafeDCA", 8, 0, recallSafeOn},
    {11, "kSceneRecallSafeGEQ", 20, 0, recallSafeOn},
    {12, "kSceneRecallSafeEffect", 8, 0, recallSafeOn},
    {13, "kSceneRecallSafeMuteMaster", 8, 0, recallSafeOn},
    {14, "kSceneRecallSafeMIDIRemote", 8, 0, recallSafeOn},
    {251, "kSetupRecallSafeIn", 64, 0, recallSafe},
    {252, "kSetupRecallSafeMix", 24, 0, recallSafe},
    {253, "kSetupRecallSafeMatrix", 8, 0, recallSafe},
    {254, "kSetupRecallSafeStereo", 4, 0, recallSafe},
    {255, "kSetupRecallSafeDCA", 8, 0, recallSafeOn},
    {256, "kSetupRecallSafeGEQ", 20, 0, recallSafeOn},
    {257, "kSetupRecallSafeEffect", 8, 0, recallSafeOn},
    {258, "kSetupRecallSafeMuteMaster", 8, 0, recallSafeOn},
    {259, "kSetupRecallSafeMIDIRemote", 8, 0, recallSafeOn},
    {0x41A, "kSceneRecallSafeMaster", 1, 0, recallSafeMaster},
    // Output isolation and the outputs' pair flags.
    {275, "kSetupOutputIsolateMix", 24, 0, isolate},
    {276, "kSetupOutputIsolateMatrix", 8, 0, isolate},
    {277, "kSetupOutputIsolateStereo", 4, 0, isolate},
    {0x41B, "kSetupOutputIsolate", 1, 0, outputIsolate},
    {28, "kMixPair", 24, 0, outputPair},
    {76, "kMatrixPair", 8, 0, outputPair},
    {90, "kStereoPair", 4, 0, outputPair},
    {0x412, "kInputMute", 64, 0, muteAssign},
    {0x413, "kMuteSafeInput", 64, 0, muteSafe},
    {0x414, "kSceneStatus", 1, 0, sceneStatus},
    {148, "kSetupNameMode", 2, 0, namingMode},
    {167, "kSetupRX812", 8, 0, converterPort},
    {287, "kBackupKeySelect", 8, 0, keySelect},
    {302, "kBackupLibrary", 12, 0, backupLibrary},
    {0x415, "kInputPair", 64, 0, channelPair},
    {0x416, "kPatchInInput", 64, 0, inputPatch},
    // Every head amp by slot x 8 + port: external units 0x00-0x3F, A/D 0x48-0x7F.
    {0x417, "kSetupRecallSafeHA", 128, 0, recallSafeOn},
    {0x418, "kSceneMemory", 100, 0, sceneMemory},
    {0x419, "kSetupSyncLock", 1, 0, syncLock},
    {0x41C, "kSetupPreferenceByte", 16, 0, preferenceByte},
    {0x41D, "kRX812Host", 1, 0, converterHost},
    {0x41E, "kMixOn", 24, 0, channelOn},
    {0x41F, "kInputToMix", 64, 0, inputToMix},
    {0x4F0, "kInputSurround", 64, 0, inputSurround},
    {0x421, "kSceneSurroundMode", 1, 0, surroundMode},
    {0x422, "kSetupSurrBusAssign", 8, 0, surroundBusAssign},
    {0x423, "kBackupSurrBusAssign", 8, 0, surroundBusAssign},
    {0x424, "kSetupSurrBusGroup", 1, 0, surroundBusGroup},
    {0x425, "kSetupVSCOn", 1, 0, vscOn},
    // The twenty GEQ units and what belongs to them.
    {0x426, "kGEQ", 20, 0, geq},
    {114, "kGeqPeq", 20, 0, geqPeq},
    {115, "kPEQSetup", 20, 0, peqSetup},
    {116, "kPEQ", 20, 0, peq},
    {117, "kNumActiveFx", 1, 0, activeFx},
    {130, "kPatchInGEQSrc", 20, 138, geqInsert},
    {138, "kPatchOutGEQSrc", 20, 130, geqOutInsert},
    // What holds the insert points, as input patch sources: the 56 inputs (126), the 36
    // outputs, mix buses then matrices and stereo outputs (133), and the cue, monitor
    // and stereo monitor inserts (134); what feeds the effect units' inputs (137).
    {126, "kInsertInput", 56, 0, insertHolder},
    {133, "kInsertOutput", 36, 0, insertHolder},
    {134, "kInsertMonitor", 3, 0, insertHolder},
    {137, "kPatchInEffectSrc", 8, 129, effectInsert},
    {129, "kPatchOutEffectSrc", 8, 137, effectInsert},
    // Mute and DCA groups of every channel, the masters and the safes.
    {0x430, "kMixGroup", 24, 0, muteGroup},
    {0x431, "kMatrixGroup", 8, 0, muteGroup},
    {0x432, "kStereoGroup", 4, 0, muteGroup},
    {0x433, "kSceneMuteMaster", 8, 0, muteMaster},
    {0x434, "kMuteSafeMix", 24, 0, muteSafe},
    {0x435, "kMuteSafeMatrix", 8, 0, muteSafe},
    {0x436, "kMuteSafeStereo", 4, 0, muteSafe},
    {0x437, "kInputDCA", 64, 0, dcaAssign},
    {0x438, "kMixDCA", 24, 0, dcaAssign},
    {0x439, "kMatrixDCA", 8, 0, dcaAssign},
    {0x43A, "kStereoDCA", 4, 0, dcaAssign},
    {0x43B, "kDCAName", 8, 0, dcaName},
    // The input channels' strips (elements as the other input blocks).
    {0x43C, "kInputFader", 64, 0, fader},
    {0x43D, "kInputOn", 64, 0, channelOn},
    {0x43E, "kInputHPF", 64, 0, hpf},
    {0x43F, "kInputPhase", 64, 0, phase},
    {0x440, "kInputInsert", 64, 0, insertOn},
    {0x441, "kInputDirectOut", 64, 0, directOut},
    {0x442, "kInputGate", 64, 0, gate},
    {0x443, "kInputComp", 64, 0, compressor},
    {0x444, "kInputEQ", 64, 0, channelEq},
    {0x445, "kInputDelay", 64, 0, delay},
    {0x446, "kInputPan", 64, 0, pan},
    {0x447, "kSetupCueInput", 64, 0, cue},
    {0x448, "kRX812", 128, 0, headAmp},
    {0x449, "kMixFader", 24, 0, fader},
    {0x44A, "kMatrixFader", 8, 0, fader},
    {0x44B, "kStereoFader", 4, 0, fader},
    {0x44C, "kSetupMeterSetup", 1, 0, meterSetup},
    // The effect units.
    {118, "kEffect", 8, 0, effect},
    {0x44D, "kEffectAddOnEnable", 128, 0, addOnEnable},
    {0x44E, "kBackupEffect", 8, 0, backupEffect},
    // Meters.
    {0x460, "kMeterInputRaw", 64, 0, inputMeters},
    {0x461, "kMeterMixRaw", 24, 0, outputMeters},
    {0x462, "kMeterMatrixRaw", 8, 0, outputMeters},
    {0x463, "kMeterStereoRaw", 4, 0, outputMeters},
    {0x464, "kMeterCueRaw", 2, 0, cueMeters},
    {0x465, "kMeterSigmaClip", 24, 0, clipMeters},
    {0x466, "kMeterEffectRaw", 8, 0, effectMeters},
};

// A console from the factory: the three add-on effects in units 1-3, and enabled, with
// all eight effect units active (an effect window needs its unit among the active ones).
// Their settings start where a person would set them (64 is 0 dB, Q 25 about 1): the
// compressor with 10 ms attack and 200 ms release, the equaliser flat with its bands at
// 100 Hz, 250 Hz, 1 kHz, 2.5 kHz, 6 kHz and 12 kHz, the tape deck at 0 dB and 50 % bias.
#define ORBIX_FX(unit, n, value) {118, 11 + n, unit, value}
constexpr TElementDefault elementDefaultTable[] = {{118, 10, 0, 49},
                       {118, 10, 1, 52},
                       {118, 10, 2, 53},
                       {0x44D, 0, 49, 1},
                       {0x44D, 0, 52, 1},
                       {0x44D, 0, 53, 1},
                       {117, 0, 0, 8},
                       ORBIX_FX(0, 1, 64),
                       ORBIX_FX(0, 3, 85),
                       ORBIX_FX(0, 4, 68),
                       ORBIX_FX(0, 5, 64),
                       ORBIX_FX(1, 2, 30),
                       ORBIX_FX(1, 3, 64),
                       ORBIX_FX(1, 5, 25),
                       ORBIX_FX(1, 6, 46),
                       ORBIX_FX(1, 7, 64),
                       ORBIX_FX(1, 9, 25),
                       ORBIX_FX(1, 10, 72),
                       ORBIX_FX(1, 11, 64),
                       ORBIX_FX(1, 13, 25),
                       ORBIX_FX(1, 14, 89),
                       ORBIX_FX(1, 15, 64),
                       ORBIX_FX(1, 17, 25),
                       ORBIX_FX(1, 18, 105),
                       ORBIX_FX(1, 19, 64),
                       ORBIX_FX(1, 22, 118),
                       ORBIX_FX(1, 23, 64),
                       ORBIX_FX(1, 25, 64),
                       ORBIX_FX(1, 26, 64),
                       ORBIX_FX(2, 2, 64),
                       ORBIX_FX(2, 3, 64),
                       ORBIX_FX(2, 4, 64),
                       ORBIX_FX(2, 6, 64),
                       ORBIX_FX(2, 7, 64),
                       ORBIX_FX(2, 8, 64)};
#undef ORBIX_FX

constexpr struct
{
    const char16_t *name;
    int type;
} addOnEffects[] = {{u"HERONEQ", 52}, {u"SPOOLBOX", 53}, {u"VANTOR9S", 49}};

// Other names of blocks and parameters, as some windows write them.
constexpr struct
{
    const char *name;
    unsigned short moduleId;
} blockAliases[] = {{"kSetupPreference", 146}, {"kPatchInD2trSrc", 131}, {"kInsertMix", 133}};
constexpr struct
{
    unsigned short moduleId;
    const char *name;
    unsigned short number;
} parameterAliases[] = {{131, "kD2trOut", 0}};

struct Index
{
    QHash<int, const TCatalogueBlock *> byId;
    QHash<QString, const TCatalogueBlock *> byName;

    Index()
    {
        for (const TCatalogueBlock &block : catalogue) {
            Q_ASSERT(!byId.contains(block.moduleId));
            byId.insert(block.moduleId, &block);
            byName.insert(QString::fromLatin1(block.name), &block);
        }
        for (const auto &alias : blockAliases)
            byName.insert(QString::fromLatin1(alias.name), byId.value(alias.moduleId));
    }
};

const Index &index()
{
    static const Index built;
    return built;
}

quint64 elementKey(int moduleId, int parameter, int index)
{
    return (quint64(quint32(moduleId)) << 32) | (quint64(quint16(parameter)) << 16) | quint16(index);
}

// The factory's element defaults by element, and the few modules that have any: most
// slots are answered by the module alone.
struct ElementDefaultIndex
{
    std::bitset<65536> modules;
    std::unordered_map<quint64, int> byKey;

    ElementDefaultIndex()
    {
        for (const TElementDefault &entry : elementDefaultTable) {
            modules.set(entry.moduleId);
            [[maybe_unused]] const bool fresh =
                byKey.emplace(elementKey(entry.moduleId, entry.parameter, entry.index), entry.value).second;
            Q_ASSERT(fresh);
        }
    }
};

const ElementDefaultIndex &elementDefaultIndex()
{
    static const ElementDefaultIndex built;
    return built;
}

} // namespace

CConsoleCatalogue_orbix::CConsoleCatalogue_orbix()
{
    for (const TCatalogueBlock &block : catalogue)
        m_slotCount += int(block.parameters.size()) * block.elementCount;
}

const CConsoleCatalogue_orbix &CConsoleCatalogue_orbix::instance()
{
    static const CConsoleCatalogue_orbix catalogueInstance;
    return catalogueInstance;
}

std::span<const TCatalogueBlock> CConsoleCatalogue_orbix::blocks() const
{
    return catalogue;
}

const TCatalogueBlock *CConsoleCatalogue_orbix::block(int moduleId) const
{
    return index().byId.value(moduleId, nullptr);
}

const TCatalogueBlock *CConsoleCatalogue_orbix::block(QStringView name) const
{
    return index().byName.value(name.toString(), nullptr);
}

const TCatalogueParameter *CConsoleCatalogue_orbix::parameter(const TCatalogueBlock &block, int number)
{
    for (const TCatalogueParameter &parameter : block.parameters) {
        if (parameter.number == number)
            return &parameter;
    }
    return nullptr;
}

const TCatalogueParameter *CConsoleCatalogue_orbix::parameter(const TCatalogueBlock &block, QStringView name)
{
    for (const TCatalogueParameter &parameter : block.parameters) {
        if (name == QLatin1StringView(parameter.name))
            return &parameter;
    }
    for (const auto &alias : parameterAliases) {
        if (alias.moduleId == block.moduleId && name == QLatin1StringView(alias.name))
            return parameter(block, alias.number);
    }
    return nullptr;
}

bool CConsoleCatalogue_orbix::isMeterBlock(const TCatalogueBlock &block)
{
    return !block.parameters.empty() && block.parameters.front().kind == TParameterKind::Meter;
}

QString CConsoleCatalogue_orbix::defaultName(const TCatalogueParameter &parameter, int index)
{
    if (parameter.kind != TParameterKind::Name || !parameter.defaultName)
        return QString();
    const QString name = QString::fromLatin1(parameter.defaultName).arg(index + 1);
    if (parameter.compactDefaultName && name.size() > kShortNameLength)
        return QString::fromLatin1(parameter.compactDefaultName).arg(index + 1);
    return name;
}

int CConsoleCatalogue_orbix::defaultValue(int moduleId, const TCatalogueParameter &parameter, int index)
{
    // Asked for every slot when a memory is made or compared with the defaults.
    const ElementDefaultIndex &defaults = elementDefaultIndex();
    if (moduleId < 0 || moduleId > 0xFFFF || index < 0 || !defaults.modules.test(std::size_t(moduleId)))
        return parameter.defaultValue;
    const auto found = defaults.byKey.find(elementKey(moduleId, parameter.number, index));
    return found == defaults.byKey.end() ? parameter.defaultValue : found->second;
}

std::span<const TElementDefault> CConsoleCatalogue_orbix::elementDefaults()
{
    return elementDefaultTable;
}

bool CConsoleCatalogue_orbix::accepts(const TCatalogueParameter &parameter, int value)
{
    return parameter.kind == TParameterKind::Value && value >= parameter.minimum && value <= parameter.maximum;
}

TParameterKey CConsoleCatalogue_orbix::currentKey(const TParameterKey &key)
{
    // Blocks first numbered by us that now carry the console's numbers.
    static constexpr struct
    {
        int oldModule, oldParameter, module, parameter;
    } moved[] = {{0x40A, 0, 140, 0}, {0x40B, 0, 141, 0}, {0x40C, 0, 142, 0}, {0x40E, 0, 252, 1},
                 {0x40F, 0, 253, 1}, {0x410, 0, 254, 1}, {0x411, 0, 251, 0}};
    for (const auto &entry : moved) {
        if (key.moduleId == entry.oldModule && key.parameter == entry.oldParameter)
            return {entry.module, entry.parameter, key.index};
    }
    return key;
}

int CConsoleCatalogue_orbix::addOnEffectType(QStringView name)
{
    for (const auto &effect : addOnEffects) {
        if (name == QStringView(effect.name))
            return effect.type;
    }
    return -1;
}

QString CConsoleCatalogue_orbix::addOnEffectName(int type)
{
    for (const auto &effect : addOnEffects) {
        if (effect.type == type)
            return QString::fromUtf16(effect.name);
    }
    return {};
}

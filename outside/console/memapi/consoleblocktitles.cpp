// The console's blocks in words, one entry for each block of the catalogue's list (the
// meter blocks are streamed, never moved, and have none).
#include "consoleblocktitles.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// Turns a block's internal name into a short English phrase by searching a fixed table built at
// compile time. A name comes in as any Qt string view, is compared with the rows from the top, and
// the title of the first match is returned as a new string. The table is constant and the lookup
// keeps no state, so calls need no setup and no particular order. The link to the catalogue is by
// name alone: a block renamed there but not here simply loses its title.
struct TBlockTitle
{
    // The view carries its length, worked out at compile time, so a search does not measure the
    // name again for each row. The title stays a plain pointer because it is read only once, for
    // the row that matched.
    std::string_view block;
    const char *title;
};

// Row order matters only if a name appears twice, when the upper row wins and the lower is never
// reached. Names must match the catalogue's spelling letter for letter. The patch blocks come in
// two directions with otherwise equal titles, so "(inputs)" is what tells kPatchInOMNIOutSrc from
// kPatchOutOMNIOutSrc.
constexpr TBlockTitle kTitles[] = {
    {"kPatchInOMNIOutSrc", "omni output patch (inputs)"},
    {"kPatchInSlotOutSrc", "slot output patch (inputs)"},
    {"kPatchInD2TROutSrc", "2-track output patch (inputs)"},
    {"kPatchOutOMNIOutSrc", "omni output patch"},
    {"kPatchOutSlotOutSrc", "slot output patch"},
    {"kPatchOutD2TROutSrc", "2-track output patch"},
    {"kSetupPreferences", "preferences"},
    {"kSetupDIOCascade", "cascade setup"},
    {"kKVQSetup", "word clock setup"},
    {"kSetupPairMode", "pair mode"},
    {"kInputFadeTime", "input channel fade times"},
    {"kMixFadeTime", "mix bus fade times"},
    {"kMatrixFadeTime", "matrix fade times"},
    {"kStereoFadeTime", "stereo output fade times"},
    {"kDCAFadeTime", "DCA fade times"},
    {"kSceneFadeTimeEnable", "scene fade time switch"},
    {"kSetupOutPortPhase", "output port phase"},
    {"kSetupOutPortAttLevel", "output port attenuation"},
    {"kNameInputChannel", "input channel names"},
    {"kNameMixModule", "mix bus names"},
    {"kNameMatrixModule", "matrix names"},
    {"kNameStereoOutModule", "stereo output names"},
    {"kBackupDIOSlot", "digital I/O slot cards"},
    {"kSceneRecallSafeIn", "recall safe of the input channels"},
    {"kSceneRecallSafeMix", "recall safe of the mix buses"},
    {"kSceneRecallSafeMatrix", "recall safe of the matrices"},
    {"kSceneRecallSafeStereo", "recall safe of the stereo outputs"},
    {"kSceneRecallSafeDCA", "recall safe of the DCAs"},
    {"kSceneRecallSafeGEQ", "recall safe of the GEQs"},
    {"kSceneRecallSafeEffect", "recall safe of the effects"},
    {"kSceneRecallSafeMuteMaster", "recall safe of the mute masters"},
    {"kSceneRecallSafeMIDIRemote", "recall safe of MIDI remote"},
    {"kSetupRecallSafeIn", "recall safe setup of the input channels"},
    {"kSetupRecallSafeMix", "recall safe setup of the mix buses"},
    {"kSetupRecallSafeMatrix", "recall safe setup of the matrices"},
    {"kSetupRecallSafeStereo", "recall safe setup of the stereo outputs"},
    {"kSetupRecallSafeDCA", "recall safe setup of the DCAs"},
    {"kSetupRecallSafeGEQ", "recall safe setup of the GEQs"},
    {"kSetupRecallSafeEffect", "recall safe setup of the effects"},
    {"kSetupRecallSafeMuteMaster", "recall safe setup of the mute masters"},
    {"kSetupRecallSafeMIDIRemote", "recall safe setup of MIDI remote"},
    {"kSceneRecallSafeMaster", "recall safe master switch"},
    {"kSetupOutputIsolateMix", "output isolation of the mix buses"},
    {"kSetupOutputIsolateMatrix", "output isolation of the matrices"},
    {"kSetupOutputIsolateStereo", "output isolation of the stereo outputs"},
    {"kSetupOutputIsolate", "output isolation switch"},
    {"kMixPair", "mix bus pairs"},
    {"kMatrixPair", "matrix pairs"},
    {"kStereoPair", "stereo output pairs"},
    {"kInputMute", "input channel mutes"},
    {"kMuteSafeInput", "mute safe of the input channels"},
    {"kSceneStatus", "scene status"},
    {"kSetupNameMode", "naming mode"},
    {"kSetupRX812", "head amp ports"},
    {"kBackupKeySelect", "selected channels"},
    {"kBackupLibrary", "library status"},
    {"kInputPair", "input channel pairs"},
    {"kPatchInInput", "input patch"},
    {"kSetupRecallSafeHA", "recall safe of the head amps"},
    {"kSceneMemory", "scene library"},
    {"kSetupSyncLock", "synchronisation lock"},
    {"kSetupPreferenceByte", "preference switches"},
    {"kRX812Host", "head amp host"},
    {"kMixOn", "mix bus on switches"},
    {"kInputToMix", "input channel sends to the mix buses"},
    {"kInputSurround", "input channel surround pans"},
    {"kSceneSurroundMode", "surround mode"},
    {"kSetupSurrBusAssign", "surround bus assignment"},
    {"kBackupSurrBusAssign", "surround bus assignment backup"},
    {"kSetupSurrBusGroup", "surround bus group"},
    {"kSetupVSCOn", "VSC switch"},
    {"kGEQ", "GEQ settings"},
    {"kGeqPeq", "GEQ and PEQ selection"},
    {"kPEQSetup", "PEQ setup"},
    {"kPEQ", "PEQ settings"},
    {"kNumActiveFx", "active effects"},
    {"kPatchInGEQSrc", "GEQ input patch"},
    {"kPatchOutGEQSrc", "GEQ output patch"},
    {"kInsertInput", "input insert points"},
    {"kInsertOutput", "output insert points"},
    {"kInsertMonitor", "monitor insert points"},
    {"kPatchInEffectSrc", "effect input patch"},
    {"kPatchOutEffectSrc", "effect output patch"},
    {"kMixGroup", "mix bus mute groups"},
    {"kMatrixGroup", "matrix mute groups"},
    {"kStereoGroup", "stereo output mute groups"},
    {"kSceneMuteMaster", "mute masters"},
    {"kMuteSafeMix", "mute safe of the mix buses"},
    {"kMuteSafeMatrix", "mute safe of the matrices"},
    {"kMuteSafeStereo", "mute safe of the stereo outputs"},
    {"kInputDCA", "input channel DCA assignment"},
    {"kMixDCA", "mix bus DCA assignment"},
    {"kMatrixDCA", "matrix DCA assignment"},
    {"kStereoDCA", "stereo output DCA assignment"},
    {"kDCAName", "DCA names"},
    {"kInputFader", "input channel faders"},
    {"kInputOn", "input channel on switches"},
    {"kInputHPF", "input channel high-pass filters"},
    {"kInputPhase", "input channel phase"},
    {"kInputInsert", "input channel inserts"},
    {"kInputDirectOut", "input channel direct outs"},
    {"kInputGate", "input channel gates"},
    {"kInputComp", "input channel compressors"},
    {"kInputEQ", "input channel EQ"},
    {"kInputDelay", "input channel delays"},
    {"kInputPan", "input channel pans"},
    {"kSetupCueInput", "input channel cue"},
    {"kRX812", "head amps"},
    {"kMixFader", "mix bus faders"},
    {"kMatrixFader", "matrix faders"},
    {"kStereoFader", "stereo output faders"},
    {"kSetupMeterSetup", "meter setup"},
    {"kEffect", "effect units"},
    {"kEffectAddOnEnable", "add-on effects enabled"},
    {"kBackupEffect", "effect meters setup"},
};

} // namespace

// Only the names in the table are known here; the catalogue's aliases are not resolved. So
// "kSetupPreferences" gives "preferences", while the alias "kSetupPreference" gives a null string,
// although the catalogue finds the same block for both.
QString consoleBlockTitle(QAnyStringView blockName)
{
    // A linear scan: an unknown name costs one comparison per row, with no index to build or keep
    // in step with the table.
    const auto found = std::find_if(std::begin(kTitles), std::end(kTitles), [blockName](const TBlockTitle &entry) {
        // The comparison is exact and case-sensitive, so a prefix does not match: "kInput" finds
        // nothing, though many rows begin with it. Wrapping the row's name as Latin-1 lets it be
        // compared with the caller's text, whatever its encoding, without building a QString for
        // each row.
        return blockName == QLatin1StringView(entry.block.data(), qsizetype(entry.block.size()));
    });
    // The end check must come first, as the end iterator points at no row. Latin-1 decoding makes
    // one character of each byte, so titles should stay plain ASCII: an accented letter stored as
    // two UTF-8 bytes would show as two wrong characters.
    return found == std::end(kTitles) ? QString() : QString::fromLatin1(found->title);
}

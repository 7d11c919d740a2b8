#include "consolecatalogue.h"

#include <QHash>

#include <array>

namespace {

using K = TParameterKind;

constexpr TCatalogueParameter value(unsigned short number, const char *name, int minimum, int maximum,
                                    int defaultValue = 0)
{
    return {number, name, K::Value, minimum, maximum, defaultValue, nullptr};
}

constexpr TCatalogueParameter name(unsigned short number, const char *name, const char *defaultName)
{
    return {number, name, K::Name, 0, 0, 0, defaultName};
}

// Patch sources are the numbers of value table 17: 0 (none) to 194.
constexpr int kLastSource = 194;

constexpr TCatalogueParameter patchOut[] = {value(0, "kPatchOut", 0, kLastSource)};
constexpr TCatalogueParameter slotOut[] = {
    value(0, "kSlotOut1", 0, kLastSource),   value(1, "kSlotOut2", 0, kLastSource),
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
constexpr TCatalogueParameter dioCascade[] = {value(7, "kDIOCascadeType", 0, 7),
                                              value(8, "kDIOMachineID", 0, 3)};
constexpr TCatalogueParameter kvqSetup[] = {value(8, "kKVQOutPort", 0, 7)};

constexpr TCatalogueParameter pairMode[] = {value(0, "kPairMode", 0, 1)};
// Fade times in tenths of a second.
constexpr TCatalogueParameter fadeLong[] = {value(0, "kFadeLevelOn", 0, 1), value(1, "kFadeTime", 0, 6000),
                                            value(2, "kFadeStartOffset", 0, 6000)};
constexpr TCatalogueParameter fadeShort[] = {value(0, "kFadeLevelOn", 0, 1), value(1, "kFadeTime", 0, 600),
                                             value(2, "kFadeStartOffset", 0, 600)};
// kFadePanMode: 1 the pan fades with the level ("same as fading"), 2 on all inputs.
constexpr TCatalogueParameter sceneFade[] = {value(0, "kFadeLevelOn", 0, 1), value(1, "kFadePanOn", 0, 1),
                                             value(2, "kFadePanMode", 1, 2, 1)};
constexpr TCatalogueParameter phase[] = {value(0, "kPhase", 0, 1)};
constexpr TCatalogueParameter attLevel[] = {value(0, "kOutPortLevel", -9, 0)};
constexpr TCatalogueParameter inputName[] = {name(0, "kNameShort", "CH%1")};
constexpr TCatalogueParameter mixName[] = {name(0, "kNameShort", "MIX%1")};
constexpr TCatalogueParameter matrixName[] = {name(0, "kNameShort", "MTRX%1")};
constexpr TCatalogueParameter stereoName[] = {name(0, "kNameShort", "ST%1")};
constexpr TCatalogueParameter slotCard[] = {value(0, "kSlotCardID", 0, 255)};
constexpr TCatalogueParameter recallSafeMode[] = {value(0, "kRecallSafeMode", 0, 3)};
constexpr TCatalogueParameter recallSafeOn[] = {value(0, "kRecallSafeOn", 0, 1)};
constexpr TCatalogueParameter muteAssign[] = {value(0, "kMuteAssign", 0, 255)};
constexpr TCatalogueParameter muteSafe[] = {value(0, "kMuteSafeOn", 0, 1)};
constexpr TCatalogueParameter sceneStatus[] = {value(0, "kSceneEdited", 0, 1)};
constexpr TCatalogueParameter channelPair[] = {value(0, "kPair", 0, 1)};
// Input patch sources are the numbers of value table 15: 0 (none) to 166.
constexpr TCatalogueParameter inputPatch[] = {value(0, "kPatchIn", 0, 166)};
// The slot-input group of eight that an external head-amp unit feeds; 0: none.
constexpr TCatalogueParameter converterPort[] = {value(0, "kRX812Port", 0, 8)};
constexpr TCatalogueParameter keySelect[] = {value(15, "kKeySelectIn", 0, 63)};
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
// The panner's position: X left to right, Y front to rear.
constexpr TCatalogueParameter surroundPosition[] = {value(0, "kSurroundX", -63, 63), value(1, "kSurroundY", -63, 63)};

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
    {0x40A, "kNameMixModule", 24, 0, mixName},
    {0x40B, "kNameMatrixModule", 8, 0, matrixName},
    {0x40C, "kNameStereoOutModule", 4, 0, stereoName},
    {0x40D, "kBackupDIOSlot", 2, 0, slotCard},
    {0x40E, "kSetupRecallSafeMix", 24, 0, recallSafeMode},
    {0x40F, "kSetupRecallSafeMatrix", 8, 0, recallSafeMode},
    {0x410, "kSetupRecallSafeStereo", 4, 0, recallSafeMode},
    {0x411, "kSetupRecallSafeIn", 64, 0, recallSafeOn},
    {0x412, "kInputMute", 64, 0, muteAssign},
    {0x413, "kMuteSafeInput", 64, 0, muteSafe},
    {0x414, "kSceneStatus", 1, 0, sceneStatus},
    {148, "kSetupNameMode", 2, 0, namingMode},
    {167, "kSetupRX812", 8, 0, converterPort},
    {287, "kBackupKeySelect", 1, 0, keySelect},
    {302, "kBackupLibrary", 12, 0, backupLibrary},
    {0x415, "kInputPair", 64, 0, channelPair},
    {0x416, "kPatchInInput", 64, 0, inputPatch},
    // Every head amp by slot x 8 + port: external units 0x00-0x3F, A/D 0x48-0x7F.
    {0x417, "kSetupRecallSafeHA", 128, 0, recallSafeOn},
    {0x418, "kSceneMemory", 100, 0, sceneMemory},
    {0x419, "kSetupSyncLock", 1, 0, syncLock},
    {0x4F0, "kInputSurround", 64, 0, surroundPosition},
};

struct Index
{
    QHash<int, const TCatalogueBlock *> byId;
    QHash<QString, const TCatalogueBlock *> byName;

    Index()
    {
        for (const TCatalogueBlock &block : catalogue) {
            byId.insert(block.moduleId, &block);
            byName.insert(QString::fromLatin1(block.name), &block);
        }
    }
};

const Index &index()
{
    static const Index built;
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
    return nullptr;
}

QString CConsoleCatalogue_orbix::defaultName(const TCatalogueParameter &parameter, int index)
{
    if (parameter.kind != TParameterKind::Name || !parameter.defaultName)
        return QString();
    return QString::fromLatin1(parameter.defaultName).arg(index + 1);
}

bool CConsoleCatalogue_orbix::accepts(const TCatalogueParameter &parameter, int value)
{
    return parameter.kind == TParameterKind::Value && value >= parameter.minimum && value <= parameter.maximum;
}

// Commands on whole channels: head-amp lookup, pairing, copy, paste and move.
#include "consolememapi_p.h"

#include "consolecatalogue.h"
#include "inputsources.h"

#include <optional>

using namespace ConsoleModel;

namespace {

// Input channels that pair and move: the mono channels.
constexpr int kPairableChannels = 48;
constexpr int kInputChannels = 64;

const TCatalogueBlock &blockNamed(QStringView name)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(name);
    Q_ASSERT(block);
    return *block;
}

// The settings of an input channel: every value block of the input channels (named
// "kInput...") except the pair flags.
QList<const TCatalogueBlock *> channelSettingBlocks()
{
    QList<const TCatalogueBlock *> blocks;
    const int pairModule = blockNamed(u"kInputPair").moduleId;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        if (block.elementCount == kInputChannels && block.moduleId != pairModule
            && QLatin1StringView(block.name).startsWith(QLatin1StringView("kInput")))
            blocks.append(&block);
    }
    return blocks;
}

bool isPairable(int channel)
{
    return channel >= 0 && channel < kPairableChannels;
}

// What a pair or link of the block element ties together: the flag (module, parameter)
// and the settings that makePair copies. Null for a block that pairs nothing.
struct PairKind
{
    int flagModule;
    int flagParameter;
    int count;
    QList<const TCatalogueBlock *> settings;
    int skippedParameter; // of the settings: the flag itself, or -1
};

std::optional<PairKind> pairKind(int element)
{
    const TCatalogueBlock &inputs = blockNamed(u"kInputPair");
    const TCatalogueBlock &geq = blockNamed(u"kGEQ");
    constexpr int kGeqLink = 35;
    if (element == inputs.moduleId)
        return PairKind{inputs.moduleId, 0, kPairableChannels, channelSettingBlocks(), -1};
    if (element == geq.moduleId)
        return PairKind{geq.moduleId, kGeqLink, geq.elementCount, {&geq}, kGeqLink};
    return std::nullopt;
}

bool areNeighbours(const PairKind &kind, int a, int b)
{
    return a >= 0 && b >= 0 && a < kind.count && b < kind.count && (a ^ 1) == b;
}

} // namespace

HRESULT CConsoleMemAPI_orbix::headAmpSource(int moduleId, int parameter, int channel, bool *noHeadAmp,
                                            unsigned short source[3], int)
{
    // The blocks of the head amps, by slot x 8 + port: their recall safes and the amps.
    const TCatalogueBlock &headAmps
        = blockNamed(moduleId == blockNamed(u"kRX812").moduleId ? u"kRX812" : u"kSetupRecallSafeHA");
    if (!noHeadAmp || !source || moduleId != headAmps.moduleId
        || !CConsoleCatalogue_orbix::parameter(headAmps, parameter) || channel < 0 || channel >= kInputChannels)
        return E_INVALIDARG;
    using namespace InputSources;
    const int patch = getValue(blockNamed(u"kPatchInInput").moduleId, 0, channel, 0, 0);
    int element = -1;
    if (patch >= kFirstAD && patch < kFirstAD + kADCount) {
        element = 0x47 + (patch - kFirstAD + 1);
    } else if (patch >= kFirstStereoAD && patch < kFirstStereoAD + kStereoADCount) {
        element = 0x78 + (patch - kFirstStereoAD);
    } else if (patch >= kFirstSlotInput && patch < kFirstSlotInput + kSlotInputCount) {
        // A slot input is a head amp when an external unit feeds its group of eight.
        const int input = patch - kFirstSlotInput;
        const TCatalogueBlock &units = blockNamed(u"kSetupRX812");
        for (int unit = 0; unit < units.elementCount; ++unit) {
            if (getValue(units.moduleId, 0, unit, 0, 0) == input / 8 + 1) {
                element = unit * 8 + input % 8;
                break;
            }
        }
    }
    *noHeadAmp = element < 0;
    source[0] = 0;
    source[1] = element < 0 ? 0 : (unsigned short)(element / 8);
    source[2] = element < 0 ? 0 : (unsigned short)(element % 8);
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::makePair(short element, int source, int destination, bool resetBoth)
{
    const std::optional<PairKind> kind = pairKind(element);
    if (!kind || !areNeighbours(*kind, source, destination))
        return E_INVALIDARG;
    // Read and written under one lock: no console change falls between.
    DeliveryGuard lock(*d);
    QList<TParameterChange> edits;
    for (const TCatalogueBlock *block : kind->settings) {
        for (const TCatalogueParameter &parameter : block->parameters) {
            if (parameter.kind != TParameterKind::Value || parameter.number == kind->skippedParameter)
                continue;
            if (resetBoth) {
                for (const int channel : {source, destination})
                    edits.append({{block->moduleId, parameter.number, channel},
                                  false,
                                  CConsoleCatalogue_orbix::defaultValue(block->moduleId, parameter, channel),
                                  {}});
            } else {
                edits.append({{block->moduleId, parameter.number, destination},
                              false,
                              getValue(block->moduleId, parameter.number, source, 0, 0),
                              {}});
            }
        }
    }
    const HRESULT result = d->writeStep(edits, true);
    return FAILED(result) ? result : S_OK;
}

HRESULT CConsoleMemAPI_orbix::breakPair(short element, int left, int right)
{
    const std::optional<PairKind> kind = pairKind(element);
    if (!kind || !areNeighbours(*kind, left, right))
        return E_INVALIDARG;
    // The settings stay; the flags are what ties the two, whoever wrote them first.
    DeliveryGuard lock(*d);
    const HRESULT result = d->writeStep({{{kind->flagModule, kind->flagParameter, left}, false, 0, {}},
                                         {{kind->flagModule, kind->flagParameter, right}, false, 0, {}}},
                                        false);
    return FAILED(result) ? result : S_OK;
}

HRESULT CConsoleMemAPI_orbix::copyChannel(int channel)
{
    if (channel < 0 || channel >= kInputChannels)
        return E_INVALIDARG;
    QList<TParameterChange> settings;
    for (const TCatalogueBlock *block : channelSettingBlocks()) {
        for (const TCatalogueParameter &parameter : block->parameters) {
            if (parameter.kind == TParameterKind::Value)
                settings.append({{block->moduleId, parameter.number, 0},
                                 false,
                                 getValue(block->moduleId, parameter.number, channel, 0, 0),
                                 {}});
        }
    }
    {
        DeliveryGuard lock(*d);
        d->clipboard = settings;
    }
    d->signalObject.announceEditMenu();
    return S_OK;
}

HRESULT CConsoleMemAPI_orbix::pasteChannel(int channel)
{
    if (channel < 0 || channel >= kInputChannels)
        return E_INVALIDARG;
    DeliveryGuard lock(*d);
    if (d->clipboard.isEmpty())
        return E_FAIL;
    QList<TParameterChange> edits = d->clipboard;
    for (TParameterChange &edit : edits)
        edit.key.index = channel;
    const HRESULT result = d->writeStep(edits, true);
    return FAILED(result) ? result : S_OK;
}

int CConsoleMemAPI_orbix::canPasteChannel(int channel)
{
    DeliveryGuard lock(*d);
    return channel >= 0 && channel < kInputChannels && !d->clipboard.isEmpty() ? 1 : 0;
}

int CConsoleMemAPI_orbix::canMoveChannel(int channel)
{
    return isPairable(channel) ? 1 : 0;
}

int CConsoleMemAPI_orbix::checkChannelMove(int source, int destination)
{
    constexpr int kRetryEven = 0, kSingle = 1, kPair = 2, kNone = 3;
    if (!isPairable(source) || !isPairable(destination) || source == destination)
        return kNone;
    const int pairModule = blockNamed(u"kInputPair").moduleId;
    const auto paired = [&](int channel) {
        return getValue(pairModule, 0, channel, 0, 0) != 0;
    };
    if (paired(source)) {
        if ((source & ~1) == (destination & ~1))
            return kNone;
        // A pair moves by pairs, so every pair on the way stays aligned.
        return (source | destination) & 1 ? kRetryEven : kPair;
    }
    // A single channel shifts every channel between by one: no pair may lie there.
    for (int channel = std::min(source, destination); channel <= std::max(source, destination); ++channel) {
        if (paired(channel))
            return kNone;
    }
    return kSingle;
}

HRESULT CConsoleMemAPI_orbix::moveChannel(int source, int destination)
{
    DeliveryGuard lock(*d);
    const int check = checkChannelMove(source, destination);
    if (check != 1 && check != 2)
        return E_FAIL;
    const int width = check;
    const int lowest = std::min(source, destination);
    const int highest = std::max(source, destination) + width - 1;
    // The channel that each place in [lowest, highest] takes its settings from.
    QList<int> from;
    for (int place = lowest; place <= highest; ++place) {
        if (place >= destination && place < destination + width)
            from.append(source + (place - destination));
        else if (source < destination)
            from.append(place + width);
        else
            from.append(place - width);
    }
    // The pair flags of the places go first and come back last: while the settings
    // move, no pair mirrors one place's new value onto its neighbour, here or on the
    // console, which receives the same writes in the same order.
    const TCatalogueBlock &pairs = blockNamed(u"kInputPair");
    QList<TParameterChange> edits;
    for (int place = lowest; place <= highest; ++place)
        edits.append({{pairs.moduleId, 0, place}, false, 0, {}});
    QList<const TCatalogueBlock *> blocks = channelSettingBlocks();
    blocks.append(&blockNamed(u"kNameInputChannel"));
    blocks.append(&pairs);
    for (const TCatalogueBlock *block : blocks) {
        for (const TCatalogueParameter &parameter : block->parameters) {
            for (int place = lowest; place <= highest; ++place) {
                const TParameterKey key{block->moduleId, parameter.number, place};
                const int origin = from[place - lowest];
                if (parameter.kind == TParameterKind::Name)
                    edits.append({key, true, 0, name(block->moduleId, parameter.number, origin)});
                else
                    edits.append({key, false, getValue(block->moduleId, parameter.number, origin, 0, 0), {}});
            }
        }
    }
    const HRESULT result = d->writeStep(edits, true);
    return FAILED(result) ? result : S_OK;
}

HRESULT CConsoleMemAPI_orbix::openLibrary(int library)
{
    if (library < 0)
        return E_INVALIDARG;
    d->libraryShown = library;
    return S_OK;
}

int CConsoleMemAPI_orbix::libraryShown() const
{
    return d->libraryShown.load();
}

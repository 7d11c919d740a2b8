/*
 * Works out what one parameter write entails for other parameters and writes that into the same
 * memory. The written value must already be stored when afterWrite runs: it mirrors the value to a
 * paired channel or linked unit, then applies the rule of the written module, and passes the
 * caller's change list to each further write. limited gives the value a gain may take under the
 * stored limit. reach walks the same cases without writing, so a rule added to afterWrite needs
 * its keys added there too.
 */
#include "memoryrules.h"

#include "consolecatalogue.h"
#include "parametermemory.h"

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

constexpr int kPairableChannels = 48;

// Module numbers looked up by block name. A name the catalogue lacks leaves -1.
struct Modules
{
    int inputPair = -1;
    int inputSurround = -1;
    int geq = -1;
    int geqInsertIn = -1;
    int geqInsertOut = -1;
    int keySelect = -1;

    Modules()
    {
        const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
        const auto id = [&](QStringView name) {
            const TCatalogueBlock *block = catalogue.block(name);
            return block ? int(block->moduleId) : -1;
        };
        inputPair = id(u"kInputPair");
        inputSurround = id(u"kInputSurround");
        geq = id(u"kGEQ");
        geqInsertIn = id(u"kPatchInGEQSrc");
        geqInsertOut = id(u"kPatchOutGEQSrc");
        keySelect = id(u"kBackupKeySelect");
    }
};

// The GEQ unit's parameters (kGEQ) and the PEQ's (116).
constexpr int kPeq = 116;
// The 31 gains fill parameters 4 to 34, directly below the link at 35; gains count in half
// decibels, with 48 as 0 dB.
constexpr int kGeqFlat = 1, kGeqLimit = 2, kFirstGain = 4, kGainCount = 31, kGainCentre = 48, kGeqLink = 35;
constexpr int kPeqFlat = 0, kPeqBands = 8, kPeqGainCentre = 180;
// Bands count from 1 here: band 1 has its gain at parameter 4, band 8 at 25.
constexpr int peqGain(int band)
{
    return 3 * band + 1;
}
// Insert holders (value table 15's numbering: GEQ unit u is 137 + u) of the inputs, the
// outputs and the monitor inserts, with the first insert point of value table 18 each
// holds: inputs 1-56, outputs 57-92, monitors 93-95.
constexpr int kHolderInput = 126, kHolderOutput = 133, kHolderMonitor = 134, kFirstGeqSource = 137;
constexpr int kFirstOutputPoint = 57, kFirstMonitorPoint = 93;

// The names are looked up on the first call and kept, so the catalogue is not searched on each
// write.
const Modules &modules()
{
    static const Modules found;
    return found;
}

// The selected input channel: the channel the console's commands act on and the one
// the strips' select buttons light, both held by every entry of the key-select table.
constexpr int kSelectedInput = 15, kSelectedChannel = 17;

bool isSelectedChannel(const TParameterKey &key)
{
    return key.moduleId == modules().keySelect
        && (key.parameter == kSelectedInput || key.parameter == kSelectedChannel);
}

void forEachElement(int module, const std::function<void(int)> &apply)
{
    // A module the catalogue does not know has no elements, and apply is not called.
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(module);
    for (int e = 0; block && e < block->elementCount; ++e)
        apply(e);
}

// A setting of an input channel that a pair shares; the surround position is each
// channel's own.
bool isLinkedSetting(const TCatalogueBlock &block)
{
    // The pair flags stay out as well, since mirrorOf needs each channel's own.
    return block.elementCount == 64 && int(block.moduleId) != modules().inputPair
        && int(block.moduleId) != modules().inputSurround
        && QLatin1StringView(block.name).startsWith(QLatin1StringView("kInput"));
}

void clampGains(CParameterMemory_orbix &memory, int module, int unit, QList<TParameterChange> *changes)
{
    // The limit is read from memory, so it must be stored before the gains are clamped. With type
    // 1 the range is 24 to 72, and a gain of 78 becomes 72.
    const auto [lowest, highest] = CMemoryRules_orbix::geqGainRange(memory.value({module, kGeqLimit, unit}));
    for (int band = 0; band < kGainCount; ++band) {
        const TParameterKey gain{module, kFirstGain + band, unit};
        memory.setValue(gain, std::clamp(memory.value(gain), lowest, highest), false, changes);
    }
}

// What a GEQ link shares: every setting of the unit but the link itself.
void forEachLinkedSetting(const std::function<void(int parameter)> &apply)
{
    for (const TCatalogueParameter &parameter : CConsoleCatalogue_orbix::instance().block(modules().geq)->parameters) {
        if (parameter.kind == TParameterKind::Value && parameter.number != kGeqLink)
            apply(parameter.number);
    }
}

// The unit takes every setting of from, as the console does when the unit's link makes
// the pair.
void takeLinkedSettings(CParameterMemory_orbix &memory, int module, int from, int unit,
                        QList<TParameterChange> *changes)
{
    // The partner is only read: its settings win, and those of the unit that completed the link
    // are overwritten.
    forEachLinkedSetting([&](int parameter) {
        memory.setValue({module, parameter, unit}, memory.value({module, parameter, from}), false, changes);
    });
}

// Units pair as 0-1, 2-3 and so on, since index ^ 1 turns 4 into 5 and 5 into 4. Only the step
// from 0 to a set link counts; writing 1 over 1 must not copy the partner's settings again. The
// bound on partner covers a last unit without a neighbour.
bool completesLink(const CParameterMemory_orbix &memory, const TCatalogueBlock &block, const TParameterKey &key,
                   int value, int previous)
{
    const int partner = key.index ^ 1;
    return key.parameter == kGeqLink && value != 0 && previous == 0 && partner < block.elementCount
        && memory.value({key.moduleId, kGeqLink, partner}) != 0;
}

// Keeps flat, limit and gains of one unit consistent. Setting flat to 1 moves the gains to the
// centre, while clearing it leaves them. A gain off the centre clears flat, but a gain written
// back to the centre does not set it.
void geqRules(CParameterMemory_orbix &memory, const TParameterKey &key, int value, QList<TParameterChange> *changes)
{
    const int unit = key.index;
    if (key.parameter == kGeqFlat && value == 1) {
        for (int band = 0; band < kGainCount; ++band)
            memory.setValue({key.moduleId, kFirstGain + band, unit}, kGainCentre, false, changes);
    } else if (key.parameter == kGeqLimit) {
        clampGains(memory, key.moduleId, unit, changes);
    } else if (key.parameter >= kFirstGain && key.parameter < kFirstGain + kGainCount && value != kGainCentre) {
        memory.setValue({key.moduleId, kGeqFlat, unit}, 0, false, changes);
    }
}

void peqRules(CParameterMemory_orbix &memory, const TParameterKey &key, int value, QList<TParameterChange> *changes)
{
    if (key.parameter == kPeqFlat && value == 1) {
        for (int band = 1; band <= kPeqBands; ++band)
            memory.setValue({kPeq, peqGain(band), key.index}, kPeqGainCentre, false, changes);
        return;
    }
    // At most one band matches, and a parameter that is no gain matches none.
    for (int band = 1; band <= kPeqBands; ++band) {
        if (key.parameter == peqGain(band) && value != kPeqGainCentre)
            memory.setValue({kPeq, kPeqFlat, key.index}, 0, false, changes);
    }
}

// The insert holders follow where a GEQ unit is patched: the one holder of its insert
// point names the unit, no other does.
void geqInsertRules(CParameterMemory_orbix &memory, const TParameterKey &key, int value,
                    QList<TParameterChange> *changes)
{
    const int source = kFirstGeqSource + key.index;
    // Clearing comes before the new entry is made, in all three holder tables, because the old
    // point may lie in another table than the new one. In the reverse order the loop would wipe
    // the new entry, which names the same source. Unit 3, for example, is source 140.
    for (const int holder : {kHolderInput, kHolderOutput, kHolderMonitor}) {
        forEachElement(holder, [&](int e) {
            if (memory.value({holder, 0, e}) == source)
                memory.setValue({holder, 0, e}, 0, false, changes);
        });
    }
    // The unit is patched nowhere now, so clearing was all there was to do.
    if (value <= 0)
        return;
    // A point past a holder's elements is refused by the memory.
    if (key.moduleId == modules().geqInsertIn)
        memory.setValue({kHolderInput, 0, value - 1}, source, false, changes);
    else if (value >= kFirstOutputPoint && value < kFirstMonitorPoint)
        memory.setValue({kHolderOutput, 0, value - kFirstOutputPoint}, source, false, changes);
    else if (value >= kFirstMonitorPoint)
        memory.setValue({kHolderMonitor, 0, value - kFirstMonitorPoint}, source, false, changes);
}

// The partner channel while both flags say paired, or the linked GEQ unit while both
// carry the link; -1 otherwise.
int mirrorOf(const CParameterMemory_orbix &memory, const TCatalogueBlock &block, const TParameterKey &key)
{
    const int partner = key.index ^ 1;
    if (int(block.moduleId) == modules().geq) {
        // The link is not mirrored: each unit carries its own, and the pair exists only while both
        // are set.
        if (key.parameter == kGeqLink || key.index < 0 || partner >= block.elementCount)
            return -1;
        return memory.value({key.moduleId, kGeqLink, key.index}) && memory.value({key.moduleId, kGeqLink, partner})
            ? partner
            : -1;
    }
    // Channels from index 48 up have no partner. Below that the partner is below 48 too, as 46 and
    // 47 show.
    if (!isLinkedSetting(block) || key.index < 0 || key.index >= kPairableChannels)
        return -1;
    const int pair = modules().inputPair;
    return memory.value({pair, 0, key.index}) && memory.value({pair, 0, partner}) ? partner : -1;
}

bool isGeqGain(const TParameterKey &key)
{
    return key.moduleId == modules().geq && key.parameter >= kFirstGain && key.parameter < kFirstGain + kGainCount;
}

} // namespace

std::pair<int, int> CMemoryRules_orbix::geqGainRange(int limitType)
{
    // In half decibels around the centre: +-15, +-12, +-6 dB, and -24 to 0 dB.
    static constexpr std::pair<int, int> ranges[] = {{kGainCentre - 30, kGainCentre + 30},
                                                     {kGainCentre - 24, kGainCentre + 24},
                                                     {kGainCentre - 12, kGainCentre + 12},
                                                     {kGainCentre - 48, kGainCentre}};
    // An unknown limit type, negative ones included, allows 0 to 96. Type 2 allows 36 to 60, which
    // is 12 half-decibel steps either way.
    return limitType >= 0 && limitType < int(std::size(ranges)) ? ranges[limitType] : std::pair{0, 2 * kGainCentre};
}

void CMemoryRules_orbix::keepGainsWithinLimits(CParameterMemory_orbix &memory, QList<TParameterChange> *changes)
{
    forEachElement(modules().geq, [&](int unit) { clampGains(memory, modules().geq, unit, changes); });
}

int CMemoryRules_orbix::limited(const CParameterMemory_orbix &memory, const TParameterKey &key, int value)
{
    if (!isGeqGain(key))
        return value;
    // Uses the limit stored now, so where limit and gain both change, the limit has to be written
    // first.
    const auto [lowest, highest] = geqGainRange(memory.value({key.moduleId, kGeqLimit, key.index}));
    return std::clamp(value, lowest, highest);
}

void CMemoryRules_orbix::afterWrite(CParameterMemory_orbix &memory, const TCatalogueBlock &block,
                                    const TParameterKey &key, int value, int previous, bool mirror,
                                    QList<TParameterChange> *changes)
{
    // Settled once, before the rules below write anything. A write of a link or pair flag gives -1
    // here.
    const int partner = mirror ? mirrorOf(memory, block, key) : -1;
    if (partner >= 0) {
        // Within the partner's own limit, which may differ from the unit's.
        const TParameterKey mirrored{key.moduleId, key.parameter, partner};
        // A gain of 70 fits a unit of type 0, but a partner of type 3 ends at 48 and gets 48.
        memory.setValue(mirrored, limited(memory, mirrored, value), false, changes);
    }
    if (key.moduleId == modules().geq) {
        // The link write has no mirror partner, so the other unit is worked out from the index
        // again.
        if (completesLink(memory, block, key, value, previous))
            takeLinkedSettings(memory, key.moduleId, key.index ^ 1, key.index, changes);
        geqRules(memory, key, value, changes);
        // The partner's value is read back because its own limit may have changed it. A gain of 70
        // cut to 48 there is at the centre, so it clears flat on the written unit but not on the
        // partner.
        if (partner >= 0) // a linked unit follows with its own gains too
            geqRules(memory, {key.moduleId, key.parameter, partner}, memory.value({key.moduleId, key.parameter, partner}),
                     changes);
    } else if (key.moduleId == kPeq)
        peqRules(memory, key, value, changes);
    else if (key.moduleId == modules().geqInsertIn || key.moduleId == modules().geqInsertOut)
        geqInsertRules(memory, key, value, changes);
    else if (isSelectedChannel(key))
        forEachElement(key.moduleId, [&](int e) {
            // Both parameters of each entry get the value, the written one included, so the
            // entries cannot disagree.
            for (const int parameter : {kSelectedInput, kSelectedChannel})
                memory.setValue({key.moduleId, parameter, e}, value, false, changes);
        });
}

// Lists what might change, not what will: values are not compared, and a key can appear twice. The
// partner comes from the links and pair flags as they stand in memory at the call.
QList<TParameterKey> CMemoryRules_orbix::reach(const CParameterMemory_orbix &memory, const TParameterKey &key)
{
    QList<TParameterKey> keys{key};
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId);
    if (!block)
        return keys;
    // The same parameter and index in the partner module, a write that afterWrite itself does not
    // make.
    if (block->partnerModule)
        keys.append({block->partnerModule, key.parameter, key.index});
    const int partner = mirrorOf(memory, *block, key);
    if (partner >= 0)
        keys.append({key.moduleId, key.parameter, partner});
    const auto all = [&](int module, int parameter) {
        forEachElement(module, [&](int e) { keys.append({module, parameter, e}); });
    };
    if (key.moduleId == modules().geq) {
        // What the write changes of the unit, and as much of its linked partner.
        for (const int unit : {key.index, partner}) {
            // No linked partner.
            if (unit < 0)
                continue;
            if (key.parameter == kGeqFlat || key.parameter == kGeqLimit) {
                for (int band = 0; band < kGainCount; ++band)
                    keys.append({key.moduleId, kFirstGain + band, unit});
            } else if (isGeqGain(key)) {
                keys.append({key.moduleId, kGeqFlat, unit});
            } else if (key.parameter == kGeqLink) {
                // Listed whether or not the write completes a link. Only the written unit appears,
                // as it is the one that takes settings over.
                forEachLinkedSetting([&](int parameter) { keys.append({key.moduleId, parameter, unit}); });
            }
        }
    } else if (key.moduleId == kPeq && key.parameter == kPeqFlat) {
        for (int band = 1; band <= kPeqBands; ++band)
            keys.append({kPeq, peqGain(band), key.index});
    } else if (key.moduleId == kPeq && (key.parameter - 1) % 3 == 0 && key.parameter >= peqGain(1)
               && key.parameter <= peqGain(kPeqBands)) {
        // The gains sit at 4, 7, 10 and so on up to 25: 7 passes the test above, 8 does not.
        keys.append({kPeq, kPeqFlat, key.index});
    } else if (key.moduleId == modules().geqInsertIn || key.moduleId == modules().geqInsertOut) {
        // The unit may be named in any holder and may move to any other, so all elements of the
        // three tables are listed.
        all(kHolderInput, 0);
        all(kHolderOutput, 0);
        all(kHolderMonitor, 0);
    } else if (isSelectedChannel(key)) {
        all(key.moduleId, kSelectedInput);
        all(key.moduleId, kSelectedChannel);
    }
    return keys;
}

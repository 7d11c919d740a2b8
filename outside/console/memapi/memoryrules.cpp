#include "memoryrules.h"

#include "consolecatalogue.h"
#include "parametermemory.h"

namespace {

constexpr int kPairableChannels = 48;

struct Modules
{
    int inputPair = -1;

    Modules()
    {
        if (const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(u"kInputPair"))
            inputPair = block->moduleId;
    }
};

const Modules &modules()
{
    static const Modules found;
    return found;
}

// A setting of an input channel that a pair shares.
bool isLinkedSetting(const TCatalogueBlock &block)
{
    return block.elementCount == 64 && int(block.moduleId) != modules().inputPair
        && QLatin1StringView(block.name).startsWith(QLatin1StringView("kInput"));
}

// The partner channel while both flags say paired; -1 otherwise.
int mirrorOf(const CParameterMemory_orbix &memory, const TCatalogueBlock &block, const TParameterKey &key)
{
    if (!isLinkedSetting(block) || key.index < 0 || key.index >= kPairableChannels)
        return -1;
    const int partner = key.index ^ 1;
    const int pair = modules().inputPair;
    return memory.value({pair, 0, key.index}) && memory.value({pair, 0, partner}) ? partner : -1;
}

} // namespace

void CMemoryRules_orbix::afterWrite(CParameterMemory_orbix &memory, const TCatalogueBlock &block,
                                    const TParameterKey &key, int value, QList<TParameterChange> *changes)
{
    const int partner = mirrorOf(memory, block, key);
    if (partner >= 0)
        memory.setValue({key.moduleId, key.parameter, partner}, value, false, changes);
}

QList<TParameterKey> CMemoryRules_orbix::reach(const CParameterMemory_orbix &memory, const TParameterKey &key)
{
    QList<TParameterKey> keys{key};
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId);
    if (!block)
        return keys;
    if (block->partnerModule)
        keys.append({block->partnerModule, key.parameter, key.index});
    if (const int partner = mirrorOf(memory, *block, key); partner >= 0)
        keys.append({key.moduleId, key.parameter, partner});
    return keys;
}

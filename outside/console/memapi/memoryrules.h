#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <QList>

#include <utility>

class CParameterMemory_orbix;
struct TCatalogueBlock;

// The console's rules between parameters, which the model and the simulated console
// apply alike after a write: paired input channels mirror their settings, and so do
// linked GEQ units, each within its own gain limit; the unit whose link completes a pair
// takes its partner's settings; a GEQ flat resets the unit's gains and a PEQ flat its PEQ
// gains; a gain limit clamps the gains, and a gain is written within its unit's limit;
// the insert holders follow where a GEQ unit is patched; the selected channel is one
// value, whichever of its parameters is written.
class ORBIX_MEMAPI_EXPORT CMemoryRules_orbix
{
public:
    // After key (of block), which held previous, was written with value: the rules' own
    // writes, appended. Without mirror a paired channel or linked unit keeps its own value.
    static void afterWrite(CParameterMemory_orbix &memory, const TCatalogueBlock &block, const TParameterKey &key,
                           int value, int previous, bool mirror, QList<TParameterChange> *changes);
    // The value a write of key with value stores: a GEQ gain within its unit's limit,
    // anything else as it is.
    static int limited(const CParameterMemory_orbix &memory, const TParameterKey &key, int value);
    // The GEQ gains (value table -7) a limit type allows, lowest and highest: 15, 12 or
    // 6 dB either side of 0 dB for types 0-2, -24 to 0 dB for type 3; the whole range for
    // any other.
    static std::pair<int, int> geqGainRange(int limitType);
    // Every GEQ gain of memory within its unit's limit: what a whole block or document
    // written without the rules may have left beyond it. The gains moved are appended.
    static void keepGainsWithinLimits(CParameterMemory_orbix &memory, QList<TParameterChange> *changes);
    // Every parameter a write of key may change, key first.
    static QList<TParameterKey> reach(const CParameterMemory_orbix &memory, const TParameterKey &key);
};

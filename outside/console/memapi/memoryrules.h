#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <QList>

class CParameterMemory_orbix;
struct TCatalogueBlock;

// The console's rules between parameters, which the model and the simulated console
// apply alike after a write: paired input channels mirror their settings; a GEQ flat
// resets the unit's gains and a PEQ flat its PEQ gains; a gain limit clamps the gains;
// the insert holders follow where a GEQ unit is patched.
class ORBIX_MEMAPI_EXPORT CMemoryRules_orbix
{
public:
    // After key (of block) was written with value: the rules' own writes, appended.
    static void afterWrite(CParameterMemory_orbix &memory, const TCatalogueBlock &block, const TParameterKey &key,
                           int value, QList<TParameterChange> *changes);
    // Every parameter a write of key may change, key first.
    static QList<TParameterKey> reach(const CParameterMemory_orbix &memory, const TParameterKey &key);
};

#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <QList>

class CParameterMemory_orbix;
struct TCatalogueBlock;

// The console's rules between parameters, which the model and the simulated console
// apply alike after a write: paired input channels mirror their settings.
class ORBIX_MEMAPI_EXPORT CMemoryRules_orbix
{
public:
    // After key (of block) was written with value: the rules' own writes, appended.
    static void afterWrite(CParameterMemory_orbix &memory, const TCatalogueBlock &block, const TParameterKey &key,
                           int value, QList<TParameterChange> *changes);
    // Every parameter a write of key may change, key first.
    static QList<TParameterKey> reach(const CParameterMemory_orbix &memory, const TParameterKey &key);
};

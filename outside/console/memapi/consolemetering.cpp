// The console's meter stream: asked for while online, taken in batches, never edited.
#include "consolememapi_p.h"

using namespace ConsoleModel;

HRESULT CConsoleMemAPI_orbix::setMetering(bool on)
{
    d->meteringWanted = on;
    return S_OK;
}

bool CConsoleMemAPI_orbix::meteringWanted() const
{
    return d->meteringWanted.load();
}

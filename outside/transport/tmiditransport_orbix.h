#pragma once

#include "transport_global.h"

#include <hresult.h>
#include <tmidiportlist.h>

class IMIDIPortAccessor_orbix;

// The machine's MIDI ports, as the port proxy of the editor knows them from the host.
class ORBIX_TRANSPORT_EXPORT TMIDITransport_orbix
{
public:
    // Fills list with the output (true) or input (false) ports in the host's order. The
    // list must be empty (freeMIDIPortList); a null accessor gives an empty list.
    // E_INVALIDARG without a list, E_OUTOFMEMORY (list empty) when memory runs out.
    static HRESULT MIDIPorts(IMIDIPortAccessor_orbix *accessor, bool outputs, TMIDIPortList *list);
};

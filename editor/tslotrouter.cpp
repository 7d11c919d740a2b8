#include "tslotrouter.h"

#include <nsutilities.h>

TSlotRouter::TSlotRouter(quint32 entryIndex, TAddOnDescriptor *descriptor, QObject *server, QObject *parent)
    : QObject(parent)
    , m_descriptor(descriptor)
    , m_entryIndex(entryIndex)
{
    // Direct: the server opens the entry within the menu's own signal, on the GUI thread.
    if (server)
        connect(this, SIGNAL(trigger_editor_helper(quint32, TAddOnDescriptor *, quint32)), server,
                SLOT(editor_helper(quint32, TAddOnDescriptor *, quint32)), Qt::DirectConnection);
}

void TSlotRouter::menuActionRouter()
{
    emit trigger_editor_helper(m_entryIndex, m_descriptor, quint32(NS_Utilities::modifierState()));
}

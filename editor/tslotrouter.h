#pragma once

#include "genericeditor_global.h"

#include <QObject>

class TAddOnDescriptor;

// Carries the choice of one menu item to the user interface server: which entry of which
// plug-in, and the modifier keys held at that moment. It lives as long as its item's popup.
class ORBIX_GENERICEDITOR_EXPORT TSlotRouter : public QObject
{
    Q_OBJECT

public:
    // Connected to server's editor_helper when server is given; parent owns the router.
    TSlotRouter(quint32 entryIndex, TAddOnDescriptor *descriptor, QObject *server, QObject *parent);

    TAddOnDescriptor *descriptor() const { return m_descriptor; }
    quint32 entryIndex() const { return m_entryIndex; }

public slots:
    void menuActionRouter();

signals:
    void trigger_editor_helper(quint32 entryIndex, TAddOnDescriptor *descriptor, quint32 modifiers);

private:
    TAddOnDescriptor *m_descriptor;
    quint32 m_entryIndex;
};

/*
 * Keeps a widget, a name and its UTF-8 form per layer, with one mask bit telling whether
 * layerName() reports it.
 */
#include "clayerdata_orbix.h"

#include <QDebug>

void CLayerData_orbix::appendUILayer(QWidget *widget, bool listed, const char *name)
{
    if (!widget)
        return;
    const QString layer = name ? QString::fromUtf8(name) : widget->objectName();
    if (count() >= kMaxLayers) {
        qWarning("CLayerData_orbix: layer \"%s\" refused, a strip holds at most %d layers", qPrintable(layer),
                 kMaxLayers);
        return;
    }
    // Set before the appends, while the count is still the new layer's index.
    if (listed)
        m_listedMask |= 1u << count();
    m_widgets.append(widget);
    m_names.append(layer);
    m_encodedNames.append(layer.toUtf8());
}

const char *CLayerData_orbix::layerName(int *index) const
{
    if (!index || *index < 0)
        return nullptr;
    // The search includes *index itself, so a caller continues from *index + 1.
    for (int i = *index; i < count(); ++i) {
        if (m_listedMask & (1u << i)) {
            *index = i;
            // Points into the stored UTF-8 copy, so it outlives this call.
            return m_encodedNames.at(i).constData();
        }
    }
    return nullptr;
}

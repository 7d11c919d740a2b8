#pragma once

#include "utilities_global.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The ordered layers of one channel strip: for each, the widget that shows it (one widget
// may stand for several layers) and its name; and which layers are listed (shown in the
// layer menu, foldable) rather than always shown. A strip holds at most 32 layers, the
// width of the masks.
class ORBIX_UTILITIES_EXPORT CLayerData_orbix
{
public:
    static constexpr int kMaxLayers = 32;

    // Appends a layer named name (the widget's object name when null). A null widget is
    // ignored, and a layer beyond the 32nd refused; both number no layer.
    void appendUILayer(QWidget *widget, bool listed, const char *name = nullptr);

    int count() const { return m_names.size(); }
    // Null once the widget is gone.
    QWidget *widget(int index) const { return index >= 0 && index < count() ? m_widgets.at(index) : nullptr; }
    const QStringList &names() const { return m_names; }
    // Bit i set when layer i is listed.
    unsigned int listedMask() const { return m_listedMask; }

    // Moves *index forward to the next listed layer at or after it and returns that
    // layer's name (UTF-8, so plain ASCII names read as ASCII); null when there is none.
    // The text is owned here and stays valid while no layer is appended.
    const char *layerName(int *index) const;

private:
    QList<QPointer<QWidget>> m_widgets;
    QStringList m_names;
    QList<QByteArray> m_encodedNames;
    unsigned int m_listedMask = 0;
};

#include "layerbase_orbix.h"

// Defined here so that the type information lives in this library alone and casts to
// the interface agree across plug-ins.
layerBase_orbix::layerBase_orbix(const QString &windowName)
    : m_windowName(windowName)
{ }

layerBase_orbix::~layerBase_orbix() = default;

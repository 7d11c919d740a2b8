#pragma once

#include "utilities_global.h"

#include <QString>

class CLayerHandler;

// What a window of layered channel strips offers its layer handler. Layer k is the k-th
// listed layer of a strip (from 0); bit k of the layer mask is set while it is unfolded.
// Masks are 32 bits wide, so k runs from 0 to 31.
class ORBIX_UTILITIES_EXPORT layerBase_orbix
{
public:
    virtual ~layerBase_orbix();

    // Moves *index forward to the next listed layer at or after it and returns its name,
    // owned by the window; null when there is none.
    virtual const char *layerName(int *index) const = 0;
    virtual bool isLayerFolded(int k) const = 0;
    // Whether layer i of a strip (counting every layer) is listed.
    virtual bool isLayerAvailable(int layer) const = 0;
    // Folds or unfolds layer k and lays the strips out again.
    virtual void setLayerFolded(int k, bool folded) = 0;
    virtual int stripCount() const = 0;
    // Takes the whole mask; an unchanged mask changes nothing.
    virtual void applyLayerMask(unsigned int mask) = 0;
    virtual unsigned int layerMask() const = 0;
    virtual CLayerHandler *layerHandler() const = 0;

    // Keys the window's default layer set in the settings; windows without a name share
    // one default.
    const QString &layerWindowName() const { return m_windowName; }

protected:
    explicit layerBase_orbix(const QString &windowName = QString());

private:
    QString m_windowName;
};

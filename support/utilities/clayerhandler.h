#pragma once

#include "utilities_global.h"

#include <QObject>

class QMenu;
class QPoint;
class QWidget;
class layerBase_orbix;

// Builds and runs the layer menu of a layered window ("Show All", "Hide All", then one
// checkable item per listed layer), folds and unfolds layers, and keeps a default layer
// set in the settings. Its parent is the layered window, which its slots act on.
class ORBIX_UTILITIES_EXPORT CLayerHandler : public QObject
{
    Q_OBJECT

public:
    explicit CLayerHandler(QObject *parent);

    // The parent as a layered window, or null.
    layerBase_orbix *getCurrentLayerBase() const;
    // The object or its nearest ancestor that is a layered window, or null.
    static layerBase_orbix *findLayer(QObject *object);
    static void setBitMask(layerBase_orbix *window, unsigned int mask);
    // 0 for a null window.
    static unsigned int getBitMask(layerBase_orbix *window);

    // Clears the menu and fills it with the window's layers; the items act on this
    // handler's window. True when a layer was listed. A null menu or window gives false
    // (a null window with a menu leaves it empty).
    bool populateLayerMenu(QMenu *menu, layerBase_orbix *window);
    // Refills the menu bar's "&View" menu for the active editor window: its layers, or one
    // greyed "N/A" when there is nothing to fold. Never empty: a popup emptied as it opens
    // never shows, and the menu bar then stays waiting for it.
    static void fillViewMenu(QMenu *menu, QWidget *activeWindow);
    // Runs a new layer menu of the window at a screen position; false, showing nothing,
    // when the window lists no layer or is no widget. The window (and with it this
    // handler) may be closed while the menu runs.
    bool executeLayerMenu(layerBase_orbix *window, const QPoint &globalPos);
    // Applies the stored default layer set of the window, when there is a valid one.
    void applyDefaultLayering(layerBase_orbix *window);

    // Runs the layer menu on a context-menu event of a layered window (or a widget in
    // one) and consumes the event; every other event passes.
    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    // Toggles layer k (0 to 31) of the window.
    void changeLayer(int k);
    void showAll();
    // Folds every listed layer; unlisted layers stay shown.
    void foldAll();
    // Stores the window's layer mask as its default layer set.
    void setDefault();
};

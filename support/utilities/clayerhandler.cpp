/*
 * Folding goes through the window itself: menu items built by populateLayerMenu lead back to
 * changeLayer, showAll and foldAll, which find the window through the handler's parent and call
 * its setLayerFolded or applyLayerMask. No layer state is kept here. The default set takes a
 * separate path: setDefault writes the window's mask to the settings under a key made from the
 * window's name, and applyDefaultLayering reads it back, checks it and applies it.
 */
#include "clayerhandler.h"

#include "clayerdata_orbix.h"
#include "layerbase_orbix.h"

#include <orbixsettings.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QSettings>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Windows that give the same layerWindowName share one stored default. Writing and reading both
// use this key, so changing it loses sight of the sets already stored.
QString defaultKey(const layerBase_orbix &window)
{
    return window.layerWindowName() + QStringLiteral("/Preferences/LayerDefault");
}

// Where the default layer sets are kept.
std::unique_ptr<QSettings> layerSettings()
{
    return std::make_unique<QSettings>(QSettings::UserScope, QLatin1String(kOrbixSettingsOrganisation),
                                       QLatin1String(kOrbixLayerSettingsProduct));
}

// The mask is stored as a signed integer (all layers shown is -1); a hand-written file
// may hold it unsigned. QSettings gives it back as text in a new process.
std::optional<unsigned int> storedMask(const QVariant &stored)
{
    bool ok = false;
    const qlonglong value = stored.toLongLong(&ok);
    // The range covers both notations: -1 and 4294967295 each give 0xFFFFFFFF, while 4294967296
    // and plain words give no mask.
    if (!ok || value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<unsigned int>(value);
}

// A new menu on parent, filled with the window's layers and run when one is listed; it is
// deleted afterwards unless its parent went while it ran.
bool runLayerMenu(CLayerHandler *handler, QWidget *parent, layerBase_orbix *window, const QPoint &globalPos)
{
    QPointer<QMenu> menu = new QMenu(parent);
    if (!handler->populateLayerMenu(menu, window)) {
        delete menu.data();
        return false;
    }
    menu->exec(globalPos);
    // exec runs a nested event loop in which the parent may be destroyed and take the menu along;
    // the QPointer is then null, and deleting null does nothing.
    delete menu.data();
    return true;
}

} // namespace

CLayerHandler::CLayerHandler(QObject *parent)
    : QObject(parent)
{ }

layerBase_orbix *CLayerHandler::getCurrentLayerBase() const
{
    // Null when the parent is no layered window; showAll and foldAll hand that on to setBitMask,
    // which ignores it.
    return dynamic_cast<layerBase_orbix *>(parent());
}

layerBase_orbix *CLayerHandler::findLayer(QObject *object)
{
    for (; object; object = object->parent()) {
        if (auto *window = dynamic_cast<layerBase_orbix *>(object))
            return window;
    }
    return nullptr;
}

void CLayerHandler::setBitMask(layerBase_orbix *window, unsigned int mask)
{
    if (window)
        window->applyLayerMask(mask);
}

unsigned int CLayerHandler::getBitMask(layerBase_orbix *window)
{
    return window ? window->layerMask() : 0;
}

void CLayerHandler::fillViewMenu(QMenu *menu, QWidget *activeWindow)
{
    if (!menu)
        return;
    menu->clear();
    auto *layered = dynamic_cast<layerBase_orbix *>(activeWindow);
    // The window's own handler has to fill the menu, because the items act on the parent of the
    // handler that made them.
    if (CLayerHandler *handler = layered ? layered->layerHandler() : nullptr)
        handler->populateLayerMenu(menu, layered);
    if (menu->actions().isEmpty())
        menu->addAction(tr("N/A"))->setEnabled(false);
}

bool CLayerHandler::populateLayerMenu(QMenu *menu, layerBase_orbix *window)
{
    if (!menu)
        return false;
    menu->clear();
    if (!window)
        return false;
    QAction *showAllItem = menu->addAction(tr("Show All"), this, &CLayerHandler::showAll);
    QAction *hideAllItem = menu->addAction(tr("Hide All"), this, &CLayerHandler::foldAll);
    menu->addSeparator();

    // k numbers the menu items and is what the folding calls receive; index is the search
    // position, which layerName may move forward. If it skips as in CLayerData_orbix, listed
    // layers 0 and 2 give k 0 and 1 with index at 0 and 2.
    int k = 0;
    int index = 0;
    // Bounded by the mask width, whatever the window answers.
    for (const char *name = window->layerName(&index); name && k < CLayerData_orbix::kMaxLayers;
         name = window->layerName(&index)) {
        QAction *item = menu->addAction(QString::fromUtf8(name).replace(QLatin1Char('_'), QLatin1Char('-')));
        item->setData(k);
        item->setCheckable(true);
        item->setChecked(!window->isLayerFolded(k));
        // k is captured by value, so each item keeps its own number while the loop counts on.
        connect(item, &QAction::triggered, this, [this, k] { changeLayer(k); });
        ++k;
        ++index;
    }
    if (k == 0) {
        showAllItem->setEnabled(false);
        hideAllItem->setEnabled(false);
    }
    return k > 0;
}

bool CLayerHandler::executeLayerMenu(layerBase_orbix *window, const QPoint &globalPos)
{
    auto *widget = dynamic_cast<QWidget *>(window);
    if (!widget)
        return false;
    // Nothing of this handler may be used once the menu has run: closing the window
    // meanwhile deletes the handler too.
    return runLayerMenu(this, widget, window, globalPos);
}

bool CLayerHandler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    layerBase_orbix *window = findLayer(watched);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!window || !widget)
        return QObject::eventFilter(watched, event);
    runLayerMenu(this, widget, window, static_cast<QContextMenuEvent *>(event)->globalPos());
    // Consumed even when no layer was listed and no menu appeared. The handler may be gone by now,
    // so none of its members are used.
    return true;
}

void CLayerHandler::changeLayer(int k)
{
    layerBase_orbix *window = getCurrentLayerBase();
    if (!window || k < 0 || k >= CLayerData_orbix::kMaxLayers)
        return;
    // The new state is worked out from the window, not from the item's check mark, which Qt has
    // already flipped when triggered arrives.
    window->setLayerFolded(k, !window->isLayerFolded(k));
}

void CLayerHandler::showAll()
{
    setBitMask(getCurrentLayerBase(), 0xFFFFFFFFu);
}

void CLayerHandler::foldAll()
{
    setBitMask(getCurrentLayerBase(), 0);
}

void CLayerHandler::setDefault()
{
    layerBase_orbix *window = getCurrentLayerBase();
    if (!window)
        return;
    // The cast stores 0xFFFFFFFF as -1, which storedMask turns back into the same bits.
    layerSettings()->setValue(defaultKey(*window), static_cast<int>(window->layerMask()));
}

void CLayerHandler::applyDefaultLayering(layerBase_orbix *window)
{
    if (!window)
        return;
    const QVariant stored = layerSettings()->value(defaultKey(*window));
    // No stored entry is the normal case and leaves the window's layers as they are, without the
    // warning that an unreadable one gets.
    if (!stored.isValid())
        return;
    if (const std::optional<unsigned int> mask = storedMask(stored))
        window->applyLayerMask(*mask);
    else
        qWarning("CLayerHandler: the stored default layers of \"%s\" are no mask and were passed over",
                 qPrintable(window->layerWindowName()));
}

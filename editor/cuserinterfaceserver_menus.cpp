// The user interface server's menus: the plug-in entries' items in the popups their paths
// name (the component collects and orders them), the "&Windows" popup's "Close" and
// "Close All", and the "&View" popup that a plug-in fills with the active window's layers.
#include "cuserinterfaceserver.h"
#include "taddondescriptor.h"
#include "taddonlist.h"
#include "tslotrouter.h"

#include <clayerhandler.h>
#include <igenericeditorplugininterface_orbix.h>
#include <imemapi.h>
#include <taddonentry.h>

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <string>

namespace {

const QString kPathSeparator = QStringLiteral("[/]");
constexpr int kWindowsMenuId = 80;
constexpr int kCloseAllId = 81;
constexpr int kCloseId = 82;
// A separator before the popup, too, for entries whose item order starts a hundred.
constexpr int kSeparatorLevel = 2;

bool hasItems(const QWidget *menu)
{
    return !menu->actions().isEmpty();
}

} // namespace

QAction *CUserInterfaceServer::menuAction(int id) const
{
    return m_menuActions.value(id).data();
}

void CUserInterfaceServer::keepMenuAction(int id, QAction *action)
{
    if (id == -1)
        id = m_nextAutomaticId--;
    action->setData(id);
    m_menuActions.insert(id, action);
}

void CUserInterfaceServer::addMenuItem(const TAddOnEntry &entry, TAddOnDescriptor *descriptor, int entryIndex)
{
    if (!entry.menuPath)
        return;
    const QStringList parts = entry.menuPath->split(kPathSeparator, Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return;
    const bool separatorBefore = entry.flags & kEntrySeparatorBefore;
    const int separatorLevel = separatorBefore && entry.itemOrder % 100 == 0 ? kSeparatorLevel : 0;

    QWidget *parent = menuBar();
    QMenu *popup = nullptr;
    for (qsizetype k = 1; k < parts.size(); ++k) {
        TPopupRecord *record = menuRecord(parts.at(k - 1), entry.menuId);
        popup = record->popup.data();
        if (parent && popup && !record->inserted) {
            if (k == separatorLevel && hasItems(parent)) {
                auto *separator = new QAction(parent);
                separator->setSeparator(true);
                parent->addAction(separator);
            }
            record->inserted = true;
            popup->setTitle(parts.at(k - 1));
            QAction *inserted = popup->menuAction();
            parent->addAction(inserted);
            keepMenuAction(record->id, inserted);
        }
        // A popup deleted meanwhile ends the path.
        parent = popup;
        if (!popup)
            return;
    }

    if (separatorBefore && hasItems(popup))
        popup->addSeparator();
    QAction *item = popup->addAction(parts.constLast());
    if (entry.shortcut)
        item->setShortcut(*entry.shortcut);
    keepMenuAction(entry.itemId, item);
    auto *router = new TSlotRouter(quint32(entryIndex), descriptor, this, popup);
    connect(item, &QAction::triggered, router, &TSlotRouter::menuActionRouter);
}

void CUserInterfaceServer::buildWindowsMenu()
{
    TPopupRecord *record = menuRecord(tr("&Windows"), kWindowsMenuId);
    QMenu *popup = record->popup.data();
    if (!popup)
        return;
    QAction *first = popup->actions().value(0);
    QAction *close = new QAction(tr("Close"), popup);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, this, &CUserInterfaceServer::doCloseWindow);
    QAction *closeAll = new QAction(tr("Close All"), popup);
    closeAll->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_W));
    connect(closeAll, &QAction::triggered, this, &CUserInterfaceServer::doCloseAllWindows);
    // Close, Close All and a separator above the plug-ins' items.
    popup->insertAction(first, close);
    popup->insertAction(first, closeAll);
    popup->insertSeparator(first);
    keepMenuAction(kCloseId, close);
    keepMenuAction(kCloseAllId, closeAll);
    m_closeAction = close;
    m_closeAllAction = closeAll;
    connect(popup, &QMenu::aboutToShow, this, &CUserInterfaceServer::windowsMenuAboutToShow, Qt::UniqueConnection);
    // The shortcuts work before the menu is first opened: they start as it would show them.
    windowsMenuAboutToShow();
}

void CUserInterfaceServer::layerMenuAboutToShow()
{
    QMenu *popup = nullptr;
    if (FAILED(getMenu(QStringLiteral("&View"), &popup)) || !popup)
        return;
    QWidget *active = nullptr;
    getActiveEditorWindow(&active);
    CLayerHandler::fillViewMenu(popup, active);
}

/*
 * Looks menus up by title through the client services and sets single items in them from the
 * console model just before the menu opens. A watch call only connects signals; the slots then
 * find the menu and its items afresh at each run, so no menu or action pointer is kept in between.
 * Where the model, the menu or an item is missing, that part is left as it was.
 */
#include "surroundqobject.h"

#include "surroundchannels.h"

#include <iclientservices.h>
#include <iconsolememapi.h>
#include <imemapi.h>

#include <QAction>
#include <QMenu>

namespace {

// The items as the editor names them: the last part of each entry's menu path.
QAction *itemNamed(QMenu *menu, QLatin1StringView text)
{
    // The match is exact, so a shortcut ampersand or different dots in an item's text end it. Of
    // two items with the same text the first is taken.
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        if (!item->isSeparator() && item->text() == text)
            return item;
    }
    return nullptr;
}

QMenu *menuNamed(IClientServices *services, const QString &title)
{
    QMenu *menu = nullptr;
    if (!services || FAILED(services->getMenu(title, &menu)))
        return nullptr;
    return menu;
}

const QString &synchronizationMenu()
{
    static const QString title = QStringLiteral("&Synchronization");
    return title;
}

const QString &editMenu()
{
    static const QString title = QStringLiteral("&Edit");
    return title;
}

} // namespace

SurroundQObject::SurroundQObject(IClientServices *services, IMemAPI *model)
    : m_services(services)
    , m_model(model)
{ }

void SurroundQObject::watchSynchronizationMenu()
{
    // A missing menu leaves nothing connected and nothing remembered, so a later call can still do
    // it.
    if (QMenu *menu = menuNamed(m_services, synchronizationMenu()))
        connect(menu, &QMenu::aboutToShow, this, &SurroundQObject::menuAboutToShow, Qt::UniqueConnection);
}

void SurroundQObject::watchEditMenu()
{
    QMenu *menu = menuNamed(m_services, editMenu());
    if (!menu)
        return;
    connect(menu, &QMenu::aboutToShow, this, &SurroundQObject::menuAboutToShowEdit, Qt::UniqueConnection);
    // The model connects a receiver's slot at most once.
    if (m_model)
        m_model->connectSignal(SIGNAL(editMenuChanged()), this, SLOT(menuAboutToShowEdit()), true);
}

void SurroundQObject::menuAboutToShow()
{
    if (!m_model)
        return;
    QMenu *menu = menuNamed(m_services, synchronizationMenu());
    if (!menu)
        return;
    // State 3 gives unchecked and enabled, state 2 checked and disabled, state 1 unchecked and
    // disabled.
    const int state = m_model->onlineState();
    if (QAction *offlineEdit = itemNamed(menu, QLatin1StringView("Offline Edit"))) {
        offlineEdit->setCheckable(true);
        offlineEdit->setChecked(!(state & 1));
    }
    if (QAction *reSynchronize = itemNamed(menu, QLatin1StringView("Re-Synchronize...")))
        reSynchronize->setEnabled((state & 3) == 3);
}

void SurroundQObject::menuAboutToShowEdit()
{
    IConsoleMemAPI *console = m_model ? m_model->consoleMemAPI(0) : nullptr;
    if (!console)
        return;
    QMenu *menu = menuNamed(m_services, editMenu());
    if (!menu)
        return;
    const int channel = NSSurroundChannels::selectedChannel(*console);
    // Just the low byte of the answer counts: 0x0100 would disable the item, 0x0101 enable it.
    if (QAction *paste = itemNamed(menu, QLatin1StringView("Ch Paste")))
        paste->setEnabled((console->canPasteChannel(channel) & 0xFF) != 0);
    if (QAction *move = itemNamed(menu, QLatin1StringView("Ch Move...")))
        move->setEnabled((console->canMoveChannel(channel) & 0xFF) != 0);
}

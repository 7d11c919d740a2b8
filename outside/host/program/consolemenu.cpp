#include "consolemenu.h"

#include <csimulatedconsole.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr int kEffectUnits = 8;

} // namespace

void addConsoleMenu(QMenuBar *bar, CSimulatedConsole_orbix &console)
{
    const QString name = QStringLiteral("orbixHostConsoleMenu");
    if (!bar || bar->findChild<QMenu *>(name))
        return;
    auto *menu = new QMenu(QStringLiteral("&Console"), bar);
    menu->setObjectName(name);
    CSimulatedConsole_orbix *panel = &console;
    QObject::connect(menu->addAction(QStringLiteral("Mute Assign")), &QAction::triggered, menu,
                     [panel] { panel->requestWindow(kConsoleMuteAssignWindow, 1); });
    QObject::connect(menu->addAction(QStringLiteral("DCA Assign")), &QAction::triggered, menu,
                     [panel] { panel->requestWindow(kConsoleDCAAssignWindow, 1); });
    menu->addSeparator();
    for (int unit = 1; unit <= kEffectUnits; ++unit) {
        QObject::connect(menu->addAction(QStringLiteral("Effect Unit %1").arg(unit)), &QAction::triggered, menu,
                         [panel, unit] { panel->requestEffectWindow(unit); });
    }
    bar->addMenu(menu);
}

#include "consolemenu.h"

#include <consolecatalogue.h>
#include <csimulatedconsole.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// How often the menu looks at the units' effects: a unit's effect changes at the console
// or through the editor, and the menu is reached without being shown by a script too.
constexpr int kEffectRefreshMs = 200;

// The console's name of an effect type: an add-on's own name; type 0 is an empty unit, any
// other type one of the console's built-in effects.
QString effectName(int type)
{
    const QString addOn = CConsoleCatalogue_orbix::addOnEffectName(type);
    if (!addOn.isEmpty())
        return addOn;
    return type == 0 ? QStringLiteral("NO EFFECT") : QStringLiteral("BUILT-IN EFFECT %1").arg(type);
}

// Each unit's item names its effect; only an add-on effect has an editor to open.
void showEffects(const QList<QAction *> &units, const CSimulatedConsole_orbix &console)
{
    const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
    const TCatalogueBlock *effects = catalogue.block(u"kEffect");
    const TCatalogueParameter *type = effects ? CConsoleCatalogue_orbix::parameter(*effects, u"kEffectType") : nullptr;
    for (qsizetype unit = 0; unit < units.size(); ++unit) {
        const int held = type ? console.value(effects->moduleId, type->number, int(unit)) : -1;
        units[unit]->setText(QStringLiteral("Effect Unit %1 (%2)").arg(unit + 1).arg(effectName(held)));
        units[unit]->setEnabled(!CConsoleCatalogue_orbix::addOnEffectName(held).isEmpty());
    }
}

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
    QList<QAction *> units;
    for (int unit = 1; unit <= kConsoleEffectUnits; ++unit) {
        units << menu->addAction(QString());
        QObject::connect(units.constLast(), &QAction::triggered, menu,
                         [panel, unit] { panel->requestEffectWindow(unit); });
    }
    const auto refresh = [units, panel] {
        showEffects(units, *panel);
    };
    refresh();
    QObject::connect(menu, &QMenu::aboutToShow, menu, refresh);
    auto *timer = new QTimer(menu);
    QObject::connect(timer, &QTimer::timeout, menu, refresh);
    timer->start(kEffectRefreshMs);
    bar->addMenu(menu);
}

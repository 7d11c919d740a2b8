// The console's meter stream: asked for while online, taken one block per batch, never
// edited, and back to 0 once when it stops.
#include "consolememapi_p.h"

#include "consolecatalogue.h"

using namespace ConsoleModel;

namespace {

// The preference of the level meters (system setup), on unless it says 0.
constexpr int kLevelMeterPreference = 22;

} // namespace

HRESULT CConsoleMemAPI_orbix::setMetering(bool on)
{
    DeliveryGuard lock(*d);
    d->meteringSwitch = on ? 1 : 0;
    d->updateMeterStream();
    return S_OK;
}

bool CConsoleMemAPI_orbix::isMetering() const
{
    return d->meterStreamOn.load();
}

bool CConsoleMemAPI_orbix::Private::meteringWanted() const
{
    const int switched = meteringSwitch.load();
    if (switched >= 0)
        return switched != 0;
    // Until the editor switches it, the preference decides; no preferences, no meters.
    IPrefsQuery *prefs = ports.empty() ? nullptr : ports[0].preferences;
    bool ok = false;
    const int preference = prefs ? prefs->getValue(kLevelMeterPreference).toInt(&ok) : 0;
    return ok && preference != 0;
}

void CConsoleMemAPI_orbix::Private::updateMeterStream()
{
    const bool wanted = meteringWanted() && (online.load() & 3) == 3;
    if (wanted == meterStreamOn.load())
        return;
    TSysexMessage message;
    message.command = TSysexMessage::MeterControl;
    message.value = wanted ? 1 : 0;
    send(message);
    meterStreamOn = wanted;
    if (!wanted)
        silenceMeters();
}

void CConsoleMemAPI_orbix::Private::silenceMeters()
{
    QList<TParameterChange> changes;
    {
        std::lock_guard memoryGuard(memoryLock);
        for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
            if (!CConsoleCatalogue_orbix::isMeterBlock(block))
                continue;
            for (const TCatalogueParameter &parameter : block.parameters) {
                for (int e = 0; e < block.elementCount; ++e)
                    memory.setMeter({block.moduleId, parameter.number, e}, 0, &changes);
            }
        }
    }
    deliver(changes);
}

HRESULT CConsoleMemAPI_orbix::Private::applyMeters(const TSysexMessage &message)
{
    if (!meterStreamOn.load())
        return S_FALSE; // asked to stop: what was under way is dropped
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(message.key.moduleId);
    if (!block || !CConsoleCatalogue_orbix::isMeterBlock(*block)) {
        qCWarning(lcConsoleModel) << "meter block for a block of no meters";
        return E_FAIL;
    }
    QList<TParameterChange> changes;
    {
        std::lock_guard memoryGuard(memoryLock);
        if (FAILED(memory.setMeters(block->moduleId, message.entries, &changes))) {
            qCWarning(lcConsoleModel) << "meter block with a meter the block does not have";
            return E_FAIL;
        }
    }
    // One batch: the delivery lock is held for this block only.
    deliver(changes);
    return S_OK;
}

/*
 * Registers an effect's editor with the console model for each effect unit, creates its windows
 * and locks a window to a unit. It also holds the parameter table through which the windows read
 * the state of their unit. Window and page ids count from 1 while units count from 0, so the
 * methods convert between the two.
 */
#include "caddoneffect_orbix.h"

#include <imemapi.h>

namespace NSAddOnEffect {

namespace {

// Each plug-in carries its own copy of this source, and so its own table.
TParamNameEntry effectTable[] = {
    {"kEffect/kEffectType", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kEffectAddOnEnable/kAddOnEnable", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kEffect/kEffectUtility", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kBackupEffect/kEffectVUType", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {nullptr, TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
};

} // namespace

// Only the first row is tested: while it is unresolved every call asks the model again, and once
// it is resolved the other rows are not retried.
const TParamNameEntry *effectParameters(IMemAPI &model)
{
    // Only the GUI thread resolves and reads it (attaching, locking, the effect check).
    if (effectTable[0].moduleId == TParamNameEntry::kUnresolved)
        model.resolveNames(effectTable);
    return effectTable;
}

int readEffectParameter(IMemAPI &model, TEffectParameter which, int index)
{
    // The enum value is the row number, so the order of TEffectParameter and of effectTable must
    // stay the same.
    const TParamNameEntry &entry = effectParameters(model)[which];
    // A window's effect check takes a 0 for the enable or the utility as a reason to close.
    if (entry.moduleId == TParamNameEntry::kUnresolved || entry.parameterId == TParamNameEntry::kUnresolved)
        return 0;
    return model.getValue(entry.moduleId, entry.parameterId, index, 0, 0);
}

} // namespace NSAddOnEffect

CAddOnEffectBase_orbix::CAddOnEffectBase_orbix(const TAddOnDefinition_orbix &definition,
                                               const TAddOnEffectConstants_orbix &effect)
    : CAddOnBase_orbix(definition)
    , m_effect(effect)
{ }

HRESULT CAddOnEffectBase_orbix::afterInitialise()
{
    IMemAPI *consoleModel = model();
    if (!consoleModel)
        return S_OK;
    const V_GUID_orbix classId = swapGuidByteOrder(m_effect.classId);
    // For n = 1 this registers unit index 0 under id 1, the id newEditor later accepts for that
    // unit.
    for (int n = 1; n <= NSAddOnEffect::kUnits; ++n)
        consoleModel->registerEditorForValue(kEffectModule, kEffectTypeParameter, n - 1, m_effect.effectTypeId, &classId,
                                             n);
    return S_OK;
}

QWidget *CAddOnEffectBase_orbix::newEditor(int windowId, HRESULT &result)
{
    // Set first so that the early return for an id outside 1 to 8 reports failure too.
    result = E_FAIL;
    if (windowId < 1 || windowId > NSAddOnEffect::kUnits)
        return nullptr;
    QWidget *window = makeWindow(windowContext(windowId));
    result = window ? S_OK : E_FAIL;
    return window;
}

HRESULT CAddOnEffectBase_orbix::showPage(QWidget *window, int pageId)
{
    CEffectForm_orbix *form = effectWindow(window);
    IMemAPI *consoleModel = model();
    if (!form || pageId < 1 || pageId > NSAddOnEffect::kUnits || !consoleModel)
        return E_FAIL;
    // Page 3 locks the window to unit 2. The form gets its unit before the widget tree is bound to
    // it, and unitLocked runs once that binding is made.
    const int unit = pageId - 1;
    form->setUnitIndex(unit);
    consoleModel->bindWidgetTree(window, unit);
    form->unitLocked(*consoleModel);
    form->lockCaption(unit);
    return S_OK;
}

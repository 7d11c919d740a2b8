#pragma once

#include "ceffectform_orbix.h"

#include <calllater.h>
#include <cguithreadhop_orbix.h>
#include <csimplenotifier.h>
#include <iconsolememapi.h>
#include <teditorwindow_orbix.h>

#include <QVariant>

#include <atomic>
#include <type_traits>

// The effect parameters every effect window reads, resolved once per plug-in: the unit's
// effect type, the add-on enable by effect type, the unit's utility value and its VU type.
namespace NSAddOnEffect {

inline constexpr int kUnits = 8;

enum TEffectParameter { kEffectTypeEntry, kAddOnEnableEntry, kEffectUtilityEntry, kEffectVUTypeEntry };

// The plug-in's table, resolved through model while its first row is unresolved.
const TParamNameEntry *effectParameters(IMemAPI &model);
// A parameter of the resolved table at index; 0 for a row the model did not know.
int readEffectParameter(IMemAPI &model, TEffectParameter which, int index);

} // namespace NSAddOnEffect

// The editor window of an add-on effect: the form Form (a CEffectForm_orbix) bound to one
// of the console's eight effect units. It closes itself once its unit no longer holds the
// effect: when the unit's type differs from the window's, the console has the type's add-on
// disabled, or the unit's utility is 0. The window name (its object name) tells the console
// model which effect type the window edits.
template <class Form>
class AddOnEffect_IEditorExtensions : public TEditorWindow_orbix<Form>
{
    static_assert(std::is_base_of_v<CEffectForm_orbix, Form>, "an effect form is a CEffectForm_orbix");

public:
    AddOnEffect_IEditorExtensions(const TEditorWindowContext_orbix &context, const char *windowName)
        : TEditorWindow_orbix<Form>(context, nullptr, windowName)
    { }

    // The console model while the window holds a model; read on any thread.
    IMemAPI *getMemAPI() const override
    {
        return TEditorWindow_orbix<Form>::getMemAPI() ? m_console.load(std::memory_order_acquire) : nullptr;
    }
    // -1 until a console model is attached, and for a window name the model does not know.
    int effectTypeId() const { return m_effectTypeId; }

    // Any thread: the check runs on the GUI thread, once per burst of reports.
    void effectChanged() override
    {
        if (getMemAPI())
            m_effectCheck.request();
    }

protected:
    HRESULT savePrivateState(QVariant &data) override
    {
        data = QVariant(this->unitIndex());
        return S_OK;
    }

    // Only a unit the window can edit; anything else changes nothing.
    HRESULT restorePrivateState(const QVariant &data) override
    {
        bool ok = false;
        const int unit = data.toInt(&ok);
        if (!ok || unit < 0 || unit >= NSAddOnEffect::kUnits)
            return E_FAIL;
        this->setUnitIndex(unit);
        return S_OK;
    }

    // A check the window skipped while hidden runs once it is shown, after the pass that
    // shows it: the editor locks the window to its unit in that same pass.
    void showEvent(QShowEvent *event) override
    {
        Form::showEvent(event);
        if (m_checkMissed.exchange(false) && getMemAPI())
            m_effectCheck.requestDeferred();
    }

    void attachModel(IMemAPI *model) override
    {
        IConsoleMemAPI *console = model->consoleMemAPI(0);
        m_console.store(console, std::memory_order_release);
        if (!console)
            return;
        NSAddOnEffect::effectParameters(*console);
        int found = 0;
        m_effectTypeId = console->effectTypeId(this->objectName(), 0, &found);
        CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("FEkEffect/kEffectType"), -1,
                                      "1effectTypeChanged( int )", nullptr, nullptr);
        CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("FEkEffect/kEffectUtility"), -1,
                                      "1effectUtilityChanged( int )", nullptr, nullptr);
        // An unknown window name has no type to watch; the first check closes the window.
        if (m_effectTypeId >= 0 && m_effectTypeId <= 0xFF)
            CSimpleNotifier_orbix::Create(*model, this,
                                          QString::asprintf("%2XkEffectAddOnEnable/kAddOnEnable", m_effectTypeId),
                                          -1, "1addOnEnableChanged( int )", nullptr, nullptr);
        this->postInitialize(model);
        console->bindWidgetTree(this, this->unitIndex());
        // Until the first check, what the window skips while hidden is that check's.
        m_firstCheckPending = true;
        NSAddOnFrame::callLater(this, 5, [this] {
            m_firstCheckPending = false;
            this->effectChanged();
        });
    }

private:
    void checkEffect()
    {
        IMemAPI *console = getMemAPI();
        if (!console)
            return;
        if (this->isHidden()) {
            m_checkMissed = !m_firstCheckPending;
            return;
        }
        using namespace NSAddOnEffect;
        const int unit = this->unitIndex();
        const int type = readEffectParameter(*console, kEffectTypeEntry, unit) & 0xFF;
        const int enable = readEffectParameter(*console, kAddOnEnableEntry, type);
        const int utility = readEffectParameter(*console, kEffectUtilityEntry, unit);
        if (enable == 0 || type != m_effectTypeId || utility == 0)
            this->deleteLater();
    }

    std::atomic<IMemAPI *> m_console{nullptr};
    int m_effectTypeId = -1;
    std::atomic<bool> m_checkMissed{false};
    bool m_firstCheckPending = false;
    CGuiThreadHop_orbix m_effectCheck{this, &AddOnEffect_IEditorExtensions::checkEffect};
};

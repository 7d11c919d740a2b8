#pragma once

#include "addoneffect_ieditorextensions.h"

#include <caddonbase_orbix.h>

#include <array>

// What sets one add-on effect apart from the others.
struct TAddOnEffectConstants_orbix
{
    const char *windowName = nullptr; // every window's object name, every entry's caption
    int effectTypeId = 0;             // the console's type id of the effect
    V_GUID_orbix classId{};           // the window class, in textual byte order
};

// One entry per effect unit, entry n for unit n (1-8), with the frame's defaults: no menu
// path, single instance, window id and page 0 (both the entry number).
constexpr std::array<TAddOnEntryRow_orbix, NSAddOnEffect::kUnits> addOnEffectEntries(const TAddOnEffectConstants_orbix &effect)
{
    std::array<TAddOnEntryRow_orbix, NSAddOnEffect::kUnits> rows{};
    for (TAddOnEntryRow_orbix &row : rows) {
        row.classId = effect.classId;
        row.caption = effect.windowName;
    }
    return rows;
}

// The plug-in object of an add-on effect editor. initialise registers the window class
// with the console model for each of the eight units; entry n opens the window of unit n,
// and showEditorPage locks a window to its unit.
class CAddOnEffectBase_orbix : public CAddOnBase_orbix
{
public:
    // The console's effect units and the parameter whose value names a unit's editor.
    static constexpr int kEffectModule = 118;
    static constexpr int kEffectTypeParameter = 10;

    const TAddOnEffectConstants_orbix &effect() const { return m_effect; }

protected:
    CAddOnEffectBase_orbix(const TAddOnDefinition_orbix &definition, const TAddOnEffectConstants_orbix &effect);

    HRESULT afterInitialise() override;
    QWidget *newEditor(int windowId, HRESULT &result) override;
    HRESULT showPage(QWidget *window, int pageId) override;
    HRESULT notEditorWindowResult() const override { return E_UNEXPECTED; }

    // A new window of the plug-in, named after the effect.
    virtual QWidget *makeWindow(const TEditorWindowContext_orbix &context) = 0;
    // The window as this plug-in's effect window; null for any other widget.
    virtual CEffectForm_orbix *effectWindow(QWidget *window) const = 0;

private:
    const TAddOnEffectConstants_orbix &m_effect;
};

// The plug-in object of the effect whose form is Form.
template <class Form, const TAddOnDefinition_orbix &Definition, const TAddOnEffectConstants_orbix &Effect>
class TAddOnEffect_orbix : public CAddOnEffectBase_orbix
{
public:
    using Window = AddOnEffect_IEditorExtensions<Form>;

    TAddOnEffect_orbix()
        : CAddOnEffectBase_orbix(Definition, Effect)
    { }

protected:
    QWidget *makeWindow(const TEditorWindowContext_orbix &context) override
    {
        return newEditorWindow<Window>(context, Effect.windowName);
    }
    CEffectForm_orbix *effectWindow(QWidget *window) const override { return dynamic_cast<Window *>(window); }
};

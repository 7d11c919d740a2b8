#pragma once

#include "cmeterpage.h"

#include <caddonbase_orbix.h>
#include <teditorwindow_orbix.h>

// The window of a meter page: its form (a CMeterPage) with the window interface. Attaching
// a model binds the whole window, then the page's own steps, then postInitialize().
template<class Form> class TMeterPageWindow_orbix : public TEditorWindow_orbix<Form>
{
public:
    TMeterPageWindow_orbix(const TEditorWindowContext_orbix &context, const char *name)
        : TEditorWindow_orbix<Form>(context, nullptr, name)
    { }

    IMemAPI *getMemAPI() const override { return TEditorWindow_orbix<Form>::getMemAPI(); }

protected:
    virtual void attachPage(IMemAPI *model) = 0;

    void attachModel(IMemAPI *model) override
    {
        model->bindWidgetTree(this, 0);
        attachPage(model);
        this->postInitialize();
    }
};

// The plug-in object of a meter page: one entry; a window for any window id, or for 1
// only (OnlyWindowOne).
template<class Window, const TAddOnDefinition_orbix &Definition, bool OnlyWindowOne>
class TMeterPageAddOn_orbix final : public CAddOnBase_orbix
{
public:
    TMeterPageAddOn_orbix()
        : CAddOnBase_orbix(Definition)
    { }

protected:
    QWidget *newEditor(int windowId, HRESULT &result) override
    {
        result = E_FAIL;
        if (OnlyWindowOne && windowId != 1)
            return nullptr;
        auto *window = newEditorWindow<Window>(windowContext(windowId));
        result = S_OK;
        return window;
    }
};

#pragma once

#include <imemapi.h>
#include <teditorwindow_orbix.h>

#include <QVariant>

// The window of a recall-style page (recall safe, selective recall): its form with the
// window interface. It keeps the console model for the form, reaches the editor's
// services through the plug-in object (AddOn, complete here) that made it, and keeps
// nothing in the layout. Attaching a model starts the form up, then binds the window.
template<class Form, class AddOn> class TRecallPageWindow_orbix : public TEditorWindow_orbix<Form>
{
public:
    explicit TRecallPageWindow_orbix(const TEditorWindowContext_orbix &context, QWidget *parent = nullptr)
        : TEditorWindow_orbix<Form>(context, parent)
    { }

    AddOn *addOn() const override { return dynamic_cast<AddOn *>(this->owner()); }
    IMemAPI *getMemAPI() const override { return TEditorWindow_orbix<Form>::getMemAPI(); }

protected:
    HRESULT savePrivateState(QVariant &) override { return S_OK; }
    HRESULT restorePrivateState(const QVariant &) override { return S_OK; }
    void attachModel(IMemAPI *model) override
    {
        this->postInitialize(-1);
        model->bindWidgetTree(this, 0);
    }
};

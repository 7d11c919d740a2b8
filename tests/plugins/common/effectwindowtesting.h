#pragma once

// What the tests of the add-on effect editors' windows share: the plug-in under test
// against a fresh console model, and the window of one unit as the editor opens it.
#include <consolememapi.h>
#include <iclientservices.h>
#include <igenericeditorplugininterface_orbix.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <type_traits>

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace EffectWindowTest {

// The console's effect units; parameter n of the effect is "FEkEffect/kEffectParam<n>".
inline constexpr int kEffect = 118;
constexpr int param(int n)
{
    return 11 + n;
}

// The plug-in gets no editor services.
struct NoServices
{ };

// The plug-in of the test program and the window of entry Page (unit Page - 1), a Form.
// Services, when not NoServices, are the editor services the plug-in is given.
template <class Form, int Page, class Services = NoServices>
struct TWindowFixture
{
    static constexpr int kUnit = Page - 1;

    TWindowFixture()
        : addOn(orbix_factory())
    {
        // A fresh session counts no active effects, which closes every effect window.
        model.setValue(117, 0, 0, 8, IMemAPI::editToken(0), 1);
        if constexpr (std::is_base_of_v<IClientServices, Services>)
            addOn->initialise(&model, &services);
        else
            addOn->initialise(&model, nullptr);
    }
    ~TWindowFixture()
    {
        delete window.data();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOn->Release();
    }

    // The window as created, without a model.
    Form *make()
    {
        HRESULT result = E_FAIL;
        window = addOn->createEditor(Page, &result);
        return dynamic_cast<Form *>(window.data());
    }
    // Attached to the model and locked to its unit, as the editor does after creating it.
    void attach()
    {
        addOn->getEditorExtensions(window, nullptr)->setMemAPI(&model);
        addOn->showEditorPage(window, Page);
    }
    // Made, attached, locked and shown.
    Form *open()
    {
        Form *form = make();
        attach();
        window->show();
        return form;
    }

    // Effect parameter n of the unit.
    int value(int n) { return model.getValue(kEffect, param(n), kUnit, 0, 0); }
    void set(int n, int value) { model.setValue(kEffect, param(n), kUnit, value, IMemAPI::editToken(0), 1); }

    CConsoleMemAPI_orbix model;
    Services services;
    IGenericEditorPluginInterface_orbix *addOn;
    QPointer<QWidget> window;
};

} // namespace EffectWindowTest

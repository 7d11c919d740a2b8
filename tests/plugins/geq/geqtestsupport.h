#pragma once

// What the GEQ window's tests share: the plug-in object initialised with the console model
// and a double of the editor's services, the model joined to the simulated console, and
// windows of the plug-in bound to it.

#include <consolelink.h>
#include <fakeclientservices.h>

#include <geqaddon.h>
#include <geqieditorextensions.h>

#include <igenericeditorplugininterface_orbix.h>
#include <tmemproxy.h>

#include <QCoreApplication>
#include <QPointer>

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace GEQTest {

// Modules and parameters the window reads or the tests set on the console.
inline constexpr int kKeySelect = 287;
inline constexpr int kKeySelectGEQ = 16;
inline constexpr int kGeqPeq = 114;
inline constexpr int kActiveFx = 117;
inline constexpr int kInputInserts = 126;
inline constexpr int kMixInserts = 133;

inline int geqBlock()
{
    return moduleOf("kGEQ");
}

struct Fixture
{
    Fixture()
        : addOn(orbix_factory())
    {
        addOn->initialise(&link.model, &services);
        link.connect();
    }
    ~Fixture()
    {
        for (const QPointer<GEQIEditorExtensions> &window : std::as_const(windows))
            delete window.data();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOn->Release();
    }

    GEQIEditorExtensions *open(int entry)
    {
        HRESULT result = E_FAIL;
        auto *window = dynamic_cast<GEQIEditorExtensions *>(addOn->createEditor(entry, &result));
        if (!window || result != S_OK)
            return nullptr;
        windows.append(window);
        window->setMemAPI(&link.model);
        return window;
    }

    void fromConsole(int module, int parameter, int element, int value)
    {
        link.console.setValue(module, parameter, element, value);
        link.pump();
    }

    static int boundUnit(QWidget *window) { return window->property(kBoundElementProperty).toInt(); }

    ConsoleLink link;
    TestLib::FakeClientServices services;
    IGenericEditorPluginInterface_orbix *addOn;
    QList<QPointer<GEQIEditorExtensions>> windows;
};

} // namespace GEQTest

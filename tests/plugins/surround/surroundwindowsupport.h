#pragma once

// What the surround window's tests share: the plug-in object initialised with the console
// model joined to the simulated console, editor services that hand back the pairing
// dialog as the editor does, and surround windows bound to the model.

#include <consolelink.h>
#include <fakeclientservices.h>
#include <whenmodal.h>

#include <pairingieditorextensions.h>
#include <surroundaddon.h>
#include <surroundieditorextensions.h>

#include <cvaluerangeproxy.h>
#include <guiduuid.h>
#include <igenericeditorplugininterface_orbix.h>
#include <tmemproxy.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace SurroundWindowTest {

// Modules and parameters the tests set on the console.
inline constexpr int kKeySelect = 287;
inline constexpr int kKeySelectIn = 15;

inline int surroundMode()
{
    return moduleOf("kSceneSurroundMode");
}
inline int busGroup()
{
    return moduleOf("kSetupSurrBusGroup");
}
inline int busAssign()
{
    return moduleOf("kSetupSurrBusAssign");
}
inline int inputPair()
{
    return moduleOf("kInputPair");
}
inline int inputSurround()
{
    return moduleOf("kInputSurround");
}

// Opens the pairing dialog as the editor does for a modal entry returned to its caller:
// made by the plug-in, given the model, handed back unrun.
class Services : public TestLib::FakeClientServices
{
public:
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool) override
    {
        opened.append(entry);
        if (whileOpening)
            whileOpening();
        if (out)
            *out = nullptr;
        if (!addOn || !classId || *classId != uuidFromGuid(kSurroundClassId))
            return E_FAIL;
        HRESULT result = E_FAIL;
        QWidget *window = addOn->createEditor(entry, &result);
        if (!window)
            return result;
        if (auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(window))
            extensions->setMemAPI(model);
        dialog = window;
        if (out)
            *out = window;
        return S_OK;
    }

    IGenericEditorPluginInterface_orbix *addOn = nullptr;
    IMemAPI *model = nullptr;
    QList<int> opened;
    // Runs while the editor makes the dialog.
    std::function<void()> whileOpening;
    QPointer<QWidget> dialog;
};

struct Fixture
{
    Fixture()
        : addOn(orbix_factory())
    {
        services.addOn = addOn;
        services.model = &link.model;
        link.model.registerMidiPort(&link.port, &link.preferences, 0, &services);
        addOn->initialise(&link.model, &services);
        link.connect();
    }
    ~Fixture()
    {
        for (const QPointer<SurroundIEditorExtensions> &window : std::as_const(windows))
            delete window.data();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOn->Release();
    }

    // The window made and shown as the editor does, bound and following the console.
    SurroundIEditorExtensions *open()
    {
        HRESULT result = E_FAIL;
        auto *window = dynamic_cast<SurroundIEditorExtensions *>(addOn->createEditor(1, &result));
        if (!window || result != S_OK)
            return nullptr;
        windows.append(window);
        window->setMemAPI(&link.model);
        window->show();
        QCoreApplication::sendPostedEvents();
        return window;
    }

    void fromConsole(int module, int parameter, int element, int value)
    {
        link.console.setValue(module, parameter, element, value);
        link.pump();
    }

    // The console selects an input channel; the window follows once its call ran.
    void selectChannel(int channel)
    {
        fromConsole(kKeySelect, kKeySelectIn, 0, channel);
        QCoreApplication::sendPostedEvents();
    }

    // The console's surround mode, bus group and the buses' roles in the mode.
    void setSurround(int mode, int group, const QList<int> &roles)
    {
        link.console.setValue(busGroup(), 0, 0, group);
        for (int bus = 0; bus < roles.size(); ++bus)
            link.console.setValue(busAssign(), mode > 0 ? mode - 1 : 0, bus, roles.at(bus));
        link.console.setValue(surroundMode(), 0, 0, mode);
        link.pump();
        QCoreApplication::sendPostedEvents();
    }

    static int boundElement(QObject *window) { return window->property(kBoundElementProperty).toInt(); }

    ConsoleLink link;
    Services services;
    IGenericEditorPluginInterface_orbix *addOn;
    QList<QPointer<SurroundIEditorExtensions>> windows;
};

using TestLib::whenModal;

} // namespace SurroundWindowTest

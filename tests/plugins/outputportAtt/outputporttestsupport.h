#pragma once

// What the output port window's tests share: the plug-in object, and a window of it
// bound to a console model whose preferences ask nothing unless a test says so.

#include "consoletestdoubles.h"

#include <outputportattieditorextensions.h>
#include <slotatt.h>

#include <consolememapi.h>
#include <cpopup_orbix.h>
#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>
#include <tnameobserver.h>

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <array>

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace OutputPortTest {

// clang-format off
constexpr V_GUID_orbix kOutputPortAttClassId{0x25E8C3A7, 0xE0A2, 0x4DBD,
                                             0x94, 0x9E, 0xEA, 0x4D, 0xD8, 0x21, 0xE4, 0x61};
// clang-format on

// Writes that come from the console, not from the editor.
constexpr int kFromConsole = 1;

// The console model's blocks that have no fixed number.
const int kPhase = moduleOf("kSetupOutPortPhase");
const int kLevel = moduleOf("kSetupOutPortAttLevel");
const int kInputNames = moduleOf("kNameInputChannel");
const int kMixNames = moduleOf("kNameMixModule");
const int kSlotCard = moduleOf("kBackupDIOSlot");

const QColor kPink(255, 165, 165);
const QColor kGreen(0, 255, 0);

enum Port { Omni, Slot };

// The plug-in object, released at the end.
struct AddOn
{
    AddOn()
        : object(orbix_factory())
    {
        object->initialise(nullptr, nullptr);
    }
    ~AddOn() { object->Release(); }
    IGenericEditorPluginInterface_orbix *object;
};

// A window of the plug-in bound to a console model whose preferences ask nothing unless
// a test says so.
struct WindowFixture
{
    WindowFixture()
    {
        preferences.values[5] = 0;
        preferences.values[13] = 0;
        model.registerMidiPort(&port, &preferences, 0, nullptr);
    }
    ~WindowFixture()
    {
        delete window.data();
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);
    }

    void open()
    {
        HRESULT result = E_FAIL;
        window = qobject_cast<OutputPortAtt *>(addOn.object->createEditor(1, &result));
        QVERIFY(window);
        QCOMPARE(result, S_OK);
        extensions = addOn.object->getEditorExtensions(window, &result);
        QVERIFY(extensions);
        QCOMPARE(extensions->setMemAPI(&model), S_OK);
    }

    HRESULT fromConsole(int element, int parameter, int index, int value)
    {
        return model.setValue(element, parameter, index, value, kFromConsole, 1);
    }
    int value(int element, int parameter, int index) { return model.getValue(element, parameter, index, 0, 0); }

    SlotAtt *panel(int slot) const { return window->slotPanel(slot); }
    CPopup_orbix *popup(Port kind, int index, int output) const
    {
        return kind == Omni ? window->omniPatchPopup(index) : panel(index)->patchPopup(output);
    }
    QLabel *label(Port kind, int index, int output) const
    {
        return kind == Omni ? window->omniNameLabel(index) : panel(index)->nameLabel(output);
    }
    TNameObserver_orbix *observer(Port kind, int index, int output) const
    {
        QLabel *l = label(kind, index, output);
        return kind == Omni ? window->sourceNameObserver(l) : panel(index)->sourceNameObserver(l);
    }
    // The user's pick, as the popup announces it once the confirmation agreed.
    void pick(Port kind, int index, int output, int value)
    {
        CPopup_orbix *p = popup(kind, index, output);
        p->setRawSelection(value);
        if (kind == Omni)
            window->mixPatchPopupRawSelectionChanged(value, p);
        else
            panel(index)->patchPopupRawSelectionChanged(value, p);
    }
    // The element pair of a port: input channels, other sources; parameter and index.
    static std::array<int, 4> pair(Port kind, int index, int output)
    {
        return kind == Omni ? std::array<int, 4>{127, 135, 0, index} : std::array<int, 4>{128, 136, output, index};
    }

    AddOn addOn;
    FakePreferences preferences;
    FakePort port;
    CConsoleMemAPI_orbix model;
    QPointer<OutputPortAtt> window;
    IEditorExtensions_orbix *extensions = nullptr;
};

template<class T> T *child(QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

inline int countChildren(const QObject *parent, const QMetaObject &type)
{
    int count = 0;
    for (const QObject *object : parent->findChildren<QObject *>()) {
        if (object->metaObject()->inherits(&type))
            ++count;
    }
    return count;
}

inline QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace OutputPortTest

#pragma once

// What the tests of the recall-style windows (recall safe, selective recall) share: the
// plug-in object initialised with the console model and a double of the editor's
// services, the model joined to the simulated console, and a window of the plug-in bound
// to it.

#include <consolelink.h>
#include <fakeclientservices.h>

#include <cappserver_orbix.h>
#include <conoffbutton_orbix.h>
#include <consolesysex.h>
#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>

#include <cgrid_orbix.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace RecallTest {

// Writes that come from the console, not from the editor.
constexpr int kFromConsole = 1;

inline int block(const char *name)
{
    return moduleOf(name);
}

// A row label's text and background colours.
inline QColor textColour(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}
inline QColor backgroundColour(const QLabel *label)
{
    return label->palette().color(QPalette::Window);
}

// Whether the grid's cell (column, row) lies inside the viewport of the scrolled area.
inline bool cellSeen(CGrid_orbix *grid, QScrollArea *area, QPoint cell)
{
    const QRect rect = grid->index2PixelRect(cell);
    const int top = grid->y() + rect.top();
    const int scrolled = area->verticalScrollBar()->value();
    return top >= scrolled && top + rect.height() <= scrolled + area->viewport()->height();
}

// The editor's services as the window uses them: the active editor window, and the
// output isolation dialog opened by class id and entry.
class Services : public TestLib::FakeClientServices
{
public:
    QPointer<QWidget> activeWindow;
    // Made for openEditorWindow; null: the entry cannot be opened.
    std::function<QWidget *()> makeDialog;
    HRESULT openResult = S_OK;
    QList<QPair<QUuid, int>> opened;

    HRESULT getActiveEditorWindow(QWidget **out) override
    {
        if (!out)
            return E_FAIL;
        *out = activeWindow;
        return S_OK;
    }
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool) override
    {
        if (!out || !classId)
            return E_FAIL;
        *out = nullptr;
        opened.append({*classId, entry});
        if (FAILED(openResult) || !makeDialog)
            return FAILED(openResult) ? openResult : E_FAIL;
        *out = makeDialog();
        return *out ? S_OK : E_FAIL;
    }
};

// The plug-in object, with or without services, and a window bound to the model that the
// simulated console answers.
template<class Window> struct TWindowFixture
{
    explicit TWindowFixture(bool withServices = true)
        : addOn(orbix_factory())
    {
        addOn->initialise(&link.model, withServices ? &services : nullptr);
        link.connect();
    }
    ~TWindowFixture()
    {
        delete window.data();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOn->Release();
    }

    // A window of entry 1 bound to the model, with its first posted work done.
    Window *open()
    {
        HRESULT result = E_FAIL;
        window = dynamic_cast<Window *>(addOn->createEditor(1, &result));
        if (window && result == S_OK) {
            window->setMemAPI(&link.model);
            QCoreApplication::sendPostedEvents();
        }
        return window;
    }

    template<class Button = COnOffButton_orbix> Button *child(const char *name) const
    {
        return window->template findChild<Button *>(QString::fromLatin1(name));
    }

    int value(const char *blockName, int parameter, int element)
    {
        return link.model.getValue(block(blockName), parameter, element, 0, 0);
    }
    // A change made on the console, as its MIDI message brings it.
    void fromConsole(int module, int parameter, int element, int value)
    {
        link.console.setValue(module, parameter, element, value);
        link.pump();
    }

    // The value changes (and with withNames the name changes) the model sent to the
    // console since the last call.
    QList<TParameterKey> sentChanges(bool withNames = false)
    {
        QList<TParameterKey> keys;
        for (const QByteArray &bytes : link.port.takeSent()) {
            TSysexMessage message;
            if (CConsoleSysex_orbix::decode(bytes, &message)
                && (message.command == TSysexMessage::ValueChange
                    || (withNames && message.command == TSysexMessage::NameChange)))
                keys.append(message.key);
        }
        return keys;
    }

    ConsoleLink link;
    Services services;
    IGenericEditorPluginInterface_orbix *addOn;
    QPointer<Window> window;
};

} // namespace RecallTest

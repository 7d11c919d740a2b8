#pragma once

// The scene plug-in object, its window and the console model for the scene tests: the
// editor's services as a double that hands out page windows by class id, and a link that
// binds the model to the simulated console.

#include "consoletestdoubles.h"
#include "fixtures/fixturepagewindow.h"

#include <fakeclientservices.h>

#include <conoffbutton_orbix.h>
#include <consolememapi.h>
#include <csimulatedconsole.h>
#include <nsutilities.h>
#include <sceneaddon.h>
#include <sceneieditorextensions.h>
#include <teditorwindow_orbix.h>

#include <QImage>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>

namespace SceneTest {

// The services the scene window uses: windows by class id, moved into their pages.
class PageServices : public TestLib::FakeClientServices
{
public:
    struct Open
    {
        QUuid classId;
        int entry = 0;
        bool show = true;
        bool geometry = false;
    };
    struct Reparent
    {
        QPointer<QWidget> window;
        QPointer<QWidget> parent;
        QPoint position;
        bool show = false;
    };

    // Class ids that answer with a new window of that caption.
    QMap<QUuid, QString> offered;
    QList<Open> opened;
    QList<Reparent> reparented;
    QList<QPointer<QWidget>> made;

    int openCount(const QUuid &classId) const
    {
        int count = 0;
        for (const Open &open : opened)
            count += open.classId == classId ? 1 : 0;
        return count;
    }

    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *geometry, bool show) override
    {
        if (!out || !classId)
            return E_FAIL;
        *out = nullptr;
        opened.append({*classId, entry, show, geometry != nullptr});
        if (!offered.contains(*classId))
            return E_FAIL;
        *out = new FixturePageWindow(TEditorWindowContext_orbix{}, offered.value(*classId));
        made.append(*out);
        return S_OK;
    }

    HRESULT reparentEditorWindow(QWidget *window, QWidget *parent, const QPoint &pos, bool show) override
    {
        if (!window)
            return E_FAIL;
        reparented.append({window, parent, pos, show});
        window->setParent(parent, window->windowFlags() & ~Qt::WindowType_Mask);
        window->move(pos);
        window->setVisible(show);
        return S_OK;
    }
};

// What a button shows, and a picture of the plug-in, to compare.
inline QImage pictureOf(const COnOffButton_orbix *button)
{
    return button->combinedImage().toImage().convertToFormat(QImage::Format_ARGB32);
}

inline QImage picture(const QString &name)
{
    return NS_Utilities::loadPixmap(name).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The scene plug-in object, released when the test is done.
struct AddOnReleaser
{
    void operator()(IGenericEditorPluginInterface_orbix *addOn) const { addOn->Release(); }
};
using AddOnPtr = std::unique_ptr<IGenericEditorPluginInterface_orbix, AddOnReleaser>;

inline AddOnPtr makeSceneAddOn()
{
    return AddOnPtr(new SceneAddOn);
}

inline SceneIEditorExtensions *createSceneWindow(IGenericEditorPluginInterface_orbix &addOn)
{
    HRESULT result = E_UNEXPECTED;
    QWidget *window = addOn.createEditor(1, &result);
    if (result != S_OK)
        return nullptr;
    return dynamic_cast<SceneIEditorExtensions *>(window);
}

// The model bound to the simulated console: what the model sends reaches the console at
// once; what the console answers reaches the model from the event loop, as the MIDI pump
// would bring it.
class ConsoleLink
{
public:
    explicit ConsoleLink(CConsoleMemAPI_orbix &model)
        : m_model(model)
    {
        m_port.onWrite = [this](const QByteArray &bytes) {
            console.receive(bytes);
        };
        console.setOutput([this](const QByteArray &bytes) {
            QMetaObject::invokeMethod(
                &m_context,
                [this, bytes] {
                    const QByteArray body = bytes.mid(1);
                    m_model.midiInput(0, body.constData(), int(body.size()), true, false);
                },
                Qt::QueuedConnection);
        });
        m_model.registerMidiPort(&m_port, nullptr, 0, nullptr);
    }
    ~ConsoleLink() { m_model.registerMidiPort(nullptr, nullptr, 0, nullptr); }

    // Asks the console for everything; true once it has answered.
    bool connect()
    {
        m_model.hostSyncRequest(0, true, 0, 0, 0);
        return QTest::qWaitFor([this] { return m_model.isConnected() != 0; });
    }

    CSimulatedConsole_orbix console;

private:
    CConsoleMemAPI_orbix &m_model;
    FakePort m_port;
    QObject m_context;
};

} // namespace SceneTest

#pragma once

// The scene plug-in object and its window for the scene tests, and the editor's services
// as a double that hands out page windows by class id.

#include "consolelink.h"
#include "fixtures/fixturepagewindow.h"

#include <fakeclientservices.h>

#include <conoffbutton_orbix.h>
#include <consolememapi.h>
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

} // namespace SceneTest

/*
 * Opens patch page windows on a model linked to a simulated console and lets a test read, write
 * and click them. A test class calls registerPictures() once, then each test makes a Fixture,
 * which connects the link before open() builds a window and hands it the model. The value helpers
 * work on that same model, so a click can be checked without asking the window. Windows must go
 * before the link, services and owner they use.
 */
#pragma once

// What the patch page tests share: the page windows made as their plug-ins make them, for
// a plug-in object double, bound to the console model joined to the simulated console.

#include <consolelink.h>
#include <fakeclientservices.h>
#include <scriptedpromptprovider.h>

#include <directoutpatchieditorextensions.h>
#include <inputpatchieditorextensions.h>
#include <outputpatchieditorextensions.h>

#include <cgrid_orbix.h>
#include <iaddonowner_orbix.h>
#include <picturerepository.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

namespace PatchPageTest {

inline void registerPictures()
{
    for (const char *folder : {"inputpatch", "outputpatch", "directoutpatch"})
        NS_Utilities::registerPictureFolder(QStringLiteral(":/orbix/%1/pictures").arg(QLatin1String(folder)));
}

// The active editor window the focus hand-over asks for.
class Services : public TestLib::FakeClientServices
{
public:
    // Left unset, it is answered as a null window with S_OK, not as a failure.
    QPointer<QWidget> active;
    HRESULT getActiveEditorWindow(QWidget **out) override
    {
        if (!out)
            return E_FAIL;
        *out = active;
        return S_OK;
    }
};

class Owner : public IAddOnOwner_orbix
{
public:
    IGenericEditorPluginInterface_orbix *addOnInterface() override { return nullptr; }
    IClientServices *clientServices() const override { return services; }
    IClientServices *services = nullptr;
};

struct Fixture
{
    Fixture()
    {
        owner.services = &services;
        link.connect();
    }
    ~Fixture()
    {
        // A test may have deleted its window already; the QPointer is then null and the delete
        // does nothing.
        for (const QPointer<QWidget> &window : std::as_const(windows))
            delete window.data();
        // The first call leaves deferred deletions waiting, so the second asks for them by type,
        // while the members the objects may use still exist.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template<class Window> Window *open(bool attach = true)
    {
        auto *window = newEditorWindow<Window>(TEditorWindowContext_orbix{&owner, 1, nullptr});
        windows.append(window);
        if (attach)
            window->setMemAPI(&link.model);
        return window;
    }

    int value(const char *address, int element) const
    {
        // The model fills in the ids of the first entry; the null address ends the table.
        TParamNameEntry names[]
            = {{address, TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved}, {nullptr, 0, 0}};
        const_cast<CConsoleMemAPI_orbix &>(link.model).resolveNames(names);
        return const_cast<CConsoleMemAPI_orbix &>(link.model)
            .getValue(names[0].moduleId, names[0].parameterId, element, 0, 0);
    }
    void set(const char *address, int element, int value)
    {
        TParamNameEntry names[]
            = {{address, TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved}, {nullptr, 0, 0}};
        link.model.resolveNames(names);
        link.model.setValue(names[0].moduleId, names[0].parameterId, element, value, IMemAPI::editToken(0), 1);
    }

    static void click(CGrid_orbix *grid, int row, int column)
    {
        // QPoint takes x first, so the column comes before the row.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->index2PixelRect(QPoint(column, row)).center());
    }

    ConsoleLink link;
    Services services;
    Owner owner;
    ScriptedPromptProvider prompts;
    QList<QPointer<QWidget>> windows;
};

} // namespace PatchPageTest

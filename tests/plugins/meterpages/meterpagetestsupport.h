#pragma once

// What the meter page tests share: the page windows made as their plug-ins make them, for
// a plug-in object double, attached to a recording model or to the console model joined to
// the simulated console.

#include <consolelink.h>
#include <fakememapi.h>

#include <inputgrmeterieditorextensions.h>
#include <inputmeterieditorextensions.h>
#include <outputmeterieditorextensions.h>

#include <cmeter_orbix.h>
#include <iaddonowner_orbix.h>
#include <picturerepository.h>

#include <QCoreApplication>
#include <QHash>
#include <QPointer>

namespace MeterPageTest {

inline void registerPictures()
{
    for (const char *folder : {"meter", "inputMeter", "outputMeter", "inputGRMeter"})
        NS_Utilities::registerPictureFolder(QStringLiteral(":/orbix/%1/pictures").arg(QLatin1String(folder)));
}

// Records every binding and answers fader texts from a table.
class RecordingModel : public TestLib::FakeMemAPI
{
public:
    QHash<QObject *, int> boundWith; // the last element each object was bound with
    int bindings = 0;
    QHash<int, QString> texts; // of table 3, by value

    HRESULT bindWidgetTree(QObject *root, int element) override
    {
        boundWith.insert(root, element);
        ++bindings;
        return S_OK;
    }
    HRESULT valueText(short, int table, QString *text, int, int value, int, int, int) override
    {
        if (table != 3 || !texts.contains(value))
            return S_FALSE;
        *text = texts.value(value);
        return S_OK;
    }
};

class Owner : public IAddOnOwner_orbix
{
public:
    IGenericEditorPluginInterface_orbix *addOnInterface() override { return nullptr; }
    IClientServices *clientServices() const override { return nullptr; }
};

inline CMeter_orbix *meterOf(QWidget *cell, int n)
{
    const QList<CMeter_orbix *> meters = cell->findChildren<CMeter_orbix *>();
    return n < meters.size() ? meters.at(n) : nullptr;
}

struct Fixture
{
    Fixture() { link.connect(); }
    ~Fixture()
    {
        for (const QPointer<QWidget> &window : std::as_const(windows))
            delete window.data();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    template<class Window> Window *open(IMemAPI *model)
    {
        auto *window = newEditorWindow<Window>(TEditorWindowContext_orbix{&owner, 1, nullptr});
        windows.append(window);
        if (model)
            window->setMemAPI(model);
        return window;
    }

    TParameterKey key(const char *address, int element)
    {
        TParamNameEntry names[]
            = {{address, TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved}, {nullptr, 0, 0}};
        link.model.resolveNames(names);
        return TParameterKey{names[0].moduleId, names[0].parameterId, element};
    }
    // An edit of the editor, as a popup or button makes it.
    void set(const char *address, int element, int value)
    {
        const TParameterKey k = key(address, element);
        link.model.setValue(k.moduleId, k.parameter, k.index, value, IMemAPI::editToken(0), 1);
    }

    ConsoleLink link;
    Owner owner;
    QList<QPointer<QWidget>> windows;
};

} // namespace MeterPageTest

// The scene plug-in as the editor finds it in the bundle: loaded with QLibrary, its
// factory, its entries, its pictures and its window, and a real unload after the release.
#include <appserveruse.h>
#include <bundleaddon.h>
#include <libraryprobe.h>

#include <consolememapi.h>
#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>
#include <nsutilities.h>
#include <taddonentry.h>

#include <QPointer>
#include <QTest>
#include <QWidget>

class tst_SceneAddOn : public QObject
{
    Q_OBJECT

private slots:
    void loadsOpensAndUnloads();
    void pageSwitchPendingAtTheUnload();
};

void tst_SceneAddOn::loadsOpensAndUnloads()
{
    // The page switch travels through the application server, as in the editor.
    AppServerUse server;
    TestLib::BundleAddOn plugIn("liborbix_scene_addon.dylib");
    QString error;
    QVERIFY2(plugIn.load(&error), qPrintable(error));
    IGenericEditorPluginInterface_orbix *addOn = plugIn.addOn;

    HRESULT result = E_UNEXPECTED;
    QCOMPARE(addOn->getEntryCount(&result), 4);
    for (int index = 1; index <= 4; ++index) {
        TAddOnEntry *entry = addOn->getEntry(index, &result);
        QVERIFY(entry);
        QCOMPARE(QByteArray(entry->tag), QByteArray("SCENE___"));
        QCOMPARE(addOn->freeEntry(entry), S_OK);
    }

    // The pictures come with initialise; the window is drawn with them.
    CConsoleMemAPI_orbix model;
    QVERIFY(NS_Utilities::loadPixmap(QStringLiteral("fade_bak.png")).isNull());
    QCOMPARE(addOn->initialise(&model, nullptr), S_OK);
    QCOMPARE(NS_Utilities::loadPixmap(QStringLiteral("fade_bak.png")).size(), QSize(675, 505));
    QCOMPARE(NS_Utilities::loadPixmap(QStringLiteral("fade_nsw_48.png")).size(), QSize(37, 33));

    QPointer<QWidget> window = addOn->createEditor(1, &result);
    QVERIFY(window);
    QCOMPARE(result, S_OK);
    QCOMPARE(window->objectName(), QStringLiteral("SceneWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Scene"));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    IEditorExtensions_orbix *extensions = addOn->getEditorExtensions(window, &result);
    QVERIFY(extensions);
    QCOMPARE(extensions->setMemAPI(&model), S_OK);
    QCOMPARE(addOn->showEditorPage(window, 4), S_OK);
    QTRY_COMPARE(window->findChild<QWidget *>(QStringLiteral("widgetStack"))->property("currentIndex").toInt(), 3);

    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QCOMPARE(addOn->Release(), 0u);
    QVERIFY(NS_Utilities::loadPixmap(QStringLiteral("fade_bak.png")).isNull());
    QVERIFY(plugIn.library.unload());
    QVERIFY(!TestLib::libraryIsLoaded(plugIn.path));
}

// A switch posted to a window that goes, with its library, before the GUI thread gets to
// it: nothing of the plug-in's code may run once the events are processed.
void tst_SceneAddOn::pageSwitchPendingAtTheUnload()
{
    AppServerUse server;
    TestLib::BundleAddOn plugIn("liborbix_scene_addon.dylib");
    QString error;
    QVERIFY2(plugIn.load(&error), qPrintable(error));
    IGenericEditorPluginInterface_orbix *addOn = plugIn.addOn;
    CConsoleMemAPI_orbix model;
    QCOMPARE(addOn->initialise(&model, nullptr), S_OK);
    HRESULT result = E_UNEXPECTED;
    QPointer<QWidget> window = addOn->createEditor(1, &result);
    QVERIFY(window);

    QCOMPARE(addOn->showEditorPage(window, 2), S_OK);
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QCOMPARE(addOn->Release(), 0u);
    QVERIFY(plugIn.library.unload());
    QVERIFY(!TestLib::libraryIsLoaded(plugIn.path));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QTEST_MAIN(tst_SceneAddOn)
#include "tst_sceneaddon.moc"

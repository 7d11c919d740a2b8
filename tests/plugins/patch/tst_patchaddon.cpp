// The patch plug-in as the editor finds it in the bundle: page requests still queued when
// the window closes and the library is unloaded run nothing of the plug-in.
#include <appserveruse.h>
#include <bundleaddon.h>
#include <libraryprobe.h>
#include <tabpageservices.h>

#include <igenericeditorplugininterface_orbix.h>

#include <QPointer>
#include <QTest>
#include <QWidget>

class tst_PatchAddOn : public QObject
{
    Q_OBJECT

private slots:
    void pageRequestsPendingAtTheUnload()
    {
        AppServerUse server;
        TestLib::TabPageServices services;
        TestLib::BundleAddOn plugIn("liborbix_patch_addon.dylib");
        QString error;
        QVERIFY2(plugIn.load(&error), qPrintable(error));
        IGenericEditorPluginInterface_orbix *addOn = plugIn.addOn;
        QCOMPARE(addOn->initialise(nullptr, &services), S_OK);
        HRESULT result = E_UNEXPECTED;
        QPointer<QWidget> window = addOn->createEditor(1, &result);
        QVERIFY(window);
        QCOMPARE(addOn->showEditorPage(window, 5), S_OK);

        QVERIFY(window->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QCOMPARE(addOn->Release(), 0u);
        QVERIFY(plugIn.library.unload());
        QVERIFY(!TestLib::libraryIsLoaded(plugIn.path));

        // A request left behind would now call into the unloaded code.
        QCoreApplication::sendPostedEvents();
        QVERIFY(services.requests.isEmpty());
    }
};

QTEST_MAIN(tst_PatchAddOn)
#include "tst_patchaddon.moc"

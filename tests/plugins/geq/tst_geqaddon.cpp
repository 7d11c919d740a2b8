// The GEQ plug-in as the editor finds it in the bundle: a unit change pending in the
// window when the window closes and the library is unloaded runs nothing of the plug-in.
#include <appserveruse.h>
#include <bundleaddon.h>
#include <libraryprobe.h>

#include <consolememapi.h>
#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>

#include <QPointer>
#include <QTest>
#include <QWidget>

class tst_GeqAddOn : public QObject
{
    Q_OBJECT

private slots:
    void unitChangePendingAtTheUnload();
};

void tst_GeqAddOn::unitChangePendingAtTheUnload()
{
    AppServerUse server;
    TestLib::BundleAddOn plugIn("liborbix_geq_addon.dylib");
    QString error;
    QVERIFY2(plugIn.load(&error), qPrintable(error));
    IGenericEditorPluginInterface_orbix *addOn = plugIn.addOn;
    CConsoleMemAPI_orbix model;
    QCOMPARE(addOn->initialise(&model, nullptr), S_OK);
    HRESULT result = E_UNEXPECTED;
    constexpr int kActiveUnitEntry = 21;
    QPointer<QWidget> window = addOn->createEditor(kActiveUnitEntry, &result);
    QVERIFY(window);
    IEditorExtensions_orbix *extensions = addOn->getEditorExtensions(window, &result);
    QVERIFY(extensions);
    QCOMPARE(extensions->setMemAPI(&model), S_OK);

    // The console selects another unit: the window waits a moment before it follows.
    constexpr int kKeySelect = 287, kKeySelectGEQ = 16;
    QCOMPARE(model.setValue(kKeySelect, kKeySelectGEQ, 0, 5, 0, 0), S_OK);

    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QCOMPARE(addOn->Release(), 0u);
    QVERIFY(plugIn.library.unload());
    QVERIFY(!TestLib::libraryIsLoaded(plugIn.path));

    // Past the window's delay: a timer left behind would now call into the unloaded code.
    QTest::qWait(300);
}

QTEST_MAIN(tst_GeqAddOn)
#include "tst_geqaddon.moc"

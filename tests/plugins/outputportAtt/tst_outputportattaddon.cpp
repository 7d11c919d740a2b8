// The output port attenuation plug-in as the editor finds it in the bundle: its window
// drawn, then a real unload, after which Qt's caches must hold nothing of the library.
#include <bundleaddon.h>
#include <libraryprobe.h>

#include <consolememapi.h>

#include <QFontMetrics>
#include <QPointer>
#include <QTest>
#include <QWidget>

class tst_OutputPortAttAddOn : public QObject
{
    Q_OBJECT

private slots:
    void fontLookupsAfterAnUnload();
};

void tst_OutputPortAttAddOn::fontLookupsAfterAnUnload()
{
    TestLib::BundleAddOn plugIn("liborbix_outputportAtt_addon.dylib");
    QString error;
    QVERIFY2(plugIn.load(&error), qPrintable(error));
    IGenericEditorPluginInterface_orbix *addOn = plugIn.addOn;
    CConsoleMemAPI_orbix model;
    QCOMPARE(addOn->initialise(&model, nullptr), S_OK);

    HRESULT result = E_UNEXPECTED;
    QPointer<QWidget> window = addOn->createEditor(1, &result);
    QVERIFY(window);
    QCOMPARE(result, S_OK);
    // Drawn, so that the form's and the slot panels' fonts are looked up and cached.
    QVERIFY(!window->grab().isNull());
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QCOMPARE(addOn->Release(), 0u);
    QVERIFY(plugIn.library.unload());
    QVERIFY(!TestLib::libraryIsLoaded(plugIn.path));

    // The next window's fonts are looked up in the same cache.
    for (const char *family : {"Tarnhold Dot Font 1", "Tarnhold Dot Font 3", "Tarnhold Big Font"}) {
        QFont font(QString::fromLatin1(family));
        font.setPointSize(8);
        QVERIFY(QFontMetrics(font).height() > 0);
    }
    QWidget next;
    QVERIFY(!next.grab().isNull());
}

QTEST_MAIN(tst_OutputPortAttAddOn)
#include "tst_outputportattaddon.moc"

// The three patch page plug-ins as the bundle carries them: one entry each, opened by every
// patch window for a page of its own, and a Library button that opens the library at the
// page's own library page.
#include <bundleaddon.h>
#include <fakeclientservices.h>

#include <taddonentry.h>

#include <QAbstractButton>
#include <QTest>
#include <QUuid>
#include <QWidget>

#include <cstring>
#include <memory>

namespace {

// Records the windows the plug-in asks the editor to open.
class Services : public TestLib::FakeClientServices
{
public:
    // Notes the request and refuses it: the caller gets E_FAIL and a null window, so the test
    // needs no library window. A null class id is noted as a null QUuid.
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool) override
    {
        opened.append({classId ? *classId : QUuid(), entry});
        if (out)
            *out = nullptr;
        return E_FAIL;
    }
    QList<std::pair<QUuid, int>> opened;
};

} // namespace

// Runs the same checks on each plug-in, loaded from its own library file; what differs between
// them is in the data rows.
class tst_PatchPageAddOns : public QObject
{
    Q_OBJECT

private slots:
    void entries_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QUuid>("classId");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("libraryPage");
        QTest::newRow("input") << QByteArray("liborbix_inputpatch_addon.dylib")
                               << QUuid(QStringLiteral("{476D943C-48C1-45B5-BBE2-868F6D85BCD8}"))
                               << "InputPatch Editor" << 7;
        QTest::newRow("output") << QByteArray("liborbix_outputpatch_addon.dylib")
                                << QUuid(QStringLiteral("{5BDE2640-6FD6-45AB-B501-6A532D9324FF}"))
                                << "OutputPatch Editor" << 8;
        // The direct out page shares library page 7 with the input page; the output page uses 8.
        QTest::newRow("direct out") << QByteArray("liborbix_directoutpatch_addon.dylib")
                                    << QUuid(QStringLiteral("{60689D89-8CA3-4A49-93DB-1FB8AEAE22D2}"))
                                    << "DirectOutPatch Editor" << 7;
    }
    void entries()
    {
        QFETCH(QByteArray, file);
        QFETCH(QUuid, classId);
        QFETCH(int, libraryPage);
        Services services;
        TestLib::BundleAddOn plugIn(file.constData());
        QString error;
        QVERIFY2(plugIn.load(&error), qPrintable(error));
        IGenericEditorPluginInterface_orbix *addOn = plugIn.addOn;
        QCOMPARE(addOn->initialise(nullptr, &services), S_OK);

        QCOMPARE(addOn->getEntryCount(nullptr), 1);
        // Starts as neither S_OK nor E_FAIL, so the comparison below shows that getEntry wrote it.
        // Entries count from 1, which makes 2 the first number out of range.
        HRESULT result = E_UNEXPECTED;
        TAddOnEntry *entry = addOn->getEntry(1, &result);
        QVERIFY(entry);
        QCOMPARE(result, S_OK);
        QUuid entryClass;
        // The id is copied byte for byte into a QUuid so that it can be compared with the expected
        // one.
        std::memcpy(static_cast<void *>(&entryClass), &entry->classId, sizeof entryClass);
        QCOMPARE(entryClass, classId);
        QTEST(entry->caption ? *entry->caption : QString(), "caption");
        QVERIFY(!entry->menuPath);
        // Every patch window opens one of its own.
        QCOMPARE(int(entry->flags & kEntrySingleInstance), 0);
        // The entry is given back here, so everything read from it has to be read above this line.
        QCOMPARE(addOn->freeEntry(entry), S_OK);
        QCOMPARE(addOn->getEntry(2, &result), nullptr);
        QCOMPARE(result, E_FAIL);

        // The result still holds E_FAIL from the refused entry 2, so S_OK afterwards can come from
        // this call alone.
        std::unique_ptr<QWidget> window(addOn->createEditor(1, &result));
        QVERIFY(window);
        QCOMPARE(result, S_OK);
        auto *library = window->findChild<QAbstractButton *>(QStringLiteral("libraryButton"));
        QVERIFY(library);
        library->click();
        // The three plug-ins ask for the same window class; the entry number picks the page.
        // Comparing the whole list also shows that one click makes one request.
        const QUuid libraryWindow(QStringLiteral("{2180E9EA-0D61-4604-BE33-6FCC71E6F521}"));
        QCOMPARE(services.opened, (QList<std::pair<QUuid, int>>{{libraryWindow, libraryPage}}));
        QCOMPARE(addOn->createEditor(2, &result), nullptr);
        QCOMPARE(result, E_FAIL);

        // The window and whatever it left for deferred deletion go first, while the plug-in that
        // made them is still held; Release() must then report no references left.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(addOn->Release(), 0u);
    }
};

QTEST_MAIN(tst_PatchPageAddOns)
#include "tst_patchpageaddons.moc"

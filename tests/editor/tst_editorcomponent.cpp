// The editor component as the host sees it: the factory, the interfaces the component
// answers, and its disposal, which releases every plug-in before unloading it.
#include <comcount.h>
#include <appserveruses.h>
#include <fakememapi.h>
#include <sessiondocumentdouble.h>
#include <libraryprobe.h>

#include <compimpinitialise.h>
#include <editoriprefsquery.h>
#include <editorclassids.h>
#include <macloaderfactory.h>
#include <taddondescriptor.h>
#include <taddonlist.h>

#include <appserver.h>
#include <impinitialise.h>
#include <tdocusaveload_orbix.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// File name of the working fixture plug-in, looked up in the folder given by
// ORBIX_TEST_PLUGIN_DIR.
const QString kSmall = QStringLiteral("liborbix_fixture_small.dylib");

// IPersist, which the component does not answer on its own.
const V_GUID_orbix kIPersistIid{0x0000010C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// The aggregated interfaces, answered once their objects are part of the component.
const V_GUID_orbix kIMPServicesIid{0xFF804522, 0x7B40, 0x44D4, 0x8C, 0x42, 0xBE, 0xB6, 0x56, 0xA2, 0x81, 0x01};

// A folder with plug-in copies, and the component that loaded them.
class LoadedComponent
{
public:
    // Copies the fixture under different names, p0.dylib, p1.dylib and so on, so that one library
    // counts as several plug-ins and can be probed file by file. With 0 the folder stays empty and
    // the component has nothing to load.
    explicit LoadedComponent(int plugIns)
    {
        for (int i = 0; i < plugIns; ++i) {
            const QString file = m_dir.filePath(QStringLiteral("p%1.dylib").arg(i));
            QFile::copy(qEnvironmentVariable("ORBIX_TEST_PLUGIN_DIR") + '/' + kSmall, file);
            files.append(file);
        }
        // Creation takes two steps: the constructor, then initialise with the folder to scan. The
        // copies must be in place before the second step.
        component = new CompIMPInitialise;
        component->initialise(m_dir.path());
    }

    QStringList files;
    // Holds the creator's reference but has no destructor to give it back. Each test that uses
    // this class calls Release itself, since how and where that happens is what some of them
    // examine.
    CompIMPInitialise *component = nullptr;

private:
    // The folder is removed together with this object, so the copies exist for as long as a test
    // can still ask about them.
    QTemporaryDir m_dir;
};

using SessionDocument = TestLib::SessionDocumentDouble;

class DocumentModel final : public TestLib::FakeMemAPI
{
public:
    // Returns what the test has put in, including null for a model that has no document.
    QObject *documentObject() override { return document; }
    QObject *document = nullptr;
};

} // namespace

class tst_EditorComponent : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void factoryMakesComponentOnlyForItsType_data();
    void factoryMakesComponentOnlyForItsType();
    void queryInterface_data();
    void queryInterface();
    void creationLoadsPlugIns();
    void throwingPlugInFactoryIsPassedOver();
    void preferencesReachTheComponent();
    void sessionDocument_data();
    void sessionDocument();
    void lastReleaseOnGuiThreadDisposes();
    void lastReleaseOnOtherThreadDisposesOnGuiThread();
};

// Runs after each data row too. The wait processes events, which a disposal deferred to a timer
// needs in order to finish, so a component left over from one test cannot disturb the counts of
// the next.
void tst_EditorComponent::cleanup()
{
    // Every component made by a test is gone once its disposal has run.
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

void tst_EditorComponent::factoryMakesComponentOnlyForItsType_data()
{
    QTest::addColumn<V_GUID_orbix>("typeId");
    QTest::addColumn<bool>("made");
    QTest::newRow("IMPInitialise") << IID_IMPInitialise_orbix << true;
    QTest::newRow("property page") << kPropertyPageTypeId_orbix << true;
    QTest::newRow("IUnknown") << IID_IUnknown_orbix << false;
    // A class id names the component, not a type that the factory makes, so it is refused like an
    // unknown id.
    QTest::newRow("component class id") << CLSID_OrbixEditorComponent << false;
    QTest::newRow("IMPServices") << kIMPServicesIid << false;
    QTest::newRow("zero") << V_GUID_orbix{} << false;
}

void tst_EditorComponent::factoryMakesComponentOnlyForItsType()
{
    QFETCH(V_GUID_orbix, typeId);
    QFETCH(bool, made);
    // The factory returns an untyped pointer. For both accepted types it can be used as IUnknown,
    // and the caller owns the one reference it carries.
    auto *object = static_cast<IUnknown *>(MacLoaderFactory(nullptr, typeId));
    QCOMPARE(object != nullptr, made);
    if (!object) {
        QCOMPARE(TestLib::appServerUses(), 0); // nothing was made
        return;
    }
    QCOMPARE(TestLib::countOf(object), 1L);
    // One use of the application server stands for one living component, which is how these tests
    // notice a component that stays behind.
    QCOMPARE(TestLib::appServerUses(), 1);
    object->Release();
}

void tst_EditorComponent::queryInterface_data()
{
    QTest::addColumn<V_GUID_orbix>("iid");
    QTest::addColumn<bool>("answered");
    QTest::newRow("IUnknown") << IID_IUnknown_orbix << true;
    QTest::newRow("IMPInitialise") << IID_IMPInitialise_orbix << true;
    QTest::newRow("IPersist") << kIPersistIid << false;
    QTest::newRow("component class id") << CLSID_OrbixEditorComponent << false;
}

void tst_EditorComponent::queryInterface()
{
    QFETCH(V_GUID_orbix, iid);
    QFETCH(bool, answered);
    LoadedComponent loaded(0);
    IMPInitialise *component = loaded.component;
    // Starts as something other than null, so the null expected on a refusal must have been
    // written by the call.
    void *out = &loaded;
    QCOMPARE(component->QueryInterface(iid, &out), answered ? S_OK : E_NOINTERFACE);
    QCOMPARE(out, answered ? static_cast<void *>(component) : nullptr);
    // A successful query adds a reference for the caller, given back just below. A refusal must
    // not change the count.
    QCOMPARE(TestLib::countOf(component), answered ? 2L : 1L);
    if (answered)
        static_cast<IUnknown *>(out)->Release();
    // A missing out pointer is reported as an invalid argument even for an id the component would
    // answer. The final Release returning 0 shows that this call left no reference behind.
    QCOMPARE(component->QueryInterface(iid, nullptr), E_INVALIDARG);
    QCOMPARE(component->Release(), ULONG(0));
}

void tst_EditorComponent::creationLoadsPlugIns()
{
    // Three copies of the same library must give three list entries: plug-ins are not merged
    // because their contents are equal.
    LoadedComponent loaded(3);
    QCOMPARE(loaded.component->plugInList()->size(), 3);
    QVERIFY(loaded.component->preferences());
    // The preferences exist from creation, but the console model does not come with it.
    QCOMPARE(loaded.component->consoleModel(), nullptr);
    loaded.component->Release();
}

void tst_EditorComponent::throwingPlugInFactoryIsPassedOver()
{
    // What the factory throws stays in the scan: the component is made with the rest.
    QTemporaryDir dir;
    const QString plugIns = qEnvironmentVariable("ORBIX_TEST_PLUGIN_DIR") + '/';
    // The two names tell later which library survived: a.dylib has the throwing factory and
    // b.dylib is the working one.
    QVERIFY(QFile::copy(plugIns + QStringLiteral("broken/liborbix_fixture_throwingfactory.dylib"),
                        dir.filePath(QStringLiteral("a.dylib"))));
    QVERIFY(QFile::copy(plugIns + kSmall, dir.filePath(QStringLiteral("b.dylib"))));
    auto *component = new CompIMPInitialise;
    component->initialise(dir.path());
    // Only the working plug-in is listed. The checks below add that it is b.dylib and that the
    // failed library does not stay loaded.
    QCOMPARE(component->plugInList()->size(), 1);
    QVERIFY(component->plugInList()->at(0)->library->fileName().endsWith(QStringLiteral("b.dylib")));
    QVERIFY(!TestLib::libraryIsLoaded(dir.filePath(QStringLiteral("a.dylib"))));
    component->Release();
}

void tst_EditorComponent::preferencesReachTheComponent()
{
    LoadedComponent loaded(0);
    int colorChanges = 0;
    // Set before the values so that neither change can be missed. Two values are written but one
    // call is expected, so not every preference write may run the hook.
    loaded.component->setSystemColorHook([&] { ++colorChanges; });
    EditorIPrefsQuery *prefs = loaded.component->preferences();
    prefs->setValue(24, 100);
    prefs->setValue(22, 0);
    QCOMPARE(colorChanges, 1);
    // Filled with a pointer to start with, so it holds a defined value when the unconnected query
    // fails.
    void *host = &loaded;
    QCOMPARE(prefs->queryHostInterface(&host), E_FAIL); // not connected
    // Without a session document the answer is false, not an error.
    QCOMPARE(loaded.component->documentDirty(), false);
    loaded.component->Release();
}

void tst_EditorComponent::sessionDocument_data()
{
    QTest::addColumn<int>("kind"); // 0 no model, 1 no document, 2 plain object, 3 document
    QTest::addColumn<bool>("found");
    QTest::newRow("no model") << 0 << false;
    QTest::newRow("no document") << 1 << false;
    QTest::newRow("not a document") << 2 << false;
    QTest::newRow("document") << 3 << true;
}

void tst_EditorComponent::sessionDocument()
{
    QFETCH(int, kind);
    QFETCH(bool, found);
    DocumentModel model;
    QObject plain;
    SessionDocument document;
    // Kinds 0 and 1 both leave the document null. They differ in the next call, where kind 0
    // passes no model at all and kind 1 passes a model whose document is null.
    model.document = kind == 2 ? &plain : kind == 3 ? static_cast<QObject *>(&document) : nullptr;
    NS_Utilities::TDocuSaveLoad_orbix *seen = CompIMPInitialise::sessionDocument(kind ? &model : nullptr);
    // The expected pointer is converted to the interface type first, because that base may lie at
    // another address than the start of the double.
    QCOMPARE(seen, found ? static_cast<NS_Utilities::TDocuSaveLoad_orbix *>(&document) : nullptr);
}

void tst_EditorComponent::lastReleaseOnGuiThreadDisposes()
{
    LoadedComponent loaded(2);
    // Confirms that the libraries were loaded beforehand. Without it, the checks after the Release
    // would also pass if loading had never worked.
    for (const QString &file : std::as_const(loaded.files))
        QVERIFY(TestLib::libraryIsLoaded(file));
    QCOMPARE(loaded.component->Release(), ULONG(0));
    // The plug-ins are gone before Release returns; the component at the next
    // zero-delay timer.
    for (const QString &file : std::as_const(loaded.files))
        QVERIFY2(!TestLib::libraryIsLoaded(file), qPrintable(file));
    // The component may still be read although Release returned 0, because its deletion waits for
    // the event loop. No events may be processed between the Release and these two checks.
    QVERIFY(loaded.component->disposing());
    QCOMPARE(TestLib::appServerUses(), 1);
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

void tst_EditorComponent::lastReleaseOnOtherThreadDisposesOnGuiThread()
{
    LoadedComponent loaded(2);
    // The join blocks the GUI thread until the other thread is done, so Release there must hand
    // the disposal over and return. Waiting for the GUI thread would be a deadlock.
    std::thread host([&] { loaded.component->Release(); });
    host.join();
    // Processing events lets the GUI thread carry out the disposal. The files are checked only
    // afterwards, since they may still be loaded when the join returns.
    QTRY_COMPARE(TestLib::appServerUses(), 0);
    for (const QString &file : std::as_const(loaded.files))
        QVERIFY2(!TestLib::libraryIsLoaded(file), qPrintable(file));
}

QTEST_MAIN(tst_EditorComponent)
#include "tst_editorcomponent.moc"

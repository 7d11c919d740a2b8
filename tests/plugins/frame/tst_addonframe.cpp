// The fixture plug-ins, loaded with QLibrary as the editor loads them: the frame's object,
// its entries and windows, its pictures, and a real unload after the last release.
#include "fixtureids.h"

#include <comcount.h>
#include <fixtureplugins.h>
#include <libraryprobe.h>

#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>
#include <picturerepository.h>
#include <taddonentry.h>

#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QKeySequence>
#include <QLibrary>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTest>
#include <QUuid>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// Neither fixture answers to this id.
const V_GUID_orbix kOtherIid{0x12345678, 0x9ABC, 0xDEF0, 1, 2, 3, 4, 5, 6, 7, 8};

// This copy has a subfolder, a space and an upper-case suffix in its path. It registers the same
// picture folder as the small fixture, which copiesShareTheirPictureFolder relies on.
const QString kNamed = QStringLiteral("named/Named Copy.DYLIB");

// Resource paths, not disk paths: the files in them exist only while a library that carries them
// is loaded.
const QString kFullPictures = QStringLiteral(":/orbix/fixtureFull/pictures");
const QString kSmallPictures = QStringLiteral(":/orbix/fixtureSmall/pictures");

// A loaded plug-in library with its factory. Objects made from it are released before it
// goes; the destructor unloads what a failed test left loaded.
class Plugin
{
public:
    explicit Plugin(const QString &file)
        : m_path(TestLib::fixturePluginPath(file))
        , m_library(m_path)
    {
    }
    // QLibrary does not unload in its own destructor, so it is done here. Guards and smart
    // pointers declared after a Plugin are destroyed before it, which lets their Release and
    // freeEntry calls run while the library's code is still mapped.
    ~Plugin()
    {
        if (m_library.isLoaded())
            m_library.unload();
    }

    // False means either that the library could not be loaded or that it has no factory symbol. In
    // the second case it stays loaded until the destructor runs.
    bool load()
    {
        if (!m_library.load())
            return false;
        // resolve gives an untyped function pointer. The cast has to name the exported function's
        // real signature, as nothing checks it.
        m_factory = reinterpret_cast<OrbixFactoryFunction>(m_library.resolve(kOrbixFactorySymbol));
        return m_factory != nullptr;
    }
    // Needs a successful load() before it, since the pointer is called unchecked. The caller owns
    // one reference to the result, which is null for a factory that makes nothing.
    IGenericEditorPluginInterface_orbix *create() const { return m_factory(); }
    // Release all objects and delete all windows of the library first: their code goes with it.
    // The factory pointer is not to be used afterwards either.
    bool unload() { return m_library.unload(); }
    QString path() const { return m_path; }
    QString errorString() const { return m_library.errorString(); }

private:
    // Has to stay above m_library: members are initialised in order of declaration, and m_library
    // is built from this path.
    QString m_path;
    QLibrary m_library;
    OrbixFactoryFunction m_factory = nullptr;
};

// One row per good fixture plug-in.
void addFixtureRows()
{
    // The rows below fill this one column, so a data function that calls this cannot add columns
    // of its own.
    QTest::addColumn<QString>("file");
    QTest::newRow("full") << TestLib::kFixtureFull;
    QTest::newRow("small") << TestLib::kFixtureSmall;
}

// Gives a record back to the object that made it instead of deleting it directly, so that the
// strings the record owns go with it.
struct EntryDeleter
{
    // Not counted, so the object has to outlive the EntryPtr. Tests get this by declaring the
    // release guard before the pointers.
    IGenericEditorPluginInterface_orbix *addOn;
    // std::unique_ptr does not call its deleter for null, so a refused entry does not reach
    // freeEntry, which answers null with E_FAIL.
    void operator()(TAddOnEntry *entry) const { addOn->freeEntry(entry); }
};
using EntryPtr = std::unique_ptr<TAddOnEntry, EntryDeleter>;

// Turns a textual id into the QUuid whose memory matches the class id bytes of a record. entries()
// copies the record's bytes into a QUuid in the same way, so the two can be compared directly.
QUuid nativeUuid(const V_GUID_orbix &textual)
{
    const V_GUID_orbix native = swapGuidByteOrder(textual);
    QUuid uuid;
    // The copy below fills the whole object and would run past it or leave a part unset if the
    // sizes ever differed.
    static_assert(sizeof uuid == sizeof native.bytes);
    std::memcpy(static_cast<void *>(&uuid), native.bytes, sizeof native.bytes);
    return uuid;
}

// Everything written to stderr while it lives.
class StderrCapture
{
public:
    // Redirects the file descriptor and not a stream object, so text written by a loaded library
    // is caught as well, whatever stream it uses.
    StderrCapture()
    {
        m_file.open();
        // Text already buffered belongs to the old target and has to leave before the descriptor
        // is switched.
        std::fflush(stderr);
        // Keeps a second descriptor on the old target; once dup2 has replaced the first, this is
        // the way back.
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    // Ends the capture: whatever is written later goes to the real stderr. Empty lines are
    // dropped, so "a\n\nb\n" gives a and b.
    QStringList lines()
    {
        restore();
        // The redirected descriptor shares its file position with m_file, so after the writes the
        // position is at the end and reading from there would give nothing.
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

private:
    void restore()
    {
        // The second call finds -1 and does nothing, which happens whenever lines() has run before
        // the destructor.
        if (m_saved < 0)
            return;
        // Text still in the buffer has to reach the file first, or it would come out on the real
        // stderr and be missing from the capture.
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        // The old target is back on its own descriptor, so the spare one is closed and does not
        // leak.
        close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// The tests share one process. Some check before loading that a library or its picture folder is
// absent, so a test that leaves either behind makes later ones fail.
class tst_AddOnFrame : public QObject
{
    Q_OBJECT

private slots:
    void factoryMakesIndependentObjects_data();
    void factoryMakesIndependentObjects();
    void queryInterface_data();
    void queryInterface();
    void addRefAndRelease();
    void entryCount_data();
    void entryCount();
    void entries_data();
    void entries();
    void freeEntry();
    void secondInitialiseRegistersNothingNew();
    void initialiseOnAnotherThreadMakesNoPixmap();
    void picturesLiveWithTheLibrary();
    void createEditor_data();
    void createEditor();
    void editorExtensionsCrossCast_data();
    void editorExtensionsCrossCast();
    void pagesStateAndObjects();
    void unloadsAfterLastRelease_data();
    void unloadsAfterLastRelease();
    void brokenFactories();
    void namedCopy();
    void copiesShareTheirPictureFolder();
    void noUniqueSymbols_data();
    void noUniqueSymbols();
    void bundlePlugInsHaveNoUniqueSymbols();
    void traceTexts();
};

void tst_AddOnFrame::factoryMakesIndependentObjects_data()
{
    addFixtureRows();
}

void tst_AddOnFrame::factoryMakesIndependentObjects()
{
    QFETCH(QString, file);
    Plugin plugin(file);
    QVERIFY2(plugin.load(), qPrintable(plugin.errorString()));
    IGenericEditorPluginInterface_orbix *first = plugin.create();
    IGenericEditorPluginInterface_orbix *second = plugin.create();
    QVERIFY(first && second);
    QVERIFY(first != second);
    QCOMPARE(TestLib::countOf(first), 1);
    QCOMPARE(TestLib::countOf(second), 1);
    QCOMPARE(first->Release(), 0ul);
    // The second object still has its own count of 1 after the first has gone, so the factory does
    // not hand out one shared object.
    QCOMPARE(TestLib::countOf(second), 1);
    QCOMPARE(second->Release(), 0ul);
    QVERIFY(plugin.unload());
}

void tst_AddOnFrame::queryInterface_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<V_GUID_orbix>("iid");
    QTest::addColumn<bool>("answered");
    // Four ids for each of the two fixtures make eight rows; only the two textual ids of known
    // interfaces are answered.
    for (const QString &file : {TestLib::kFixtureFull, TestLib::kFixtureSmall}) {
        const QByteArray name = file.toLatin1();
        QTest::addRow("%s IUnknown", name.constData()) << file << IID_IUnknown_orbix << true;
        QTest::addRow("%s plug-in", name.constData()) << file << IID_IGenericEditorPluginInterface_orbix << true;
        QTest::addRow("%s other", name.constData()) << file << kOtherIid << false;
        // The native layout of the plug-in id is another id.
        QTest::addRow("%s swapped plug-in", name.constData())
            << file << swapGuidByteOrder(IID_IGenericEditorPluginInterface_orbix) << false;
    }
}

void tst_AddOnFrame::queryInterface()
{
    QFETCH(QString, file);
    QFETCH(V_GUID_orbix, iid);
    QFETCH(bool, answered);
    Plugin plugin(file);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    // A failed QCOMPARE returns from the function at once. The guard releases the object on that
    // path too, and does so before the Plugin declared above it unloads the library.
    auto release = qScopeGuard([&] { addOn->Release(); });

    // A junk value that is not null: a refusal has to clear the pointer, and with null here that
    // could not be seen.
    void *found = reinterpret_cast<void *>(0x1);
    const HRESULT hr = addOn->QueryInterface(iid, &found);
    if (answered) {
        QCOMPARE(hr, S_OK);
        // One interface table: every id leads to the same pointer.
        QCOMPARE(found, static_cast<void *>(addOn));
        QCOMPARE(TestLib::countOf(addOn), 2);
        // Gives back the reference that QueryInterface added; the guard drops the one from the
        // factory.
        addOn->Release();
    } else {
        QCOMPARE(hr, E_NOINTERFACE);
        QCOMPARE(found, nullptr);
        QCOMPARE(TestLib::countOf(addOn), 1);
    }
    // Runs for refused ids too, so a missing out pointer takes precedence over E_NOINTERFACE.
    QCOMPARE(addOn->QueryInterface(iid, nullptr), E_INVALIDARG);
}

void tst_AddOnFrame::addRefAndRelease()
{
    Plugin plugin(TestLib::kFixtureFull);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    QCOMPARE(addOn->initialise(nullptr, nullptr), S_OK);
    // The folder gets registered by initialise, not by loading the library or making the object.
    QVERIFY(NS_Utilities::pictureFolders().contains(kFullPictures));

    QCOMPARE(addOn->AddRef(), 2ul);
    QCOMPARE(addOn->Release(), 1ul);
    // The last release ends the object, and with it the library's picture registration.
    QCOMPARE(addOn->Release(), 0ul);
    QVERIFY(!NS_Utilities::pictureFolders().contains(kFullPictures));
    QVERIFY(plugin.unload());
}

void tst_AddOnFrame::entryCount_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::newRow("full") << TestLib::kFixtureFull << 3;
    QTest::newRow("small") << TestLib::kFixtureSmall << 1;
}

void tst_AddOnFrame::entryCount()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    Plugin plugin(file);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    auto release = qScopeGuard([&] { addOn->Release(); });
    HRESULT hr = E_UNEXPECTED;
    QCOMPARE(addOn->getEntryCount(&hr), count);
    QCOMPARE(hr, S_OK);
    // The result pointer is optional; the count must be the same without it.
    QCOMPARE(addOn->getEntryCount(nullptr), count);
}

void tst_AddOnFrame::entries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QUuid>("classId");
    QTest::addColumn<QString>("caption");
    // A null string stands for a record without a menu path, which entries() tells apart from an
    // empty one.
    QTest::addColumn<QString>("menuPath"); // null: none
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("menuOrder");
    QTest::addColumn<int>("itemOrder");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("tagValue");
    QTest::addColumn<int>("windowId");
    QTest::addColumn<int>("pageId");

    // Rows for indices without an entry still have to give every column a value. entries() returns
    // before it fetches these, so the fillers are not compared.
    const QUuid none;
    // Entries count from 1, so 0 lies outside. With three entries in the full fixture, 4 is the
    // first index past the end.
    QTest::newRow("full 0") << TestLib::kFixtureFull << 0 << false << none << QString() << QString() << QKeySequence()
                            << 0 << 0 << 0 << QByteArray() << 0 << 0 << 0;
    QTest::newRow("full 1") << TestLib::kFixtureFull << 1 << true << nativeUuid(kFixtureWindowClassId) << "Fixture Window"
                            << "&Windows[/]Fixture[/]Window" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F)
                            << 300 << 100 << int(kEntrySingleInstance) << QByteArray("FIXWIN__") << 7 << 1 << 1;
    // Flags combine by bitwise or, and the cast brings the result to the type of the column.
    QTest::newRow("full 2") << TestLib::kFixtureFull << 2 << true << nativeUuid(kFixtureDialogClassId) << "Fixture Dialog"
                            << "&File[/]Fixture Dialog..." << QKeySequence() << 100 << 500
                            << int(kEntryModalDialog | kEntryReturnDialog | kEntrySeparatorBefore)
                            << QByteArray() << 0 << 2 << 0;
    // The over-long tag comes out cut to eight characters.
    QTest::newRow("full 3") << TestLib::kFixtureFull << 3 << true << nativeUuid(kFixtureWindowClassId)
                            << "Fixture Window Page 2" << QString() << QKeySequence() << 2900 << 2900
                            << int(kEntrySingleInstance | kEntryOpenWithAll) << QByteArray("FIXPAGE2") << 0
                            << 1 << 2;
    QTest::newRow("full 4") << TestLib::kFixtureFull << 4 << false << none << QString() << QString() << QKeySequence()
                            << 0 << 0 << 0 << QByteArray() << 0 << 0 << 0;
    QTest::newRow("small 0") << TestLib::kFixtureSmall << 0 << false << none << QString() << QString() << QKeySequence()
                             << 0 << 0 << 0 << QByteArray() << 0 << 0 << 0;
    // This entry has neither shortcut nor tag. freeEntry() depends on the missing shortcut when it
    // strips the record by hand.
    QTest::newRow("small 1") << TestLib::kFixtureSmall << 1 << true << nativeUuid(kFixtureSmallClassId) << "FixtureSmall"
                             << "&Windows[/]System[/]Fixture Small" << QKeySequence() << 300 << 1400
                             << int(kEntrySingleInstance) << QByteArray() << 0 << 0 << 0;
    QTest::newRow("small 2") << TestLib::kFixtureSmall << 2 << false << none << QString() << QString() << QKeySequence()
                             << 0 << 0 << 0 << QByteArray() << 0 << 0 << 0;
    QTest::newRow("small -1") << TestLib::kFixtureSmall << -1 << false << none << QString() << QString() << QKeySequence()
                              << 0 << 0 << 0 << QByteArray() << 0 << 0 << 0;
}

void tst_AddOnFrame::entries()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(bool, exists);
    Plugin plugin(file);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    auto release = qScopeGuard([&] { addOn->Release(); });

    HRESULT hr = E_UNEXPECTED;
    // Declared after the release guard, so the records are freed before the object that has to
    // free them is released.
    EntryPtr entry(addOn->getEntry(index, &hr), EntryDeleter{addOn});
    HRESULT menuHr = E_UNEXPECTED;
    EntryPtr menuEntry(addOn->getMenuEntry(index, &menuHr), EntryDeleter{addOn});
    // The editor passes no result pointer.
    EntryPtr unasked(addOn->getEntry(index, nullptr), EntryDeleter{addOn});
    // An index out of range gives null and E_FAIL from both getters, and plain null when no result
    // pointer is passed.
    if (!exists) {
        QCOMPARE(entry.get(), nullptr);
        QCOMPARE(hr, E_FAIL);
        QCOMPARE(menuEntry.get(), nullptr);
        QCOMPARE(menuHr, E_FAIL);
        QCOMPARE(unasked.get(), nullptr);
        return;
    }
    QFETCH(QUuid, classId);
    QFETCH(QString, caption);
    QFETCH(QString, menuPath);
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, menuOrder);
    QFETCH(int, itemOrder);
    QFETCH(int, flags);
    QFETCH(QByteArray, tag);
    QFETCH(int, tagValue);
    QFETCH(int, windowId);
    QFETCH(int, pageId);

    QCOMPARE(hr, S_OK);
    QVERIFY(unasked);
    // Every call makes a fresh record.
    QVERIFY(entry.get() != unasked.get());
    for (TAddOnEntry *record : {entry.get(), menuEntry.get()}) {
        QVERIFY(record);
        QUuid uuid;
        // The bytes are taken as they lie in the record, without a swap: the expected value was
        // already brought to native order by nativeUuid.
        std::memcpy(static_cast<void *>(&uuid), record->classId.bytes, sizeof record->classId.bytes);
        QCOMPARE(uuid, classId);
        QCOMPARE(record->server, nullptr);
        QVERIFY(record->caption);
        QCOMPARE(*record->caption, caption);
        QCOMPARE(record->menuPath ? *record->menuPath : QString(), menuPath);
        // A null and an empty QString compare equal, so the line above cannot tell a missing path
        // from an empty one. For "full 3" both sides are true here.
        QCOMPARE(record->menuPath == nullptr, menuPath.isNull());
        QCOMPARE(record->shortcut ? *record->shortcut : QKeySequence(), shortcut);
        QCOMPARE(record->shortcut == nullptr, shortcut.isEmpty());
        QCOMPARE(int(record->menuOrder), menuOrder);
        QCOMPARE(int(record->itemOrder), itemOrder);
        QCOMPARE(int(record->flags), flags);
        // The view's length is passed on, so the comparison covers exactly the characters that
        // addOnEntryTag reports.
        QCOMPARE(QByteArray(addOnEntryTag(*record).data(), int(addOnEntryTag(*record).size())), tag);
        // The last byte stays zero even when all eight characters are used, as in FIXPAGE2, so the
        // tag can be read as a C string.
        QCOMPARE(record->tag[sizeof record->tag - 1], '\0');
        // QCOMPARE wants one type on both sides, and the literal 0 alone would be an int.
        QCOMPARE(record->reserved, short(0));
        QCOMPARE(record->tagValue, tagValue);
        QCOMPARE(record->windowId, windowId);
        QCOMPARE(record->pageId, pageId);
        QCOMPARE(record->menuId, -1);
        QCOMPARE(record->itemId, -1);
    }
    QCOMPARE(menuHr, S_OK);
}

void tst_AddOnFrame::freeEntry()
{
    Plugin plugin(TestLib::kFixtureSmall);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    auto release = qScopeGuard([&] { addOn->Release(); });

    // Null is reported as a failure here, unlike in freeAddOnEntryMembers, which accepts it
    // quietly.
    QCOMPARE(addOn->freeEntry(nullptr), E_FAIL);
    // A record whose caption, shortcut and menu path are all null: only the record goes.
    TAddOnEntry *bare = addOn->getEntry(1, nullptr);
    QVERIFY(bare);
    // The small fixture's entry has no shortcut, so these two are all it owns. They are nulled
    // after the delete because freeEntry would otherwise delete them a second time.
    delete bare->caption;
    delete bare->menuPath;
    bare->caption = nullptr;
    bare->menuPath = nullptr;
    QCOMPARE(addOn->freeEntry(bare), S_OK);
    // A filled record: everything it owns goes with it (the sanitizer sees leaks).
    QCOMPARE(addOn->freeEntry(addOn->getEntry(1, nullptr)), S_OK);
}

void tst_AddOnFrame::secondInitialiseRegistersNothingNew()
{
    Plugin plugin(TestLib::kFixtureFull);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *first = plugin.create();
    IGenericEditorPluginInterface_orbix *second = plugin.create();
    // The lists are compared with this snapshot, so folders registered by something else do not
    // disturb the test.
    const QStringList before = NS_Utilities::pictureFolders();
    QVERIFY(!before.contains(kFullPictures));

    QCOMPARE(first->initialise(nullptr, nullptr), S_OK);
    const QStringList registered = NS_Utilities::pictureFolders();
    // Exactly one folder is added, and at the end of the list.
    QCOMPARE(registered, before + QStringList{kFullPictures});
    QVERIFY(!NS_Utilities::findPicture(QStringLiteral("fixture_full.png")).isEmpty());

    // Initialising the same object twice must not count twice either: otherwise its single release
    // further down would leave the folder registered.
    QCOMPARE(first->initialise(nullptr, nullptr), S_OK);
    QCOMPARE(NS_Utilities::pictureFolders(), registered);
    // A second object of the same library shares the registration...
    QCOMPARE(second->initialise(nullptr, nullptr), S_OK);
    QCOMPARE(NS_Utilities::pictureFolders(), registered);
    // ...which lasts until the last of them is gone.
    QCOMPARE(first->Release(), 0ul);
    QCOMPARE(NS_Utilities::pictureFolders(), registered);
    QCOMPARE(second->Release(), 0ul);
    // The registration follows the last initialised object, not the library, which is still loaded
    // here.
    QCOMPARE(NS_Utilities::pictureFolders(), before);
    QVERIFY(plugin.unload());
}

namespace {
// At namespace scope because a Qt message handler is a plain function and cannot carry state. The
// handler runs on the connecting thread and the test reads the list after the join, so no lock is
// needed.
QStringList capturedWarnings;
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings, critical and fatal messages are kept; debug and info messages are dropped. Nothing
    // is passed on to the earlier handler.
    if (type != QtDebugMsg && type != QtInfoMsg)
        capturedWarnings.append(message);
}
} // namespace

void tst_AddOnFrame::initialiseOnAnotherThreadMakesNoPixmap()
{
    // The host may connect on a thread of its own; a pixmap made there makes Qt warn.
    Plugin plugin(TestLib::kFixtureSmall);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    capturedWarnings.clear();
    // Installed after the library is loaded and the object made, so only messages from initialise
    // count.
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    HRESULT hr = E_UNEXPECTED;
    std::thread connectThread([&] { hr = addOn->initialise(nullptr, nullptr); });
    // hr and the captured list are written on the other thread; the join has to come before either
    // is read.
    connectThread.join();
    // Put back before the first check, because a failed check returns at once and would leave the
    // capturing handler in place.
    qInstallMessageHandler(previous);
    QCOMPARE(hr, S_OK);
    QCOMPARE(capturedWarnings, QStringList());
    // The picture can be found although no pixmap was made: the lookup gives a path and needs no
    // image.
    QVERIFY(!NS_Utilities::findPicture(QStringLiteral("fixture_small.png")).isEmpty());
    QCOMPARE(addOn->Release(), 0ul);
    QVERIFY(plugin.unload());
}

void tst_AddOnFrame::picturesLiveWithTheLibrary()
{
    const QString resource = kSmallPictures + QStringLiteral("/fixture_small.png");
    // Shows that no other test has left a library with these resources loaded; otherwise the
    // checks after loading would prove nothing.
    QVERIFY(!QFile::exists(resource));
    Plugin plugin(TestLib::kFixtureSmall);
    QVERIFY(plugin.load());
    // The resources arrive with the load itself, before an object exists. Looking them up by bare
    // name needs the registration made by initialise.
    QVERIFY(QFile::exists(resource));
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    // Found by name only once the plug-in is initialised.
    QCOMPARE(NS_Utilities::findPicture(QStringLiteral("fixture_small.png")), QString());
    QCOMPARE(addOn->initialise(nullptr, nullptr), S_OK);
    QCOMPARE(NS_Utilities::findPicture(QStringLiteral("fixture_small.png")), resource);
    // The image is decoded into memory of its own, so it may live past the unload below.
    QImage picture(NS_Utilities::findPicture(QStringLiteral("fixture_small.png")));
    QCOMPARE(picture.size(), QSize(16, 16));
    QCOMPARE(addOn->Release(), 0ul);
    QVERIFY(plugin.unload());
    // The name lookup and the resource are checked apart: the release ends the first, the unload
    // the second.
    QCOMPARE(NS_Utilities::findPicture(QStringLiteral("fixture_small.png")), QString());
    QVERIFY(!QFile::exists(resource));
}

void tst_AddOnFrame::createEditor_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("windowId");
    QTest::addColumn<QString>("kind"); // "", "window" or "dialog"
    QTest::newRow("full 1") << TestLib::kFixtureFull << 1 << "window";
    QTest::newRow("full 2") << TestLib::kFixtureFull << 2 << "dialog";
    // The number is a window id and not an entry index. Entry 3 exists but opens window 1, and
    // there is no window 3.
    QTest::newRow("full 3") << TestLib::kFixtureFull << 3 << "";
    QTest::newRow("full 0") << TestLib::kFixtureFull << 0 << "";
    QTest::newRow("small 1") << TestLib::kFixtureSmall << 1 << "window";
    QTest::newRow("small 2") << TestLib::kFixtureSmall << 2 << "";
}

void tst_AddOnFrame::createEditor()
{
    QFETCH(QString, file);
    QFETCH(int, windowId);
    QFETCH(QString, kind);
    Plugin plugin(file);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    auto release = qScopeGuard([&] { addOn->Release(); });

    HRESULT hr = E_UNEXPECTED;
    // QPointer turns null when the widget is deleted elsewhere, which is how the test below sees
    // that closing a window ends it.
    QPointer<QWidget> window = addOn->createEditor(windowId, &hr);
    if (kind.isEmpty()) {
        QCOMPARE(window.data(), nullptr);
        QCOMPARE(hr, E_FAIL);
        return;
    }
    QCOMPARE(hr, S_OK);
    QVERIFY(window);
    // No parent is set, so no other widget will delete the window.
    QCOMPARE(window->parentWidget(), nullptr);
    const bool dialog = kind == QLatin1String("dialog");
    QCOMPARE(qobject_cast<QDialog *>(window.data()) != nullptr, dialog);
    // A window dies when it is closed; a dialog is deleted by whoever ran it.
    QCOMPARE(window->testAttribute(Qt::WA_DeleteOnClose), !dialog);
    if (dialog) {
        // Closing a dialog would only hide it, since WA_DeleteOnClose is off, so the test deletes
        // it as its owner.
        delete window.data();
    } else {
        window->show();
        window->close();
        // Closing only schedules the deletion, and QTRY_VERIFY runs the event loop until it
        // happens. It has to be over before the library goes, as the window's destructor is code
        // of that library.
        QTRY_VERIFY(window.isNull());
    }
}

void tst_AddOnFrame::editorExtensionsCrossCast_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("widget"); // "editor", "plain" or "null"
    QTest::addColumn<bool>("found");
    QTest::addColumn<HRESULT>("result");
    // The full object reports S_OK in every case; the small one E_FAIL when nothing is found.
    QTest::newRow("full editor") << TestLib::kFixtureFull << "editor" << true << S_OK;
    QTest::newRow("full plain") << TestLib::kFixtureFull << "plain" << false << S_OK;
    QTest::newRow("full null") << TestLib::kFixtureFull << "null" << false << S_OK;
    QTest::newRow("small editor") << TestLib::kFixtureSmall << "editor" << true << S_OK;
    QTest::newRow("small plain") << TestLib::kFixtureSmall << "plain" << false << E_FAIL;
    QTest::newRow("small null") << TestLib::kFixtureSmall << "null" << false << E_FAIL;
}

void tst_AddOnFrame::editorExtensionsCrossCast()
{
    QFETCH(QString, file);
    QFETCH(QString, widget);
    QFETCH(bool, found);
    QFETCH(HRESULT, result);
    Plugin plugin(file);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    auto release = qScopeGuard([&] { addOn->Release(); });

    // Declared after the guard and the Plugin, so the window is destroyed first, while its owner
    // and its code are still there. It stays null for the "null" rows.
    std::unique_ptr<QWidget> window;
    if (widget == QLatin1String("editor"))
        window.reset(addOn->createEditor(1, nullptr));
    else if (widget == QLatin1String("plain"))
        window = std::make_unique<QWidget>();

    HRESULT hr = E_UNEXPECTED;
    // The pointer is another view of the same widget and carries no ownership; the widget stays
    // with the unique_ptr.
    IEditorExtensions_orbix *extensions = addOn->getEditorExtensions(window.get(), &hr);
    QCOMPARE(hr, result);
    QCOMPARE(addOn->getEditorExtensions(window.get(), nullptr), extensions);
    QCOMPARE(extensions != nullptr, found);
    if (!found)
        return;
    // And back: the interface leads to the very widget.
    QCOMPARE(dynamic_cast<QWidget *>(extensions), window.get());
    // The editor's own cast agrees with the plug-in's.
    QCOMPARE(dynamic_cast<IEditorExtensions_orbix *>(window.get()), extensions);
    QVERIFY(dynamic_cast<IPersistPrivateData_orbix *>(window.get()));
    // getAddOn hands out the owner without adding a reference, so the test must not release it.
    // The count of 1 below confirms this.
    IGenericEditorPluginInterface_orbix *owner = nullptr;
    QCOMPARE(extensions->getAddOn(&owner), S_OK);
    QCOMPARE(owner, addOn);
    // Not counted.
    QCOMPARE(TestLib::countOf(addOn), 1);
    QCOMPARE(extensions->setMemAPI(nullptr), S_OK);
    QCOMPARE(extensions->execute(), E_NOTIMPL);
}

void tst_AddOnFrame::pagesStateAndObjects()
{
    Plugin plugin(TestLib::kFixtureFull);
    QVERIFY(plugin.load());
    IGenericEditorPluginInterface_orbix *full = plugin.create();
    // Each object gets a guard right after it is made, so a failure while loading the second
    // fixture still releases the first.
    auto releaseFull = qScopeGuard([&] { full->Release(); });
    Plugin smallPlugin(TestLib::kFixtureSmall);
    QVERIFY(smallPlugin.load());
    IGenericEditorPluginInterface_orbix *small = smallPlugin.create();
    auto releaseSmall = qScopeGuard([&] { small->Release(); });

    for (IGenericEditorPluginInterface_orbix *addOn : {full, small}) {
        QCOMPARE(addOn->reserved(), S_OK);
        for (int state : {0, 1, 2})
            QCOMPARE(addOn->editorStateChanged(state), S_OK);
        QCOMPARE(addOn->createObject(&kFixtureWindowClassId), nullptr);
        // A missing class id has to be answered with null, like an unknown one.
        QCOMPARE(addOn->createObject(nullptr), nullptr);
    }

    // Entries 1 and 3 share window 1 and differ by the page shown.
    std::unique_ptr<QWidget> window(full->createEditor(1, nullptr));
    auto *persist = dynamic_cast<IPersistPrivateData_orbix *>(window.get());
    QVERIFY(persist);
    // Pages count from 1 while the saved value counts from 0: page 2 is saved as 1.
    QCOMPARE(full->showEditorPage(window.get(), 2), S_OK);
    QVariant saved;
    QCOMPARE(persist->savePrivateData(&saved), S_OK);
    QCOMPARE(saved, QVariant(1));
    // Goes back to the first page so that the restore has something to change. If the window
    // stayed on page 2, a restore that did nothing would still save 1 afterwards.
    QCOMPARE(full->showEditorPage(window.get(), 1), S_OK);
    QCOMPARE(persist->restorePrivateData(&saved), S_OK);
    QVariant again;
    persist->savePrivateData(&again);
    QCOMPARE(again, QVariant(1));
    // The small object has one page: any page is fine and changes nothing.
    std::unique_ptr<QWidget> smallWindow(small->createEditor(1, nullptr));
    // No entry of the small fixture names page 5.
    QCOMPARE(small->showEditorPage(smallWindow.get(), 5), S_OK);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QImage shot = window->grab().toImage();
    QVERIFY(!shot.isNull());
    // The picture is written only if the variable names a file; without it the test just checks
    // that the window can be drawn.
    const QString shotPath = qEnvironmentVariable("ORBIX_FIXTURE_SHOT");
    if (!shotPath.isEmpty())
        shot.save(shotPath);
}

void tst_AddOnFrame::unloadsAfterLastRelease_data()
{
    addFixtureRows();
}

void tst_AddOnFrame::unloadsAfterLastRelease()
{
    QFETCH(QString, file);
    Plugin plugin(file);
    // Needed for the last check to mean something: a library already mapped for another reason
    // would stay mapped.
    QVERIFY(!TestLib::libraryIsLoaded(plugin.path()));
    QVERIFY(plugin.load());
    QVERIFY(TestLib::libraryIsLoaded(plugin.path()));

    // A full life: initialised, a window opened, entries asked for, then closed and released.
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    QCOMPARE(addOn->initialise(nullptr, nullptr), S_OK);
    addOn->freeEntry(addOn->getMenuEntry(1, nullptr));
    QPointer<QWidget> window = addOn->createEditor(1, nullptr);
    window->show();
    window->close();
    // The window has to be gone before the release and the unload, because its deletion runs code
    // from the library.
    QTRY_VERIFY(window.isNull());
    QCOMPARE(addOn->Release(), 0ul);

    QVERIFY(plugin.unload());
    // A successful unload call is not enough: the dynamic loader may keep a library mapped after
    // it was closed, so the process itself is asked.
    QVERIFY(!TestLib::libraryIsLoaded(plugin.path()));
}

void tst_AddOnFrame::brokenFactories()
{
    Plugin nullFactory(TestLib::kFixtureNullFactory);
    // Loading succeeds because the symbol exists; what the factory lacks is an object to return.
    QVERIFY(nullFactory.load());
    QCOMPARE(nullFactory.create(), nullptr);
    QVERIFY(nullFactory.unload());
    QVERIFY(!TestLib::libraryIsLoaded(nullFactory.path()));

    // A plain QLibrary, because Plugin::load() answers false when the factory is missing and could
    // not tell this from a library that fails to load.
    QLibrary noFactory(TestLib::fixturePluginPath(TestLib::kFixtureNoFactory));
    QVERIFY(noFactory.load());
    QVERIFY(!noFactory.resolve(kOrbixFactorySymbol));
    QVERIFY(noFactory.unload());
    QVERIFY(!TestLib::libraryIsLoaded(TestLib::fixturePluginPath(TestLib::kFixtureNoFactory)));
}

void tst_AddOnFrame::namedCopy()
{
    // Built under a file name of its own, told apart by its label.
    Plugin plugin(kNamed);
    QVERIFY2(plugin.load(), qPrintable(plugin.errorString()));
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    // Entries can be asked for without initialise, since the caption comes with the library.
    TAddOnEntry *entry = addOn->getEntry(1, nullptr);
    QVERIFY(entry && entry->caption);
    QCOMPARE(*entry->caption, QStringLiteral("Named \"copy\""));
    addOn->freeEntry(entry);
    QCOMPARE(addOn->Release(), 0ul);
    QVERIFY(plugin.unload());
}

void tst_AddOnFrame::copiesShareTheirPictureFolder()
{
    // Two libraries, one picture folder: the one that goes first takes its resources
    // along, not the other's registration.
    Plugin first(TestLib::kFixtureSmall);
    Plugin copy(kNamed);
    // Both libraries are in the process before either registers, so their resources under the same
    // path overlap.
    QVERIFY(first.load() && copy.load());
    IGenericEditorPluginInterface_orbix *firstAddOn = first.create();
    IGenericEditorPluginInterface_orbix *copyAddOn = copy.create();
    QCOMPARE(firstAddOn->initialise(nullptr, nullptr), S_OK);
    QCOMPARE(copyAddOn->initialise(nullptr, nullptr), S_OK);
    // The order matters: the first to register leaves first, while the copy still needs the shared
    // folder.
    QCOMPARE(firstAddOn->Release(), 0ul);
    QVERIFY(first.unload());
    QVERIFY(NS_Utilities::pictureFolders().contains(kSmallPictures));
    // The path is still served after the first library took its resources along, because the copy
    // brought the same file.
    QVERIFY(!NS_Utilities::findPicture(QStringLiteral("fixture_small.png")).isEmpty());
    QCOMPARE(copyAddOn->Release(), 0ul);
    QVERIFY(!NS_Utilities::pictureFolders().contains(kSmallPictures));
    QVERIFY(copy.unload());
}

void tst_AddOnFrame::noUniqueSymbols_data()
{
    QTest::addColumn<QString>("file");
    // The library without a factory is the one row that expects false; it still has to export the
    // live count, which is checked for each row.
    QTest::addColumn<bool>("exportsFactory");
    QTest::newRow("full") << TestLib::kFixtureFull << true;
    QTest::newRow("small") << TestLib::kFixtureSmall << true;
    QTest::newRow("null factory") << TestLib::kFixtureNullFactory << true;
    QTest::newRow("no factory") << TestLib::kFixtureNoFactory << false;
    QTest::newRow("named") << kNamed << true;
}

void tst_AddOnFrame::noUniqueSymbols()
{
    // A library with a unique symbol can never be unloaded.
    QFETCH(QString, file);
    QFETCH(bool, exportsFactory);
    QString error;
    const QStringList symbols = TestLib::definedDynamicSymbols(TestLib::fixturePluginPath(file), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An empty list would pass the next check without proving anything.
    QVERIFY(!symbols.isEmpty());
    // Each symbol is a kind, a space and a name. The pattern is anchored at the start, so a name
    // that merely contains the word does not match.
    QCOMPARE(symbols.filter(QRegularExpression(QStringLiteral("^UNIQUE "))), QStringList());
    QCOMPARE(symbols.contains(QStringLiteral("GLOBAL orbix_factory")), exportsFactory);
    // Every plug-in on the frame tells the editor what of it is alive.
    QVERIFY(symbols.contains(QStringLiteral("GLOBAL orbix_live_count")));
}

void tst_AddOnFrame::bundlePlugInsHaveNoUniqueSymbols()
{
    // Every plug-in the bundle ships, as the plug-ins land: each can be unloaded and
    // tells the editor what of it is alive.
    const QString folder = qEnvironmentVariable("ORBIX_BUNDLE_DIR") + QStringLiteral("/Resources/Plugins");
    QDirIterator files(folder, {QStringLiteral("*.dylib")}, QDir::Files, QDirIterator::Subdirectories);
    int checked = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        QString error;
        const QStringList symbols = TestLib::definedDynamicSymbols(file, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The file name is passed as the message, since a loop over many libraries would not say
        // otherwise which one failed.
        QVERIFY2(symbols.filter(QRegularExpression(QStringLiteral("^UNIQUE "))).isEmpty(), qPrintable(file));
        QVERIFY2(symbols.contains(QStringLiteral("GLOBAL orbix_factory")), qPrintable(file));
        QVERIFY2(symbols.contains(QStringLiteral("GLOBAL orbix_live_count")), qPrintable(file));
        ++checked;
    }
    // With no file found the loop checks nothing and would pass in silence.
    QVERIFY2(checked > 0, qPrintable(folder));
}

void tst_AddOnFrame::traceTexts()
{
#ifdef NDEBUG
    QSKIP("the trace is silent in a release build");
#endif
    Plugin plugin(TestLib::kFixtureSmall);
    QVERIFY(plugin.load());
    // Set before the object is made, because the constructor's line is part of the expected trace.
    qputenv("ORBIX_ADDON_TRACE", "1");
    auto unset = qScopeGuard([] { qunsetenv("ORBIX_ADDON_TRACE"); });
    StderrCapture capture;
    IGenericEditorPluginInterface_orbix *addOn = plugin.create();
    addOn->AddRef();
    addOn->Release();
    addOn->Release();
    // Reading the lines ends the capture. The filter drops output from elsewhere that does not
    // contain the word.
    const QStringList lines = capture.lines().filter(QStringLiteral("AddOn"));
    // The count runs 1, 2, 1, 0. The text is compared to the letter, including the space before
    // AddRef() that the Release() lines do not have.
    QCOMPARE(lines, (QStringList{
                        "FixtureSmallAddOn::FixtureSmallAddOn() Constructor called - useCount: 1",
                        "FixtureSmallAddOn:: AddRef() yields:2",
                        "FixtureSmallAddOn::Release() yields:1",
                        "FixtureSmallAddOn::Release() yields:0",
                    }));
    QVERIFY(plugin.unload());
}

QTEST_MAIN(tst_AddOnFrame)
#include "tst_addonframe.moc"

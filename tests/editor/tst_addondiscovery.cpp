// Plug-in discovery: which files of a folder tree are loaded and in what order, what
// happens to files that give no plug-in object, the folder of a bundle, and the release
// of every plug-in object before its library goes.
#include <damagedlibrary.h>
#include <fixtureplugins.h>
#include <libraryprobe.h>

#include <pluginunload.h>
#include <taddondescriptor.h>
#include <taddonlist.h>

#include <igenericeditorplugininterface_orbix.h>
#include <nsutilities.h>

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <link.h>
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Built without any RPATH: it finds the support libraries only by their sonames.
const QString kWithoutRpath = QStringLiteral("editor/liborbix_editor_fixture_norpath.dylib");
// subFolderPlugInFindsItsLibraries looks for each name in the dynamic section of the editor's
// library and of the fixture without RPATH, so a name belongs here only if both list it as needed.
const char *const kSupportLibraries[] = {"liborbix_utilities.so", "liborbix_qtoptserver.so", "liborbix_platform.so",
                                         "liborbix_memapi.so", "liborbix_console.so"};

// A folder tree of plug-in files, each a copy of a fixture (a copy is a library of its
// own to the dynamic linker).
class PlugInTree
{
public:
    QString root() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Makes the parent folders first, then copies. QFile::copy does not overwrite, so placing a
    // second file under the same relative name returns false.
    bool place(const QString &relative, const QString &fixtureFile = TestLib::kFixtureSmall)
    {
        const QString target = path(relative);
        return QDir().mkpath(QFileInfo(target).absolutePath())
               && QFile::copy(TestLib::fixturePluginPath(fixtureFile), target);
    }
    bool placeText(const QString &relative, const QByteArray &text)
    {
        QFile file(path(relative));
        QDir().mkpath(QFileInfo(file).absolutePath());
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }
    // QFile::link takes the target first and the link's name second. The target is stored as
    // given, so callers pass absolute paths; a relative one would be resolved from the link's own
    // folder.
    bool link(const QString &relative, const QString &target)
    {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        return QFile::link(target, path(relative));
    }

private:
    // Removes the whole tree when it goes out of scope. The tests declare the tree before the
    // list, so the list is destroyed first and the files are still there while their libraries are
    // unloaded.
    QTemporaryDir m_dir;
};

// The loaded files relative to the tree's root, in load order.
QStringList loadedFiles(const TAddOnList &list, const PlugInTree &tree)
{
    // Relative names keep the expected values free of the temporary folder's random name.
    QStringList files;
    const QDir root(tree.root());
    for (const TAddOnDescriptor *descriptor : list)
        files.append(root.relativeFilePath(descriptor->library->fileName()));
    return files;
}

// The bundle's plug-in folder and the plug-in the cut cases damage.
QString bundlePlugInFolder()
{
    return qEnvironmentVariable("ORBIX_BUNDLE_DIR") + QStringLiteral("/Resources/Plugins");
}
const QString kCutPlugIn = QStringLiteral("liborbix_mute_addon.dylib");

// Every plug-in file below folder, relative to it, in name order.
QStringList plugInFilesBelow(const QString &folder)
{
    QStringList files;
    // Sorted by name without regard to case, the order loadOrder() expects of the list, so that
    // damagedPlugInIsSkipped() can compare the two lists element by element.
    QDir dir(folder, QString(), QDir::Name | QDir::IgnoreCase, QDir::AllEntries);
    NS_Utilities::enumDirectory(dir, files, true);
    QStringList plugIns;
    for (const QString &file : std::as_const(files)) {
        if (file.endsWith(QLatin1String(".dylib"), Qt::CaseInsensitive))
            plugIns.append(QDir(folder).relativeFilePath(file));
    }
    return plugIns;
}

// A copy of the bundle's plug-in folder.
bool copyTree(const QString &from, const QString &to)
{
    // The first file that cannot be copied ends the work with false and leaves a partial copy, so
    // the result must be checked before the copy is used.
    QStringList files;
    QDir dir(from, QString(), QDir::Name, QDir::AllEntries);
    NS_Utilities::enumDirectory(dir, files, true);
    for (const QString &file : std::as_const(files)) {
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(file);
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// Gives what readelf prints, or an empty string when the tool is not found or does not start. A
// caller that checks for the absence of a text must therefore check for empty output too.
QString readelf(const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("readelf")), arguments);
    // -1 waits without a time limit; the output is read only when the process has ended and is
    // complete.
    process.waitForFinished(-1);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A plug-in object that notes whether its library was still loaded when it was released.
class WatchingAddOn final : public IGenericEditorPluginInterface_orbix
{
public:
    // The path must be the one the library was loaded from: Release() asks by it whether the
    // library is still loaded.
    explicit WatchingAddOn(const QString &libraryPath)
        : m_libraryPath(libraryPath)
    {
    }
    // Clears the out pointer before refusing, as COM callers expect of a failed query.
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++count); }
    // Unlike a usual COM object it does not delete itself at zero: the tests own it, on the stack
    // or in a unique_ptr, and read its fields after the last release.
    ULONG Release() override
    {
        if (--count == 0) {
            libraryLoadedAtRelease = TestLib::libraryIsLoaded(m_libraryPath);
            if (onRelease)
                onRelease();
        }
        return ULONG(count);
    }
    HRESULT initialise(IMemAPI *, IClientServices *) override { return S_OK; }
    HRESULT reserved() override { return S_OK; }
    int getEntryCount(HRESULT *) override { return 0; }
    TAddOnEntry *getEntry(int, HRESULT *) override { return nullptr; }
    HRESULT freeEntry(TAddOnEntry *) override { return S_OK; }
    QWidget *createEditor(int, HRESULT *) override { return nullptr; }
    IEditorExtensions_orbix *getEditorExtensions(QWidget *, HRESULT *) override { return nullptr; }

    // Starts at one, the reference that the descriptor takes over; its single Release() brings the
    // count to zero.
    long count = 1;
    bool libraryLoadedAtRelease = false;
    // Called from within the last Release(), after libraryLoadedAtRelease is set; may be left
    // empty.
    std::function<void()> onRelease;

private:
    QString m_libraryPath;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data partner
// once for each row. Slots that look at the built bundle or the editor's library take its folder
// from the environment variable ORBIX_BUNDLE_DIR.
class tst_AddOnDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void loadOrder();
    void candidates_data();
    void candidates();
    void symbolicLinksAreLeftOut();
    void filesWithoutObjectAreUnloaded_data();
    void filesWithoutObjectAreUnloaded();
    void copiesInSubFoldersAreBothLoaded();
    void subFolderPlugInFindsItsLibraries();
    void emptyOrMissingFolderScansNothing();
    void damagedPlugInIsSkipped_data();
    void damagedPlugInIsSkipped();
    void plugInTheLoaderRefusesIsNamed();
    void specialFileIsSkipped();
    void plugInFolderOfBundle_data();
    void plugInFolderOfBundle();
    void editorFindsItsOwnBundle();
    void objectIsReleasedBeforeLibraryIsUnloaded();
    void listUnloadsEveryPlugIn();
    void listUnloadsInLoadOrder();
    void libraryWaitsForItsWindows_data();
    void libraryWaitsForItsWindows();
    void delayedCallOfAGoneWindowLeavesNothingBehind();
};

void tst_AddOnDiscovery::loadOrder()
{
    // Sub-folders take their place in the name order, without regard to case.
    PlugInTree tree;
    // Created in an order other than the expected one. A comparison by character code would also
    // put "B" (66) before "a" (97), so "a/x.dylib" coming first shows that case is ignored.
    QVERIFY(tree.place("c.dylib"));
    QVERIFY(tree.place("B.dylib"));
    QVERIFY(tree.place("a/x.dylib", TestLib::kFixtureFull));
    TAddOnList list;
    QCOMPARE(list.loadFolder(tree.root()), 3);
    QCOMPARE(loadedFiles(list, tree), (QStringList{"a/x.dylib", "B.dylib", "c.dylib"}));
    // Each descriptor's folder is the one its own file lies in, not the root that was scanned.
    QCOMPARE(list.at(0)->folder.absolutePath(), QDir(tree.path("a")).absolutePath());
    QCOMPARE(list.at(1)->folder.absolutePath(), QDir(tree.root()).absolutePath());
    for (const TAddOnDescriptor *descriptor : list) {
        QVERIFY(descriptor->addOn);
        // Loading alone leaves the class id at its default value and the list uninitialised.
        QCOMPARE(descriptor->classId, V_GUID_orbix{});
    }
    QVERIFY(!list.initialised());
}

void tst_AddOnDiscovery::candidates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loaded");
    QTest::newRow(".dylib") << "p.dylib" << true;
    QTest::newRow(".DYLIB") << "p.DYLIB" << true;
    QTest::newRow(".DyLib") << "p.DyLib" << true;
    QTest::newRow("no stem") << "sub/x.dylib" << true;
    QTest::newRow(".dylib.bak") << "p.dylib.bak" << false;
    QTest::newRow(".so") << "p.so" << false;
    QTest::newRow("dylib without dot") << "pdylib" << false;
    QTest::newRow("hidden") << ".p.dylib" << false;
}

void tst_AddOnDiscovery::candidates()
{
    QFETCH(QString, file);
    QFETCH(bool, loaded);
    PlugInTree tree;
    QVERIFY(tree.place(file));
    TAddOnList list;
    list.loadFolder(tree.root());
    QCOMPARE(loadedFiles(list, tree), loaded ? QStringList{file} : QStringList{});
    // Only the rejected rows are bound by this: their file must not have stayed in the process.
    // For accepted rows the condition holds by itself.
    QVERIFY(!TestLib::libraryIsLoaded(tree.path(file)) || loaded);
}

void tst_AddOnDiscovery::symbolicLinksAreLeftOut()
{
    PlugInTree tree;
    QVERIFY(tree.place("real/p.dylib"));
    // Three kinds of link: to a file, to a folder and back to the root. Following the first two
    // would load p.dylib under further names, and following the last would never come to an end.
    QVERIFY(tree.link("link.dylib", tree.path("real/p.dylib")));
    QVERIFY(tree.link("linked folder", tree.path("real")));
    QVERIFY(tree.link("real/loop", tree.root()));
    TAddOnList list;
    QCOMPARE(list.loadFolder(tree.root()), 1);
    QCOMPARE(loadedFiles(list, tree), QStringList{"real/p.dylib"});
}

void tst_AddOnDiscovery::filesWithoutObjectAreUnloaded_data()
{
    QTest::addColumn<QString>("fixtureFile");
    QTest::newRow("factory returns null") << TestLib::kFixtureNullFactory;
    QTest::newRow("no factory") << TestLib::kFixtureNoFactory;
    QTest::newRow("factory throws") << TestLib::kFixtureThrowingFactory;
}

void tst_AddOnDiscovery::filesWithoutObjectAreUnloaded()
{
    QFETCH(QString, fixtureFile);
    PlugInTree tree;
    // The two files that fail come before the good one in name order, so c.dylib being loaded
    // shows that a failure does not end the scan.
    QVERIFY(tree.place("a.dylib", fixtureFile));
    QVERIFY(tree.placeText("b.dylib", "not a library"));
    QVERIFY(tree.place("c.dylib"));
    TAddOnList list;
    QCOMPARE(list.loadFolder(tree.root()), 1);
    QCOMPARE(loadedFiles(list, tree), QStringList{"c.dylib"});
    // This fixture is a real library and may have been mapped while its factory was looked up, so
    // being absent from the list is not enough: it must be unloaded as well.
    QVERIFY(!TestLib::libraryIsLoaded(tree.path("a.dylib")));
    QVERIFY(TestLib::libraryIsLoaded(tree.path("c.dylib")));
}

void tst_AddOnDiscovery::copiesInSubFoldersAreBothLoaded()
{
    PlugInTree tree;
    QVERIFY(tree.place("one/p.dylib"));
    QVERIFY(tree.place("two/p.dylib"));
    TAddOnList list;
    QCOMPARE(list.loadFolder(tree.root()), 2);
    QCOMPARE(loadedFiles(list, tree), (QStringList{"one/p.dylib", "two/p.dylib"}));
    // Two files with the same name must give two separate objects; sharing one would mean that the
    // second path was taken for the library already loaded.
    QVERIFY(list.at(0)->addOn != list.at(1)->addOn);
    QVERIFY(list.at(0)->folder != list.at(1)->folder);
}

void tst_AddOnDiscovery::subFolderPlugInFindsItsLibraries()
{
    // The editor links every support library a plug-in uses, so a plug-in at any depth
    // finds them by soname, with no RPATH pointing at the bundle.
    const QString editor = qEnvironmentVariable("ORBIX_BUNDLE_DIR")
                         + QStringLiteral("/Contents/Linux/liborbix_genericeditor.so");
    // -d prints the dynamic section, where each needed library stands in square brackets; -W keeps
    // long lines whole. The search includes the brackets, so a longer name that merely contains
    // the soname does not match.
    const QString editorDynamic = readelf({"-d", "-W", editor});
    for (const char *library : kSupportLibraries)
        QVERIFY2(editorDynamic.contains(QStringLiteral("[%1]").arg(library)), library);

    const QString plugInDynamic = readelf({"-d", "-W", TestLib::fixturePluginPath(kWithoutRpath)});
    // Without this check, a readelf that did not run would pass the next line, since empty output
    // contains no RPATH either.
    QVERIFY(!plugInDynamic.isEmpty());
    QVERIFY(!plugInDynamic.contains("RPATH") && !plugInDynamic.contains("RUNPATH"));
    for (const char *library : kSupportLibraries)
        QVERIFY2(plugInDynamic.contains(QStringLiteral("[%1]").arg(library)), library);

    PlugInTree tree;
    QVERIFY(tree.place("deep/er/still/p.dylib", kWithoutRpath));
    TAddOnList list;
    QCOMPARE(list.loadFolder(tree.root()), 1);
}

void tst_AddOnDiscovery::emptyOrMissingFolderScansNothing()
{
    // An empty folder name is no folder: QDir("") would be the current one.
    PlugInTree tree;
    // The plug-in lies in what becomes the current folder, so a scan that took the empty name for
    // the current folder would return 1 instead of 0.
    QVERIFY(tree.place("p.dylib"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tree.root()));
    // Declared after the tree and so run before the tree is removed, even when a check fails: the
    // process never stays in a deleted folder.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    TAddOnList list;
    QCOMPARE(list.loadFolder(QString()), 0);
    QCOMPARE(list.loadFolder(tree.path("missing")), 0);
    QVERIFY(list.isEmpty());
}

void tst_AddOnDiscovery::damagedPlugInIsSkipped_data()
{
    // Offsets from the built plug-in's own headers.
    QFile file(bundlePlugInFolder() + QLatin1Char('/') + kCutPlugIn);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    ElfW(Ehdr) header;
    QVERIFY(bytes.size() > qsizetype(sizeof header));
    // The headers are copied out rather than read through a cast pointer, because the byte array
    // promises no alignment for them.
    std::memcpy(&header, bytes.constData(), sizeof header);
    QList<ElfW(Phdr)> loads;
    for (int i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        std::memcpy(&segment, bytes.constData() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type == PT_LOAD)
            loads.append(segment);
    }
    // The rows below use the first, the second and the last loadable segment; with more than two
    // these are three different ones.
    QVERIFY(loads.size() > 2);
    // The offset just past a segment's bytes in the file: one at 4096 with 564 bytes in the file
    // ends at 4660. p_filesz is used and not p_memsz, whose surplus is zero-filled memory with no
    // bytes in the file.
    const auto end = [](const ElfW(Phdr) &segment) { return qint64(segment.p_offset + segment.p_filesz); };

    QTest::addColumn<qint64>("cutAt"); // -1: whole
    QTest::addColumn<int>("patchAt");
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<bool>("loaded");
    // The ELF header takes 64 bytes in a 64-bit file and 52 in a 32-bit one, so 20 bytes end
    // inside it.
    QTest::newRow("cut in the ELF header") << qint64(20) << 0 << QByteArray() << false;
    // Ends three bytes into the second program header. With a table at 64 and entries of 56 bytes
    // the cut is at 64 + 56 + 3 = 123.
    QTest::newRow("cut in the program headers")
        << qint64(header.e_phoff + header.e_phentsize + 3) << 0 << QByteArray() << false;
    QTest::newRow("cut inside a loadable segment")
        << qint64(loads[1].p_offset + loads[1].p_filesz / 2) << 0 << QByteArray() << false;
    // The first segment is whole here, but the later ones have lost their bytes; checking only the
    // first segment would let this file through.
    QTest::newRow("cut at the end of the first loadable segment") << end(loads[0]) << 0 << QByteArray() << false;
    // The one cut that must still load: what follows the last loadable segment, such as the
    // section headers, is not mapped by the loader.
    QTest::newRow("cut at the end of the last loadable segment")
        << end(loads.last()) << 0 << QByteArray() << true;
    QTest::newRow("a 32-bit object") << qint64(-1) << int(EI_CLASS) << QByteArray(1, char(ELFCLASS32)) << false;
    // Picks a machine that differs from the built plug-in's, so the row is wrong on either
    // platform: an AArch64 build is marked x86-64, and any other build AArch64.
    const quint16 otherMachine = header.e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    QTest::newRow("built for another machine")
        << qint64(-1) << int(offsetof(ElfW(Ehdr), e_machine))
        << QByteArray(reinterpret_cast<const char *>(&otherMachine), sizeof otherMachine) << false;
    const quint16 executable = ET_EXEC;
    QTest::newRow("an executable") << qint64(-1) << int(offsetof(ElfW(Ehdr), e_type))
                                   << QByteArray(reinterpret_cast<const char *>(&executable), sizeof executable)
                                   << false;
}

void tst_AddOnDiscovery::damagedPlugInIsSkipped()
{
    // A plug-in file cut short would crash the start inside dlopen: the loader maps its
    // segments past the end of the file. Only that file is passed over.
    QFETCH(qint64, cutAt);
    QFETCH(int, patchAt);
    QFETCH(QByteArray, patch);
    QFETCH(bool, loaded);
    // Each row damages a fresh copy, so the bundle itself stays whole for the next row and the
    // other tests.
    QTemporaryDir copy;
    QVERIFY(copyTree(bundlePlugInFolder(), copy.path()));
    const QString damaged = copy.filePath(kCutPlugIn);
    QFile file(damaged);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Rows with -1 keep the full length and only have bytes overwritten, so their segments all
    // still lie inside the file.
    if (cutAt >= 0)
        QVERIFY(file.resize(cutAt));
    if (!patch.isEmpty())
        QVERIFY(file.seek(patchAt) && file.write(patch) == patch.size());
    // Writes out what QFile still buffers; the loader would otherwise see the file without the
    // patch.
    file.close();

    QStringList expected = plugInFilesBelow(copy.path());
    // At least one other plug-in is needed to show that only the damaged one is passed over.
    QVERIFY(expected.size() > 1);
    if (!loaded) {
        // The damaged file lies at the top of the folder, so its relative path is just its name.
        expected.removeOne(kCutPlugIn);
        // The expected warning is also a requirement: Qt Test fails the row if it does not come.
        // The pattern leaves the reason open but ties the message to this path, escaped because a
        // path contains dots.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^plug-in file skipped, .*: %1$")
                                                    .arg(QRegularExpression::escape(damaged))));
    }
    TAddOnList list;
    QCOMPARE(list.loadFolder(copy.path()), int(expected.size()));
    QStringList files;
    for (const TAddOnDescriptor *descriptor : list)
        files.append(QDir(copy.path()).relativeFilePath(descriptor->library->fileName()));
    QCOMPARE(files, expected);
    QCOMPARE(TestLib::libraryIsLoaded(damaged), loaded);
}

void tst_AddOnDiscovery::plugInTheLoaderRefusesIsNamed()
{
    // A plug-in that dlopen refuses (a library it needs is missing) is named with the
    // loader's reason: its menu items are missing, and the user learns why.
    PlugInTree tree;
    QVERIFY(tree.place("a.dylib"));
    // The damage changes the name of a needed library, so the file's structure stays intact and it
    // is dlopen itself that refuses it, with a reason that begins with the changed name.
    QVERIFY(TestLib::copyDamaged(TestLib::fixturePluginPath(TestLib::kFixtureSmall), tree.path("b.dylib"),
                                 TestLib::Damage::RenameNeeded, 0));
    QVERIFY(tree.place("c.dylib"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^plug-in file skipped, it does not load \\("
                                                           "liborbix_utilitiex\\.so: .*\\): %1$")
                                                .arg(QRegularExpression::escape(tree.path("b.dylib")))));
    TAddOnList list;
    QCOMPARE(list.loadFolder(tree.root()), 2);
    QCOMPARE(loadedFiles(list, tree), (QStringList{"a.dylib", "c.dylib"}));
}

void tst_AddOnDiscovery::specialFileIsSkipped()
{
    // A FIFO named like a plug-in is no file of the listing: opened for reading, it would
    // wait for a writer for ever.
    PlugInTree tree;
    QVERIFY(tree.place("a.dylib"));
    // If the scan did open the FIFO, this test would hang rather than fail.
    QCOMPARE(mkfifo(QFile::encodeName(tree.path("b.dylib")).constData(), 0644), 0);
    QVERIFY(tree.place("c.dylib"));
    TAddOnList list;
    QCOMPARE(list.loadFolder(tree.root()), 2);
    QCOMPARE(loadedFiles(list, tree), (QStringList{"a.dylib", "c.dylib"}));
}

void tst_AddOnDiscovery::plugInFolderOfBundle_data()
{
    QTest::addColumn<QString>("resources");
    QTest::addColumn<QString>("plugIns");
    // The plug-in folder is a sibling of Contents: two levels up from the resources folder, then
    // Resources/Plugins, with a closing slash whatever form the input has.
    QTest::newRow("usual") << "/opt/x/orbix.bundle/Contents/Resources" << "/opt/x/orbix.bundle/Resources/Plugins/";
    QTest::newRow("trailing slash") << "/opt/x/orbix.bundle/Contents/Resources/"
                                    << "/opt/x/orbix.bundle/Resources/Plugins/";
    QTest::newRow("dots") << "/opt/x/orbix.bundle/Contents/./Resources" << "/opt/x/orbix.bundle/Resources/Plugins/";
    // No resources folder gives no plug-in folder, rather than a path relative to the current one.
    QTest::newRow("none") << "" << "";
}

void tst_AddOnDiscovery::plugInFolderOfBundle()
{
    QFETCH(QString, resources);
    QFETCH(QString, plugIns);
    QCOMPARE(TAddOnList::plugInFolder(resources), plugIns);
}

void tst_AddOnDiscovery::editorFindsItsOwnBundle()
{
    // The test program stands outside any bundle; the editor's library lies in the build's.
    QCOMPARE(TAddOnList::editorPlugInFolder(),
             QDir(qEnvironmentVariable("ORBIX_BUNDLE_DIR")).absolutePath() + QStringLiteral("/Resources/Plugins/"));
}

void tst_AddOnDiscovery::objectIsReleasedBeforeLibraryIsUnloaded()
{
    PlugInTree tree;
    QVERIFY(tree.place("p.dylib"));
    auto *library = new QLibrary(tree.path("p.dylib"));
    QVERIFY(library->load());
    WatchingAddOn addOn(tree.path("p.dylib"));
    // Built and destroyed at once: the destructor alone must release the object, taking its count
    // from 1 to 0, and then unload the library. The watcher notes the order, as the library must
    // still be loaded at that release.
    delete new TAddOnDescriptor(QDir(tree.root()), library, &addOn);
    QCOMPARE(addOn.count, 0L);
    QVERIFY(addOn.libraryLoadedAtRelease);
    QVERIFY(!TestLib::libraryIsLoaded(tree.path("p.dylib")));
}

void tst_AddOnDiscovery::listUnloadsEveryPlugIn()
{
    PlugInTree tree;
    const QStringList files{"a.dylib", "b/b.dylib", "c.dylib"};
    for (const QString &file : files)
        QVERIFY(tree.place(file, file == "c.dylib" ? TestLib::kFixtureFull : TestLib::kFixtureSmall));
    auto list = std::make_unique<TAddOnList>();
    QCOMPARE(list->loadFolder(tree.root()), 3);
    for (const QString &file : files)
        QVERIFY(TestLib::libraryIsLoaded(tree.path(file)));
    list.reset();
    for (const QString &file : files)
        QVERIFY2(!TestLib::libraryIsLoaded(tree.path(file)), qPrintable(file));
}

void tst_AddOnDiscovery::listUnloadsInLoadOrder()
{
    // Each object is released while its own library and those after it are loaded, and
    // none before it: first loaded, first released and unloaded.
    PlugInTree tree;
    const QStringList files{"a.dylib", "b/b.dylib", "c.dylib"};
    for (const QString &file : files)
        QVERIFY(tree.place(file));
    auto list = std::make_unique<TAddOnList>();
    QCOMPARE(list->loadFolder(tree.root()), 3);
    QStringList log;
    std::vector<std::unique_ptr<WatchingAddOn>> watchers;
    for (TAddOnDescriptor *descriptor : *list) {
        const QString file = QDir(tree.root()).relativeFilePath(descriptor->library->fileName());
        // Drops the reference the descriptor held on the fixture's own object, since the pointer
        // is replaced below and nothing would release that object afterwards.
        descriptor->addOn->Release();
        watchers.push_back(std::make_unique<WatchingAddOn>(descriptor->library->fileName()));
        // The file name is captured by value because it ends with this loop pass; the log, the
        // tree and the file list outlive the watchers' last release and are captured by reference.
        watchers.back()->onRelease = [&log, &tree, &files, file] {
            QStringList loaded;
            for (const QString &other : files) {
                if (TestLib::libraryIsLoaded(tree.path(other)))
                    loaded.append(other);
            }
            log.append(file + ": " + loaded.join(' '));
        };
        descriptor->addOn = watchers.back().get();
    }
    // The watchers must still exist here, as destroying the list calls Release() on each of them.
    list.reset();
    // Each entry names the released object's file, then the libraries loaded at that moment. In
    // the second entry a.dylib is missing: it was unloaded before the object of b/b.dylib was
    // released.
    QCOMPARE(log, (QStringList{"a.dylib: a.dylib b/b.dylib c.dylib", "b/b.dylib: b/b.dylib c.dylib",
                               "c.dylib: c.dylib"}));
    for (const QString &file : files)
        QVERIFY(!TestLib::libraryIsLoaded(tree.path(file)));
}

void tst_AddOnDiscovery::libraryWaitsForItsWindows_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed, awaiting its deferred delete") << true;
    QTest::newRow("still open") << false;
}

void tst_AddOnDiscovery::libraryWaitsForItsWindows()
{
    // A window's code lives in its plug-in's library: the list must not unload the library
    // before the window is gone, whatever order the deletes come in.
    QFETCH(bool, closed);
    PlugInTree tree;
    QVERIFY(tree.place("p.dylib", TestLib::kFixtureFull));
    auto list = std::make_unique<TAddOnList>();
    QCOMPARE(list->loadFolder(tree.root()), 1);
    // The QPointer turns null when the window is deleted, which lets the test tell a closed window
    // from one that is gone.
    QPointer<QWidget> window = list->at(0)->addOn->createEditor(1, nullptr);
    QVERIFY(window);
    // The closed row depends on this attribute: it makes close() post a deferred delete instead of
    // only hiding the window.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    window->show();
    if (closed)
        window->close();

    // In the closed row no event loop has run since close(), so the window still exists at this
    // point and its delete is pending.
    list.reset();
    if (closed) {
        // The deferred delete ran before the library went.
        QVERIFY(window.isNull());
        QVERIFY(!TestLib::libraryIsLoaded(tree.path("p.dylib")));
        QCOMPARE(NSPlugInUnload::waitingLibraries(), 0);
        return;
    }
    // With the window open the list is gone but the library stays, counted as waiting. Running
    // events does not change that; only the end of the window does.
    QVERIFY(TestLib::libraryIsLoaded(tree.path("p.dylib")));
    QCOMPARE(NSPlugInUnload::waitingLibraries(), 1);
    QCoreApplication::processEvents();
    QVERIFY(TestLib::libraryIsLoaded(tree.path("p.dylib")));
    // Runs the window's own code.
    window->close();
    // close() only posts the delete, so the window outlives the call; the event loop that
    // QTRY_VERIFY runs below deletes it, and the library goes after it.
    QVERIFY(!window.isNull());
    QTRY_VERIFY(!TestLib::libraryIsLoaded(tree.path("p.dylib")));
    QVERIFY(window.isNull());
    QCOMPARE(NSPlugInUnload::waitingLibraries(), 0);
}

void tst_AddOnDiscovery::delayedCallOfAGoneWindowLeavesNothingBehind()
{
    // A window's delayed update is pending when the window goes and its library is unloaded
    // (a quit right after a synchronisation): nothing of the plug-in's code runs when the
    // update's time comes.
    PlugInTree tree;
    QVERIFY(tree.place("p.dylib", TestLib::kFixtureFull));
    auto list = std::make_unique<TAddOnList>();
    QCOMPARE(list->loadFolder(tree.root()), 1);
    QPointer<QWidget> window = list->at(0)->addOn->createEditor(1, nullptr);
    QVERIFY(window);
    // Called by name, since the window's class lives in the plug-in and the test knows it only as
    // a QWidget. The result is false if there is no such method, so the test cannot pass without a
    // pending call.
    QVERIFY(QMetaObject::invokeMethod(window, "refreshLater", Q_ARG(int, 20)));
    // Deleted directly and not closed, so no deferred delete is left and the library can go as
    // soon as the list does.
    delete window.data();
    list.reset();
    QVERIFY(!TestLib::libraryIsLoaded(tree.path("p.dylib")));
    // Timers fire in the order they are due: once this one has, the window's would have.
    bool due = false;
    // Set to 60 ms against the 20 of the window's call, and started later. A call that had
    // survived would run code no longer mapped and crash the test while it waits here.
    QTimer::singleShot(60, this, [&due] { due = true; });
    QTRY_VERIFY(due);
}

// Creates the application object that the widgets and timers need before the first slot runs. The
// moc file is included below because the class with Q_OBJECT is declared in a source file, not in
// a header.
QTEST_MAIN(tst_AddOnDiscovery)
#include "tst_addondiscovery.moc"

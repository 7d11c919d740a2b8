/*
 * Exercises the platform layer against the real system: bundle folders on disk, libraries loaded
 * into the process, folders under the home directory, and signal handlers. Slots run in
 * declaration order within one process, so several of them put back what they changed (loaded
 * libraries, the modifier source, settings files, signal handlers) before they end. Slots ending
 * in _data fill the rows that the slot of the same name then runs once per row. Checks that must
 * let a process die go through runInChild, which forks and turns the child's end and its stderr
 * into values the parent compares. The helpers above the class are shared by these slots, and a
 * failed check returns from its slot at once, skipping any clean-up below it.
 */
#include <bundles.h>
#include <damagedlibrary.h>
#include <folders.h>
#include <hostwindows.h>
#include <keymodifiers.h>
#include <libraryfiles.h>
#include <libraryloadwatch.h>
#include <orbixbundle.h>
#include <testbundle.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <thread>

#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace NS_Platform;

namespace {

// A key modifier source is a plain function without arguments, so a slot hands it the value to
// report through this variable.
std::uint32_t heldNow = 0;
std::uint32_t scriptedModifiers()
{
    return heldNow;
}

// Does nothing, as only its address matters: the slots read it back through handlerOf to see who
// owns a signal.
extern "C" void ownHandler(int) {}

// The handler in place for the signal now.
void (*handlerOf(int signal))(int)
{
    // With no new action, sigaction only reads the current one, so asking changes nothing. On
    // Linux sa_handler shares its storage with sa_sigaction, so an address comes back in whichever
    // form the handler was installed.
    struct sigaction action = {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
}

// A second empty handler, so that a comparison tells the library's handler from the one the slot
// installed first.
extern "C" void libraryHandler(int) {}

// Stands for a crash reporter: says so and ends the process with its own status.
extern "C" void reporterHandler(int)
{
    // Only write and _exit are used, as both may be called inside a signal handler. The array
    // holds 9 characters and the ending null, 10 bytes, so one is left off.
    const char line[] = "reporter\n";
    (void)!write(STDERR_FILENO, line, sizeof line - 1);
    // Differs from the 0 that runInChild gives a child whose work returns, which shows that this
    // handler ended the process.
    _exit(3);
}

// Just one of signal and exitCode is filled in for a child that ended.
struct ChildEnd
{
    int signal = 0; // 0: it exited
    // Real exit codes run from 0 to 255, so -1 remains as the mark of a child that was killed or
    // could not be started.
    int exitCode = -1;
    QByteArray errors;
};

// How a forked child that runs `work` ends, and what it wrote to stderr. Signals are
// raised there, where they end nothing of the test.
ChildEnd runInChild(const std::function<void()> &work)
{
    // Every early return hands back this untouched result, signal 0 and exit code -1, which
    // matches neither a crash nor an exit.
    ChildEnd end;
    int fds[2];
    if (pipe(fds) != 0)
        return end;
    // The child gets a copy of the stdio buffers. Emptied first, text waiting in them cannot be
    // printed by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // After this the child's stderr is the pipe, also for handlers that write to the
        // descriptor directly. The spare descriptor is closed next, so the pipe ends with the
        // child.
        dup2(fds[1], STDERR_FILENO);
        close(fds[1]);
        work();
        // Ends the child without returning into the test loop, which would run the remaining slots
        // a second time, and without the parent's exit handlers.
        _exit(0);
    }
    // The parent has to give up its own writing end before it reads: read returns 0 only when no
    // writer is left, so the loop below would otherwise wait for ever.
    close(fds[1]);
    char buffer[4096];
    // Reads to the end before waiting for the child. The other way round, a child that fills the
    // pipe would block in write while the parent blocks in waitpid. An interrupted read is
    // repeated, another error ends the loop.
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (got > 0)
            end.errors.append(buffer, got);
        else if (errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    // A failed fork gets this far too: with no child the pipe is already at its end, the loop
    // reads nothing and the default result is returned.
    if (child < 0 || waitpid(child, &status, 0) != child)
        return end;
    // A child killed by a signal has no exit code, so the status must be asked which kind of end
    // it was before either value is taken from it.
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    else
        end.exitCode = WEXITSTATUS(status);
    return end;
}

// Stays false. Being volatile, it must be read on every call, so the compiler cannot treat the
// recursion as one without an end.
volatile bool g_stopRecursing = false;

// Uses up the stack for real. The volatile array costs every call at least 512 bytes, so 2048
// calls take a megabyte or more, and the addition after the inner call keeps that call from
// becoming a jump that reuses the frame.
int recurseForEver(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (g_stopRecursing)
        return frame[0];
    return recurseForEver(depth + 1) + frame[0];
}

// Resolves symbolic links, so two spellings of one folder compare equal. A path that does not
// exist gives an empty string.
QString canonical(const std::string &path)
{
    return QFileInfo(QString::fromStdString(path)).canonicalFilePath();
}

} // namespace

class tst_PlatformServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty identifier in a row means that none is found.
    void parseBundleIdentifier_data()
    {
        QTest::addColumn<QString>("plist");
        QTest::addColumn<QString>("identifier");
        QTest::newRow("ours") << "<dict><key>CFBundleIdentifier</key><string>org.orbix.editor</string></dict>"
                              << "org.orbix.editor";
        QTest::newRow("whitespace between key and value")
            << "<dict>\n\t<key>CFBundleName</key>\n\t<string>x</string>\n\t<key>CFBundleIdentifier</key>\n"
               "\t<string>a.b</string>\n</dict>"
            << "a.b";
        // The five named entities are decoded, while an ampersand that starts none of them, as in
        // "&x", stays as it is.
        QTest::newRow("entities") << "<key>CFBundleIdentifier</key><string>a&amp;b&lt;&gt;&quot;&apos;&x</string>"
                                  << "a&b<>\"'&x";
        QTest::newRow("no identifier") << "<dict><key>CFBundleName</key><string>a</string></dict>"
                                       << "";
        // The value directly after the key has to be a string element; a number there is not
        // turned into text.
        QTest::newRow("value not a string") << "<key>CFBundleIdentifier</key><integer>3</integer>"
                                            << "";
        // Without the closing tag the text read so far, "a.b", is not handed out as an identifier.
        QTest::newRow("unterminated") << "<key>CFBundleIdentifier</key><string>a.b"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void parseBundleIdentifier()
    {
        QFETCH(QString, plist);
        QFETCH(QString, identifier);
        QCOMPARE(QString::fromStdString(ParseBundleIdentifier(plist.toStdString())), identifier);
    }

    // The first row fits the layout in full; each other row breaks one condition: the plist, the
    // platform folder or the Contents folder.
    void bundleOfBinary_data()
    {
        QTest::addColumn<QString>("relativeBinary");
        QTest::addColumn<bool>("withPlist");
        QTest::addColumn<bool>("isBundle");
        QTest::newRow("library in Contents/Linux") << "x.bundle/Contents/Linux/lib.so" << true << true;
        QTest::newRow("no Info.plist") << "x.bundle/Contents/Linux/lib.so" << false << false;
        QTest::newRow("other folder") << "x.bundle/Contents/MacOS/lib.so" << true << false;
        QTest::newRow("not under Contents") << "x.bundle/Other/Linux/lib.so" << true << false;
    }
    void bundleOfBinary()
    {
        QFETCH(QString, relativeBinary);
        QFETCH(bool, withPlist);
        QFETCH(bool, isBundle);
        QTemporaryDir dir;
        const QString binary = dir.filePath(relativeBinary);
        // Only the folder of the binary is made, not the binary, so the answer comes from the path
        // and the plist.
        QVERIFY(QDir().mkpath(QFileInfo(binary).path()));
        // The plist is left empty: its presence is enough here, as its content is a matter for
        // ParseBundleIdentifier.
        if (withPlist) {
            QFile plist(dir.filePath(QStringLiteral("x.bundle/Contents/Info.plist")));
            // For the row under Other, making the binary's folder did not create Contents, so it
            // is made here.
            QVERIFY(QDir().mkpath(QFileInfo(plist).path()));
            QVERIFY(plist.open(QIODevice::WriteOnly));
        }
        std::string bundle;
        QCOMPARE(BundleOfBinary(binary.toStdString(), &bundle), isBundle);
        if (isBundle)
            QCOMPARE(QString::fromStdString(bundle), dir.filePath(QStringLiteral("x.bundle")));
        // A relative path gives no bundle, even when it is laid out like the first row.
        QVERIFY(!BundleOfBinary("x.bundle/Contents/Linux/lib.so", &bundle));
    }

    void editorBundleFoundByIdentifier()
    {
        std::string bundle;
        QVERIFY(FindBundleWithIdentifier(kOrbixBundleIdentifier, &bundle));
        // Compared in canonical form, as the environment variable may reach the same folder
        // through a link.
        QCOMPARE(canonical(bundle), QFileInfo(qEnvironmentVariable("ORBIX_BUNDLE_DIR")).canonicalFilePath());
        QCOMPARE(QString::fromStdString(BundleResourcesDirectory(bundle)),
                 QString::fromStdString(bundle) + "/Contents/Resources");
    }

    void unknownIdentifierGivesNoBundle()
    {
        // A value no lookup would produce, to show that a failed one leaves the caller's string
        // alone. An empty and a null identifier count as not found.
        std::string bundle = "unchanged";
        QVERIFY(!FindBundleWithIdentifier("org.orbix.no-such-bundle", &bundle));
        QVERIFY(!FindBundleWithIdentifier("", &bundle));
        QVERIFY(!FindBundleWithIdentifier(nullptr, &bundle));
        // Identifiers compare exactly.
        QVERIFY(!FindBundleWithIdentifier(QByteArray(kOrbixBundleIdentifier).toUpper().constData(), &bundle));
        QCOMPARE(bundle, std::string("unchanged"));
    }

    void loadedLibraryBundleFoundByIdentifier()
    {
        const char *id = "org.orbix.test.platform-other";
        // The result pointer may be null when only the yes or no matters. Asked before loading and
        // after unloading, the lookup has to follow what is loaded at the moment instead of an
        // earlier answer.
        QVERIFY(!FindBundleWithIdentifier(id, nullptr));
        QTemporaryDir dir;
        // A blank in the folder name and a path longer than 512 characters.
        const QString folder = dir.filePath(QStringLiteral("deep folder/") + QString(200, 'a') + '/' + QString(200, 'b')
                                            + '/' + QString(200, 'c') + QStringLiteral("/Other Help.bundle"));
        QLibrary library;
        QVERIFY2(makeLoadedBundle(folder, QString::fromLatin1(id), library), qPrintable(library.errorString()));
        std::string bundle;
        QVERIFY(FindBundleWithIdentifier(id, &bundle));
        QCOMPARE(QString::fromStdString(bundle), folder);
        // Done explicitly, as destroying a QLibrary does not unload it; the bundle would stay
        // mapped and be found by later lookups.
        QVERIFY(library.unload());
        QVERIFY(!FindBundleWithIdentifier(id, nullptr));
    }

    void bundleWithItsExecutableLoadedComesFirst()
    {
        // A host loads the editor's executable from one copy of its bundle while the
        // libraries it links come from another: the copy whose executable is loaded is
        // the editor's bundle, whatever was loaded first.
        const char *id = "org.orbix.test.platform-copies";
        QTemporaryDir dir;
        const QString libraries = dir.filePath(QStringLiteral("libraries.bundle"));
        const QString loaded = dir.filePath(QStringLiteral("loaded.bundle"));
        QLibrary first;
        QLibrary second;
        // Both bundles carry the same identifier and differ in the library's file name and in load
        // order. This one is loaded first, so a plain search in load order would return it and
        // fail the comparison below.
        QVERIFY2(makeLoadedBundle(libraries, QString::fromLatin1(id), first, QStringLiteral("libeditor.so")),
                 qPrintable(first.errorString()));
        QVERIFY2(makeLoadedBundle(loaded, QString::fromLatin1(id), second, QStringLiteral("libbundle.so")),
                 qPrintable(second.errorString()));
        std::string bundle;
        QVERIFY(FindBundleWithIdentifier(id, &bundle));
        QCOMPARE(QString::fromStdString(bundle), loaded);
        // With the preferred copy gone the lookup falls back to the one still loaded, so the
        // preference is an order and not a condition.
        QVERIFY(second.unload());
        QVERIFY(FindBundleWithIdentifier(id, &bundle));
        QCOMPARE(QString::fromStdString(bundle), libraries);
        QVERIFY(first.unload());
    }

    void programOutsideABundleHasNoMainBundle()
    {
        std::string bundle;
        QVERIFY(!FindMainBundle(&bundle));
    }

    void keyModifierSource()
    {
        // The call returns the source it replaces; null means that none was set and the window
        // system is asked.
        const KeyModifierSource before = SetKeyModifierSource(scriptedModifiers);
        QVERIFY(before == nullptr);
        heldNow = shiftKey | cmdKey;
        QCOMPARE(GetCurrentEventKeyModifiers(), shiftKey | cmdKey);
        // Null removes the scripted source. heldNow still holds both bits, so the 0 below cannot
        // have come from it.
        QVERIFY(SetKeyModifierSource(nullptr) == &scriptedModifiers);
        // Headless, the window system reports no key held.
        QCOMPARE(GetCurrentEventKeyModifiers(), 0u);
    }

    void documentsFolder()
    {
        const QString documents = QDir::homePath() + "/Documents";
        std::string path;
        // The three calls depend on their order: without the create flag a missing folder is an
        // error, with it the folder is made, and after that the plain lookup succeeds.
        QCOMPARE(FSFindFolder(kUserDomain, kDocumentsFolderType, false, &path), fnfErr);
        QCOMPARE(FSFindFolder(kUserDomain, kDocumentsFolderType, true, &path), noErr);
        QCOMPARE(QString::fromStdString(path), documents);
        QVERIFY(QFileInfo(documents).isDir());
        // Emptied so that the next comparison sees what the second lookup wrote and not what the
        // creating call left.
        path.clear();
        QCOMPARE(FSFindFolder(kUserDomain, kDocumentsFolderType, false, &path), noErr);
        QCOMPARE(QString::fromStdString(path), documents);
        // An unknown folder type, an unknown domain and a missing result pointer are all parameter
        // errors, kept apart from fnfErr for a folder that is merely absent.
        QCOMPARE(FSFindFolder(kUserDomain, 0x70726566 /* prefs */, false, &path), paramErr);
        QCOMPARE(FSFindFolder(0, kDocumentsFolderType, false, &path), paramErr);
        QCOMPARE(FSFindFolder(kUserDomain, kDocumentsFolderType, false, nullptr), paramErr);
        // The first check of this slot needs a home without this folder, so it is removed again
        // for the next run.
        QVERIFY(QDir(documents).removeRecursively());
    }

    void documentsFolderFromDesktopSettings()
    {
        QFile dirs(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs");
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
        // Closing writes out the buffered line; before that the lookup could read an empty file.
        dirs.close();
        // The lookup below does not create anything, so the folder named by the settings has to
        // exist.
        QVERIFY(QDir::home().mkdir(QStringLiteral("Papers")));
        std::string path;
        QCOMPARE(FSFindFolder(kUserDomain, kDocumentsFolderType, false, &path), noErr);
        QCOMPARE(QString::fromStdString(path), QDir::homePath() + "/Papers");
        // Left in place, the settings would send later lookups of the documents folder to Papers.
        QVERIFY(dirs.remove());
    }
    void hostWindowRecords()
    {
        WindowRef window = nullptr;
        // The order is top, left, bottom, right: top and bottom are both 20, so the height is 0
        // although the width is 40. The refused call leaves the window null.
        QCOMPARE(CreateHostWindow(Rect{20, 10, 20, 50}, &window), paramErr); // no height
        QVERIFY(!window);
        QCOMPARE(CreateHostWindow(Rect{20, 10, 220, 310}, &window), noErr);
        // Taken while the window lives, as it is needed again after the window is disposed of.
        const std::uintptr_t id = GetHostWindowId(window);
        QCOMPARE(HostWindowFromId(id), window);

        Rect bounds;
        QCOMPARE(GetWindowBounds(window, kWindowContentRgn, &bounds), noErr);
        QCOMPARE((QList<int>{bounds.top, bounds.left, bounds.bottom, bounds.right}), (QList<int>{20, 10, 220, 310}));
        QCOMPARE(SetWindowBounds(window, kWindowContentRgn, Rect{5, 6, 105, 206}), noErr);
        // Bounds set for the content region come back for the structure region too: the left edge
        // is 6 in both, with no frame added.
        QCOMPARE(GetWindowBounds(window, kWindowStructureRgn, &bounds), noErr);
        QCOMPARE(bounds.left, 6);
        QCOMPARE(GetWindowBounds(window, WindowRegionCode(7), &bounds), paramErr);
        // Resizing keeps the rule of creation: top and bottom are both 5, and an empty rectangle
        // is refused.
        QCOMPARE(SetWindowBounds(window, kWindowContentRgn, Rect{5, 6, 5, 206}), paramErr);

        QCOMPARE(DisposeHostWindow(window), noErr);
        // A stale or made-up id names nothing and is never read through.
        QVERIFY(!HostWindowFromId(id));
        QVERIFY(!HostWindowFromId(0x1234));
        // A window already disposed of has an error of its own, separate from paramErr for bad
        // arguments, and disposing of it twice gives that error as well.
        QCOMPARE(GetWindowBounds(window, kWindowContentRgn, &bounds), errInvalidWindowRef);
        QCOMPARE(DisposeHostWindow(window), errInvalidWindowRef);
    }
    void librariesComeAfterTheOnesTheyNeed()
    {
        // Loaded one by one in this order, a library that crashes while it loads is the one
        // named, not the editor that needs it.
        const QString folder = qEnvironmentVariable("ORBIX_BUNDLE_DIR") + QStringLiteral("/Contents/Linux/");
        QStringList order;
        for (const std::string &file : LibrariesLoadedWith((folder + "liborbix_genericeditor.so").toStdString()))
            order.append(QString::fromStdString(file));
        // The library asked for is part of its own list and comes last, after everything it needs.
        QCOMPARE(order.last(), folder + "liborbix_genericeditor.so");
        // removeDuplicates returns how many entries it took out; 0 means a library needed by
        // several others is still listed once.
        QCOMPARE(order.removeDuplicates(), 0);
        // Loaded with this program: never again, nor the system's libraries.
        QVERIFY(!order.contains(folder + "liborbix_platform.so"));
        // Iterating over the const view keeps the loop from detaching the list.
        for (const QString &file : std::as_const(order))
            QVERIFY2(file.startsWith(folder), qPrintable(file));
        // indexOf gives -1 for a name not in the list, which would count as coming before
        // everything, so the needed library must be found first. If the other one is missing, its
        // -1 makes the comparison fail.
        const auto before = [&order, &folder](const char *needed, const char *by) {
            return order.indexOf(folder + needed) >= 0 && order.indexOf(folder + needed) < order.indexOf(folder + by);
        };
        QVERIFY(before("liborbix_utilities.so", "liborbix_memapi.so"));
        QVERIFY(before("liborbix_memapi.so", "liborbix_widgets.so"));
        QVERIFY(before("liborbix_qtoptserver.so", "liborbix_widgets.so"));
        QVERIFY(before("liborbix_widgets.so", "liborbix_genericeditor.so"));
    }
    // The rows sit on both sides of each limit, so a limit moved by one fails a row.
    void aCraftedLibraryIsChecked_data()
    {
        QTest::addColumn<QByteArrayList>("needed");
        QTest::addColumn<QByteArray>("runPath");
        QTest::addColumn<QString>("reason"); // empty: sound
        const QString tooLong = QStringLiteral("a needed library's name is longer than the system allows");
        const QString tooMany = QStringLiteral("more needed libraries than any library has");
        const QString tooManyFolders = QStringLiteral("more run path folders than any library has");
        // PATH_MAX includes the ending null, so the longest usable name has PATH_MAX - 1
        // characters, and one more is too long.
        QTest::newRow("a needed name as long as a path can be")
            << QByteArrayList{QByteArray(PATH_MAX - 1, 'n')} << QByteArray() << QString();
        QTest::newRow("a needed name longer than a path can be")
            << QByteArrayList{QByteArray(PATH_MAX, 'n')} << QByteArray() << tooLong;
        QTest::newRow("a needed name of 9 MB") << QByteArrayList{QByteArray(9 << 20, 'n')} << QByteArray() << tooLong;
        // The sound first name shows that the check goes on to the later entries.
        QTest::newRow("a sound name, then one of 7 MB")
            << QByteArrayList{"libc.so.6", QByteArray(7 << 20, 'n')} << QByteArray() << tooLong;
        QTest::newRow("512 needed libraries") << QByteArrayList(512, "libc.so.6") << QByteArray() << QString();
        // Entries are counted as they stand: the same name 513 times is over the limit of 512.
        QTest::newRow("513 needed libraries") << QByteArrayList(513, "libc.so.6") << QByteArray() << tooMany;
        QByteArrayList folders(64, "$ORIGIN/x");
        QTest::newRow("64 run path folders") << QByteArrayList{"liborbix_x.so"} << folders.join(':') << QString();
        // The 64 folders of the row above gain one more, which takes the run path over its limit.
        folders.append("$ORIGIN/y");
        QTest::newRow("65 run path folders") << QByteArrayList{"liborbix_x.so"} << folders.join(':')
                                             << tooManyFolders;
        // A million colons separate a million and one empty folders, and the library is still
        // sound: empty folders do not count towards the limit of 64.
        QTest::newRow("empty run path folders") << QByteArrayList{"liborbix_x.so"} << QByteArray(1 << 20, ':')
                                                << QString();
        // Length alone does not condemn a run path folder, unlike a needed name.
        QTest::newRow("a run path folder of 9 MB")
            << QByteArrayList{"liborbix_x.so"} << QByteArray(9 << 20, 'f') << QString();
        // 300000 times 7 characters make 2.1 MB without a colon, so this is a single folder.
        // Replacing every token with a folder path of 20 characters would make 6 MB of it.
        QTest::newRow("a run path of 2 MB of $ORIGIN")
            << QByteArrayList{"liborbix_x.so"} << QByteArray("$ORIGIN").repeated(300000) << QString();
    }
    void aCraftedLibraryIsChecked()
    {
        // Whatever its dynamic section names, the check reads it within bounds of the file's
        // size and never hands the dynamic loader a name it cannot take.
        QFETCH(QByteArrayList, needed);
        QFETCH(QByteArray, runPath);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liborbix_crafted.so"));
        QVERIFY(TestLib::writeLibraryFile(path, TestLib::craftedLibrary(needed, runPath)));
        const std::string file = path.toStdString();
        QCOMPARE(QString::fromStdString(UnloadableLibraryReason(file)), reason);
        std::string damaged;
        std::string why;
        // True means that a library was found which cannot be loaded, so it is the opposite of an
        // empty reason.
        QCOMPARE(FindUnloadableLibrary(file, &damaged, &why), !reason.isEmpty());
        QCOMPARE(QString::fromStdString(why), reason);
        // The fault lies in the crafted file itself, so that is the path reported; for a sound
        // library both strings stay empty.
        QCOMPARE(QString::fromStdString(damaged), reason.isEmpty() ? QString() : path);
        // The list holds the file alone, in the sound and the unsound rows alike: libc.so.6
        // belongs to the system and liborbix_x.so exists in none of the run path folders.
        QCOMPARE(LibrariesLoadedWith(file), std::vector<std::string>{file});
    }
    void aSpecialFileIsNoLibrary()
    {
        // Opened for reading, a FIFO waits for a writer for ever; it is never opened, also
        // where a library's run path finds it under a needed name.
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("liborbix_crafted_needed.so"));
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        const QString library = dir.filePath(QStringLiteral("liborbix_crafted.so"));
        // The run path is the library's own folder, where the search for the needed name meets the
        // FIFO.
        QVERIFY(TestLib::writeLibraryFile(library, TestLib::craftedLibrary({"liborbix_crafted_needed.so"}, "$ORIGIN")));
        QCOMPARE(QString::fromStdString(UnloadableLibraryReason(fifo.toStdString())),
                 QStringLiteral("not a regular file"));
        std::string damaged;
        std::string why;
        QVERIFY(FindUnloadableLibrary(library.toStdString(), &damaged, &why));
        // The path reported is that of the needed file, not of the library the question was about.
        QCOMPARE(QString::fromStdString(damaged), fifo);
        QCOMPARE(QString::fromStdString(why), QStringLiteral("not a regular file"));
    }
    // The folder names contain the very tokens a run path uses, alone, inside other text and
    // repeated over two levels.
    void aRunPathThroughAFolderNamedOrigin_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("$ORIGIN") << QStringLiteral("a$ORIGINb");
        QTest::newRow("${ORIGIN}") << QStringLiteral("${ORIGIN}");
        QTest::newRow("both, twice") << QStringLiteral("$ORIGIN${ORIGIN}/$ORIGIN");
    }
    void aRunPathThroughAFolderNamedOrigin()
    {
        // Each "$ORIGIN" of the run path is replaced once; the folder's own name is no part
        // of the run path.
        QFETCH(QString, folder);
        QTemporaryDir dir;
        const QString base = dir.filePath(folder) + QLatin1Char('/');
        QVERIFY(QDir().mkpath(base + QStringLiteral("lib")));
        const QString library = base + QStringLiteral("liborbix_crafted.so");
        const QString needed = base + QStringLiteral("lib/liborbix_crafted_needed.so");
        // The first folder does not exist and is passed over, the second holds the needed library.
        // For a folder named "a$ORIGINb" it becomes ".../a$ORIGINb/lib"; replacing again in that
        // result would change the folder's own name and the library would not be found.
        QVERIFY(TestLib::writeLibraryFile(
            library, TestLib::craftedLibrary({"liborbix_crafted_needed.so"}, "/nowhere:$ORIGIN/lib:${ORIGIN}")));
        QVERIFY(TestLib::writeLibraryFile(needed, TestLib::craftedLibrary({})));
        QCOMPARE(LibrariesLoadedWith(library.toStdString()),
                 (std::vector<std::string>{needed.toStdString(), library.toStdString()}));
    }
    void aLoadWatchGivesTheHandlersBack()
    {
        // The handlers before the first watch (a sanitizer's among them) are back once the
        // last one ends; a nested watch leaves the outer one's in place.
        struct sigaction own = {};
        own.sa_handler = ownHandler;
        sigemptyset(&own.sa_mask);
        // Keeps the handlers the process had, one for each signal, to be put back at the end of
        // the slot.
        struct sigaction before[2] = {};
        QCOMPARE(sigaction(SIGSEGV, &own, &before[0]), 0);
        QCOMPARE(sigaction(SIGTRAP, &own, &before[1]), 0);
        {
            // A watch lasts as long as its object, so the braces decide when it ends and the
            // checks after them see the state it leaves.
            CLibraryLoadWatch outer("outer");
            const auto watching = handlerOf(SIGSEGV);
            QVERIFY(watching != ownHandler);
            // One handler serves both signals, so a single address stands for the watch in the
            // checks below.
            QVERIFY(handlerOf(SIGTRAP) == watching);
            {
                CLibraryLoadWatch inner("inner");
                QVERIFY(handlerOf(SIGSEGV) == watching);
            }
            QVERIFY(handlerOf(SIGSEGV) == watching);
        }
        QVERIFY(handlerOf(SIGSEGV) == ownHandler);
        QVERIFY(handlerOf(SIGTRAP) == ownHandler);
        sigaction(SIGSEGV, &before[0], nullptr);
        sigaction(SIGTRAP, &before[1], nullptr);
    }
    void aLoadWatchLeavesALibrarysHandlers()
    {
        // A handler a library installs in its initialisers is the library's to keep; the
        // watch gives back only the ones it replaced.
        struct sigaction own = {};
        own.sa_handler = ownHandler;
        sigemptyset(&own.sa_mask);
        struct sigaction before[2] = {};
        QCOMPARE(sigaction(SIGSEGV, &own, &before[0]), 0);
        QCOMPARE(sigaction(SIGBUS, &own, &before[1]), 0);
        {
            CLibraryLoadWatch watch("loading");
            struct sigaction library = own;
            library.sa_handler = libraryHandler;
            // Plays the part of an initialiser that installs its own handler while the load is
            // being watched. SIGBUS is left alone, so the end of the watch has to decide for each
            // signal separately.
            QCOMPARE(sigaction(SIGSEGV, &library, nullptr), 0);
        }
        QVERIFY(handlerOf(SIGSEGV) == libraryHandler);
        QVERIFY(handlerOf(SIGBUS) == ownHandler);
        sigaction(SIGSEGV, &before[0], nullptr);
        sigaction(SIGBUS, &before[1], nullptr);
    }
    void aLoadWatchReportsAStackOverflow()
    {
        // On a thread with no alternate stack of its own (a sanitizer gives one to every
        // thread; a release build has none), an initialiser that overflows the stack leaves
        // no room on it for the handler.
        const ChildEnd end = runInChild([] {
            // Has to come before the watch starts: the thread then has no alternate stack, and the
            // handler can only run if the watch provides one.
            stack_t none = {};
            none.ss_flags = SS_DISABLE;
            sigaltstack(&none, nullptr);
            CLibraryLoadWatch watch("overflowed while loading");
            recurseForEver(0);
        });
        // The process still dies of the signal after the line is written, so whoever started it
        // sees a crash and not an ordinary exit.
        QCOMPARE(end.signal, SIGSEGV);
        QCOMPARE(end.errors, QByteArray("overflowed while loading\n"));
    }
    void aLoadWatchPassesOtherThreadsSignalsOn()
    {
        // A crash of another thread during a load goes to the handler installed before the
        // watch (a crash reporter's, a sanitizer's), with no line about the load.
        const ChildEnd end = runInChild([] {
            struct sigaction reporter = {};
            reporter.sa_handler = reporterHandler;
            sigemptyset(&reporter.sa_mask);
            // Installed before the watch, as the watch passes signals on to the handler it
            // replaced.
            sigaction(SIGSEGV, &reporter, nullptr);
            CLibraryLoadWatch watch("crashed while loading");
            // raise signals the calling thread, so the crash belongs to the new thread and not to
            // the one that holds the watch. The reporter's _exit ends the whole process, so join
            // does not return.
            std::thread([] { raise(SIGSEGV); }).join();
        });
        QCOMPARE(end.exitCode, 3);
        // The exact comparison also rules out the watch's own line, before or after the
        // reporter's.
        QCOMPARE(end.errors, QByteArray("reporter\n"));
    }
};

// Creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_PlatformServices)
#include "tst_platformservices.moc"

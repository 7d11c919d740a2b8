/*
 * Tests the shared load and save logic of a document: choosing a name, asking about overwriting or
 * unsaved changes, writing, reading, and the name, bound and dirty state left behind. TestDocument
 * supplies the hooks that the base class calls, counts them and returns scripted results, while
 * ScriptedPromptProvider answers the dialogs and records them. A test therefore sets its answers
 * first, then calls a save or load and compares the result code, the files in the folder, the
 * prompts and the document's state. Every test and data row gets a folder of its own.
 */
#include <filesizelimit.h>
#include <scriptedpromptprovider.h>
#include <tdocusaveload_orbix.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>
#include <sys/stat.h>

using NS_Utilities::TDocuSaveLoad_orbix;

namespace {

// Must match what DSL_prompt() builds from the registered description and extension; the blank
// before the bracket is the one that ends "Session ".
const QString kSessionFilter = QStringLiteral("Session ( *.ses)");
const QString kLayoutFilter = QStringLiteral("Layout ( *.lay)");
const char kMagic[] = "orbix-test-document";

// A document whose content is one text, behind a magic word that the load test checks.
class TestDocument : public QObject, public TDocuSaveLoad_orbix
{
public:
    TestDocument()
    {
        // The order of registration sets the index handed to the hooks: 0 for .ses, which is also
        // the default, and 1 for .lay.
        DSL_registerExtension(QStringLiteral(".ses"), QStringLiteral("Session "));
        DSL_registerExtension(QStringLiteral(".lay"), QStringLiteral("Layout "));
    }

    QString content = QStringLiteral("fresh");
    QString kind;
    HRESULT writeResult = S_OK;
    HRESULT readResult = S_OK;
    // The writer succeeds, but the file it wrote cannot be put in place.
    bool failReplace = false;
    // The counters show whether a hook was reached at all, which tells a save or load refused
    // early from one that failed inside the hook.
    int writes = 0;
    int reads = 0;
    int prepared = 0;
    // Stays -1 until a writer or reader has run.
    int lastExtensionIndex = -1;
    // The writer lists the files of folder other than keep.
    QString folder;
    QString keep;
    QStringList besideWhileWriting;
    // Runs after the data went into the stream and before the writer returns, so a test can act in
    // the middle of a save.
    std::function<void()> whileWriting;

    QString DSL_messageCaption() const override { return QStringLiteral("Test Document"); }
    void DSL_newDocument() override { content.clear(); }
    QString DSL_documentKind() const override { return kind; }

    HRESULT DSL_writeDocument(QDataStream &stream, int extensionIndex) override
    {
        ++writes;
        lastExtensionIndex = extensionIndex;
        // A failing writer has already written part of its data.
        stream << QByteArray(kMagic) << content;
        // What stands beside the file while its new content is made.
        besideWhileWriting.clear();
        if (!folder.isEmpty()) {
            // Hidden and system files are listed too, so a temporary file is found whatever its
            // name looks like.
            for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (entry.fileName() != keep)
                    besideWhileWriting.append(entry.absoluteFilePath());
            }
        }
        // Someone takes it away: the new content cannot be put in place.
        if (failReplace) {
            // The list leaves out keep, so the document's old file is not among those removed.
            for (const QString &entry : std::as_const(besideWhileWriting))
                QFile::remove(entry);
        }
        if (whileWriting)
            whileWriting();
        return writeResult;
    }
    HRESULT DSL_readDocument(QDataStream &stream, int extensionIndex) override
    {
        ++reads;
        lastExtensionIndex = extensionIndex;
        QByteArray magic;
        QString text;
        // The data is consumed before the scripted result is looked at, so a scripted failure
        // comes from a reader that has already used the stream.
        stream >> magic >> text;
        if (readResult != S_OK)
            return readResult;
        // A file that ends too early sets the stream's status; content is replaced only after this
        // check, so it keeps its old text on failure.
        if (stream.status() != QDataStream::Ok)
            return E_FAIL;
        content = text;
        return S_OK;
    }
    HRESULT DSL_loadTest(QDataStream &stream, int) override
    {
        // Takes the magic word off the stream. DSL_readDocument() expects that word again, so the
        // reader has to be given the data from its beginning.
        QByteArray magic;
        stream >> magic;
        return magic == kMagic ? S_OK : E_FAIL;
    }
    void DSL_prepareLoad(int) override { ++prepared; }
    void DSL_setDocumentFile(const QString &path) override
    {
        // Naming, binding and clearing the dirty flag belong together: from here on a save goes to
        // this path without a dialog.
        m_documentName = path;
        m_bound = true;
        m_dirty = false;
    }

    // Makes the next DSL_documentName() hand out a new untitled name.
    void clearName() { m_documentName.clear(); }
    void setBound(bool bound) { m_bound = bound; }
    QString selectedFilter() const { return m_selectedFilter; }
    // The document's own message about a failure.
    void tellFailure() { m_failureShown = true; }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file, so a test
    // comparing two reads has to make sure that the first was not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The bytes reach the disk when f is closed on leaving the function, so a test can rely on the
    // file right after the call.
    f.write(bytes);
}

} // namespace

class tst_DocuSaveLoad : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // A document already saved to path(name) with the given content.
    void saveNew(TestDocument &doc, const QString &name)
    {
        // Local to this helper, so its answers are gone when it returns and the calling test can
        // script its own prompts.
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{path(name), kSessionFilter}};
        QCOMPARE(doc.DSL_save(nullptr, 0), S_OK);
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each data row as well, so files left by one row cannot
        // disturb the next.
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // Deleting the object also removes the folder and what the test left in it.
        delete m_dir;
        m_dir = nullptr;
    }

    void documentNameCountsUntitled()
    {
        // The name is kept once given, and the count belongs to the document object: other tests
        // expect "Untitled 1" again from a new document.
        TestDocument doc;
        QCOMPARE(doc.DSL_documentName(), QStringLiteral("Untitled 1"));
        QCOMPARE(doc.DSL_documentName(), QStringLiteral("Untitled 1"));
        doc.clearName();
        QCOMPARE(doc.DSL_documentName(), QStringLiteral("Untitled 2"));
    }

    void appendExt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("index");
        QTest::newRow("typed extension replaced") << "Show.txt" << kSessionFilter << "Show.ses" << 0;
        QTest::newRow("no extension") << "Show" << kSessionFilter << "Show.ses" << 0;
        QTest::newRow("null filter gives default") << "Show" << QString() << "Show.ses" << 0;
        // The filter decides, not the typed extension: .ses is replaced by .lay and the index
        // becomes 1.
        QTest::newRow("second filter") << "/x/Show.ses" << kLayoutFilter << "/x/Show.lay" << 1;
        QTest::newRow("filter case ignored") << "Show" << "LAYOUT ( *.LAY)" << "Show.lay" << 1;
        QTest::newRow("unknown filter gives default") << "Show" << "Text ( *.txt)" << "Show.ses" << 0;
        // Only a dot in the last part of the path starts an extension; cutting at the dot of
        // "/a.b" would lose the file name.
        QTest::newRow("dot in folder kept") << "/a.b/Show" << kSessionFilter << "/a.b/Show.ses" << 0;
        QTest::newRow("idempotent") << "/a/Show.ses" << kSessionFilter << "/a/Show.ses" << 0;
    }
    void appendExt()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(int, index);
        QFETCH(QString, expected);
        TestDocument doc;
        // The call changes typed in place, so the comparison of the name has to come after it.
        QCOMPARE(doc.DSL_appendExt(typed, filter), index);
        QCOMPARE(typed, expected);
    }

    void extensionsAndPrompt()
    {
        TestDocument doc;
        QCOMPARE(doc.DSL_prompt(), kSessionFilter + ";;" + kLayoutFilter);
        QCOMPARE(doc.DSL_defaultExt(), QStringLiteral(".ses"));
        doc.DSL_replaceExtension(1, QStringLiteral(".lyt"));
        // Two extensions are registered, so 2 and -1 lie outside the range 0 to 1 and must change
        // nothing; the prompt below would show ".bad" otherwise.
        doc.DSL_replaceExtension(2, QStringLiteral(".bad"));
        doc.DSL_replaceExtension(-1, QStringLiteral(".bad"));
        QCOMPARE(doc.DSL_prompt(), kSessionFilter + ";;Layout ( *.lyt)");
    }

    void workingFolder()
    {
        TestDocument doc;
        const QString home = QDir::homePath() + '/';
        // No Documents folder yet: the home folder.
        doc.DSL_setWorkingDirectry(QString());
        QCOMPARE(doc.DSL_getWorkingDirectry(), home);
        QVERIFY(QDir(QDir::homePath()).mkpath(QStringLiteral("Documents")));
        // A relative path is not accepted as a working folder; the default is used, which is
        // Documents now that it exists.
        doc.DSL_setWorkingDirectry(QStringLiteral("relative/path"));
        QCOMPARE(doc.DSL_getWorkingDirectry(), home + "Documents/");

        // The file is missing but its folder is there, so the folder part is taken.
        doc.DSL_setWorkingDirectry(path(QStringLiteral("missing.ses")));
        QCOMPARE(doc.DSL_getWorkingDirectry(), m_dir->path() + '/');
        doc.DSL_setWorkingDirectry(home + "Documents");
        QCOMPARE(doc.DSL_getWorkingDirectry(), home + "Documents/");
        // Neither the path nor the folder holding it exists, so the setting falls back to the
        // default instead of keeping the earlier folder.
        doc.DSL_setWorkingDirectry(path(QStringLiteral("no/such/folder/x.ses")));
        QCOMPARE(doc.DSL_getWorkingDirectry(), home + "Documents/");
        // A folder that has gone since it was set.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("gone")));
        doc.DSL_setWorkingDirectry(path(QStringLiteral("gone")));
        QVERIFY(QDir(path(QStringLiteral("gone"))).removeRecursively());
        // The getter checks the folder again when asked, so a setting that was good at the time
        // does not lead to a folder that is gone.
        QCOMPARE(doc.DSL_getWorkingDirectry(), home + "Documents/");
        QVERIFY(QDir(home + "Documents").removeRecursively());
    }

    void pathLastCharacterSlash()
    {
        QString empty;
        // Adds a slash only where none ends the path, so a second call changes nothing; an empty
        // path becomes the root.
        TestDocument::DSL_pathLastCharacterSlash(empty);
        QCOMPARE(empty, QStringLiteral("/"));
        QString folder = QStringLiteral("/a/");
        TestDocument::DSL_pathLastCharacterSlash(folder);
        QCOMPARE(folder, QStringLiteral("/a/"));
    }

    void checkFileFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<float>("version");
        QTest::addColumn<bool>("versionMatches");
        QTest::addColumn<bool>("kindMatches");
        // The second field is the version and the fourth the kind. Only the whole part of the
        // version counts: 1.5 against "1.0" compares 1 with 1.
        QTest::newRow("same whole version") << "a;1.0;b;kind" << 1.5f << true << true;
        QTest::newRow("other version") << "a;1.0;b;kind" << 2.0f << false << true;
        // Three fields are too few, so both checks fail although the version and the kind would
        // each match.
        QTest::newRow("three fields") << "a;1.0;kind" << 1.0f << false << false;
        // Empty fields go before the counting: five pieces become four, and "1.0" moves to second
        // place.
        QTest::newRow("empty fields dropped") << "a;;1.0;b;kind" << 1.0f << true << true;
        // Text that is no number reads as 0, and the whole part of 0.5 is 0 too, so they match.
        QTest::newRow("version not a number") << "a;x;b;kind" << 0.5f << true << true;
        QTest::newRow("kind is case-sensitive") << "a;1;b;Kind" << 1.0f << true << false;
    }
    void checkFileFormat()
    {
        QFETCH(QString, format);
        QFETCH(float, version);
        QFETCH(bool, versionMatches);
        QFETCH(bool, kindMatches);
        // The type of the first argument picks the check: a float asks about the version, a string
        // about the kind.
        QCOMPARE(TestDocument::DSL_checkFileFormat(version, QVariant(format)), versionMatches);
        QCOMPARE(TestDocument::DSL_checkFileFormat(QStringLiteral("kind"), QVariant(format)), kindMatches);
    }

    void filenameByteSize()
    {
        QCOMPARE(TestDocument::DSL_getFilenameByteSize(QString()), 0);
        QCOMPARE(TestDocument::DSL_getFilenameByteSize(QStringLiteral("Show.ses")), 8);
    }

    void saveNewDocumentAsksForNameAndBinds()
    {
        TestDocument doc;
        // Set by hand, so that the clean state after the save is known to come from the save.
        doc.m_dirty = true;
        doc.DSL_setWorkingDirectry(m_dir->path());
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{path(QStringLiteral("Show.txt")), kLayoutFilter}};
        QCOMPARE(doc.DSL_save(nullptr, 0), S_OK);

        QCOMPARE(prompts.prompts.size(), 1);
        // A copy, because the list grows with the later prompts and a reference into it could go
        // stale.
        const auto dialog = prompts.prompts.first();
        QCOMPARE(dialog.kind, ScriptedPromptProvider::SaveDialog);
        QCOMPARE(dialog.caption, QStringLiteral("Choose a filename to save under"));
        // The dialog starts at the working folder joined with the untitled name, without an
        // extension; that is added after the choice.
        QCOMPARE(dialog.start, m_dir->path() + "/Untitled 1");
        QCOMPARE(dialog.filters, doc.DSL_prompt());
        const QString written = path(QStringLiteral("Show.lay"));
        QVERIFY(QFile::exists(written));
        QVERIFY(!QFile::exists(path(QStringLiteral("Show.txt"))));
        QCOMPARE(doc.lastExtensionIndex, 1);
        QVERIFY(doc.DSL_documentBound());
        QVERIFY(!doc.DSL_documentDirty());
        QCOMPARE(doc.DSL_documentName(), written);
        QCOMPARE(doc.selectedFilter(), kLayoutFilter);

        // Bound: the next save writes the same file without a dialog, and the chosen
        // filter is offered again by Save As.
        doc.content = QStringLiteral("second");
        QCOMPARE(doc.DSL_save(nullptr, 0), S_OK);
        QCOMPARE(prompts.prompts.size(), 1);
        // QDataStream writes text as two bytes per unit, high byte first, so "second" ends in 12
        // bytes. The 11 compared here leave out the first zero; the explicit length keeps the
        // zeros between the letters.
        QVERIFY(readAll(written).endsWith(QByteArray("s\0e\0c\0o\0n\0d", 11)));
        // An empty file name stands for a cancelled dialog.
        prompts.fileAnswers = {{QString(), QString()}};
        QCOMPARE(doc.DSL_saveAs(nullptr, 0), E_ABORT);
        QCOMPARE(prompts.prompts.last().filterOffered, kLayoutFilter);
        QCOMPARE(prompts.unexpected, 0);
    }

    void saveDialogCancelled()
    {
        TestDocument doc;
        doc.DSL_setWorkingDirectry(m_dir->path());
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{QString(), QString()}};
        QCOMPARE(doc.DSL_save(nullptr, 0), E_ABORT);
        QCOMPARE(doc.writes, 0);
        QVERIFY(QDir(m_dir->path()).isEmpty());
        QVERIFY(prompts.messages().isEmpty());
    }

    // Saving onto an existing file: the old file changes only when the user agreed and
    // the new content was written completely.
    void saveOverExistingFile_data()
    {
        QTest::addColumn<int>("answer"); // 0 Yes, 1 No
        QTest::addColumn<int>("writerResult");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("boundAfter");
        QTest::newRow("yes") << 0 << int(S_OK) << int(S_OK) << true << true;
        QTest::newRow("no") << 1 << int(S_OK) << int(E_ABORT) << false << false;
        QTest::newRow("escape") << -1 << int(S_OK) << int(E_ABORT) << false << false;
        // The user agreed, yet the old bytes must survive, which rules out writing straight into
        // the target.
        QTest::newRow("yes, writer fails") << 0 << int(E_FAIL) << int(E_FAIL) << false << false;
        // The writer's own code reaches the caller unchanged and is not turned into E_FAIL.
        QTest::newRow("yes, writer's own error") << 0 << int(E_OUTOFMEMORY) << int(E_OUTOFMEMORY) << false << false;
    }
    void saveOverExistingFile()
    {
        QFETCH(int, answer);
        QFETCH(int, writerResult);
        QFETCH(int, expected);
        const QString target = path(QStringLiteral("Show.ses"));
        // The length is given because the text holds a zero byte, at which a plain C string would
        // end.
        const QByteArray old("old file contents, byte for byte\n\0\x01", 35);
        writeFile(target, old);

        TestDocument doc;
        doc.kind = QStringLiteral("Session");
        doc.writeResult = writerResult;
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{path(QStringLiteral("Show")), kSessionFilter}};
        // With -1 no button answer is scripted, and the save must then end as it does after No.
        if (answer >= 0)
            prompts.buttonAnswers = {answer};
        QCOMPARE(doc.DSL_save(nullptr, 0), expected);

        const auto messages = prompts.messages();
        // The overwrite question is the only box, even in the rows where the writer fails: its
        // error travels in the result code.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().caption, QStringLiteral("Overwrite File? - Session"));
        QCOMPARE(messages.first().text,
                 QStringLiteral("A file called %1 already exists. Do you want to overwrite it?").arg(target));
        QCOMPARE(messages.first().buttons, QStringList({"&Yes", "&No"}));
        QCOMPARE(messages.first().defaultButton, 0);
        QCOMPARE(messages.first().escapeButton, 1);

        // A replaced file starts with the magic word as QDataStream stores it: four length bytes
        // (0x13 = 19), then 19 characters, 23 bytes together.
        QFETCH(bool, replaced);
        if (replaced)
            QVERIFY(readAll(target).startsWith(QByteArray("\0\0\0\x13orbix-test-document", 23)));
        else
            QCOMPARE(readAll(target), old);
        QFETCH(bool, boundAfter);
        QCOMPARE(doc.DSL_documentBound(), boundAfter);
        // A failed writer leaves the document dirty, so that nothing is taken as saved.
        if (writerResult != S_OK)
            QVERIFY(doc.DSL_documentDirty());
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Show.ses"});
    }

    void saveCannotOpenForWriting()
    {
        // A plain file used as a folder makes opening fail whatever rights the test runs with.
        writeFile(path(QStringLiteral("plainfile")), "x");
        TestDocument doc;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Editor"));
        ScriptedPromptProvider prompts;
        const QString impossible = path(QStringLiteral("plainfile/Show.ses"));
        prompts.fileAnswers = {{impossible, kSessionFilter}};
        QCOMPARE(doc.DSL_save(&window, 0), E_FAIL);
        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().icon, ScriptedPromptProvider::Critical);
        // The window's title serves as caption; without a window it is the document's own message
        // caption.
        QCOMPARE(messages.first().caption, QStringLiteral("Editor"));
        QVERIFY2(messages.first().text.startsWith(QStringLiteral("Could not open '%1' for writing: ").arg(impossible)),
                 qPrintable(messages.first().text));
        // A message box takes the window as parent even when it is not modal, unlike the file
        // dialog in dialogParentOnlyWhenModal().
        QCOMPARE(messages.first().parent.data(), &window);
        // Opening comes before the writer is called, so nothing was written.
        QCOMPARE(doc.writes, 0);
    }

    void saveAsFailureKeepsTheOldFile()
    {
        TestDocument doc;
        saveNew(doc, QStringLiteral("Old.ses"));
        const QString old = path(QStringLiteral("Old.ses"));
        QVERIFY(doc.DSL_documentBound());

        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{QString(), QString()}};
        QCOMPARE(doc.DSL_saveAs(nullptr, 0), E_ABORT);
        // A cancelled Save As must leave the document bound to its old file, or the next Save
        // would ask for a name.
        QVERIFY(doc.DSL_documentBound());
        // A later Save writes the old file again without asking.
        doc.content = QStringLiteral("later");
        QCOMPARE(doc.DSL_save(nullptr, 0), S_OK);
        // The one prompt recorded is the cancelled dialog; the save itself asked nothing.
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(doc.DSL_documentName(), old);
    }

    void saveWhoseFinalReplaceFails()
    {
        TestDocument doc;
        saveNew(doc, QStringLiteral("Show.ses"));
        const QString show = path(QStringLiteral("Show.ses"));
        const QByteArray before = readAll(show);
        // Guards the comparison further down, which two unreadable files would pass as well.
        QVERIFY(!before.isEmpty());
        doc.content = QStringLiteral("changed");
        doc.folder = m_dir->path();
        doc.keep = QStringLiteral("Show.ses");
        // The writer removes every file beside Show.ses, the new content among them, and still
        // returns S_OK; the failure then arises in the last step alone.
        doc.failReplace = true;
        QWidget window;
        window.setWindowTitle(QStringLiteral("Editor"));
        ScriptedPromptProvider prompts;
        QCOMPARE(doc.DSL_save(&window, 0), E_FAIL);
        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().icon, ScriptedPromptProvider::Critical);
        QCOMPARE(messages.first().text, QStringLiteral("Document \"%1\" not saved.").arg(show));
        // The old file is as it was, and nothing else is left beside it.
        QCOMPARE(readAll(show), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Show.ses")});
        // The edit is not on disk, so the document must still count as changed.
        QVERIFY(doc.DSL_documentDirty());
    }

    // Each failure of a save is told once, in one message box, and the old file stays.
    void saveFailureToldOnce_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // the start of the text; %1 the file
        QTest::addColumn<bool>("told");
        QTest::newRow("no such folder") << "no folder"
                                        << "Could not open '%1' for writing: its folder is not there" << true;
        QTest::newRow("a folder in the file's place") << "folder"
                                                      << "Could not open '%1' for writing: it is a folder" << true;
        // The box has to name the system's reason, which a size limit on written files brings
        // about below.
        QTest::newRow("write refused") << "write"
                                       << "Could not write '%1': File too large" << true;
        QTest::newRow("cannot be put in place") << "replace"
                                                << "Document \"%1\" not saved." << true;
        // The two writer rows differ only in who tells: here the document shows its own message,
        // so the save adds none, and in the next nobody does and the flag stays false.
        QTest::newRow("writer tells itself") << "writer tells" << QString() << true;
        QTest::newRow("writer fails silently") << "writer fails" << QString() << false;
    }
    void saveFailureToldOnce()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(bool, told);
        const QByteArray old("old file contents");
        QString target = path(QStringLiteral("Show.ses"));
        if (fault == QLatin1String("no folder"))
            target = path(QStringLiteral("missing/Show.ses"));
        else if (fault == QLatin1String("folder"))
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Show.ses")));
        else
            writeFile(target, old);
        // Taken before the save, since it decides whether an overwrite question is due and whether
        // old contents can be compared.
        const bool fileThere = QFileInfo(target).isFile();
        TestDocument doc;
        doc.folder = m_dir->path();
        doc.keep = QStringLiteral("Show.ses");
        doc.failReplace = fault == QLatin1String("replace");
        if (fault.startsWith(QLatin1String("writer")))
            doc.writeResult = E_FAIL;
        if (fault == QLatin1String("writer tells"))
            doc.whileWriting = [&doc] {
                doc.tellFailure();
            };
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{target, kSessionFilter}};
        prompts.buttonAnswers = {0}; // overwrite
        HRESULT result = S_OK;
        {
            // Lives only in this block, so the limit does not outlast the save. It allows the 17
            // bytes of the old text, while the new content needs 23 + 4 + 10 = 37: magic word,
            // text length and "fresh" at two bytes per letter.
            std::optional<TestLib::FileSizeLimit> limit;
            if (fault == QLatin1String("write"))
                limit.emplace(rlim_t(old.size()));
            result = doc.DSL_save(nullptr, 0);
        }
        QCOMPARE(result, E_FAIL);
        QStringList questions, texts;
        // The overwrite question is sorted out first, so that texts holds the failure messages
        // alone.
        for (const auto &shown : prompts.messages())
            (shown.icon == ScriptedPromptProvider::Question ? questions : texts).append(shown.text);
        // A folder is no file to be overwritten.
        QCOMPARE(questions.size(), fileThere ? 1 : 0);
        QCOMPARE(texts.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QVERIFY2(texts.first().startsWith(message.arg(target)), qPrintable(texts.first()));
        // This flag tells the caller whether the user already knows, so that a failure is neither
        // shown twice nor passed over in silence.
        QCOMPARE(doc.DSL_failureShown(), told);
        if (fileThere)
            QCOMPARE(readAll(target), old);
        // In the folder row the single entry is the folder itself, which must survive the refused
        // save.
        const QStringList expected = fault == QLatin1String("no folder") ? QStringList() : QStringList{"Show.ses"};
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), expected);
    }

    // A save cut short (the program ended while writing) leaves its temporary file
    // behind; the next save of that file removes it.
    void leftoverOfAnInterruptedSaveIsRemoved()
    {
        TestDocument doc;
        doc.folder = m_dir->path();
        doc.keep = QStringLiteral("Show.ses");
        // The first save is used to learn where new content is written: the writer lists what
        // stands beside Show.ses meanwhile.
        saveNew(doc, QStringLiteral("Show.ses"));
        // Copied, because the next save clears the document's list before filling it again.
        const QStringList leftovers = doc.besideWhileWriting;
        QVERIFY(!leftovers.isEmpty());
        for (const QString &leftover : leftovers)
            writeFile(leftover, "cut short");
        doc.content = QStringLiteral("second");
        // No prompts are scripted: the document is bound, so this save asks for nothing.
        QCOMPARE(doc.DSL_save(nullptr, 0), S_OK);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Show.ses"});
        QVERIFY(readAll(path(QStringLiteral("Show.ses"))).endsWith(QByteArray("s\0e\0c\0o\0n\0d", 11)));
    }

    void dialogParentOnlyWhenModal()
    {
        TestDocument doc;
        ScriptedPromptProvider prompts;
        QWidget plain;
        // Two cancelled dialogs, one for each save; only the parent passed along matters here.
        prompts.fileAnswers = {{QString(), QString()}, {QString(), QString()}};
        QCOMPARE(doc.DSL_save(&plain, 0), E_ABORT);
        QWidget modal;
        modal.setWindowModality(Qt::ApplicationModal);
        QCOMPARE(doc.DSL_save(&modal, 0), E_ABORT);
        QCOMPARE(prompts.prompts.size(), 2);
        // A window that is not modal is not handed on as the dialog's parent.
        QCOMPARE(prompts.prompts.at(0).parent.data(), nullptr);
        QCOMPARE(prompts.prompts.at(1).parent.data(), &modal);
    }

    void loadReadsTheDocument()
    {
        TestDocument source;
        source.content = QStringLiteral("stored show");
        saveNew(source, QStringLiteral("Show.ses"));

        TestDocument doc;
        doc.DSL_setWorkingDirectry(m_dir->path());
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{path(QStringLiteral("Show.ses")), kSessionFilter}};
        QCOMPARE(doc.DSL_load(nullptr, 0), S_OK);
        QCOMPARE(doc.content, QStringLiteral("stored show"));
        // The hook that prepares for loading runs once, and only for data that passed the load
        // test.
        QCOMPARE(doc.prepared, 1);
        QVERIFY(doc.DSL_documentBound());
        QVERIFY(!doc.DSL_documentDirty());
        QCOMPARE(doc.DSL_documentName(), path(QStringLiteral("Show.ses")));
        const auto dialog = prompts.prompts.first();
        QCOMPARE(dialog.kind, ScriptedPromptProvider::OpenDialog);
        QCOMPARE(dialog.caption, QStringLiteral("Choose a document to load"));
        // Opening starts in the folder alone, while the save dialog also proposes a name.
        QCOMPARE(dialog.start, m_dir->path() + '/');
        QVERIFY(prompts.messages().isEmpty());
    }

    // The file the user chose is read when it is there; a name that is not there is
    // looked for under the registered extension.
    void loadChosenOrRegisteredName_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("read"); // empty: none, and the failure names Show.ses
        QTest::newRow("chosen, another extension") << QStringList{"Show.txt", "Show.ses"} << "Show.txt"
                                                   << "Show.txt";
        QTest::newRow("chosen, no extension") << QStringList{"Show"} << "Show"
                                              << "Show";
        QTest::newRow("chosen, registered extension in capitals") << QStringList{"Show.SES"} << "Show.SES"
                                                                  << "Show.SES";
        QTest::newRow("typed, not there, registered one is") << QStringList{"Show.ses"} << "Show.txt"
                                                             << "Show.ses";
        QTest::newRow("typed, neither there") << QStringList() << "Show.txt" << QString();
    }
    void loadChosenOrRegisteredName()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, chosen);
        QFETCH(QString, read);
        for (const QString &name : std::as_const(present)) {
            TestDocument source;
            // Each file holds its own name as content, so the text read back tells which file was
            // opened.
            source.content = name;
            // Saved under a registered extension and renamed afterwards, because a save would turn
            // a name such as Show.txt into Show.ses.
            saveNew(source, QStringLiteral("Saved.ses"));
            QVERIFY(QFile::rename(path(QStringLiteral("Saved.ses")), path(name)));
        }
        TestDocument doc;
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{path(chosen), kSessionFilter}};
        if (read.isEmpty()) {
            QCOMPARE(doc.DSL_load(nullptr, 0), E_FAIL);
            const auto messages = prompts.messages();
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().caption, QStringLiteral("Test Document"));
            QVERIFY2(messages.first().text.startsWith(
                         QStringLiteral("Could not open '%1' for reading: ").arg(path(QStringLiteral("Show.ses")))),
                     qPrintable(messages.first().text));
            QCOMPARE(doc.reads, 0);
            // Told: the caller adds no box of its own.
            QVERIFY(doc.DSL_failureShown());
            return;
        }
        QCOMPARE(doc.DSL_load(nullptr, 0), S_OK);
        QVERIFY(prompts.messages().isEmpty());
        QCOMPARE(doc.content, read);
        // The index comes from the chosen filter, so Show.txt is read as a session although its
        // extension is not registered.
        QCOMPARE(doc.lastExtensionIndex, 0);
        QCOMPARE(doc.DSL_documentName(), path(read));
    }

    // A document opened from a file of another extension is saved back into it: Save
    // neither asks for a name nor writes a file beside it.
    void saveGoesBackToTheOpenedFile()
    {
        {
            TestDocument source;
            source.content = QStringLiteral("as opened");
            saveNew(source, QStringLiteral("Show.ses"));
            // The new extension is not a registered one, so a save that put the name through
            // DSL_appendExt() would write Show.ses instead.
            QVERIFY(QFile::rename(path(QStringLiteral("Show.ses")), path(QStringLiteral("Show.txt"))));
        }
        TestDocument doc;
        {
            ScriptedPromptProvider prompts;
            prompts.fileAnswers = {{path(QStringLiteral("Show.txt")), kSessionFilter}};
            QCOMPARE(doc.DSL_load(nullptr, 0), S_OK);
        }
        doc.content = QStringLiteral("edited");
        ScriptedPromptProvider prompts;
        QCOMPARE(doc.DSL_save(nullptr, 0), S_OK);
        // Loading bound the document to Show.txt, so neither a name nor leave to overwrite is
        // asked for.
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Show.txt"});
        // A second document reads the file back, which shows that the edit is on disk and not just
        // in memory.
        TestDocument reader;
        ScriptedPromptProvider again;
        again.fileAnswers = {{path(QStringLiteral("Show.txt")), kSessionFilter}};
        QCOMPARE(reader.DSL_load(nullptr, 0), S_OK);
        QCOMPARE(reader.content, QStringLiteral("edited"));
    }

    void loadRejectsOtherKindOfData()
    {
        // A well-formed stream with another magic word: length 5, then "other". It fails the load
        // test by its content, not by a read error.
        writeFile(path(QStringLiteral("Other.ses")), QByteArray("\0\0\0\x05other", 9));
        TestDocument doc;
        doc.m_dirty = true;
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers = {1}; // do not save the changes
        prompts.fileAnswers = {{path(QStringLiteral("Other.ses")), kSessionFilter}};
        QCOMPARE(doc.DSL_load(nullptr, 0), E_ABORT);
        const auto messages = prompts.messages();
        // The first box is the question about unsaved changes, the second the refusal.
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.last().text, QStringLiteral("Different Kinds of Data!"));
        QCOMPARE(messages.last().icon, ScriptedPromptProvider::Critical);
        // The load test comes before DSL_prepareLoad() and the reader, so a refused file leaves
        // the current document as it was, still dirty and not bound.
        QCOMPARE(doc.reads, 0);
        QCOMPARE(doc.prepared, 0);
        QVERIFY(doc.DSL_documentDirty());
        QVERIFY(!doc.DSL_documentBound());
    }

    // Only a file is read: a named pipe would wait for a writer and a device could be
    // read for ever. Each is refused by its type, before anything is read.
    void loadRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a named pipe") << "fifo"
                                      << "it is a named pipe, not a file";
        QTest::newRow("a device") << "device"
                                  << "it is a device, not a file";
        QTest::newRow("a folder") << "folder"
                                  << "it is a folder";
    }
    void loadRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString name = path(QStringLiteral("Show.ses"));
        // An attempt to open the pipe for reading would hang, as nobody writes to it. The device
        // is reached through a link, so the type that counts is that of the link's target.
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        else if (kind == QLatin1String("device"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
        else
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Show.ses")));
        TestDocument doc;
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{name, kSessionFilter}};
        QCOMPARE(doc.DSL_load(nullptr, 0), E_FAIL);
        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().text, QStringLiteral("Could not open '%1' for reading: %2").arg(name, reason));
        QCOMPARE(doc.reads, 0);
        QVERIFY(doc.DSL_failureShown());
    }

    void loadReaderFailureUnbinds()
    {
        TestDocument source;
        saveNew(source, QStringLiteral("Show.ses"));
        TestDocument doc;
        // Differs from E_FAIL, so the comparison shows that the reader's own code is passed on.
        doc.readResult = E_UNEXPECTED;
        ScriptedPromptProvider prompts;
        prompts.fileAnswers = {{path(QStringLiteral("Show.ses")), kSessionFilter}};
        QCOMPARE(doc.DSL_load(nullptr, 0), E_UNEXPECTED);
        QVERIFY(!doc.DSL_documentBound());
        // A new document is clean, so the dirty flag comes from the failed load: the contents may
        // be half read and match no file.
        QVERIFY(doc.DSL_documentDirty());
        QVERIFY(prompts.messages().isEmpty());
        // Not told: the caller tells.
        QVERIFY(!doc.DSL_failureShown());
    }

    // The save-changes question before a load, and what each answer leaves behind.
    void loadWhileDirty_data()
    {
        QTest::addColumn<int>("answer"); // 0 Yes, 1 No, 2 Cancel
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("fileDialogs");
        QTest::addColumn<bool>("dirtyAfter");
        QTest::newRow("cancel") << 2 << int(E_ABORT) << 0 << true;
        QTest::newRow("no, then open cancelled") << 1 << int(E_ABORT) << 1 << true;
        // Yes leads to two file dialogs, one to name the untitled document and one to open. The
        // save has happened by then, so the document stays clean although the load is cancelled.
        QTest::newRow("yes saves, then open cancelled") << 0 << int(E_ABORT) << 2 << false;
    }
    void loadWhileDirty()
    {
        QFETCH(int, answer);
        QFETCH(int, expected);
        QFETCH(int, fileDialogs);
        QFETCH(bool, dirtyAfter);
        TestDocument doc;
        doc.m_dirty = true;
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers = {answer};
        // Answers are used in order, the save dialog's first. Without a Yes no save dialog
        // appears, so that answer is dropped or it would go to the open dialog.
        prompts.fileAnswers = {{path(QStringLiteral("Saved")), kSessionFilter}, {QString(), QString()}};
        if (answer != 0)
            prompts.fileAnswers.removeFirst();
        QCOMPARE(doc.DSL_load(nullptr, 0), expected);
        const auto question = prompts.messages().first();
        QCOMPARE(question.caption, QStringLiteral("Save Changes..."));
        QCOMPARE(question.text, QStringLiteral("Save changes to Untitled 1?"));
        QCOMPARE(question.escapeButton, 2);
        // One is taken off for the question, which is recorded in the same list as the dialogs.
        QCOMPARE(prompts.prompts.size() - 1, fileDialogs);
        QCOMPARE(doc.DSL_documentDirty(), dirtyAfter);
        QCOMPARE(QFile::exists(path(QStringLiteral("Saved.ses"))), answer == 0);
        QCOMPARE(prompts.unexpected, 0);
    }

    void discardCleanDocumentAsksNothing()
    {
        TestDocument doc;
        ScriptedPromptProvider prompts;
        // Nothing is lost by discarding an unchanged document, so success comes without a
        // question.
        QCOMPARE(doc.DSL_discardCurrentDocument(nullptr, 0), S_OK);
        QVERIFY(prompts.prompts.isEmpty());
    }
};

// Widgets are created in these tests, so the main function with a full application object is
// needed, not the one without a GUI.
QTEST_MAIN(tst_DocuSaveLoad)
#include "tst_docusaveload.moc"

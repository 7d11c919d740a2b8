/*
 * Exercises the help-document functions against a bundle that initTestCase builds in a temporary
 * folder; the later tests find their document through the path and identifier it sets up. Most
 * tests create scripted prompt and opener objects before the call and then read what those
 * recorded. The last two leave the opener unscripted and put a shell script named xdg-open first
 * on PATH, so a real process runs. Script and test signal each other through files beside the
 * document, and the answer arrives later, so these tests poll with a timeout.
 */
#include <nsutilities.h>
#include <scripteddocumentopener.h>
#include <scriptedpromptprovider.h>
#include <testbundle.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {
const QString kCaption = QStringLiteral("ORBIX");

// Compared whole with the warning. The path is the full one when the bundle is known and the
// request has a file name, otherwise the request as given.
QString failedText(const QString &path)
{
    return QStringLiteral("Failed to load \"%1\" help document.\n\nPlease try re-installing the package.\n").arg(path);
}

// A stand-in for xdg-open, first on the path while it exists. It notes what it was asked
// to open and where its output goes in "DOCUMENT.seen"; one that waits goes on only once
// "DOCUMENT.release" is there (or after a minute, so that none is left behind).
class StandInOpener
{
public:
    // The text in end becomes the script's last line, so its exit status is the answer the opener
    // gets.
    StandInOpener(const QString &folder, bool waits, const QByteArray &end)
        : m_path(qgetenv("PATH"))
    {
        QFile opener(folder + QStringLiteral("/xdg-open"));
        if (!opener.open(QIODevice::WriteOnly))
            return;
        // The document is quoted throughout because its path may hold blanks or an apostrophe. The
        // links are read through $$, the script's own process: inside the substitution, readlink's
        // own output is a pipe and would tell nothing about the script's. The note is written
        // before any waiting, so its presence shows that the script is running.
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" \"$(readlink /proc/$$/fd/1)\" \"$(readlink /proc/$$/fd/2)\" > "
                     "\"$1.seen\"\n");
        // 1200 rounds of 0.05 seconds make up the minute.
        if (waits)
            opener.write("n=0; while [ ! -e \"$1.release\" ] && [ $n -lt 1200 ]; do n=$((n + 1)); sleep 0.05; done\n");
        opener.write(end + '\n');
        // Closing flushes the script and ends the write access; Linux refuses to execute a file
        // that is still open for writing.
        opener.close();
        opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        // Put in front of the old value, not in its place, since the script still needs readlink
        // and sleep from the usual folders.
        qputenv("PATH", QFile::encodeName(folder) + ':' + m_path);
    }
    ~StandInOpener() { qputenv("PATH", m_path); }
    StandInOpener(const StandInOpener &) = delete;
    StandInOpener &operator=(const StandInOpener &) = delete;

    // The file stays empty, since the script's loop tests only that it exists.
    static void release(const QString &document)
    {
        QFile mark(document + QStringLiteral(".release"));
        QVERIFY(mark.open(QIODevice::WriteOnly));
    }

private:
    const QByteArray m_path;
};

// A sanitized shell and opener may start slowly on a busy machine.
constexpr int kOpenerTimeoutMs = 60000;

QString noViewerText(const QString &path)
{
    return QStringLiteral("No program could open the help document \"%1\".\n\nThe file is there: open it with a PDF "
                          "viewer.\n")
        .arg(path);
}
} // namespace

// Help documents of a bundle of the test's own, with a blank in its path.
class tst_HelpDocuments : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QLibrary m_library;
    QString m_bundle;
    // A member, not a constant, because the calls take its address.
    QString m_id = QStringLiteral("org.orbix.test.help");

private Q_SLOTS:
    // Qt Test runs this before the other slots and their data functions, so m_bundle is already
    // set when rows are built from it.
    void initTestCase()
    {
        m_bundle = m_dir.filePath(QStringLiteral("Help Test.bundle"));
        QVERIFY(makeLoadedBundle(m_bundle, m_id, m_library));
        QFile pdf(m_bundle + QStringLiteral("/Contents/TH_ORBIX.pdf"));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
    }

    // Only the last part of the request counts: "../../Resources/TH_ORBIX.pdf" becomes
    // "TH_ORBIX.pdf" under Contents, so the three rows expect the same path.
    void opensDocumentFromContentsFolder_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::newRow("plain name") << "TH_ORBIX.pdf";
        QTest::newRow("leading slash") << "/TH_ORBIX.pdf";
        QTest::newRow("folders dropped") << "../../Resources/TH_ORBIX.pdf";
    }
    void opensDocumentFromContentsFolder()
    {
        QFETCH(QString, requested);
        ScriptedPromptProvider prompts;
        ScriptedDocumentOpener opener;
        NS_Utilities::ShowHelpDocumentation(kCaption, nullptr, requested, &m_id);
        QCOMPARE(opener.opened, QStringList{m_bundle + QStringLiteral("/Contents/TH_ORBIX.pdf")});
        QVERIFY(prompts.prompts.isEmpty());
    }

    void failureWarnsOnce_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("viewerAccepts");
        QTest::addColumn<QString>("shownPath");
        QTest::addColumn<int>("viewerAsked");
        QTest::addColumn<bool>("documentThere");
        const QString contents = m_bundle + QStringLiteral("/Contents/");
        QTest::newRow("missing document") << "Missing.pdf" << true << contents + "Missing.pdf" << 0 << false;
        // No viewer: the document is there, and reinstalling would not help.
        QTest::newRow("viewer refuses") << "TH_ORBIX.pdf" << false << contents + "TH_ORBIX.pdf" << 1 << true;
        // Nothing follows the last slash, so there is no name to put under Contents; the viewer is
        // not asked and the warning shows "../" itself.
        QTest::newRow("no file name") << "../" << true << "../" << 0 << false;
    }
    void failureWarnsOnce()
    {
        QFETCH(QString, requested);
        QFETCH(bool, viewerAccepts);
        QFETCH(QString, shownPath);
        QFETCH(int, viewerAsked);
        QFETCH(bool, documentThere);
        ScriptedPromptProvider prompts;
        ScriptedDocumentOpener opener;
        opener.accept = viewerAccepts;
        NS_Utilities::ShowHelpDocumentation(kCaption, nullptr, requested, &m_id);
        QCOMPARE(opener.opened.size(), viewerAsked);
        QCOMPARE(prompts.prompts.size(), 1);
        const auto warning = prompts.prompts.first();
        QCOMPARE(warning.icon, ScriptedPromptProvider::Warning);
        QCOMPARE(warning.caption, kCaption);
        QCOMPARE(warning.parent.data(), nullptr);
        QCOMPARE(warning.text, documentThere ? noViewerText(shownPath) : failedText(shownPath));
    }

    void unknownBundleWarnsOnce()
    {
        ScriptedPromptProvider prompts;
        ScriptedDocumentOpener opener;
        QString unknown = QStringLiteral("org.orbix.no-such-bundle");
        NS_Utilities::ShowHelpDocumentation(kCaption, nullptr, QStringLiteral("TH_ORBIX.pdf"), &unknown);
        QVERIFY(opener.opened.isEmpty());
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts.first().text, failedText(QStringLiteral("TH_ORBIX.pdf")));
    }

    // A false result leaves the telling to the caller, which is why no prompt is expected after
    // the two failures. True means that nothing more need be said, even where no document was
    // opened.
    void launchHelpSystem()
    {
        ScriptedPromptProvider prompts;
        ScriptedDocumentOpener opener;
        const QString pdf = m_bundle + QStringLiteral("/Contents/TH_ORBIX.pdf");
        QVERIFY(NS_Utilities::LaunchHelpSystem(pdf, nullptr));
        QVERIFY(!NS_Utilities::LaunchHelpSystem(m_bundle + QStringLiteral("/Contents/None.pdf"), nullptr));
        // A folder is not a document.
        QVERIFY(!NS_Utilities::LaunchHelpSystem(m_bundle + QStringLiteral("/Contents"), nullptr));
        // One entry after three calls: the missing file and the folder were turned down before
        // reaching the opener.
        QCOMPARE(opener.opened, QStringList{pdf});
        QVERIFY(prompts.prompts.isEmpty());

        // A path that cannot name a file: its own message, and no second one from a caller.
        QVERIFY(NS_Utilities::LaunchHelpSystem(QString(), nullptr));
        QCOMPARE(prompts.prompts.size(), 1);
        QCOMPARE(prompts.prompts.first().icon, ScriptedPromptProvider::Critical);
        QCOMPARE(prompts.prompts.first().caption, QStringLiteral("Jaguar"));
        QCOMPARE(prompts.prompts.first().text,
                 QStringLiteral("Due to some technical difficulties, your help file can not be opened at this time."));
    }

    // The desktop's own opener, with a stand-in for xdg-open first on the path: its answer
    // decides, whenever it comes, and what it prints never reaches the terminal.
    void desktopOpenerAnswersForTheViewer_data()
    {
        QTest::addColumn<bool>("waits");
        QTest::addColumn<QByteArray>("openerEnd");
        QTest::addColumn<bool>("shown");
        // Prints on both streams, so that a leak of either could be noticed, and ends with a
        // nonzero status, which must come back as false.
        const QByteArray noViewer("echo 'w3m: not found'; echo 'no method available' >&2; exit 3");
        QTest::newRow("no viewer") << false << noViewer << false;
        QTest::newRow("handed on to the desktop") << false << QByteArray("exit 0") << true;
        QTest::newRow("viewer runs in its place") << true << QByteArray("exit 0") << true;
        QTest::newRow("no viewer, found out slowly") << true << noViewer << false;
    }
    void desktopOpenerAnswersForTheViewer()
    {
        QFETCH(bool, waits);
        QFETCH(QByteArray, openerEnd);
        QFETCH(bool, shown);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // The document itself is never created; only its path is handed over, with a blank and an
        // apostrophe to test the quoting.
        const QString document = bin.filePath(QStringLiteral("with blank's.pdf"));
        // Empty until the callback runs, which tells "no answer yet" from an answer of false. It
        // is declared outside the block below because the callback may come after that block has
        // ended.
        std::optional<bool> answer;
        {
            // PATH is changed only for the duration of the call, so xdg-open has to be looked up
            // before openDocument returns. The script file stays until bin goes.
            const StandInOpener opener(bin.path(), waits, openerEnd);
            NS_Utilities::documentOpener().openDocument(document, [&answer](bool opened) { answer = opened; });
        }
        const QString seenPath = document + QStringLiteral(".seen");
        if (waits) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(seenPath), kOpenerTimeoutMs);
            QVERIFY(!answer); // the opener is still at work: nothing is said yet
            StandInOpener::release(document);
        }
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), kOpenerTimeoutMs);
        QCOMPARE(*answer, shown);
        // Read only after the answer: the file appears before its text is written, so finding it
        // earlier does not mean it is complete.
        QFile seen(seenPath);
        QVERIFY(seen.open(QIODevice::ReadOnly));
        // The closing line break gives an empty fourth piece, which mid drops.
        QCOMPARE(QString::fromUtf8(seen.readAll()).split(QLatin1Char('\n')).mid(0, 3),
                 (QStringList{document, QStringLiteral("/dev/null"), QStringLiteral("/dev/null")}));
    }

    // Help returns while the opener is still looking for a viewer; that it found none is
    // told when it says so.
    void viewerRefusingLateIsTold()
    {
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        // Only the prompts are scripted here; the desktop's own opener must run for the refusal to
        // come late.
        ScriptedPromptProvider prompts;
        const QString pdf = m_bundle + QStringLiteral("/Contents/TH_ORBIX.pdf");
        {
            const StandInOpener opener(bin.path(), true, QByteArray("exit 4"));
            NS_Utilities::ShowHelpDocumentation(kCaption, nullptr, QStringLiteral("TH_ORBIX.pdf"), &m_id);
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf + QStringLiteral(".seen")), kOpenerTimeoutMs);
        QVERIFY(prompts.prompts.isEmpty());
        StandInOpener::release(pdf);
        QTRY_COMPARE_WITH_TIMEOUT(prompts.prompts.size(), 1, kOpenerTimeoutMs);
        const auto warning = prompts.prompts.first();
        QCOMPARE(warning.icon, ScriptedPromptProvider::Warning);
        QCOMPARE(warning.caption, kCaption);
        QCOMPARE(warning.text, noViewerText(pdf));
        // These lie in the bundle that the tests share, not in bin. A leftover release file would
        // let a later waiting script for this document run straight through.
        QFile::remove(pdf + QStringLiteral(".seen"));
        QFile::remove(pdf + QStringLiteral(".release"));
    }
};

QTEST_MAIN(tst_HelpDocuments)
#include "tst_helpdocuments.moc"

// The host program's sessions: a session file across runs, the console's changes in it,
// a session given at start, an unreadable or partly read one, a full disk, and quitting
// by signal with questions open. Each case runs orbix-host in its scripted mode under the
// same sanitizers as this test.
#include "orbixhosttesting.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>

using namespace OrbixHostTesting;

class tst_OrbixHostSession : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void consoleChangesReachTheSession();
    void aSessionAtTheConsoleEndToEnd();
    void sessionFileAcrossRuns();
    void unreadableSessionIsLeftAlone_data();
    void unreadableSessionIsLeftAlone();
    void sessionAtStartIsWhatTheEditorShows_data();
    void sessionAtStartIsWhatTheEditorShows();
    void quitSignalAnswersOpenQuestions_data();
    void quitSignalAnswersOpenQuestions();
    void fullDiskNamedAndSessionKept();
    void sessionLoadedInPartIsBackedUp();
    void emptySessionFileIsANewSession();
    void replacedSessionIsKeptAsBackup_data();
    void replacedSessionIsKeptAsBackup();
    void failedSaveAtQuitAsksWhereTo_data();
    void failedSaveAtQuitAsksWhereTo();
    void signalQuitSavesBesideAFileThatCannotBeWritten();
    void secondHostIsToldTheSessionIsInUse();
    void windowOfAPlugInThatDidNotLoadStaysInTheSession();

private:
    QString writeScript(const QString &name, const QByteArray &text) { return m_dir.writeScript(name, text); }
    // A host started on a script that waits for its end; ready once it has touched the file.
    bool startWaiting(QProcess &host, const QString &session, const QString &ready);

    OrbixHostTesting::TScriptFolder m_dir;
};

void tst_OrbixHostSession::consoleChangesReachTheSession()
{
    // Changes made at the console travel through the host's MIDI into the editor's model
    // and so into the session; loading an older session brings its value back.
    const int fade = CConsoleCatalogue_orbix::instance().block(QStringLiteral("kMixFadeTime"))->moduleId;
    const QByteArray parameter = QByteArray::number(fade) + " 1 4 ";
    const QByteArray script = "save @/a\n"
                              "device-set "
        + parameter
        + "1234\nexpect-session differs @/a\nsave @/b\n"
          "device-set "
        + parameter
        + "2345\nexpect-session differs @/b\n"
          "load @/b\nexpect-session same @/b\n"
          "deactivate\nactivate\nexpect-session same @/b\n";
    QByteArray text = script;
    const QString path = writeScript(QStringLiteral("script"), text.replace('@', m_dir.path().toUtf8()));
    const Run run = runHost({QStringLiteral("--script"), path});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void tst_OrbixHostSession::aSessionAtTheConsoleEndToEnd()
{
    // A person's session: the scene window opened from its menu entry, a fade time edited
    // in the window and at the console, the session saved and loaded back, the page gone
    // and back with its window where it was, and an orderly end.
    const int fade = CConsoleCatalogue_orbix::instance().block(QStringLiteral("kMixFadeTime"))->moduleId;
    const QByteArray mix5 = QByteArray::number(fade) + " 1 4 "; // mix_Edit5: mix channel 5's fade time
    QByteArray script = "open &Windows/Scene/Fade Time\n"
                        "expect-window Scene\n"
                        "expect-windows 1\n"
                        // At the console first: the window follows.
                        "device-set "
        + mix5
        + "1234\n"
          "expect-control mix_Edit5 value 1234\n"
          // In the window: the console follows, by one step of the divisor.
          "key mix_Edit5 Up\n"
          "expect-device "
        + mix5
        + "1244\n"
          "expect-control mix_Edit5 value 1244\n"
          "save @/e2e.session\n"
          "device-set "
        + mix5
        + "2500\n"
          "expect-control mix_Edit5 value 2500\n"
          "load @/e2e.session\n"
          "expect-control mix_Edit5 value 1244\n"
          "geometry Scene 30 20 900 640\n"
          "deactivate\n"
          "activate\n"
          "expect-windows 1\n"
          "expect-geometry Scene 30 20 900 640\n"
          "expect-control mix_Edit5 value 1244\n"
          "quit\n";
    const QString path = writeScript(QStringLiteral("script"), script.replace('@', m_dir.path().toUtf8()));
    const Run run = runHost({QStringLiteral("--script"), path});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // Widgets touched off the GUI thread, or a sanitizer's finding, end up in the output.
    for (const char *sign : {"Sanitizer", "runtime error", "another thread", "different thread"})
        QVERIFY2(!run.output.contains(QLatin1String(sign)), qPrintable(run.output));
}

void tst_OrbixHostSession::sessionFileAcrossRuns()
{
    const QString session = m_dir.filePath(QStringLiteral("kept.session"));
    const QString quit = writeScript(QStringLiteral("quit"), "quit\n");
    Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"), quit});
    QCOMPARE(run.exitCode, 0);
    QFile file(session);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    QVERIFY(first.size() > 4);
    // The next run loads it and writes back what it loaded.
    run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"), quit});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), first);
}

void tst_OrbixHostSession::unreadableSessionIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("a length past the limit") << QByteArray::fromHex("7fffffff") + QByteArray("x");
    QTest::newRow("cut short") << QByteArray::fromHex("00000010") + QByteArray("short");
    QTest::newRow("no length") << QByteArray("ab");
}

void tst_OrbixHostSession::unreadableSessionIsLeftAlone()
{
    QFETCH(QByteArray, contents);
    const QString session = writeScript(QStringLiteral("broken.session"), contents);
    const QString quit = writeScript(QStringLiteral("quit"), "quit\n");
    const Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"), quit});
    QVERIFY2(run.output.contains(QLatin1String("could not be loaded")), qPrintable(run.output));
    QCOMPARE(run.exitCode, 1);
    QFile file(session);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), contents);
    // Told in the host window, in words; the work of the run is saved beside the file.
    const QString beside = m_dir.filePath(QStringLiteral("broken-recovered.session"));
    QVERIFY2(run.output.contains(QStringLiteral("message box 'ORBIX': The session \"%1\" could not be loaded: ")
                                     .arg(session)),
             qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("0x8")), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("the session is saved as '%1'").arg(beside)), qPrintable(run.output));
    QVERIFY(sessionValue(fileContents(beside), {moduleNamed("kMixFadeTime"), 1, 4}).has_value());
    QVERIFY(QFile::remove(beside));
}

void tst_OrbixHostSession::sessionAtStartIsWhatTheEditorShows_data()
{
    QTest::addColumn<bool>("savedAs");
    QTest::newRow("document saved with Save Session As") << true;
    QTest::newRow("the host's own session file") << false;
}

// A session given at start is what the editor shows, windows included: the console's
// state, asked for at the connection, replaces none of it; the editor is offline until
// the user synchronises, in the direction the user chooses; the file comes back as it
// went in.
void tst_OrbixHostSession::sessionAtStartIsWhatTheEditorShows()
{
    QFETCH(bool, savedAs);
    Q_UNUSED(savedAs);
    const QString session = m_dir.filePath(savedAs ? QStringLiteral("show.ses") : QStringLiteral("show.session"));
    const int fadeModule = moduleNamed("kMixFadeTime");
    const QByteArray mix5 = QByteArray::number(fadeModule) + " 1 4 "; // mix_Edit5
    QByteArray first = "open &Windows/Scene/Fade Time\nexpect-window Scene\ngeometry Scene 30 20 900 640\n"
                       "device-set "
        + mix5 + "1234\nexpect-control mix_Edit5 value 1234\nkey mix_Edit5 Up\nexpect-device " + mix5 + "1244\n";
    if (savedAs)
        first += "answer-file " + session.toUtf8() + "\nopen &File/Save Session As...\nexpect-file " + session.toUtf8()
            + '\n';
    first += "quit\n";
    QStringList arguments{QStringLiteral("--script"), writeScript(QStringLiteral("first"), first)};
    if (!savedAs)
        arguments << QStringLiteral("--session") << session;
    Run run = runHost(arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QByteArray saved = fileContents(session);
    QCOMPARE(saved.startsWith("ORBX"), savedAs);
    QCOMPARE(sessionValue(saved, {fadeModule, 1, 4}), 1244);

    // A new console, which holds 0 there.
    const QByteArray second = "expect-window Scene\nexpect-geometry Scene 30 20 900 640\n"
                              "expect-control mix_Edit5 value 1244\n"
                              // Online, once the console has answered: what it sent replaced nothing.
                              "open &Windows/Sync\nopen &Synchronization/Offline Edit\n"
                              "expect-control online_offline_button on true\n"
                              "expect-control mix_Edit5 value 1244\nexpect-device "
        + mix5
        + "0\n"
          "answer-dialog pc2console_item ok_item\nopen &Synchronization/Re-Synchronize...\n"
          "expect-device "
        + mix5 + "1244\nexpect-control mix_Edit5 value 1244\nquit\n";
    run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                   writeScript(QStringLiteral("second"), second)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QByteArray back = fileContents(session);
    QCOMPARE(back.startsWith("ORBX"), savedAs);
    QCOMPARE(sessionValue(back, {fadeModule, 1, 4}), 1244);
}

void tst_OrbixHostSession::quitSignalAnswersOpenQuestions_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("questionFirst");
    QTest::newRow("Ctrl+C while the scene question is open") << int(SIGINT) << true;
    QTest::newRow("SIGTERM while the scene question is open") << int(SIGTERM) << true;
    QTest::newRow("Ctrl+C, then the scene question as the windows close") << int(SIGINT) << false;
}

// Nobody is left to answer a question once the user asked to quit: each is answered as
// Escape answers it, the session is saved, and the host ends well.
void tst_OrbixHostSession::quitSignalAnswersOpenQuestions()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, questionFirst);
    const QString session = m_dir.filePath(QStringLiteral("quit.session"));
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    QFile::remove(ready);
    QFile::remove(session);
    const int fadeModule = moduleNamed("kMixFadeTime");
    const QByteArray mix5 = QByteArray::number(fadeModule) + " 1 4 ";
    // 0x414: the console's scene is edited, so that closing the scene window asks.
    QByteArray script = "open &Windows/Scene/Fade Time\nexpect-window Scene\ndevice-set 1044 0 0 1\n"
                        "device-set "
        + mix5 + "1234\nexpect-control mix_Edit5 value 1234\nanswer user\ntouch " + ready.toUtf8() + '\n';
    script += questionFirst ? "shortcut Ctrl+W\n" : "pause 60000\n";
    script += "quit\n";
    QProcess host;
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments({QStringLiteral("--session"), session, QStringLiteral("--script"),
                       writeScript(QStringLiteral("script"), script)});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    QVERIFY(host.waitForStarted());
    QString output;
    const auto asked = [&] {
        output += QString::fromLocal8Bit(host.readAll());
        return output.contains(QLatin1String("(waiting for an answer)"));
    };
    if (questionFirst)
        QTRY_VERIFY2_WITH_TIMEOUT(asked(), qPrintable(output), TestLib::kNoTimeLimit);
    else
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), TestLib::kNoTimeLimit);
    ::kill(pid_t(host.processId()), signalNumber);
    const bool ended = host.waitForFinished(60000);
    if (!ended) {
        host.kill();
        host.waitForFinished();
    }
    output += QString::fromLocal8Bit(host.readAll());
    QVERIFY2(ended, qPrintable(output));
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QLatin1String("'ORBIX': Scene is not saved yet ! (waiting for an answer)")),
             qPrintable(output));
    QCOMPARE(sessionValue(fileContents(session), {fadeModule, 1, 4}), 1234);
}

// A disk that fills while the session is saved: each save says so and leaves the file
// it would have replaced as it was. The disk is a small file system of a mount
// namespace of the host's own.
void tst_OrbixHostSession::fullDiskNamedAndSessionKept()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"), {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                            QStringLiteral("--mount"), QStringLiteral("true")});
    if (!probe.waitForFinished() || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        QSKIP("no user and mount namespaces here");

    // A session larger than a page: names from the console, then a value the window
    // shows once everything before it has come in.
    const QByteArray mix5 = QByteArray::number(moduleNamed("kMixFadeTime")) + " 1 4 ";
    QByteArray named = "open &Windows/Scene/Fade Time\nexpect-window Scene\n";
    for (int channel = 0; channel < 64; ++channel)
        named += "device-name " + QByteArray::number(moduleNamed("kNameInputChannel")) + " 0 "
            + QByteArray::number(channel) + " INPUT NAMED " + QByteArray::number(channel) + '\n';
    for (int mix = 0; mix < 24; ++mix)
        named += "device-name 140 0 " + QByteArray::number(mix) + " MIX NAMED " + QByteArray::number(mix) + '\n';
    for (int matrix = 0; matrix < 8; ++matrix)
        named += "device-name 141 0 " + QByteArray::number(matrix) + " MATRIX NAMED " + QByteArray::number(matrix)
            + '\n';
    for (int mix = 0; mix < 24; ++mix)
        named += "device-set " + QByteArray::number(moduleNamed("kMixFadeTime")) + " 1 " + QByteArray::number(mix)
            + ' ' + QByteArray::number(2000 + mix) + '\n';
    for (int channel = 0; channel < 64; ++channel)
        named += "device-set " + QByteArray::number(moduleNamed("kInputFadeTime")) + " 1 "
            + QByteArray::number(channel) + ' ' + QByteArray::number(1000 + channel) + '\n';
    named += "device-set " + mix5 + "1234\nexpect-control mix_Edit5 value 1234\nquit\n";
    const QString original = m_dir.filePath(QStringLiteral("original.session"));
    Run run = runHost({QStringLiteral("--session"), original, QStringLiteral("--script"),
                       writeScript(QStringLiteral("named"), named)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QByteArray before = fileContents(original);
    QVERIFY2(before.size() > 4096, qPrintable(QString::number(before.size())));

    // A 12 KiB disk with the session on it: one page left, less than a save needs.
    const QString disk = m_dir.filePath(QStringLiteral("disk"));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("disk")));
    const QString mounted = disk + QStringLiteral("/quit.session");
    const QString after = m_dir.filePath(QStringLiteral("after.session"));
    const QString wrapper = QStringLiteral("mount -t tmpfs -o size=12k tmpfs \"$0\" && cp \"$1\" \"$2\" || exit 9;"
                                           " shift 2; \"$@\"; code=$?; cp \"%1\" \"%2\"; exit $code")
                                .arg(mounted, after);
    const QByteArray saveAs = "answer-file " + disk.toUtf8() + "/saved.ses\nopen &File/Save Session As...\n"
                                                               "expect-message Could not write\nquit\n";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                   QStringLiteral("sh"), QStringLiteral("-c"), wrapper, disk, original, mounted,
                   QStringLiteral(ORBIX_HOST_PATH), QStringLiteral("--session"), mounted, QStringLiteral("--script"),
                   writeScript(QStringLiteral("saveAs"), saveAs)});
    QVERIFY(process.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(process.readAll());
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 1, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Could not write '%1/saved.ses': the disk is full").arg(disk)),
             qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("cannot write the session file '%1': the disk is full; the file is "
                                            "unchanged")
                                 .arg(mounted)),
             qPrintable(output));
    QCOMPARE(fileContents(after), before);
}

// A session whose window layout is cut loads its settings only: the file as it was is
// kept beside it before the host saves over it.
void tst_OrbixHostSession::sessionLoadedInPartIsBackedUp()
{
    const QString session = m_dir.filePath(QStringLiteral("cut.session"));
    const QByteArray opened = "open &Windows/Scene/Fade Time\nexpect-window Scene\nquit\n";
    Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                       writeScript(QStringLiteral("opened"), opened)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // The last bytes of the layout gone, the length before the document told to match.
    QByteArray cut = fileContents(session);
    cut.chop(3);
    cut = framed(cut.mid(4));
    QFile file(session);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(cut) == cut.size());
    file.close();

    const QString quit = writeScript(QStringLiteral("quit"), "expect-windows 0\nquit\n");
    run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"), quit});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QLatin1String("was loaded without its windows")), qPrintable(run.output));
    QCOMPARE(fileContents(session + QStringLiteral(".bak")), cut);
    QVERIFY(fileContents(session) != cut);
    // The next start loads it whole and keeps the copy as it is.
    QVERIFY(QFile::remove(session + QStringLiteral(".bak")));
    run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"), quit});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!QFile::exists(session + QStringLiteral(".bak")));
}

bool tst_OrbixHostSession::startWaiting(QProcess &host, const QString &session, const QString &ready)
{
    QFile::remove(ready);
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments({QStringLiteral("--session"), session, QStringLiteral("--script"),
                       writeScript(QFileInfo(ready).fileName() + QStringLiteral(".script"),
                                   "touch " + ready.toUtf8() + "\npause 120000\nquit\n")});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    return host.waitForStarted() && QTest::qWaitFor([&] { return QFile::exists(ready); }, TestLib::kNoTimeLimit);
}

// An empty file is a new session: the work goes into it at the end.
void tst_OrbixHostSession::emptySessionFileIsANewSession()
{
    const QString session = writeScript(QStringLiteral("empty.session"), QByteArray());
    const int fadeModule = moduleNamed("kMixFadeTime");
    const QByteArray script = "open &Windows/Scene/Fade Time\nexpect-window Scene\ndevice-set "
        + QByteArray::number(fadeModule) + " 1 4 1234\nexpect-control mix_Edit5 value 1234\nquit\n";
    const Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                             writeScript(QStringLiteral("edit"), script)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("could not be loaded")), qPrintable(run.output));
    QCOMPARE(sessionValue(fileContents(session), {fadeModule, 1, 4}), 1234);
    QVERIFY(!QFile::exists(session + QStringLiteral(".bak")));
}

void tst_OrbixHostSession::replacedSessionIsKeptAsBackup_data()
{
    QTest::addColumn<QByteArray>("replace");
    QTest::addColumn<int>("value");
    QTest::newRow("New Session") << QByteArray("open &File/New Session\n") << 0;
    QTest::newRow("Open Session") << QByteArray("answer-file @/other.ses\nopen &File/Open Session...\n") << 777;
}

// New or Open, then quit: the session file gets the session the editor has, and the one
// it held at start is kept beside it, where the host says.
void tst_OrbixHostSession::replacedSessionIsKeptAsBackup()
{
    QFETCH(QByteArray, replace);
    QFETCH(int, value);
    // A folder of the row's own.
    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(' ')));
    QVERIFY(QDir().mkpath(folder));
    const QString session = folder + QStringLiteral("/replaced.session");
    const QString backup = session + QStringLiteral(".bak");
    const int fadeModule = moduleNamed("kMixFadeTime");
    const QByteArray mix5 = QByteArray::number(fadeModule) + " 1 4 ";
    QByteArray first = "open &Windows/Scene/Fade Time\nexpect-window Scene\n"
                       "device-set " + mix5 + "777\nexpect-control mix_Edit5 value 777\n"
                       "answer-file @/other.ses\nopen &File/Save Session As...\nexpect-file @/other.ses\n"
                       "device-set " + mix5 + "1234\nexpect-control mix_Edit5 value 1234\nquit\n";
    Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                       writeScript(QStringLiteral("first"), first.replace('@', folder.toUtf8()))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QByteArray before = fileContents(session);
    QCOMPARE(sessionValue(before, {fadeModule, 1, 4}), 1234);

    QByteArray second = "expect-window Scene\nexpect-control mix_Edit5 value 1234\n" + replace
        + "expect-control mix_Edit5 value " + QByteArray::number(value) + "\nquit\n";
    run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                   writeScript(QStringLiteral("second"), second.replace('@', folder.toUtf8()))});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(sessionValue(fileContents(session), {fadeModule, 1, 4}), value);
    QCOMPARE(fileContents(backup), before);
    QVERIFY2(run.output.contains(QStringLiteral("as it was at start is kept as '%1'").arg(backup)),
             qPrintable(run.output));
}

void tst_OrbixHostSession::failedSaveAtQuitAsksWhereTo_data()
{
    QTest::addColumn<QByteArray>("answers");
    QTest::addColumn<bool>("savedElsewhere");
    QTest::newRow("saved elsewhere") << QByteArray("answer-file @/elsewhere.session\n") << true;
    QTest::newRow("quit without saving") << QByteArray("answer 1\n") << false;
}

// The session's folder is gone when the host quits: the host says so in its window and
// asks where to save, or quits without saving when told to.
void tst_OrbixHostSession::failedSaveAtQuitAsksWhereTo()
{
    QFETCH(QByteArray, answers);
    QFETCH(bool, savedElsewhere);
    const QString folder = m_dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("gone")));
    const QString session = folder + QStringLiteral("/s.session");
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere.session"));
    QFile::remove(elsewhere);
    const QString ready = m_dir.filePath(QStringLiteral("ready"));
    const QString go = m_dir.filePath(QStringLiteral("go"));
    QFile::remove(ready);
    QFile::remove(go);
    const int fadeModule = moduleNamed("kMixFadeTime");
    QByteArray script = "open &Windows/Scene/Fade Time\nexpect-window Scene\ndevice-set "
        + QByteArray::number(fadeModule) + " 1 4 1234\nexpect-control mix_Edit5 value 1234\n" + answers
        + "touch @/ready\nexpect-file @/go\nquit\n";
    QProcess host;
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments({QStringLiteral("--session"), session, QStringLiteral("--script"),
                       writeScript(QStringLiteral("script"), script.replace('@', m_dir.path().toUtf8()))});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    QVERIFY(host.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), TestLib::kNoTimeLimit);
    QVERIFY(QDir(folder).removeRecursively());
    QFile touched(go);
    QVERIFY(touched.open(QIODevice::WriteOnly));
    touched.close();
    QVERIFY(host.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(host.readAll());
    QVERIFY2(output.contains(QStringLiteral("message box 'ORBIX': The session could not be saved to \"%1\": ")
                                 .arg(session)),
             qPrintable(output));
    // Its folder gone, that is what the user reads, and no file is said to be unchanged.
    QVERIFY2(output.contains(QLatin1String("its folder is not there")), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("unchanged")), qPrintable(output));
    QCOMPARE(host.exitCode(), savedElsewhere ? 0 : 1);
    QCOMPARE(QFile::exists(elsewhere), savedElsewhere);
    if (savedElsewhere)
        QCOMPARE(sessionValue(fileContents(elsewhere), {fadeModule, 1, 4}), 1234);
}

// Ctrl+C or SIGTERM has nobody to ask: a session that cannot go into its file goes
// beside it, and the host says where.
void tst_OrbixHostSession::signalQuitSavesBesideAFileThatCannotBeWritten()
{
    const QString session = m_dir.filePath(QStringLiteral("blocked.session"));
    const QString quit = writeScript(QStringLiteral("quit"), "quit\n");
    Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"), quit});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));

    QProcess host;
    QVERIFY(startWaiting(host, session, m_dir.filePath(QStringLiteral("blocked-ready"))));
    // A folder with something in it where the file was: nothing can replace it.
    QVERIFY(QFile::remove(session));
    QVERIFY(QDir().mkpath(session + QStringLiteral("/inside")));
    ::kill(pid_t(host.processId()), SIGTERM);
    QVERIFY(host.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(host.readAll());
    const QString beside = m_dir.filePath(QStringLiteral("blocked-recovered.session"));
    QVERIFY2(output.contains(QStringLiteral("the session is saved as '%1'").arg(beside)), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("message box")), qPrintable(output));
    // A folder is called one, and no file there is said to be unchanged.
    QVERIFY2(output.contains(QLatin1String("it is a folder")), qPrintable(output));
    QVERIFY2(!output.contains(QLatin1String("unchanged")), qPrintable(output));
    QCOMPARE(host.exitCode(), 1);
    QVERIFY(sessionValue(fileContents(beside), {moduleNamed("kMixFadeTime"), 1, 4}).has_value());
}

// Two hosts on one session file: the second is told that the first has it, and leaves
// it to the first; the lock of a host that died is taken over.
void tst_OrbixHostSession::secondHostIsToldTheSessionIsInUse()
{
    const QString session = m_dir.filePath(QStringLiteral("shared.session"));
    const QString quit = writeScript(QStringLiteral("quit"), "quit\n");
    Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"), quit});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    const QByteArray before = fileContents(session);

    QProcess first;
    QVERIFY(startWaiting(first, session, m_dir.filePath(QStringLiteral("first-ready"))));
    const QByteArray edit = "open &Windows/Scene/Fade Time\nexpect-window Scene\nkey mix_Edit5 Up\n"
                            "expect-session differs " + session.toUtf8() + "\nquit\n";
    run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                   writeScript(QStringLiteral("edit"), edit)});
    const QString beside = m_dir.filePath(QStringLiteral("shared-recovered.session"));
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("message box 'ORBIX': The session \"%1\" is in use by another ORBIX "
                                                "host (process %2)")
                                     .arg(session)
                                     .arg(first.processId())),
             qPrintable(run.output));
    QCOMPARE(fileContents(session), before);
    QCOMPARE(sessionValue(fileContents(beside), {moduleNamed("kMixFadeTime"), 1, 4}), 10);
    ::kill(pid_t(first.processId()), SIGTERM);
    QVERIFY(first.waitForFinished(-1));
    QCOMPARE(first.exitCode(), 0);

    // A host that died keeps its lock file, which the next host takes over.
    QProcess dead;
    QVERIFY(startWaiting(dead, session, m_dir.filePath(QStringLiteral("dead-ready"))));
    dead.kill();
    QVERIFY(dead.waitForFinished(-1));
    QVERIFY(QFile::exists(session + QStringLiteral(".lock")));
    run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"), quit});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("in use")), qPrintable(run.output));
    QVERIFY(!QFile::exists(session + QStringLiteral(".lock")));
}

// One start with the scene plug-in missing from the bundle: its window does not open,
// and the session saved at the end still has it, so that the next start with the plug-in
// opens it where it was.
void tst_OrbixHostSession::windowOfAPlugInThatDidNotLoadStaysInTheSession()
{
    const QString session = m_dir.filePath(QStringLiteral("scene.session"));
    Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                       writeScript(QStringLiteral("open"), "open &Windows/Scene/Fade Time\nexpect-window Scene\n"
                                                           "geometry Scene 30 20 900 640\nquit\n")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));

    const QString built = qEnvironmentVariable("ORBIX_BUNDLE_DIR");
    const QString copy = m_dir.filePath(QStringLiteral("noscene.bundle"));
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/Contents/Linux")));
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/Resources/Plugins")));
    for (const char *file : {"/Contents/Info.plist", "/Contents/Linux/liborbix_genericeditor.so"})
        QVERIFY2(QFile::copy(built + QLatin1String(file), copy + QLatin1String(file)), file);
    const QDir plugIns(built + QStringLiteral("/Resources/Plugins"));
    for (const QString &name : plugIns.entryList(QDir::Files)) {
        if (!name.contains(QLatin1String("scene")))
            QVERIFY(QFile::copy(plugIns.filePath(name), copy + QStringLiteral("/Resources/Plugins/") + name));
    }
    run = runHost({QStringLiteral("--bundle"), copy, QStringLiteral("--session"), session, QStringLiteral("--script"),
                   writeScript(QStringLiteral("none"), "open &Windows/Sync\nexpect-window Sync\nquit\n")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));

    run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                   writeScript(QStringLiteral("back"), "expect-window Scene\nexpect-geometry Scene 30 20 900 640\n"
                                                       "expect-window Sync\nquit\n")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

QTEST_GUILESS_MAIN(tst_OrbixHostSession)
#include "tst_orbixhostsession.moc"

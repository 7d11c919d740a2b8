// The host program as a person and a test run it: the command line, the editor loaded
// from the bundle, the page shown, deactivated and shown again, sessions saved and
// loaded through the editor's stream, and an orderly end. Each case runs orbix-host in
// its scripted mode under the same sanitizers as this test.
#include <consolecatalogue.h>
#include <sessiondocumentformat.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

struct Run
{
    int exitCode = -1;
    QString output;
};

Run runHost(const QStringList &arguments,
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    Run run;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("orbix-host did not end");
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value of a session file, the host's stream (behind its length) or a document.
std::optional<int> sessionValue(const QByteArray &bytes, const TParameterKey &key)
{
    QList<TParameterChange> contents;
    QDataStream in(bytes.startsWith("ORBX") ? bytes : bytes.mid(4));
    in.setVersion(QDataStream::Qt_6_4);
    if (FAILED(CSessionDocumentFormat_orbix::read(in, &contents)))
        return std::nullopt;
    for (const TParameterChange &entry : std::as_const(contents)) {
        if (entry.key == key && !entry.isName)
            return entry.value;
    }
    return 0; // the default
}

int moduleNamed(const char *name)
{
    return CConsoleCatalogue_orbix::instance().block(QString::fromLatin1(name))->moduleId;
}

QByteArray framed(const QByteArray &document)
{
    const quint32 size = quint32(document.size());
    QByteArray bytes;
    bytes.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return bytes + document;
}

} // namespace

class tst_OrbixHost : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void commandLine_data();
    void commandLine();
    void scripted_data();
    void scripted();
    void theConsoleMenuNamesEachUnitsEffect_data();
    void theConsoleMenuNamesEachUnitsEffect();
    void helpWithoutAViewerSaysSo();
    void thePageFollowsTheHostWindow();
    void aSynchronisationOverACableCanBeStopped();
    void consoleChangesReachTheSession();
    void aSessionAtTheConsoleEndToEnd();
    void sessionFileAcrossRuns();
    void unreadableSessionIsLeftAlone_data();
    void unreadableSessionIsLeftAlone();
    void plugInsComeFromTheBundleGiven();
    void sessionAtStartIsWhatTheEditorShows_data();
    void sessionAtStartIsWhatTheEditorShows();
    void quitSignalAnswersOpenQuestions_data();
    void quitSignalAnswersOpenQuestions();
    void fullDiskNamedAndSessionKept();
    void sessionLoadedInPartIsBackedUp();

private:
    QString writeScript(const QString &name, const QByteArray &text)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        return file.fileName();
    }

    QTemporaryDir m_dir;
};

void tst_OrbixHost::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: orbix-host";
    QTest::newRow("unknown argument") << QStringList{"--frobnicate"} << 2 << "unknown argument '--frobnicate'";
    QTest::newRow("option without value") << QStringList{"--session"} << 2 << "--session needs a value";
    QTest::newRow("missing bundle") << QStringList{"--bundle", "/nonexistent/orbix.bundle"} << 2
                                    << "no editor bundle at '/nonexistent/orbix.bundle'";
    QTest::newRow("missing script") << QStringList{"--script", "/nonexistent/script"} << 1
                                    << "cannot read the script '/nonexistent/script'";
    QTest::newRow("help names the link rate") << QStringList{"--help"} << 0 << "--link-rate RATE";
    QTest::newRow("link rate without a speed")
        << QStringList{"--link-rate"} << 2 << "--link-rate needs 'din' or a number of bytes per second";
    QTest::newRow("link rate that is no speed")
        << QStringList{"--link-rate", "fast"} << 2 << "--link-rate needs 'din' or a number of bytes per second";
    QTest::newRow("link rate of nothing")
        << QStringList{"--link-rate", "0"} << 2 << "--link-rate needs 'din' or a number of bytes per second";
}

void tst_OrbixHost::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const Run run = runHost(arguments);
    QVERIFY2(run.output.contains(says), qPrintable(run.output));
    QCOMPARE(run.exitCode, exitCode);
}

void tst_OrbixHost::scripted_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("the page comes back after a deactivation")
        << QByteArray("expect-windows 0\ndeactivate\nactivate\nexpect-windows 0\nquit\n") << 0 << QString();
    QTest::newRow("a session saved and loaded through the editor")
        << QByteArray("save @/a.session\nload @/a.session\nsave @/b.session\n") << 0 << QString();
    QTest::newRow("a failing command names its line")
        << QByteArray("# comment\n\nexpect-windows x\n") << 1 << QStringLiteral(":3: expect-windows: needs a count");
    QTest::newRow("an unknown command") << QByteArray("dance\n") << 1 << QStringLiteral(":1: dance: unknown command");
    QTest::newRow("a menu item that is not there")
        << QByteArray("open &Nothing/Here\n") << 1 << QStringLiteral("no menu item '&Nothing/Here'");
    QTest::newRow("the console's panel opens the group assign windows")
        << QByteArray("open Console/Mute Assign\nexpect-window Mute Group\nopen Console/DCA Assign\n"
                      "expect-window DCA Group\nopen Console/Mute Assign\nexpect-windows 2\nquit\n")
        << 0 << QString();
    QTest::newRow("a file that never comes") << QByteArray("expect-file @/never.session\n") << 1
                                             << QStringLiteral("no file '");
    QTest::newRow("a session file that cannot be read")
        << QByteArray("load @/missing.session\n") << 1 << QStringLiteral("cannot read the session file");
    // 0x43B (1083): the DCA names.
    QTest::newRow("a name given at the console")
        << QByteArray("device-name 1083 0 6 LEAD VOX\nexpect-device-name 1083 0 6 LEAD VOX\n") << 0 << QString();
    QTest::newRow("a name the console has no place for")
        << QByteArray("device-name 1 0 0 X\n") << 1 << QStringLiteral(":1: device-name: the console refused the name");
    QTest::newRow("a window picture without a file")
        << QByteArray("grab-window x.png\n") << 1 << QStringLiteral(":1: grab-window: needs a title and a file");
    QTest::newRow("a window geometry beyond any screen")
        << QByteArray("open Console/Mute Assign\n"
                      "geometry Mute Group 2147483647 2147483647 2147483647 2147483647\n")
        << 1 << QStringLiteral(":2: geometry: '2147483647' is out of range");
    QTest::newRow("a window size below zero")
        << QByteArray("open Console/Mute Assign\nexpect-geometry Mute Group 0 0 -2147483648 10\n") << 1
        << QStringLiteral(":2: expect-geometry: '-2147483648' is out of range");
    QTest::newRow("a name command without a name")
        << QByteArray("device-name 1083 0 6\n") << 1 << QStringLiteral("needs module, parameter, index and name");
}

void tst_OrbixHost::scripted()
{
    QFETCH(QByteArray, script);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const QString path = writeScript(QStringLiteral("script"), script.replace('@', m_dir.path().toUtf8()));
    const Run run = runHost({QStringLiteral("--script"), path});
    QVERIFY2(run.output.contains(says), qPrintable(run.output));
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(!run.output.contains(QLatin1String("Sanitizer")), qPrintable(run.output));
    if (QFile::exists(m_dir.filePath(QStringLiteral("b.session")))) {
        // Saved again after loading: the same document, framed with its length.
        QFile a(m_dir.filePath(QStringLiteral("a.session")));
        QFile b(m_dir.filePath(QStringLiteral("b.session")));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = a.readAll();
        QVERIFY(bytes.size() > 4);
        QCOMPARE(bytes, framed(bytes.mid(4)));
        QCOMPARE(b.readAll(), bytes);
    }
}

void tst_OrbixHost::theConsoleMenuNamesEachUnitsEffect_data()
{
    // 118/10: the effect type of a unit (0-7); a console from the factory holds the three
    // add-on effects in units 1-3 and nothing the editor has an editor for in 4-8.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("an add-on effect opens its editor")
        << QByteArray("open Console/Effect Unit 2 (HERONEQ)\nexpect-window HeronEq [Unit 2] [Locked]\n") << 0
        << QString();
    QTest::newRow("an effect without editor is greyed")
        << QByteArray("open Console/Effect Unit 8 (type 0)\n") << 1
        << QStringLiteral("menu item 'Console/Effect Unit 8 (type 0)' is disabled");
    QTest::newRow("the item follows the unit's effect")
        << QByteArray("device-set 118 10 7 53\nopen Console/Effect Unit 8 (SPOOLBOX)\n"
                      "expect-window Spoolbox [Unit 8] [Locked]\n")
        << 0 << QString();
    QTest::newRow("an add-on effect taken out of its unit")
        << QByteArray("device-set 118 10 0 0\nopen Console/Effect Unit 1 (type 0)\n") << 1
        << QStringLiteral("menu item 'Console/Effect Unit 1 (type 0)' is disabled");
}

void tst_OrbixHost::theConsoleMenuNamesEachUnitsEffect()
{
    QFETCH(QByteArray, script);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const Run run = runHost({QStringLiteral("--script"), writeScript(QStringLiteral("script"), script + "quit\n")});
    QVERIFY2(run.output.contains(says), qPrintable(run.output));
    QCOMPARE(run.exitCode, exitCode);
}

void tst_OrbixHost::helpWithoutAViewerSaysSo()
{
    // The desktop's opener finds no viewer, as on a machine without one, and says so at
    // length: the user gets the help's own message, and the terminal hears nothing.
    const QString opener = writeScript(QStringLiteral("xdg-open"),
                                       "#!/bin/sh\necho '/usr/bin/xdg-open: 882: w3m: not found' >&2\n"
                                       "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    QVERIFY(QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       m_dir.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    const Run run = runHost(
        {QStringLiteral("--script"), writeScript(QStringLiteral("script"), "open Help/Help\nquit\n")}, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QLatin1String("message box 'ORBIX': Failed to load \"")), qPrintable(run.output));
    QVERIFY2(run.output.contains(
                 QLatin1String("/Contents/TH_ORBIX.pdf\" help document.\n\nPlease try re-installing the package.")),
             qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("not found")) && !run.output.contains(QLatin1String("no method")),
             qPrintable(run.output));
}

void tst_OrbixHost::thePageFollowsTheHostWindow()
{
    // The host window made taller than the page's own 716 pixels: the page and its
    // workspace follow, and an ST IN window (817 pixels) shows whole. Back again after the
    // page has gone and come back.
    const QByteArray script = "expect-page 996 716\n"
                              "resize-host 1000 900\n"
                              "expect-page 1000 900\n"
                              "deactivate\nactivate\n"
                              "expect-page 1000 900\n"
                              "resize-host 800 600\n"
                              "expect-page 800 600\n"
                              "quit\n";
    const Run run = runHost({QStringLiteral("--script"), writeScript(QStringLiteral("script"), script)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void tst_OrbixHost::aSynchronisationOverACableCanBeStopped()
{
    // Over a slow link a run from the console takes its time: its progress shows, and
    // Stop ends it before the last blocks (1102: the effect units' VU type, near the end)
    // arrive, so the editor keeps what it had. Offline, the console's change waits for a
    // run. At 30,000 bytes a second the console's first answers at the start (its whole
    // state, some 150 KB) are through in seconds; a run started meanwhile waits behind them.
    // A first run, whole, ends once the console's answers to the start-up request are
    // through: nothing of the console's arrives later behind the test's back.
    QByteArray script = "answer-dialog console2pc_item ok_item\n"
                        "open Synchronization/Re-Synchronize...\n"
                        "open Synchronization/Offline Edit\n"
                        "device-set 1102 0 4 1\n"
                        "pause 200\n"
                        "save @/before.session\n"
                        "open Synchronization/Offline Edit\n"
                        "answer-dialog console2pc_item ok_item\n"
                        "answer-dialog progress Stop\n"
                        "open Synchronization/Re-Synchronize...\n"
                        "pause 300\n"
                        "expect-session same @/before.session\n"
                        "quit\n";
    const QString path = writeScript(QStringLiteral("script"), script.replace('@', m_dir.path().toUtf8()));
    const Run run = runHost({QStringLiteral("--link-rate"), QStringLiteral("30000"), QStringLiteral("--script"), path});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("Synchronization failed")), qPrintable(run.output));
}

void tst_OrbixHost::consoleChangesReachTheSession()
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

void tst_OrbixHost::aSessionAtTheConsoleEndToEnd()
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

void tst_OrbixHost::sessionFileAcrossRuns()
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

void tst_OrbixHost::unreadableSessionIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("a length past the limit") << QByteArray::fromHex("7fffffff") + QByteArray("x");
    QTest::newRow("cut short") << QByteArray::fromHex("00000010") + QByteArray("short");
    QTest::newRow("no length") << QByteArray("ab");
}

void tst_OrbixHost::unreadableSessionIsLeftAlone()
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
}

void tst_OrbixHost::plugInsComeFromTheBundleGiven()
{
    // A bundle of its own with the editor and only the mute plug-in: the DCA window, whose
    // plug-in lies only in the built bundle, does not open.
    const QString built = qEnvironmentVariable("ORBIX_BUNDLE_DIR");
    const QString copy = m_dir.filePath(QStringLiteral("copy.bundle"));
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/Contents/Linux")));
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/Resources/Plugins")));
    for (const char *file : {"/Contents/Info.plist", "/Contents/Linux/liborbix_genericeditor.so",
                             "/Resources/Plugins/liborbix_mute_addon.dylib"})
        QVERIFY2(QFile::copy(built + QLatin1String(file), copy + QLatin1String(file)), file);
    const QString path = writeScript(QStringLiteral("script"), "open Console/Mute Assign\nexpect-window Mute Group\n"
                                                               "open Console/DCA Assign\nexpect-window DCA Group\n");
    const Run run = runHost({QStringLiteral("--bundle"), copy, QStringLiteral("--script"), path});
    QVERIFY2(run.output.contains(QLatin1String(":4: expect-window: no window 'DCA Group'")), qPrintable(run.output));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(!run.output.contains(QLatin1String("Sanitizer")), qPrintable(run.output));
}

void tst_OrbixHost::sessionAtStartIsWhatTheEditorShows_data()
{
    QTest::addColumn<bool>("savedAs");
    QTest::newRow("document saved with Save Session As") << true;
    QTest::newRow("the host's own session file") << false;
}

// A session given at start is what the editor shows, windows included: the console's
// state, asked for at the connection, replaces none of it; the editor is offline until
// the user synchronises, in the direction the user chooses; the file comes back as it
// went in.
void tst_OrbixHost::sessionAtStartIsWhatTheEditorShows()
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

void tst_OrbixHost::quitSignalAnswersOpenQuestions_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("questionFirst");
    QTest::newRow("Ctrl+C while the scene question is open") << int(SIGINT) << true;
    QTest::newRow("SIGTERM while the scene question is open") << int(SIGTERM) << true;
    QTest::newRow("Ctrl+C, then the scene question as the windows close") << int(SIGINT) << false;
}

// Nobody is left to answer a question once the user asked to quit: each is answered as
// Escape answers it, the session is saved, and the host ends well.
void tst_OrbixHost::quitSignalAnswersOpenQuestions()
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
        QTRY_VERIFY2_WITH_TIMEOUT(asked(), qPrintable(output), 60000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ready), 60000);
    ::kill(pid_t(host.processId()), signalNumber);
    const bool ended = host.waitForFinished(20000);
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
void tst_OrbixHost::fullDiskNamedAndSessionKept()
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
                                                               "pause 1000\nquit\n";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                   QStringLiteral("sh"), QStringLiteral("-c"), wrapper, disk, original, mounted,
                   QStringLiteral(ORBIX_HOST_PATH), QStringLiteral("--session"), mounted, QStringLiteral("--script"),
                   writeScript(QStringLiteral("saveAs"), saveAs)});
    QVERIFY(process.waitForFinished(120000));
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
void tst_OrbixHost::sessionLoadedInPartIsBackedUp()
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

QTEST_GUILESS_MAIN(tst_OrbixHost)
#include "tst_orbixhost.moc"

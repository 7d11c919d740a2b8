// The host program as a person and a test run it: the command line, the editor loaded
// from the bundle, the page shown, deactivated and shown again, sessions saved and
// loaded through the editor's stream, and an orderly end. Each case runs orbix-host in
// its scripted mode under the same sanitizers as this test.
#include <consolecatalogue.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString output;
};

Run runHost(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    process.setArguments(arguments);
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
    void consoleChangesReachTheSession();
    void aSessionAtTheConsoleEndToEnd();
    void sessionFileAcrossRuns();
    void unreadableSessionIsLeftAlone_data();
    void unreadableSessionIsLeftAlone();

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
                      "expect-window DCA Group\nopen Console/Effect Unit 8\nopen Console/Mute Assign\n"
                      "expect-windows 2\nquit\n")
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

QTEST_GUILESS_MAIN(tst_OrbixHost)
#include "tst_orbixhost.moc"

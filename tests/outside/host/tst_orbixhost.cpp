// The host program as a person and a test run it: the command line, the editor loaded
// from the bundle, the page shown, deactivated and shown again, the Console menu, a
// synchronisation over a cable, and an orderly end (its sessions: tst_orbixhostsession). Each case runs orbix-host in
// its scripted mode under the same sanitizers as this test.
#include "orbixhosttesting.h"

#include <damagedlibrary.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace OrbixHostTesting;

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
    void theHostWindowStaysOnASmallScreen();
    void thePageFollowsTheHostWindow();
    void aSynchronisationOverACableCanBeStopped();
    void plugInsComeFromTheBundleGiven();
    void aDamagedLibraryIsNamed_data();
    void aDamagedLibraryIsNamed();

private:
    QString writeScript(const QString &name, const QByteArray &text) { return m_dir.writeScript(name, text); }

    OrbixHostTesting::TScriptFolder m_dir;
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
    // The page paints at start (a paint still due), again when asked, and once it is back.
    QTest::newRow("the page comes back after a deactivation")
        << QByteArray("expect-paint\nexpect-paint\nexpect-windows 0\ndeactivate\nactivate\nexpect-paint\n"
                      "expect-windows 0\nquit\n")
        << 0 << QString();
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
    // A window opened from a menu or a shortcut comes to the front, also one whose pages
    // open later (the Patch Editor's).
    QTest::newRow("a window opened comes to the front")
        << QByteArray("open &Windows/ST IN\nexpect-active ST IN\nopen &Windows/Patch Editor/Output\n"
                      "expect-active Patch Editor\nopen &Windows/FX RTN\nexpect-active FX RTN\n"
                      "shortcut Ctrl+5\nexpect-active Patch Editor\nquit\n")
        << 0 << QString();
    // The layout brings the windows back in their stacking order, over a deactivation and
    // in a session, also with a window whose pages open later on top.
    QTest::newRow("the layout keeps the stacking order")
        << QByteArray("open &Windows/Patch Editor/Input\nopen &Windows/ST IN\nopen &Windows/FX RTN\n"
                      "open &Windows/Patch Editor/Input\nexpect-stacking ST IN;FX RTN;Patch Editor\n"
                      "deactivate\nactivate\nexpect-stacking ST IN;FX RTN;Patch Editor\n"
                      "expect-active Patch Editor\nopen &Windows/ST IN\nsave @/c.session\nopen &Windows/Close All\n"
                      "load @/c.session\nexpect-stacking FX RTN;Patch Editor;ST IN\nexpect-active ST IN\nquit\n")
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
    // add-on effects in units 1-3 and no effect (type 0) in 4-8.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says");
    QTest::newRow("an add-on effect opens its editor")
        << QByteArray("open Console/Effect Unit 2 (HERONEQ)\nexpect-window HeronEq [Unit 2] [Locked]\n") << 0
        << QString();
    QTest::newRow("an effect without editor is greyed")
        << QByteArray("open Console/Effect Unit 8 (NO EFFECT)\n") << 1
        << QStringLiteral("menu item 'Console/Effect Unit 8 (NO EFFECT)' is disabled");
    QTest::newRow("a built-in effect is named in words")
        << QByteArray("device-set 118 10 5 7\nopen Console/Effect Unit 6 (BUILT-IN EFFECT 7)\n") << 1
        << QStringLiteral("menu item 'Console/Effect Unit 6 (BUILT-IN EFFECT 7)' is disabled");
    QTest::newRow("the item follows the unit's effect")
        << QByteArray("device-set 118 10 7 53\nopen Console/Effect Unit 8 (SPOOLBOX)\n"
                      "expect-window Spoolbox [Unit 8] [Locked]\n")
        << 0 << QString();
    QTest::newRow("an add-on effect taken out of its unit")
        << QByteArray("device-set 118 10 0 0\nopen Console/Effect Unit 1 (NO EFFECT)\n") << 1
        << QStringLiteral("menu item 'Console/Effect Unit 1 (NO EFFECT)' is disabled");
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
    // length, only after Help has returned (once the script has gone on): the user learns
    // that no program took the document and where it is (not to reinstall), and the
    // terminal hears nothing.
    const QString goOn = m_dir.filePath(QStringLiteral("help-returned"));
    const QByteArray untilHelpReturned = "n=0; while [ ! -e '" + QFile::encodeName(goOn)
        + "' ] && [ $n -lt 1200 ]; do n=$((n + 1)); sleep 0.05; done\n";
    const QString opener = writeScript(QStringLiteral("xdg-open"),
                                       "#!/bin/sh\n" + untilHelpReturned
                                           + "echo '/usr/bin/xdg-open: 882: w3m: not found' >&2\n"
                                             "echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    QVERIFY(QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       m_dir.path() + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    const QByteArray script = "open Help/Help\ntouch " + QFile::encodeName(goOn)
        + "\nexpect-message No program could open the help document\nquit\n";
    const Run run = runHost({QStringLiteral("--script"), writeScript(QStringLiteral("script"), script)}, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QLatin1String("message box 'ORBIX': No program could open the help document \"")),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(
                 QLatin1String("/Contents/TH_ORBIX.pdf\".\n\nThe file is there: open it with a PDF viewer.")),
             qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("re-installing")), qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("not found")) && !run.output.contains(QLatin1String("no method")),
             qPrintable(run.output));
}

void tst_OrbixHost::theHostWindowStaysOnASmallScreen()
{
    // The host window opens whole on a screen of 1024 x 768, and one made larger than the
    // screen comes back onto it with the page.
    const QProcessEnvironment environment = screenEnvironment(1024, 768, true);
    QVERIFY(environment.value(QStringLiteral("QT_QPA_PLATFORM")).contains(QLatin1String("configfile")));
    const QByteArray script = "expect-host-on-screen\n"
                              "resize-host 1400 1000\n"
                              "deactivate\nactivate\n"
                              "expect-host-on-screen\n"
                              "quit\n";
    const Run run = runHost({QStringLiteral("--script"), writeScript(QStringLiteral("script"), script)}, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

void tst_OrbixHost::thePageFollowsTheHostWindow()
{
    // The host window made taller than the page's own 716 pixels: the page and its
    // workspace follow, and an ST IN window (817 pixels) shows whole. Back again after the
    // page has gone and come back.
    const QByteArray script = "expect-page 996 716\n"
                              "expect-host-title ORBIX\n"
                              "resize-host 1000 900\n"
                              "expect-page 1000 900\n"
                              "deactivate\nactivate\n"
                              "expect-page 1000 900\n"
                              "expect-host-title ORBIX\n"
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

void tst_OrbixHost::aDamagedLibraryIsNamed_data()
{
    QTest::addColumn<QString>("file"); // in the bundle
    QTest::addColumn<int>("damage");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("signal"); // 0: the host ends by itself
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("says"); // a whole line; @ is the damaged file
    const QString built = qEnvironmentVariable("ORBIX_BUNDLE_DIR") + QLatin1Char('/');
    const QString needed = QStringLiteral("Contents/Linux/liborbix_widgets.so");
    const QString editor = QStringLiteral("Contents/Linux/liborbix_genericeditor.so");
    const QString plugIn = QStringLiteral("Resources/Plugins/liborbix_mute_addon.dylib");
    const auto halfLoaded = [&built](const QString &file) {
        QFile in(built + file);
        return in.open(QIODevice::ReadOnly) ? TestLib::loadedPartEnd(in.readAll()) / 2 : qint64(0);
    };
    const QString refused = QStringLiteral("orbix-host: cannot load the editor: '@' is damaged \\(cut short inside a "
                                           "segment\\), replace it");
    const QString crashed = QStringLiteral("orbix-host: '@' crashed while loading, replace it");
    const QString plugInCrashed = QStringLiteral("orbix\\.editor\\.plugins: plug-in file crashed while loading, "
                                                 "replace it: @");
    const int cut = int(TestLib::Damage::CutAt);
    const int code = int(TestLib::Damage::FillCode);
    QTest::newRow("a library the editor needs, cut to 4096 bytes")
        << needed << cut << qint64(4096) << 0 << 2 << refused;
    QTest::newRow("a library the editor needs, cut to half its loaded part")
        << needed << cut << halfLoaded(needed) << 0 << 2 << refused;
    QTest::newRow("the editor, cut to half its loaded part")
        << editor << cut << halfLoaded(editor) << 0 << 2 << refused;
    QTest::newRow("a library the editor needs, code of 0xCC")
        << needed << code << qint64(0xcc) << SIGTRAP << 0 << crashed;
    QTest::newRow("a plug-in, code of 0xCC") << plugIn << code << qint64(0xcc) << SIGTRAP << 0 << plugInCrashed;
    QTest::newRow("a plug-in, code of 0xFF") << plugIn << code << qint64(0xff) << SIGILL << 0 << plugInCrashed;
    QTest::newRow("a plug-in, code of zeros") << plugIn << code << qint64(0) << SIGSEGV << 0 << plugInCrashed;
    QTest::newRow("a plug-in, dynamic section of zeros")
        << plugIn << int(TestLib::Damage::FillDynamic) << qint64(0) << SIGSEGV << 0 << plugInCrashed;
    QTest::newRow("a plug-in that the loader refuses")
        << plugIn << int(TestLib::Damage::RenameNeeded) << qint64(0) << 0 << 0
        << "orbix\\.editor\\.plugins: plug-in file skipped, it does not load \\(liborbix_utilitiex\\.so: .*\\): @";
}

void tst_OrbixHost::aDamagedLibraryIsNamed()
{
    // A damaged library of the bundle would crash inside dlopen, silently: the host refuses
    // a file it can see is damaged, and a file that crashes while it loads is named before
    // the process ends with the signal.
    QFETCH(QString, file);
    QFETCH(int, damage);
    QFETCH(qint64, value);
    QFETCH(int, signal);
    QFETCH(int, exitCode);
    QFETCH(QString, says);
    const QString built = qEnvironmentVariable("ORBIX_BUNDLE_DIR") + QLatin1Char('/');
    const QString bundle = m_dir.filePath(QStringLiteral("damaged.bundle"));
    const QString copy = bundle + QLatin1Char('/');
    QVERIFY(QDir(bundle).removeRecursively());
    QVERIFY(QDir().mkpath(copy + QStringLiteral("Contents/Linux")));
    QVERIFY(QDir().mkpath(copy + QStringLiteral("Resources/Plugins")));
    for (const QString &sound :
         {QStringLiteral("Contents/Info.plist"), QStringLiteral("Contents/Linux/liborbix_genericeditor.so")}) {
        if (sound != file)
            QVERIFY2(QFile::copy(built + sound, copy + sound), qPrintable(sound));
    }
    QVERIFY(TestLib::copyDamaged(built + file, copy + file, TestLib::Damage(damage), value));
    const QString script = writeScript(QStringLiteral("script"), "quit\n");

    QProcess host;
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments({QStringLiteral("--bundle"), bundle, QStringLiteral("--script"), script});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    QVERIFY(host.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(host.readAll());
    QCOMPARE(host.exitStatus(), signal ? QProcess::CrashExit : QProcess::NormalExit);
    QCOMPARE(host.exitCode(), signal ? signal : exitCode);
    const QRegularExpression line(QStringLiteral("^%1$").arg(says.replace(
                                      QLatin1Char('@'), QRegularExpression::escape(QDir::cleanPath(copy + file)))),
                                  QRegularExpression::MultilineOption);
    QCOMPARE(output.count(line), 1);
    QVERIFY2(!output.contains(QLatin1String("Sanitizer")), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_OrbixHost)
#include "tst_orbixhost.moc"

// How orbix-host ends what a person started: a quit while a dialog of the editor runs,
// the host window closed with a question to ask, and a session saved while the page is
// down, started with again.
#include "orbixhosttesting.h"

#include <orbixhostrun.h>

#include <QDir>

class tst_OrbixHostEnding : public QObject
{
    Q_OBJECT

private slots:
    void quitWhileADialogRuns_data();
    void quitWhileADialogRuns();
    void quitInADialogSavesTheSessionAsAnyQuit();
    void closingTheWindowAsksWhileItIsShown();
    void sessionSavedWhileDeactivatedKeepsItsWindows();
};

void tst_OrbixHostEnding::quitWhileADialogRuns_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("System Setup") << QByteArray("quit-in-dialog\nopen &File/System Setup...\n");
    QTest::newRow("Open Session's file dialog")
        << QByteArray("show-file-dialog\nquit-in-dialog\nopen &File/Open Session...\nexpect-quit 20000\n");
}

// The host quits while a dialog of the editor runs: the dialog is cancelled, and the
// editor and its plug-ins go once it has returned; an orderly end.
void tst_OrbixHostEnding::quitWhileADialogRuns()
{
    QFETCH(QByteArray, script);
    const QString output = TestLib::runOrbixHostScript(script);
    for (const char *sign : {"Sanitizer", "runtime error", "did not end in time"})
        QVERIFY2(!output.contains(QLatin1String(sign)), qPrintable(output));
}

// A quit while a dialog runs saves the session the way every quit does: in the form the
// file was in, with what it held at start kept beside it.
void tst_OrbixHostEnding::quitInADialogSavesTheSessionAsAnyQuit()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = QDir(dir.path()).filePath(QStringLiteral("s.ses"));
    const int fadeModule = OrbixHostTesting::moduleNamed("kMixFadeTime");
    const QByteArray mix5 = QByteArray::number(fadeModule) + " 1 4 ";
    TestLib::runOrbixHostScript("open &Windows/Scene/Fade Time\nexpect-window Scene\ndevice-set " + mix5
                                + "777\nexpect-control mix_Edit5 value 777\nanswer-file " + session.toUtf8()
                                + "\nopen &File/Save Session As...\nexpect-file " + session.toUtf8() + '\n');
    const QByteArray before = OrbixHostTesting::fileContents(session);
    QVERIFY(before.startsWith("ORBX"));
    // Offline with the session: an edit in the window.
    TestLib::runOrbixHostScript("expect-control mix_Edit5 value 777\nkey mix_Edit5 Up\n"
                                "expect-control mix_Edit5 value 787\n"
                                "quit-in-dialog\nopen &File/System Setup...\nexpect-quit 20000\n",
                                {QStringLiteral("--session"), session});
    const QByteArray after = OrbixHostTesting::fileContents(session);
    QVERIFY(after.startsWith("ORBX"));
    QCOMPARE(OrbixHostTesting::sessionValue(after, {fadeModule, 1, 4}), 787);
    QCOMPARE(OrbixHostTesting::fileContents(session + QStringLiteral(".bak")), before);
}

// The host window closed with an edited scene on the console: the scene window's
// question shows while the host window does, and the session is saved.
void tst_OrbixHostEnding::closingTheWindowAsksWhileItIsShown()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = QDir(dir.path()).filePath(QStringLiteral("s.session"));
    const int fadeModule = OrbixHostTesting::moduleNamed("kMixFadeTime");
    const QByteArray mix5 = QByteArray::number(fadeModule) + " 1 4 ";
    // 0x414: the console's scene is edited; the value after it shows it has come in.
    const QByteArray script = "open &Windows/Scene/Fade Time\nexpect-window Scene\ndevice-set 1044 0 0 1\n"
                              "device-set " + mix5 + "1234\nexpect-control mix_Edit5 value 1234\nclose-host\n"
                              "quit\n";
    QTemporaryDir scripts;
    QFile file(QDir(scripts.path()).filePath(QStringLiteral("script")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(script) == script.size());
    file.close();
    const OrbixHostTesting::Run run = OrbixHostTesting::runHost(
        {QStringLiteral("--session"), session, QStringLiteral("--script"), file.fileName()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QLatin1String("message box 'ORBIX': Scene is not saved yet !")),
             qPrintable(run.output));
    QVERIFY2(!run.output.contains(QLatin1String("over no window")), qPrintable(run.output));
    QCOMPARE(OrbixHostTesting::sessionValue(OrbixHostTesting::fileContents(session), {fadeModule, 1, 4}), 1234);
}

// Saved while the page is down, the session carries the windows that were open; the next
// start with it opens them.
void tst_OrbixHostEnding::sessionSavedWhileDeactivatedKeepsItsWindows()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = QDir(dir.path()).filePath(QStringLiteral("s.session"));
    TestLib::runOrbixHostScript("open &Windows/Scene/Fade Time\nexpect-window Scene\ndeactivate\nsave "
                                + session.toUtf8() + '\n');
    TestLib::runOrbixHostScript("expect-window Scene\nexpect-windows 1\n", {QStringLiteral("--session"), session});
}

QTEST_GUILESS_MAIN(tst_OrbixHostEnding)
#include "tst_orbixhostending.moc"

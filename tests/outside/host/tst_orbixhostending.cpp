// How orbix-host ends what a person started: a quit while a dialog of the editor runs,
// and a session saved while the page is down, started with again.
#include <orbixhostrun.h>

#include <QDir>

class tst_OrbixHostEnding : public QObject
{
    Q_OBJECT

private slots:
    void quitWhileADialogRuns_data();
    void quitWhileADialogRuns();
    void sessionSavedWhileDeactivatedKeepsItsWindows();
};

void tst_OrbixHostEnding::quitWhileADialogRuns_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::newRow("System Setup") << QByteArray("quit-in-dialog\nopen &File/System Setup...\n");
    QTest::newRow("Open Session's file dialog")
        << QByteArray("show-file-dialog\nquit-in-dialog\nopen &File/Open Session...\npause 20000\n");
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

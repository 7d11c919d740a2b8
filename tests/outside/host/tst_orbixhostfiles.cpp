// The session file as the file system hands it to the host: named pipes, devices,
// folders and newer documents refused with their reason and saved beside, named as what
// they are; the backup of what the file held at start, with its permissions, and never
// replaced by a damaged one. Each case runs orbix-host in its scripted mode under the
// same sanitizers as this test.
#include "sessionfiletesting.h"

#include <filemode.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using namespace OrbixHostTesting;

class tst_OrbixHostFiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void sessionThatCannotBeReadIsNamed_data();
    void sessionThatCannotBeReadIsNamed();
    void backupHoldsWhatTheFileHeldAtStart();
    void damagedStartKeepsAnEarlierBackup();
    void lockOfAnotherMachineIsNamed();

private:
    QString writeFile(const QString &name, const QByteArray &bytes) { return m_dir.writeScript(name, bytes); }

    TScriptFolder m_dir;
};

void tst_OrbixHostFiles::sessionThatCannotBeReadIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("given"); // the --session argument, in the test's folder
    QTest::addColumn<QString>("said"); // %1 the path given
    QTest::addColumn<QString>("beside");
    QTest::newRow("a named pipe") << "fifo"
                                  << "pipe.session"
                                  << "cannot read the session file '%1': it is a named pipe, not a file"
                                  << "pipe-recovered.session";
    QTest::newRow("a device without end") << "device"
                                          << "zero.session"
                                          << "cannot read the session file '%1': it is a device, not a file"
                                          << "zero-recovered.session";
    QTest::newRow("a folder named with its slash") << "folder"
                                                   << "old.session/"
                                                   << "cannot read the session file '%1': it is a folder"
                                                   << "old-recovered.session";
    QTest::newRow("a document of a newer version")
        << "newer"
        << "newer.session"
        << "the session in '%1' could not be loaded: it was saved by a newer version of ORBIX"
        << "newer-recovered.session";
}

// A session that is no file, or one this host cannot read, is named with its reason and
// left as it is; the work goes beside it, named as the file or folder it is.
void tst_OrbixHostFiles::sessionThatCannotBeReadIsNamed()
{
    QFETCH(QString, kind);
    QFETCH(QString, given);
    QFETCH(QString, said);
    QFETCH(QString, beside);
    const QString session = m_dir.filePath(given);
    const QString file = m_dir.filePath(QString(given).remove(QLatin1Char('/')));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(file));
    } else {
        QByteArray newer = sessionDocument(777);
        newer[5] = char(newer.at(5) + 1); // the version after this one
        writeFile(given, newer);
    }
    const Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                             writeFile(QStringLiteral("quit"), "quit\n")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(said.arg(session)), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("the session is saved as '%1'").arg(m_dir.filePath(beside))),
             qPrintable(run.output));
    QVERIFY(sessionValue(fileContents(m_dir.filePath(beside)), {moduleNamed("kMixFadeTime"), 1, 4}).has_value());
}

// The backup holds what the file held when the host started, with its permissions,
// though File > Save wrote the file in between.
void tst_OrbixHostFiles::backupHoldsWhatTheFileHeldAtStart()
{
    const QByteArray atStart = sessionDocument(777);
    const QString session = writeFile(QStringLiteral("private.ses"), atStart);
    QCOMPARE(::chmod(QFile::encodeName(session).constData(), 0640), 0);
    const QByteArray script = kEdit + "answer-file " + session.toUtf8()
        + "\nopen &File/Save Session As...\nexpect-message already exists\nkey mix_Edit5 Up\n"
          "expect-control mix_Edit5 value 797\nquit\n";
    const Run run = runHost(
        {QStringLiteral("--session"), session, QStringLiteral("--script"), writeFile(QStringLiteral("saved"), script)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(fadeValue(session), QStringLiteral("797"));
    const QString backup = session + QStringLiteral(".bak");
    QCOMPARE(fileContents(backup), atStart);
    QCOMPARE(TestLib::fileMode(backup), 0640);
    QCOMPARE(TestLib::fileMode(session), 0640);
}

// A session read in part is kept beside the file, not over a backup that is there.
void tst_OrbixHostFiles::damagedStartKeepsAnEarlierBackup()
{
    // The window layout cut short: the settings load, the windows do not.
    QByteArray damaged = sessionDocument(777, QByteArray(64, 'w'));
    damaged.chop(8);
    const QString session = writeFile(QStringLiteral("cut.ses"), damaged);
    const QString backup = writeFile(QStringLiteral("cut.ses.bak"), sessionDocument(555));
    const Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                             writeFile(QStringLiteral("edit"), kEdit + "quit\n")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QLatin1String("was loaded without its windows")), qPrintable(run.output));
    const QString kept = m_dir.filePath(QStringLiteral("cut-damaged.ses"));
    QVERIFY2(run.output.contains(QStringLiteral("is kept as \"%1\"").arg(kept)), qPrintable(run.output));
    QCOMPARE(fileContents(kept), damaged);
    QCOMPARE(fadeValue(backup), QStringLiteral("555"));
    QCOMPARE(fadeValue(session), QStringLiteral("787"));
}

// Whether a host of another machine still has the session open, only a person can tell:
// the host leaves the file to it and names the lock file to remove otherwise.
void tst_OrbixHostFiles::lockOfAnotherMachineIsNamed()
{
    const QByteArray atStart = sessionDocument(777);
    const QString session = writeFile(QStringLiteral("far.ses"), atStart);
    const QString lock = writeFile(QStringLiteral("far.ses.lock"), "4242\norbix-host\nfar-away-machine\n\n\n");
    const Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                             writeFile(QStringLiteral("far"), kEdit + "quit\n")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("is in use by another ORBIX host (process 4242 on far-away-machine); "
                                                "if none has it open, remove \"%1\"")
                                     .arg(lock)),
             qPrintable(run.output));
    QCOMPARE(fileContents(session), atStart);
    QVERIFY(QFile::exists(lock));
    QCOMPARE(fadeValue(m_dir.filePath(QStringLiteral("far-recovered.ses"))), QStringLiteral("787"));
}

QTEST_GUILESS_MAIN(tst_OrbixHostFiles)
#include "tst_orbixhostfiles.moc"

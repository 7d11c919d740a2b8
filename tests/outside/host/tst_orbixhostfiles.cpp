// The session file as the file system hands it to the host: named pipes, devices,
// folders and newer documents refused with their reason, a file reached through links
// and by two names, names beside it claimed by one host each, the backup of what it held
// at start, and quit signals from a closed terminal or an impatient user. Each case runs
// orbix-host in its scripted mode under the same sanitizers as this test.
#include "orbixhosttesting.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace OrbixHostTesting;

namespace {

// A session document with the fifth mix's fade time set to value; a window layout of
// the given bytes.
QByteArray sessionDocument(int value, const QByteArray &layout = QByteArray())
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    TParameterChange change;
    change.key = {moduleNamed("kMixFadeTime"), 1, 4};
    change.value = value;
    CSessionDocumentFormat_orbix::write(out, {change}, layout);
    return bytes;
}

int modeOf(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// The fifth mix's fade time, 777 in the session, one step up in the window: an edit of
// the session, which the editor holds offline.
const QByteArray kEdit = "open &Windows/Scene/Fade Time\nexpect-window Scene\nkey mix_Edit5 Up\n"
                         "expect-control mix_Edit5 value 787\n";

} // namespace

class tst_OrbixHostFiles : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void sessionThatCannotBeReadIsNamed_data();
    void sessionThatCannotBeReadIsNamed();
    void twoNamesOfOneFileShareItsLock();
    void backupHoldsWhatTheFileHeldAtStart();
    void damagedStartKeepsAnEarlierBackup();
    void quitSignals_data();
    void quitSignals();

private:
    QString writeFile(const QString &name, const QByteArray &bytes) { return m_dir.writeScript(name, bytes); }
    // A host on the session whose script ends in a wait; ready once it has run the rest.
    bool startWaiting(QProcess &host, const QString &session, const QString &name, const QByteArray &first = {});
    QString endOf(QProcess &host, int signal);
    QString value(const QString &path) const
    {
        const std::optional<int> read = sessionValue(fileContents(path), {moduleNamed("kMixFadeTime"), 1, 4});
        return read ? QString::number(*read) : QStringLiteral("(none)");
    }

    TScriptFolder m_dir;
};

bool tst_OrbixHostFiles::startWaiting(QProcess &host, const QString &session, const QString &name,
                                      const QByteArray &first)
{
    const QString ready = m_dir.filePath(name + QStringLiteral(".ready"));
    QFile::remove(ready);
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments({QStringLiteral("--session"), session, QStringLiteral("--script"),
                       writeFile(name + QStringLiteral(".script"),
                                 first + "touch " + ready.toUtf8() + "\npause 120000\nquit\n")});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    return host.waitForStarted() && QTest::qWaitFor([&] { return QFile::exists(ready); }, 60000);
}

// The host's output once a signal has ended it.
QString tst_OrbixHostFiles::endOf(QProcess &host, int signal)
{
    ::kill(pid_t(host.processId()), signal);
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
    }
    return QString::fromLocal8Bit(host.readAll());
}

void tst_OrbixHostFiles::sessionThatCannotBeReadIsNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("given"); // the --session argument, in the test's folder
    QTest::addColumn<QString>("said"); // %1 the path given
    QTest::addColumn<QString>("beside");
    QTest::newRow("a named pipe") << "fifo" << "pipe.session"
                                  << "cannot read the session file '%1': it is a named pipe, not a file"
                                  << "pipe-recovered.session";
    QTest::newRow("a device without end") << "device" << "zero.session"
                                          << "cannot read the session file '%1': it is a device, not a file"
                                          << "zero-recovered.session";
    QTest::newRow("a folder named with its slash") << "folder" << "old.session/"
                                                   << "cannot read the session file '%1': it is a folder"
                                                   << "old-recovered.session";
    QTest::newRow("a document of a newer version")
        << "newer" << "newer.session"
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

// One host on a chain of links to the file, more on the file itself: one lock for them
// all. The first saves through the links, which stay links; the others save beside, each
// under a name of its own. A lock file that names no host is taken over.
void tst_OrbixHostFiles::twoNamesOfOneFileShareItsLock()
{
    const QString session = writeFile(QStringLiteral("s.session"), sessionDocument(777));
    const QString link1 = m_dir.filePath(QStringLiteral("link1"));
    const QString link2 = m_dir.filePath(QStringLiteral("link2"));
    QVERIFY(QFile::link(QStringLiteral("s.session"), link1));
    QVERIFY(QFile::link(QStringLiteral("link1"), link2));
    // An empty lock file, as a full disk or a crash while it was made leaves it.
    const QString lock = writeFile(QStringLiteral("s.session.lock"), QByteArray());
    QFile old(lock);
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    old.close();

    QProcess first;
    QVERIFY(startWaiting(first, link2, QStringLiteral("first"), kEdit));
    const qint64 holder = first.processId();
    QProcess second, third;
    QVERIFY(startWaiting(second, session, QStringLiteral("second")));
    QVERIFY(startWaiting(third, session, QStringLiteral("third")));
    const QString secondSaid = endOf(second, SIGTERM);
    const QString thirdSaid = endOf(third, SIGTERM);
    const QString firstSaid = endOf(first, SIGTERM);

    QVERIFY2(firstSaid.contains(QStringLiteral("'%1' named no ORBIX host; it is taken over").arg(lock)),
             qPrintable(firstSaid));
    QCOMPARE(first.exitCode(), 0);
    for (const QString &said : {secondSaid, thirdSaid})
        QVERIFY2(said.contains(QStringLiteral("is in use by another ORBIX host (process %1)").arg(holder)),
                 qPrintable(said));
    const QString recovered = m_dir.filePath(QStringLiteral("s-recovered.session"));
    const QString recovered2 = m_dir.filePath(QStringLiteral("s-recovered-2.session"));
    QVERIFY2(secondSaid.contains(QStringLiteral("the session is saved as '%1'").arg(recovered)),
             qPrintable(secondSaid));
    QVERIFY2(thirdSaid.contains(QStringLiteral("the session is saved as '%1'").arg(recovered2)), qPrintable(thirdSaid));
    QCOMPARE(value(recovered), QStringLiteral("777"));
    QCOMPARE(value(recovered2), QStringLiteral("777"));

    QCOMPARE(value(session), QStringLiteral("787"));
    QVERIFY(QFileInfo(link1).isSymLink());
    QVERIFY(QFileInfo(link2).isSymLink());
    QVERIFY(!QFile::exists(lock));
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
    const Run run = runHost({QStringLiteral("--session"), session, QStringLiteral("--script"),
                             writeFile(QStringLiteral("saved"), script)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QCOMPARE(value(session), QStringLiteral("797"));
    const QString backup = session + QStringLiteral(".bak");
    QCOMPARE(fileContents(backup), atStart);
    QCOMPARE(modeOf(backup), 0640);
    QCOMPARE(modeOf(session), 0640);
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
    QCOMPARE(value(backup), QStringLiteral("555"));
    QCOMPARE(value(session), QStringLiteral("787"));
}

void tst_OrbixHostFiles::quitSignals_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the terminal closed") << "hangup";
    QTest::newRow("the terminal closed, the file a folder by then") << "folder";
    QTest::newRow("a second signal before the first is seen to") << "twice";
}

// A closed terminal (SIGHUP) quits as Ctrl+C does: the session saved, the lock file
// gone, a failure named where it is. A second signal ends the host at once, saying that
// nothing was saved, and takes its lock file with it.
void tst_OrbixHostFiles::quitSignals()
{
    QFETCH(QString, how);
    const QByteArray atStart = sessionDocument(777);
    const QString session = writeFile(how + QStringLiteral(".ses"), atStart);
    const QString lock = session + QStringLiteral(".lock");
    QProcess host;
    QVERIFY(startWaiting(host, session, QStringLiteral("host"), kEdit));
    QVERIFY(QFile::exists(lock));
    QString output;
    if (how == QLatin1String("twice")) {
        // Both arrive together, as at a host too busy to look at the first.
        ::kill(pid_t(host.processId()), SIGSTOP);
        ::kill(pid_t(host.processId()), SIGTERM);
        ::kill(pid_t(host.processId()), SIGINT);
        output = endOf(host, SIGCONT);
        QVERIFY2(output.contains(QLatin1String("orbix-host: quit at once: the session was not saved")),
                 qPrintable(output));
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() > 128, qPrintable(output));
        QCOMPARE(fileContents(session), atStart);
    } else if (how == QLatin1String("folder")) {
        QVERIFY(QFile::remove(session));
        QVERIFY(QDir().mkpath(session + QStringLiteral("/inside")));
        output = endOf(host, SIGHUP);
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 1, qPrintable(output));
        // The file is named, not its backup.
        QVERIFY2(output.contains(QStringLiteral("cannot write the session file '%1': it is a folder\n").arg(session)),
                 qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String(".bak")), qPrintable(output));
        QCOMPARE(value(m_dir.filePath(QStringLiteral("folder-recovered.ses"))), QStringLiteral("787"));
    } else {
        output = endOf(host, SIGHUP);
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
        QCOMPARE(value(session), QStringLiteral("787"));
        QCOMPARE(fileContents(session + QStringLiteral(".bak")), atStart);
    }
    QVERIFY2(!QFile::exists(lock), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_OrbixHostFiles)
#include "tst_orbixhostfiles.moc"

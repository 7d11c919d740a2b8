// Hosts that a signal ends: several on one session file reached by different names,
// which share its lock and save beside it under names of their own, and quit signals
// from a closed terminal or an impatient user. Each case runs orbix-host in its scripted
// mode under the same sanitizers as this test.
#include "sessionfiletesting.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace OrbixHostTesting;

class tst_OrbixHostSignals : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }
    void twoNamesOfOneFileShareItsLock();
    void quitSignals_data();
    void quitSignals();

private:
    QString writeFile(const QString &name, const QByteArray &bytes) { return m_dir.writeScript(name, bytes); }

    TScriptFolder m_dir;
};

// One host on a chain of links to the file, more on the file itself: one lock for them
// all. The first saves through the links, which stay links; the others save beside, each
// under a name of its own. A lock file that names no host is taken over.
void tst_OrbixHostSignals::twoNamesOfOneFileShareItsLock()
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
    QVERIFY(startWaiting(first, m_dir, link2, QStringLiteral("first"), kEdit));
    const qint64 holder = first.processId();
    QProcess second, third;
    QVERIFY(startWaiting(second, m_dir, session, QStringLiteral("second")));
    QVERIFY(startWaiting(third, m_dir, session, QStringLiteral("third")));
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
    QCOMPARE(fadeValue(recovered), QStringLiteral("777"));
    QCOMPARE(fadeValue(recovered2), QStringLiteral("777"));

    QCOMPARE(fadeValue(session), QStringLiteral("787"));
    QVERIFY(QFileInfo(link1).isSymLink());
    QVERIFY(QFileInfo(link2).isSymLink());
    QVERIFY(!QFile::exists(lock));
}

void tst_OrbixHostSignals::quitSignals_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the terminal closed") << "hangup";
    QTest::newRow("the terminal closed, the file a folder by then") << "folder";
    QTest::newRow("a second signal before the first is seen to") << "twice";
}

// A closed terminal (SIGHUP) quits as Ctrl+C does: the session saved, the lock file
// gone, a failure named where it is. A second signal ends the host at once, saying that
// nothing was saved, and takes its lock file with it.
void tst_OrbixHostSignals::quitSignals()
{
    QFETCH(QString, how);
    const QByteArray atStart = sessionDocument(777);
    const QString session = writeFile(how + QStringLiteral(".ses"), atStart);
    const QString lock = session + QStringLiteral(".lock");
    QProcess host;
    QVERIFY(startWaiting(host, m_dir, session, QStringLiteral("host"), kEdit));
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
        QCOMPARE(fadeValue(m_dir.filePath(QStringLiteral("folder-recovered.ses"))), QStringLiteral("787"));
    } else {
        output = endOf(host, SIGHUP);
        QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
        QCOMPARE(fadeValue(session), QStringLiteral("787"));
        QCOMPARE(fileContents(session + QStringLiteral(".bak")), atStart);
    }
    QVERIFY2(!QFile::exists(lock), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_OrbixHostSignals)
#include "tst_orbixhostsignals.moc"

// The Sync window and the synchronisation in the host program, against the simulated
// console through the host's MIDI: Ctrl+1 opens the Sync window; an edit made offline
// reaches the console by a run to the console, and a change made at the console while
// the editor works offline reaches the editor by a run from the console; a session
// started with over a slow link reaches the console.
#include "surroundinhost.h"

#include <orbixhostrun.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_SyncInHost : public QObject
{
    Q_OBJECT

private slots:
    void runsEachWay();
    void sessionSentOverASlowLink_data();
    void sessionSentOverASlowLink();
    void quitDuringARunStopsIt_data();
    void quitDuringARunStopsIt();
};

void tst_SyncInHost::runsEachWay()
{
    // 1055/5: the LFE send of the surround window's left channel.
    const QByteArray script = "shortcut Ctrl+1\n"
                              "expect-window Sync\n"
                              + QByteArray(kSurroundWindowOnChannelSix) +
                              // Offline: the editor's change stays in the editor.
                              "open Synchronization/Offline Edit\n"
                              "click left_lfe_button\n"
                              "expect-control left_lfe_button on true\n"
                              "pause 200\n"
                              "expect-device 1055 5 4 0\n"
                              "open Synchronization/Offline Edit\n"
                              "answer-dialog pc2console_item ok_item\n"
                              "open Synchronization/Re-Synchronize...\n"
                              "expect-device 1055 5 4 1\n"
                              // Offline: the console's change waits for the next run.
                              "open Synchronization/Offline Edit\n"
                              "device-set 1055 5 4 0\n"
                              "pause 200\n"
                              "expect-control left_lfe_button on true\n"
                              "open Synchronization/Offline Edit\n"
                              "answer-dialog console2pc_item ok_item\n"
                              "open Synchronization/Re-Synchronize...\n"
                              "expect-control left_lfe_button on false\n";
    const QString output = TestLib::runOrbixHostScript(script);
    QVERIFY2(!output.contains(QStringLiteral("Synchronization failed")), qPrintable(output));
}

void tst_SyncInHost::sessionSentOverASlowLink_data()
{
    QTest::addColumn<QByteArray>("stopFirst");
    QTest::newRow("at once") << QByteArray();
    QTest::newRow("after a run stopped early")
        << QByteArray("answer-dialog pc2console_item ok_item\n"
                      "answer-dialog Stop\n"
                      "open Synchronization/Re-Synchronize...\n");
}

// A session holds what the console does not; started with it over a slow link, the editor
// goes online and sends while the console's first answers still cross: the console gets
// the session, and the session written at the end still holds it.
void tst_SyncInHost::sessionSentOverASlowLink()
{
    QFETCH(QByteArray, stopFirst);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = dir.filePath(QStringLiteral("s.session"));
    const QStringList withSession{QStringLiteral("--session"), session};
    // The left channel's LFE send, switched on offline.
    TestLib::runOrbixHostScript(QByteArray(kSurroundWindowOnChannelSix)
                                +                                 "open Synchronization/Offline Edit\n"
                                "click left_lfe_button\n"
                                "expect-control left_lfe_button on true\n",
                                withSession);
    // The console's first answers take a few seconds at this rate.
    const QString output
        = TestLib::runOrbixHostScript("open Synchronization/Offline Edit\n" + stopFirst
                                          + "answer-dialog pc2console_item ok_item\n"
                                            "open Synchronization/Re-Synchronize...\n"
                                            "expect-device 1055 5 4 1\n"
                                            "expect-device 1058 1 5 5\n",
                                      withSession + QStringList{QStringLiteral("--link-rate"), QStringLiteral("80000")});
    QVERIFY2(!output.contains(QStringLiteral("Synchronization failed")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("does not decode")), qPrintable(output));
    TestLib::runOrbixHostScript("expect-window Surround Editor\nexpect-control left_lfe_button on true\n", withSession);
}

void tst_SyncInHost::quitDuringARunStopsIt_data()
{
    QTest::addColumn<QByteArray>("quit");
    QTest::newRow("Ctrl+C") << QByteArray("quit-in-dialog progress\n");
    QTest::newRow("the host window's close button") << QByteArray("close-host-in-dialog progress\n");
}

// Over a cable a run to the console takes about a minute; a quit while it
// runs stops it as Stop does, the host ends at once and the session is saved.
void tst_SyncInHost::quitDuringARunStopsIt()
{
    QFETCH(QByteArray, quit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = dir.filePath(QStringLiteral("s.session"));
    const QStringList withSession{QStringLiteral("--session"), session};
    TestLib::runOrbixHostScript("open Windows/Surround Editor\n"
                                "expect-window Surround Editor\n",
                                withSession);
    QFile script(dir.filePath(QStringLiteral("script")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("open Synchronization/Offline Edit\n"
                 "answer-dialog pc2console_item ok_item\n"
                 + quit + "open Synchronization/Re-Synchronize...\nquit\n");
    script.close();
    QProcess host;
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments(withSession
                      + QStringList{QStringLiteral("--link-rate"), QStringLiteral("din"), QStringLiteral("--script"),
                                    script.fileName()});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    // Only the time from the quit to the end is measured: a busy machine slows the start.
    QString output;
    while (!output.contains(QLatin1String(" in the dialog\n")) && host.waitForReadyRead(-1))
        output += QString::fromLocal8Bit(host.readAll());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(host.waitForFinished(-1));
    const qint64 ending = clock.elapsed();
    output += QString::fromLocal8Bit(host.readAll());
    QVERIFY2(output.contains(QLatin1String(" in the dialog\n")), qPrintable(output));
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
    // The rest of the run takes most of a minute at this rate.
    QVERIFY2(ending < 20000, qPrintable(QStringLiteral("ended %1 ms after the quit\n").arg(ending) + output));
    QVERIFY2(!output.contains(QStringLiteral("Synchronization failed")), qPrintable(output));
    TestLib::runOrbixHostScript("expect-window Surround Editor\n", withSession);
}

QTEST_GUILESS_MAIN(tst_SyncInHost)
#include "tst_syncinhost.moc"

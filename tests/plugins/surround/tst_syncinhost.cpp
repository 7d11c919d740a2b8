// The Sync window and the synchronisation in the host program, against the simulated
// console through the host's MIDI: Ctrl+1 opens the Sync window; an edit made offline
// reaches the console by a run to the console, and a change made at the console while
// the editor works offline reaches the editor by a run from the console; a session
// started with over a slow link reaches the console.
#include "surroundinhost.h"

#include <orbixhostrun.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

class tst_SyncInHost : public QObject
{
    Q_OBJECT

private slots:
    void runsEachWay();
    void sessionSentOverASlowLink_data();
    void sessionSentOverASlowLink();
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

// Over a cable a run to the console takes most of a minute; a quit while it runs stops
// it as Stop does, the host ends at once and the session is saved.
void tst_SyncInHost::quitDuringARunStopsIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = dir.filePath(QStringLiteral("s.session"));
    const QStringList withSession{QStringLiteral("--session"), session};
    TestLib::runOrbixHostScript("open Windows/Surround Editor\n"
                                "expect-window Surround Editor\n",
                                withSession);
    QElapsedTimer clock;
    clock.start();
    const QString output = TestLib::runOrbixHostScript(
        "open Synchronization/Offline Edit\n"
        "answer-dialog pc2console_item ok_item\n"
        "quit-in-dialog progress\n"
        "open Synchronization/Re-Synchronize...\n"
        "expect-quit 20000\n",
        withSession + QStringList{QStringLiteral("--link-rate"), QStringLiteral("din")});
    // The whole run takes over 14 s at this rate; a host that waits for it is far past this.
    QVERIFY2(clock.elapsed() < 12000, qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("Synchronization failed")), qPrintable(output));
    TestLib::runOrbixHostScript("expect-window Surround Editor\n", withSession);
}

QTEST_GUILESS_MAIN(tst_SyncInHost)
#include "tst_syncinhost.moc"

// The mute group assign window in the host program, opened as the console's panel opens
// it (the host's Console menu): a cell, a master, a safe and a clear travel to the
// simulated console through the host's MIDI, and the console's changes come back.
// tests/plugins/mute/groupassignhost.script takes pictures of both assign windows.
#include <orbixhostrun.h>

#include <QTest>

class tst_MuteInHost : public QObject
{
    Q_OBJECT

private slots:
    void openedFromTheConsole();
};

void tst_MuteInHost::openedFromTheConsole()
{
    // 0x412 (1042): the inputs' mute groups; 0x413 (1043): their safes; 0x433 (1075): the
    // masters; 0x436 (1078): the stereo safes. A master reported after a change shows
    // that the change has reached the editor too: the console reports in order.
    const QByteArray script = "device-set 1042 0 10 4\n"
                              "open Console/Mute Assign\n"
                              "expect-window Mute Group\n"
                              "key mutg_in_cGrid Space\n"
                              "expect-control mutg_in_cGrid focus true\n"
                              "expect-device 1042 0 0 1\n"
                              "device-set 1042 0 0 0\n"
                              "device-set 1075 0 0 1\n"
                              "expect-control mutg_out_mute1 on true\n"
                              "expect-control mutg_in_mute1_2 on true\n"
                              "key mutg_in_cGrid Space\n"
                              "expect-device 1042 0 0 1\n"
                              "click mutg_in_mute1_2\n"
                              "expect-device 1075 0 0 0\n"
                              "expect-control mutg_out_mute1 on false\n"
                              "click mutg_in_safe_11\n"
                              "expect-device 1043 0 10 1\n"
                              "device-set 1078 0 2 1\n"
                              "expect-control mutg_out_safe_STB on true\n"
                              "answer 0\n"
                              "click mutg_in_clear3\n"
                              "expect-device 1042 0 10 0\n"
                              "expect-device 1042 0 0 1\n";
    const QString output = TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_MUTE_HOST_PNG"));
    QVERIFY2(output.contains(QStringLiteral("Clear MUTE MASTER 3 Assigns?")), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_MuteInHost)
#include "tst_muteinhost.moc"

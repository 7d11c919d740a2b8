// The DCA group assign window in the host program, opened as the console's panel opens
// it (the host's Console menu): names given at the console show in both editors of a
// DCA, a typed name, a cell and a clear travel to the simulated console.
#include <orbixhostrun.h>

#include <QTest>

class tst_DCAInHost : public QObject
{
    Q_OBJECT

private slots:
    void openedFromTheConsole();
};

void tst_DCAInHost::openedFromTheConsole()
{
    // 0x43A (1082): the stereo outputs' DCAs; 0x438 (1080): the mix buses'; 0x43B (1083):
    // the DCA names. The name shown proves the stereo assignment before it arrived.
    const QByteArray script = "device-set 1082 0 2 128\n"
                              "device-name 1083 0 6 VOX\n"
                              "open Console/DCA Assign\n"
                              "expect-window DCA Group\n"
                              "expect-control dcag_in_name7 text VOX\n"
                              "expect-control dcag_out_name1 text VOX\n"
                              "type dcag_in_name8 KICK\n"
                              "expect-device-name 1083 0 7 KICK\n"
                              "expect-control dcag_out_name2 text KICK\n"
                              "key dcag_out_cGrid Space\n"
                              "expect-device 1080 0 0 64\n"
                              "answer 0\n"
                              "click dcag_out_clear2\n"
                              "expect-device 1082 0 2 0\n"
                              "expect-device 1080 0 0 64\n";
    const QString output = TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_DCA_HOST_PNG"));
    QVERIFY2(output.contains(QStringLiteral("Clear DCA 8 Assigns?")), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_DCAInHost)
#include "tst_dcainhost.moc"

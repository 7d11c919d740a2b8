// The patch window in the host program, as a person opens it: the six Patch Editor items
// of the Windows menu open one window on their pages; a ball, a name and the factory
// preset reach the simulated console through the host's MIDI, and come back from it.
// tests/plugins/patchpages/patchhost.script takes pictures of the pages (under Xvfb).
#include <orbixhostrun.h>

#include <QTest>

class tst_PatchInHost : public QObject
{
    Q_OBJECT

private slots:
    void openedFromTheWindowsMenu();
};

void tst_PatchInHost::openedFromTheWindowsMenu()
{
    // 0x416 (1046): the input channels' patch.
    const QByteArray script = "device-set 1046 0 1 2\n"
                              "open Windows/Patch Editor/Input\n"
                              "expect-window Patch Editor\n"
                              "key I_Patch Down 5\n"
                              "key I_Patch Right 9\n"
                              "key I_Patch Space\n"
                              "expect-device 1046 0 5 10\n"
                              "type nameEditor KICK\n"
                              // 0x409 (1033): the input channels' short names.
                              "expect-device-name 1033 0 0 KICK\n"
                              "sync\n"
                              "expect-control nameEditor text KICK\n"
                              "answer 0\n"
                              "click presetButton\n"
                              "expect-device 1046 0 5 6\n"
                              "expect-device 1046 0 63 128\n"
                              "open Windows/Patch Editor/Output\n"
                              "open Windows/Patch Editor/Input Insert\n"
                              "open Windows/Patch Editor/Output Insert\n"
                              "open Windows/Patch Editor/Direct Out\n"
                              "open Windows/Patch Editor/Patch List\n"
                              "pause 300\n"
                              "expect-windows 1\n";
    const QString output = TestLib::runOrbixHostScript(script);
    QVERIFY2(output.contains(QStringLiteral("Load Factory Presets to All Input Patches? (&Yes)")), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_PatchInHost)
#include "tst_patchinhost.moc"

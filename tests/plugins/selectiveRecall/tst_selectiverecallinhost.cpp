// The selective recall window in the host program, as a person opens it: "&Windows",
// Scene, Selective Recall; a safe button, a column command and the selection mode reach
// the simulated console through the host's MIDI, and the console's changes come back.
// Set ORBIX_SELECTIVERECALL_HOST_PNG to a file name to keep a picture of the page (under
// Xvfb, the host's own windows: xvfb-run -a build/debug/tests/tst_selectiverecallinhost).
#include <orbixhostrun.h>

class tst_SelectiveRecallInHost : public QObject
{
    Q_OBJECT

private slots:
    void openedFromTheWindowsMenu();
};

void tst_SelectiveRecallInHost::openedFromTheWindowsMenu()
{
    // Blocks by number: 6 the input selections, 10 the DCA ones, 0x41A (1050) selective
    // recall on and its selection mode. Script prompts take their default: Cancel, so
    // the mode question keeps the mode.
    QByteArray script = "open &Windows/Scene/Selective Recall\n"
                        "expect-window Scene\n"
                        "click selective_recall_enable\n"
                        "expect-device 1050 0 0 1\n"
                        "click input_set_all_on\n"
                        "expect-device 6 1 0 512\n"
                        "expect-device 6 1 63 512\n"
                        "click selection_mode_recall\n"
                        "pause 200\n"
                        "expect-device 1050 1 0 0\n"
                        "device-set 1050 1 0 1\n"
                        "expect-control selection_mode_recall on true\n"
                        "device-set 10 0 2 1\n"
                        "expect-control dca_3 on true\n";
    const QString output = TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_SELECTIVERECALL_HOST_PNG"));
    // The mode question was asked once, and refused.
    QCOMPARE(output.count(QStringLiteral("Change SELECTION MODE?")), 1);
}

QTEST_GUILESS_MAIN(tst_SelectiveRecallInHost)
#include "tst_selectiverecallinhost.moc"

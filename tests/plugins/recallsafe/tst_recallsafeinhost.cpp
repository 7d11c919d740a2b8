// The recall safe window in the host program, as a person opens it: "&Windows", Scene,
// Recall Safe; a head-amp safe and a column command reach the simulated console through
// the host's MIDI, and the console's changes come back to the window's switches. Its
// SETUP button runs the output isolation dialog: OK writes to the console, Cancel
// nothing. Set ORBIX_RECALLSAFE_HOST_PNG to a file name to keep a picture of the page
// (under Xvfb, the host's own windows: xvfb-run -a build/debug/tests/tst_recallsafeinhost).
#include <orbixhostrun.h>

class tst_RecallSafeInHost : public QObject
{
    Q_OBJECT

private slots:
    void openedFromTheWindowsMenu();
    void isolationDialogFromSetup();
};

void tst_RecallSafeInHost::openedFromTheWindowsMenu()
{
    // Blocks by number: 0x417 the head-amp safes, 251 the input safes, 255 the DCA safes.
    QByteArray script = "open &Windows/Scene/Recall Safe\n"
                        "expect-window Scene\n"
                        "click ha_safe_onoff_65\n"
                        "expect-device 1047 0 72 1\n"
                        "click input_set_all_eq\n"
                        "expect-device 251 1 0 4\n"
                        "expect-device 251 1 55 4\n"
                        "device-set 255 0 2 1\n"
                        "expect-control dca_3 on true\n"
                        "device-set 251 0 4 1\n"
                        "expect-control chsafe_onoff_5 on true\n";
    TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_RECALLSAFE_HOST_PNG"));
}

void tst_RecallSafeInHost::isolationDialogFromSetup()
{
    // Blocks by number: 275 the mix buses' isolation (0 on, 1 the groups), 277 the stereo
    // outputs'.
    const QByteArray script = "open &Windows/Scene/Recall Safe\n"
                              "expect-window Scene\n"
                              "answer-dialog chsafe_onoff_1 output_set_all_eq okButton\n"
                              "click outputIsolateSetup\n"
                              "expect-device 275 0 0 1\n"
                              "expect-device 275 1 0 2\n"
                              "expect-device 277 1 3 2\n"
                              "answer-dialog chsafe_onoff_2 output_set_all_all cancelButton\n"
                              "click outputIsolateSetup\n"
                              "pause 300\n"
                              "expect-device 275 0 1 0\n"
                              "expect-device 275 1 1 2\n";
    const QString output = TestLib::runOrbixHostScript(script);
    QVERIFY2(!output.contains(QStringLiteral("no button")), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_RecallSafeInHost)
#include "tst_recallsafeinhost.moc"

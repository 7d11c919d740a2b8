// The three add-on effect editors in the host program, opened from the console's panel
// (the host's Console menu) for units 1 to 3 of the simulated console: a dial, a switch,
// FLAT and its undo, the type switch, the tape deck's record mode and the compressor's
// meter selector reach the console; a window closes when its unit's effect changes. Set
// ORBIX_EFFECTS_HOST_PNG to a file name to keep a picture of the page (under Xvfb, the
// host's own windows: xvfb-run -a build/debug/tests/tst_effectsinhost).
#include <orbixhostrun.h>

class tst_EffectsInHost : public QObject
{
    Q_OBJECT

private slots:
    void theEditorsRoundTripThroughTheConsole();
};

void tst_EffectsInHost::theEditorsRoundTripThroughTheConsole()
{
    // Blocks by number: 118 the effect units (10 the type, parameter n at 11 + n), 1102 the
    // units' VU type. A console from the factory has all eight units active.
    // The dials read in their units from the console's start values (band 2 at 244 Hz).
    QByteArray script = "open Console/Effect Unit 2 (HERONEQ)\n"
                        "expect-window HeronEq [Unit 2] [Locked]\n"
                        "expect-control F2Label text 244 Hz\n"
                        "expect-control Q2Label text Q 0.99\n"
                        "expect-control G2Label text 0.0 dB\n"
                        "key volumeDialF2 Up 5\n"
                        "expect-device 118 17 1 51\n"
                        "expect-control F2Label text 320 Hz\n"
                        "click sw2Toggle\n"
                        "expect-device 118 19 1 1\n"
                        "device-set 118 18 1 100\n"
                        "expect-control G2Label text +10.1 dB\n"
                        "click flatToggle\n"
                        "expect-device 118 18 1 64\n"
                        "open Edit/Undo\n"
                        "expect-device 118 18 1 100\n"
                        "click typeToggle\n"
                        "expect-device 118 38 1 1\n"
                        "expect-control driveCleanToggle on true\n"
                        "open Console/Effect Unit 3 (SPOOLBOX)\n"
                        "expect-window Spoolbox [Unit 3] [Locked]\n"
                        "click recordToggleControl\n"
                        "expect-device 1102 0 2 1\n"
                        "expect-control LevelMeter1 namedAddress FEkMeterEffectRaw/kMeterVU5\n"
                        "open Console/Effect Unit 1 (VANTOR9S)\n"
                        "expect-window Vantor9s [Unit 1] [Locked]\n"
                        "expect-control vntr_attackLabel text 10.2\n"
                        "expect-control vntr_releaseLabel text 202\n"
                        "click vntr_Push_10Radio\n"
                        "expect-control vntr_VUMeter_L namedAddress FEkMeterEffectRaw/kMeterVU1\n"
                        "expect-windows 3\n"
                        "device-set 118 10 1 53\n"
                        "expect-windows 2\n";
    TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_EFFECTS_HOST_PNG"));
}

QTEST_GUILESS_MAIN(tst_EffectsInHost)
#include "tst_effectsinhost.moc"

// The meter window in the host program, as a person opens it: the four Meter items of the
// Windows menu open one window; the fader levels and the gain-reduction meters follow the
// simulated console, and peak hold and the three meter points reach it through the
// host's MIDI. tests/plugins/meter/meterhost.script takes pictures of every tab (under Xvfb).
#include <orbixhostrun.h>

#include <QTest>

class tst_MeterInHost : public QObject
{
    Q_OBJECT

private slots:
    void openedFromTheWindowsMenu();
};

void tst_MeterInHost::openedFromTheWindowsMenu()
{
    // 0x43C (1084): the input faders; 0x44C (1100): the meter setup (peak hold, then the
    // input, output and cue points, at 2, 2 and 1 from the factory).
    const QByteArray script = "open Windows/Meter/INPUT GR\n"
                              "expect-window Meter\n"
                              "device-set 1084 0 0 30\n"
                              "expect-control ingr_level1 text -30\n"
                              "expect-control ingr_meter56 namedAddress 37kMeterInputRaw/kMeterInGateGR\n"
                              "click onoff_comp\n"
                              "expect-control ingr_meter56 namedAddress 37kMeterInputRaw/kMeterInCompGR\n"
                              "open Windows/Meter/INPUT METER\n"
                              "click onoff_peakhold\n"
                              "expect-device 1100 0 0 1\n"
                              "key popup_inpoint Down\n"
                              "expect-device 1100 1 0 3\n"
                              "open Windows/Meter/OUTPUT METER\n"
                              "key popup_meterpoint Up\n"
                              "expect-device 1100 2 0 1\n"
                              "key popup_cuepoint Up\n"
                              "expect-device 1100 3 0 0\n"
                              "device-set 1100 0 0 0\n"
                              "expect-control onoff_peakhold2 on false\n"
                              "open Windows/Meter/OUTPUT GR\n"
                              "pause 300\n"
                              "expect-windows 1\n";
    TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_METER_HOST_PNG"));
}

QTEST_GUILESS_MAIN(tst_MeterInHost)
#include "tst_meterinhost.moc"

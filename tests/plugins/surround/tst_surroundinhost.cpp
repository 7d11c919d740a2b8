// The surround window in the host program, opened from "&Windows": a position, a bus and
// the LFE button reach the simulated console through the host's MIDI and come back from
// it, and the pair button pairs two channels through its dialog and breaks the pair.
// Set ORBIX_SURROUND_HOST_PNG to a file name to keep a picture of the page.
#include "surroundinhost.h"

#include <orbixhostrun.h>

class tst_SurroundInHost : public QObject
{
    Q_OBJECT

private slots:
    void theWindowRoundTripsAndPairs();
};

void tst_SurroundInHost::theWindowRoundTripsAndPairs()
{
    // Blocks by number: 1264 the inputs' positions (0 x, 1 y), 1055 the bus assigns
    // (4 top centre, 5 LFE), 1045 the pair flags. Channel 6 (index 5) is selected: its
    // pair partner is channel 5 (index 4).
    QByteArray script = QByteArray(kSurroundWindowOnChannelSix) +
                        // A position: the window sends it, then shows the console's.
                        "click right_topcenter_macro\n"
                        "expect-device 1264 0 5 0\n"
                        "expect-device 1264 1 5 -63\n"
                        "expect-control right_surr_display text C F63\n"
                        "device-set 1264 0 5 20\n"
                        "device-set 1264 1 5 -30\n"
                        "expect-control right_surr_display text R20 F30\n"
                        // A bus.
                        "click right_bus_tc\n"
                        "expect-device 1055 4 5 1\n"
                        "expect-control right_bus_tc on true\n"
                        "device-set 1055 4 5 0\n"
                        "expect-control right_bus_tc on false\n"
                        // The LFE button.
                        "click left_lfe_button\n"
                        "expect-device 1055 5 4 1\n"
                        "expect-control left_lfe_button on true\n"
                        "device-set 1055 5 4 0\n"
                        "expect-control left_lfe_button on false\n"
                        // Pairing through the dialog, left to right.
                        "expect-control pair_button on false\n"
                        "answer-dialog left2right_button\n"
                        "click pair_button\n"
                        "expect-device 1045 0 4 1\n"
                        "expect-device 1045 0 5 1\n"
                        "expect-control pair_button on true\n"
                        // Breaking it behind its question, answered Yes.
                        "answer 0\n"
                        "click pair_button\n"
                        "expect-device 1045 0 4 0\n"
                        "expect-device 1045 0 5 0\n"
                        "expect-control pair_button on false\n";
    const QString output = TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_SURROUND_HOST_PNG"));
    // The break was asked once, and answered.
    QCOMPARE(output.count(QStringLiteral("Break Pair? (")), 1);
    QVERIFY2(output.contains(QStringLiteral("(&Yes)")), qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_SurroundInHost)
#include "tst_surroundinhost.moc"

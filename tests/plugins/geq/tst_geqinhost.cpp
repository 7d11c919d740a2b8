// The Active Unit window in the host program, as a person opens it from "&Windows": the
// limit, the flat, a band type, the insert and the link (which gives the unit linked to
// the other's settings; a FLAT of the pair undoes) reach the simulated console
// through the host's MIDI, and the console's changes come back. Set
// ORBIX_GEQ_HOST_PNG to a file name to keep a picture of the page (under Xvfb, the
// host's own windows: xvfb-run -a build/debug/tests/tst_geqinhost).
#include <orbixhostrun.h>

class tst_GEQInHost : public QObject
{
    Q_OBJECT

private slots:
    void theActiveUnitRoundTrips();
};

void tst_GEQInHost::theActiveUnitRoundTrips()
{
    // Blocks by number: 287 the console's selections (16 its GEQ unit), 1062 the GEQ
    // units (2 the limit, 1 the flat, 35 the link), 114 GEQ or PEQ, 116 the PEQ (28 the
    // type of band 4), 138 the output insert. Script prompts take their default: No.
    QByteArray script = "open &Windows/GEQ Editor/Active Unit\n"
                        "expect-window GEQ Editor\n"
                        "click module_3\n"
                        "expect-device 287 16 0 2\n"
                        "pause 200\n"
                        "click b_6\n"
                        "expect-device 1062 2 2 2\n"
                        "click eqflat\n"
                        "pause 100\n"
                        "expect-device 1062 1 2 0\n"
                        "device-set 1062 1 2 1\n"
                        "expect-control eqflat on true\n"
                        "device-set 138 0 2 60\n"
                        "expect-control insertName text MIX4\n"
                        "pause 300\n" // the popup shows the insert 150 ms later
                        "key insert Down\n"
                        "expect-device 138 0 2 61\n"
                        "expect-control insertName text MIX5\n"
                        "answer-dialog left2right_button\n"
                        "click link_button\n"
                        "expect-device 1062 35 2 2\n"
                        "expect-device 1062 35 3 2\n"
                        "expect-device 1062 2 3 2\n" // GEQ4 took GEQ3's limit with the link
                        "expect-control link_button on true\n"
                        "click link_button\n"
                        "pause 100\n"
                        "expect-device 1062 35 2 2\n"
                        "expect-control link_button on true\n"
                        // The pair's FLAT, answered Yes, and undone: each unit gets its gains back.
                        "device-set 1062 4 2 58\n" // +5 dB, within both units' 6 dB
                        "expect-device 1062 4 3 58\n"
                        "expect-control eqflat on false\n" // the editor has the gain too
                        "answer 0\n"
                        "click eqflat\n"
                        "expect-device 1062 4 3 48\n"
                        "open &Edit/Undo\n"
                        "expect-device 1062 4 2 58\n"
                        "expect-device 1062 4 3 58\n"
                        "device-set 114 0 2 1\n"
                        "pause 300\n"
                        "click eqLPF\n"
                        "expect-device 116 28 2 2\n"
                        "expect-control dialG4 namedAddress FEkPEQ/kEQ4LPFOn\n";
    const QString output = TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_GEQ_HOST_PNG"));
    // Each question was asked once and refused, the flat question once more and agreed to.
    QCOMPARE(output.count(QStringLiteral("Reset GEQ Gains?")), 2);
    QCOMPARE(output.count(QStringLiteral("Break Link? (GEQ3-GEQ4)")), 1);
}

QTEST_GUILESS_MAIN(tst_GEQInHost)
#include "tst_geqinhost.moc"

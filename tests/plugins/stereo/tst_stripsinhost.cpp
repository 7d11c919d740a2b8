// The ST IN and FX RTN windows in the host program, as a person opens them from
// "&Windows": a fader, a source (asked about under preference 13) and a name round-trip
// through the simulated console, and the layer mask comes back with a saved session.
// Set ORBIX_STRIPS_HOST_PNG to a file name to keep a picture of the page (under Xvfb:
// xvfb-run -a build/debug/tests/tst_stripsinhost); tests/plugins/stereo/stripshost.script
// takes the screenshots of both windows.
#include <orbixhostrun.h>

#include <QTemporaryDir>

class tst_StripsInHost : public QObject
{
    Q_OBJECT

private slots:
    void stereoInputs();
    void effectReturns();
};

void tst_StripsInHost::stereoInputs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray session = dir.filePath(QStringLiteral("strips.session")).toUtf8();
    // Blocks by number: 146 the console's setup (12: preference 13), 0x416 the input
    // patches, 0x43C the faders. Stereo input 1's left channel is input 48.
    const QByteArray script = "device-set 146 0 12 1\n"
                              "device-set 1046 0 48 49\n"
                              "open &Windows/ST IN\n"
                              "expect-window ST IN\n"
                              "key fadFader Up 3\n"
                              "expect-device 1084 0 48 3\n"
                              "device-set 1084 0 48 50\n"
                              "expect-control labVol text -10.00\n"
                              // A patched channel is asked about; No keeps the patch, Yes changes it.
                              "answer 1\n"
                              "key popSourceL Down\n"
                              "pause 200\n"
                              "expect-device 1046 0 48 49\n"
                              "answer 0\n"
                              "key popSourceL Down\n"
                              "expect-device 1046 0 48 50\n"
                              "type edNameL VOX1\n"
                              "sync\n"
                              "expect-control edNameL text VOX1\n"
                              // EQ folded, saved with the session, unfolded, and back with it.
                              "show-menu View\n"
                              "open View/EQ\n"
                              "expect-control Delay y 206\n"
                              "answer-file " + session + "\n"
                              "open File/Save Session As...\n"
                              "pause 500\n"
                              "show-menu View\n"
                              "open View/EQ\n"
                              "expect-control Delay y 250\n"
                              "answer-file " + session + "\n"
                              "open File/Open Session...\n"
                              "expect-control Delay y 206\n";
    const QString output = TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_STRIPS_HOST_PNG"));
    QVERIFY2(output.contains(QStringLiteral("Change Patch?")), qPrintable(output));
}

void tst_StripsInHost::effectReturns()
{
    // Effect return 1's left channel is input 56; "MIX 1-4" is layer 6.
    const QByteArray script = "open &Windows/FX RTN\n"
                              "expect-window FX RTN\n"
                              "key fadFader Up 2\n"
                              "expect-device 1084 0 56 2\n"
                              "key popSourceR Down\n"
                              "expect-device 1046 0 57 1\n"
                              "show-menu View\n"
                              "open View/EQ\n"
                              "expect-control Channel_No y 135\n"
                              "open View/MIX 1-4\n"
                              "expect-control Pan y 331\n";
    TestLib::runOrbixHostScript(script);
}

QTEST_GUILESS_MAIN(tst_StripsInHost)
#include "tst_stripsinhost.moc"

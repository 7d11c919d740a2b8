// The ST IN and FX RTN windows in the host program, as a person opens them from
// "&Windows": a fader, a source (asked about under preference 13 only) and a name
// round-trip through the simulated console, the window keeps its size and folds when
// closed and opened again, and the layer mask comes back with a saved session.
// Set ORBIX_STRIPS_HOST_PNG to a file name to keep a picture of the page (under Xvfb:
// xvfb-run -a build/debug/tests/tst_stripsinhost); tests/plugins/stereo/stripshost.script
// takes the screenshots of both windows.
#include <orbixhostrun.h>

#include <QImage>
#include <QTemporaryDir>

namespace {

// The size of a picture the script took of a whole window.
QSize grabbedSize(const QTemporaryDir &dir, const char *name)
{
    return QImage(dir.filePath(QString::fromLatin1(name))).size();
}

} // namespace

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
    const QByteArray at = dir.path().toUtf8() + '/';
    // Blocks by number: 146 the console's setup (11: preference 5, 12: preference 13),
    // 0x416 the input patches, 0x43C the faders, 0x409 the channel names. Stereo input 1
    // is inputs 48 and 49.
    const QByteArray script = "device-set 146 0 11 0\n"
                              "device-set 146 0 12 1\n"
                              "device-set 1046 0 48 49\n"
                              "open &Windows/ST IN\n"
                              "expect-window ST IN\n"
                              "grab-window ST IN " + at + "new.png\n"
                              // The fader both ways.
                              "key fadFader Up 3\n"
                              "expect-device 1084 0 48 3\n"
                              "device-set 1084 0 48 50\n"
                              "expect-control labVol text -10.00\n"
                              // An unpatched channel takes its first source without a
                              // question (one would keep it: No is the default).
                              "expect-device 1046 0 49 0\n"
                              "key popSourceR Down\n"
                              "expect-device 1046 0 49 1\n"
                              // A patched channel is asked about; No keeps the patch, Yes changes it.
                              "answer 1\n"
                              "key popSourceL Down\n"
                              // Sent after the patch would have been: once the fader has
                              // arrived, the console holds the patch it keeps.
                              "key fadFader Up\n"
                              "expect-device 1084 0 48 51\n"
                              "expect-device 1046 0 48 49\n"
                              "answer 0\n"
                              "key popSourceL Down\n"
                              "expect-device 1046 0 48 50\n"
                              // A source set at the console is the one the popup steps on
                              // from (the fader after it shows that it has arrived).
                              "device-set 1046 0 49 3\n"
                              "device-set 1084 0 48 60\n"
                              "expect-control labVol text 0.00\n"
                              "answer 0\n"
                              "key popSourceR Down\n"
                              "expect-device 1046 0 49 4\n"
                              // Names both ways.
                              "type edNameL VOX1\n"
                              "expect-device-name 1033 0 48 VOX1\n"
                              "device-name 1033 0 49 GTR\n"
                              "expect-control edNameR text GTR\n"
                              // EQ folded; closed and opened from the menu, the window keeps it.
                              "show-menu View\n"
                              "open View/EQ\n"
                              "expect-control Delay y 206\n"
                              "open &Windows/Close\n"
                              "expect-windows 0\n"
                              "open &Windows/ST IN\n"
                              "expect-window ST IN\n"
                              "expect-control Delay y 206\n"
                              "expect-control edNameL text VOX1\n"
                              "grab-window ST IN " + at + "folded.png\n"
                              // Saved with the session, unfolded, and back with it.
                              "answer-file " + at + "strips.session\n"
                              "open File/Save Session As...\n"
                              "expect-file " + at + "strips.ses\n"
                              "show-menu View\n"
                              "open View/EQ\n"
                              "expect-control Delay y 250\n"
                              "answer-file " + at + "strips.session\n"
                              "open File/Open Session...\n"
                              "expect-control Delay y 206\n";
    const QString output = TestLib::runOrbixHostScript(TestLib::withPageGrab(script, "ORBIX_STRIPS_HOST_PNG"));
    // Three questions, each naming the channel, the old and the new source.
    QCOMPARE(output.count(QStringLiteral("message box 'Confirmation'")), 3);
    QVERIFY2(output.contains(QStringLiteral("Change Patch?\n[ST1L] : ST AD1L -> ST AD1R")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("Change Patch?\n[ST1R] : AD3 -> AD4")), qPrintable(output));
    // Four strips of 78 x 815 and 2 more; folded, the EQ's 44 less.
    QCOMPARE(grabbedSize(dir, "new.png"), QSize(314, 817));
    QCOMPARE(grabbedSize(dir, "folded.png"), QSize(314, 773));
}

void tst_StripsInHost::effectReturns()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray at = dir.path().toUtf8() + '/';
    // Effect return 1 is inputs 56 and 57.
    const QByteArray script = "open &Windows/FX RTN\n"
                              "expect-window FX RTN\n"
                              "grab-window FX RTN " + at + "new.png\n"
                              "key fadFader Up 2\n"
                              "expect-device 1084 0 56 2\n"
                              "device-set 1084 0 56 50\n"
                              "expect-control labVol text -10.00\n"
                              "key popSourceR Down\n"
                              "expect-device 1046 0 57 1\n"
                              "type edNameR RTN\n"
                              "expect-device-name 1033 0 57 RTN\n"
                              "device-name 1033 0 56 FX\n"
                              "expect-control edNameL text FX\n"
                              "show-menu View\n"
                              "open View/EQ\n"
                              "expect-control Channel_No y 135\n"
                              "open View/MIX 1-4\n"
                              "expect-control Pan y 331\n"
                              "open View/Pan/Balance\n"
                              "expect-control Fader y 331\n"
                              "grab-window FX RTN " + at + "folded.png\n";
    TestLib::runOrbixHostScript(script);
    // Folded, the EQ's 138, the first send layer's 33 and the pan's 54 less.
    QCOMPARE(grabbedSize(dir, "new.png"), QSize(314, 817));
    QCOMPARE(grabbedSize(dir, "folded.png"), QSize(314, 592));
}

QTEST_GUILESS_MAIN(tst_StripsInHost)
#include "tst_stripsinhost.moc"

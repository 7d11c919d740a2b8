// The recall safe window in the host program, as a person opens it: "&Windows", Scene,
// Recall Safe; a head-amp safe and a column command reach the simulated console through
// the host's MIDI, and the console's changes come back to the window's switches. Set
// ORBIX_RECALLSAFE_HOST_PNG to a file name to keep a picture of the page (under Xvfb, the
// host's own windows: xvfb-run -a build/debug/tests/tst_recallsafeinhost).
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_RecallSafeInHost : public QObject
{
    Q_OBJECT

private slots:
    void openedFromTheWindowsMenu();
};

void tst_RecallSafeInHost::openedFromTheWindowsMenu()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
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
    const QString picture = qEnvironmentVariable("ORBIX_RECALLSAFE_HOST_PNG");
    if (!picture.isEmpty())
        script += "pause 300\ngrab " + picture.toUtf8() + '\n';
    // The console's scene counts as stored again, so that the scene window closes at the
    // end without its "not saved" warning (0x414: the scene status).
    script += "device-set 1044 0 0 0\npause 300\nquit\n";
    QFile file(dir.filePath(QStringLiteral("script")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(script) == script.size());
    file.close();

    QProcess host;
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments({QStringLiteral("--script"), file.fileName()});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    QVERIFY(host.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(host.readAll());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
}

QTEST_GUILESS_MAIN(tst_RecallSafeInHost)
#include "tst_recallsafeinhost.moc"

#pragma once

// Runs the host program (ORBIX_HOST_PATH) on a script, the way a person's session with
// the simulated console runs. The script ends by marking the console's scene as stored
// (0x414, the scene status), so that a scene window closes without its "not saved"
// warning, and quits.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace TestLib {

// For waits on work a busy machine slows down (a start-up, a whole run of the host):
// no bound of the test's own, the test's time-out is the limit.
constexpr int kNoTimeLimit = 24 * 60 * 60 * 1000;

// The script, then a picture of the page when the environment variable names a file.
inline QByteArray withPageGrab(QByteArray script, const char *variable)
{
    const QString picture = qEnvironmentVariable(variable);
    if (!picture.isEmpty())
        script += "pause 300\ngrab " + picture.toUtf8() + '\n';
    return script;
}

// The host's output; a failure (no run, or a non-zero exit) is recorded in the test.
// arguments go before the script's.
inline QString runOrbixHostScript(const QByteArray &script, const QStringList &arguments = {})
{
    QTemporaryDir dir;
    const QByteArray whole = script + "device-set 1044 0 0 0\npause 300\nquit\n";
    QFile file(dir.filePath(QStringLiteral("script")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(whole) != whole.size()) {
        QTest::qFail("cannot write the script", __FILE__, __LINE__);
        return {};
    }
    file.close();

    QProcess host;
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments(arguments + QStringList{QStringLiteral("--script"), file.fileName()});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    const bool finished = host.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(host.readAll());
    if (!finished || host.exitStatus() != QProcess::NormalExit || host.exitCode() != 0)
        QTest::qFail(qPrintable(QStringLiteral("the host failed:\n") + output), __FILE__, __LINE__);
    return output;
}

} // namespace TestLib

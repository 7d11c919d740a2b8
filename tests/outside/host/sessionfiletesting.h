#pragma once

// What the host tests on session files share: session documents made here, an edit of
// one in the host, and hosts that wait until a signal ends them.
#include "orbixhosttesting.h"

#include <QTest>

#include <csignal>

namespace OrbixHostTesting {

// A session document with the fifth mix's fade time set to value; a window layout of
// the given bytes.
inline QByteArray sessionDocument(int value, const QByteArray &layout = QByteArray())
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    TParameterChange change;
    change.key = {moduleNamed("kMixFadeTime"), 1, 4};
    change.value = value;
    CSessionDocumentFormat_orbix::write(out, {change}, layout);
    return bytes;
}

// The fifth mix's fade time, 777 in the session, one step up in the window: an edit of
// the session, which the editor holds offline.
inline const QByteArray kEdit = "open &Windows/Scene/Fade Time\nexpect-window Scene\nkey mix_Edit5 Up\n"
                                "expect-control mix_Edit5 value 787\n";

// The fifth mix's fade time in the session file, as text.
inline QString fadeValue(const QString &path)
{
    const std::optional<int> read = sessionValue(fileContents(path), {moduleNamed("kMixFadeTime"), 1, 4});
    return read ? QString::number(*read) : QStringLiteral("(none)");
}

// A host on the session whose script runs first, then waits; true once it is waiting.
inline bool startWaiting(QProcess &host, const TScriptFolder &folder, const QString &session, const QString &name,
                         const QByteArray &first = {})
{
    const QString ready = folder.filePath(name + QStringLiteral(".ready"));
    QFile::remove(ready);
    host.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    host.setArguments({QStringLiteral("--session"), session, QStringLiteral("--script"),
                       folder.writeScript(name + QStringLiteral(".script"),
                                          first + "touch " + ready.toUtf8() + "\npause 120000\nquit\n")});
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start();
    return host.waitForStarted() && QTest::qWaitFor([&] { return QFile::exists(ready); }, 60000);
}

// The host's output once a signal has ended it.
inline QString endOf(QProcess &host, int signal)
{
    ::kill(pid_t(host.processId()), signal);
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished();
    }
    return QString::fromLocal8Bit(host.readAll());
}

} // namespace OrbixHostTesting

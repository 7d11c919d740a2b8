#pragma once

// What the host program's end-to-end tests share: a run of orbix-host (ORBIX_HOST_PATH)
// and its output, and reading the session files it writes.
#include <consolecatalogue.h>
#include <orbixhostrun.h>
#include <sessiondocumentformat.h>

#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <optional>

namespace OrbixHostTesting {

struct Run
{
    int exitCode = -1;
    QString output;
};

// The offscreen platform with one screen of that size (windows framed when asked): the
// host fits its window into the screen it finds. The system's environment when the screen
// cannot be set up.
inline QProcessEnvironment screenEnvironment(int width, int height, bool frames = false)
{
    static QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString path
        = folder.filePath(QStringLiteral("screen-%1x%2%3.json").arg(width).arg(height).arg(frames ? "f" : ""));
    QFile config(path);
    if (!folder.isValid() || (!config.exists() && !config.open(QIODevice::WriteOnly)))
        return environment;
    if (config.isOpen()) {
        config.write(QStringLiteral(R"({"windowFrameMargins": %1, "screens": [{"name": "screen", "x": 0, "y": 0,
                                       "width": %2, "height": %3, "logicalDpi": 96}]})")
                         .arg(frames ? "true" : "false")
                         .arg(width)
                         .arg(height)
                         .toUtf8());
        config.close();
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + path);
    return environment;
}

// A run on a screen of 1280 x 1024 unless told otherwise: the host window and its
// windows at the places the scripts give them.
inline Run runHost(const QStringList &arguments, const QProcessEnvironment &environment = screenEnvironment(1280, 1024))
{
    QProcess process;
    process.setProgram(QStringLiteral(ORBIX_HOST_PATH));
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    Run run;
    if (!process.waitForFinished(-1)) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("orbix-host did not end");
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAll());
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value of a session file, the host's stream (behind its length) or a document.
inline std::optional<int> sessionValue(const QByteArray &bytes, const TParameterKey &key)
{
    QList<TParameterChange> contents;
    QDataStream in(bytes.startsWith("ORBX") ? bytes : bytes.mid(4));
    in.setVersion(QDataStream::Qt_6_4);
    if (FAILED(CSessionDocumentFormat_orbix::read(in, &contents)))
        return std::nullopt;
    for (const TParameterChange &entry : std::as_const(contents)) {
        if (entry.key == key && !entry.isName)
            return entry.value;
    }
    return 0; // the default
}

inline int moduleNamed(const char *name)
{
    return CConsoleCatalogue_orbix::instance().block(QString::fromLatin1(name))->moduleId;
}

inline QByteArray framed(const QByteArray &document)
{
    const quint32 size = quint32(document.size());
    QByteArray bytes;
    bytes.append(char(size >> 24)).append(char(size >> 16)).append(char(size >> 8)).append(char(size));
    return bytes + document;
}

} // namespace OrbixHostTesting

namespace OrbixHostTesting {

// A test's own folder, and scripts written into it.
class TScriptFolder
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString writeScript(const QString &name, const QByteArray &text) const
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
        return file.fileName();
    }

private:
    QTemporaryDir m_dir;
};

} // namespace OrbixHostTesting

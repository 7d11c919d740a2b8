// The session commands in the host program, as a person uses them: Save As, a change,
// Undo, another change dropped by Open; then System Setup closed with Cancel, after which
// the editor still reaches the console through the saved ports. Failures of Save, Open
// and Set Default, each told in one message box; what a save asks of the system.
#include <orbixhostrun.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

class tst_SaveLoadInHost : public QObject
{
    Q_OBJECT

private slots:
    void sessionFromTheMenus();
    void failuresToldOnce();
    void saveWritesOnceAndSyncs();
};

namespace {

QStringList messageBoxes(const QString &output)
{
    QStringList boxes;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("orbix-host: message box ")))
            boxes.append(line);
    }
    return boxes;
}

} // namespace

void tst_SaveLoadInHost::sessionFromTheMenus()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray session = QDir(dir.path()).filePath(QStringLiteral("show.ses")).toUtf8();
    const QByteArray saved = QDir(dir.path()).filePath(QStringLiteral("saved.stream")).toUtf8();
    // 251: the input recall safes; 0x417 the head-amp safes; 0x414 the scene status.
    QByteArray script = "open &Windows/Scene/Recall Safe\n"
                        "expect-window Scene\n"
                        // The console's scene edited from the start: its edits change no more.
                        "device-set 1044 0 0 1\n"
                        "pause 200\n"
                        "answer-file "
        + session
        + "\n"
          "open &File/Save Session As...\n"
          "pause 300\n"
          "save "
        + saved
        + "\n"
          "click input_set_all_eq\n"
          "expect-device 251 1 0 4\n"
          "expect-session differs "
        + saved
        + "\n"
          "open &Edit/Undo\n"
          "expect-session same "
        + saved
        + "\n"
          "click input_set_all_eq\n"
          "expect-session differs "
        + saved
        + "\n"
          "answer 1\n"
          "answer-file "
        + session
        + "\n"
          "open &File/Open Session...\n"
          "expect-session same "
        + saved
        + "\n"
          // Opened: offline editing until the user goes online again.
          "open &Synchronization/Offline Edit\n"
          "answer-dialog buttonCancel\n"
          "open &File/System Setup...\n"
          "expect-window Scene\n"
          "click ha_safe_onoff_65\n"
          "expect-device 1047 0 72 1\n";
    const QString picture = qEnvironmentVariable("ORBIX_SAVELOAD_HOST_PNG");
    if (!picture.isEmpty())
        script += "pause 300\ngrab " + picture.toUtf8() + '\n';
    const QString output = TestLib::runOrbixHostScript(script);
    QVERIFY2(QFile::exists(QString::fromUtf8(session)), qPrintable(output));
}

// Save As into a folder that is not there and onto a folder, Open of a file that is not
// there, Set Default with a folder in the settings file's place: one box each, saying why.
void tst_SaveLoadInHost::failuresToldOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray missing = dir.filePath(QStringLiteral("missing/show.ses")).toUtf8();
    const QByteArray folder = dir.filePath(QStringLiteral("folder.ses")).toUtf8();
    const QByteArray none = dir.filePath(QStringLiteral("none.ses")).toUtf8();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ses")));
    // The host keeps its settings where the test's own configuration folder is.
    const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/orbix.org/orbix.conf");
    QFile::remove(settings);
    QVERIFY(QDir().mkpath(settings));
    const QByteArray script = "answer-file " + missing
        + "\nopen &File/Save Session As...\n"
          "expect-message Could not open '"
        + missing
        + "' for writing: its folder is not there\n"
          "answer-file "
        + folder
        + "\nopen &File/Save Session As...\n"
          "expect-message Could not open '"
        + folder
        + "' for writing: it is a folder\n"
          "answer-file "
        + none
        + "\nopen &File/Open Session...\n"
          "expect-message Could not open '"
        + none
        + "' for reading:\n"
          "answer-dialog buttonSetDefault buttonCancel\n"
          "open &File/System Setup...\n"
          "expect-message You Default Preferences may be incorrect.\n";
    const QString output = TestLib::runOrbixHostScript(script);
    QDir(settings).removeRecursively();
    QCOMPARE(messageBoxes(output).size(), 4);
}

// File > Save Session As writes the document in one call, on the disk before it takes the
// file's name, and the folder with the new name after.
void tst_SaveLoadInHost::saveWritesOnceAndSyncs()
{
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        QSKIP("strace is not installed (tools/setup installs it)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString session = dir.filePath(QStringLiteral("show.ses"));
    const QString trace = dir.filePath(QStringLiteral("trace"));
    const QString script = dir.filePath(QStringLiteral("script"));
    {
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("answer-file " + session.toUtf8() + "\nopen &File/Save Session As...\nexpect-file "
                   + session.toUtf8() + "\nquit\n");
    }
    QProcess host;
    host.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The leak check stops the threads with ptrace, which strace holds already.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    host.setProcessEnvironment(environment);
    host.start(strace,
               {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-qq"), QStringLiteral("-e"),
                QStringLiteral("trace=write,fsync,fdatasync,rename,renameat,renameat2"), QStringLiteral("-o"), trace,
                QStringLiteral(ORBIX_HOST_PATH), QStringLiteral("--script"), script});
    QVERIFY(host.waitForFinished(-1));
    const QString output = QString::fromLocal8Bit(host.readAll());
    QVERIFY2(host.exitStatus() == QProcess::NormalExit && host.exitCode() == 0, qPrintable(output));
    QFile log(trace);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The calls on the document's files and on its folder, in order: "write" on a file,
    // "fsync folder" on the folder.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const QRegularExpression call(QStringLiteral(R"(^(?:\d+\s+)?(\w+)\((?:\d+<([^>]*)>)?(.*)$)"));
    QStringList calls;
    for (const QString &line : QString::fromLocal8Bit(log.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = call.match(line);
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        const QString descriptorPath = match.captured(2);
        if (name.startsWith(QLatin1String("rename"))) {
            if (match.captured(3).contains(folder + QStringLiteral("/show.ses\"")))
                calls.append(QStringLiteral("rename"));
        } else if (descriptorPath == folder) {
            calls.append(name + QStringLiteral(" folder"));
        } else if (descriptorPath.startsWith(folder + QLatin1Char('/'))) {
            calls.append(name);
        }
    }
    QVERIFY2(calls.count(QStringLiteral("write")) == 1, qPrintable(calls.join(QLatin1Char(' '))));
    const qsizetype written = calls.indexOf(QStringLiteral("write"));
    const qsizetype synced = calls.indexOf(QStringLiteral("fsync"), written);
    const qsizetype renamed = calls.indexOf(QStringLiteral("rename"));
    const qsizetype folderSynced = calls.indexOf(QStringLiteral("fsync folder"), renamed);
    QVERIFY2(written < synced && synced < renamed && renamed < folderSynced, qPrintable(calls.join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(tst_SaveLoadInHost)
#include "tst_saveloadinhost.moc"

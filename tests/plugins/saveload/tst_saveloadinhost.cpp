// The session commands in the host program, as a person uses them: Save As, a change,
// Undo, another change dropped by Open; then System Setup closed with Cancel, after which
// the editor still reaches the console through the saved ports.
#include <orbixhostrun.h>

#include <QDir>

class tst_SaveLoadInHost : public QObject
{
    Q_OBJECT

private slots:
    void sessionFromTheMenus();
};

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

QTEST_GUILESS_MAIN(tst_SaveLoadInHost)
#include "tst_saveloadinhost.moc"

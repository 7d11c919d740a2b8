// Files written whole and read only when they are files: links followed to the end of
// their chain, names at the system's limit, writers of one file side by side, names
// claimed by the first to write them, copies that keep their permissions, and named
// pipes, devices and folders refused without waiting or reading.
#include <filemode.h>
#include <wholefile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using NS_Utilities::TWholeFileWriter_orbix;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class tst_WholeFile : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        ::umask(022);
    }
    void writtenAtTheEndOfAChainOfLinks_data();
    void writtenAtTheEndOfAChainOfLinks();
    void linksThatLoopAreRefused();
    void namesAtTheSystemsLimitSave_data();
    void namesAtTheSystemsLimitSave();
    void twoWritersOfOneFile();
    void onlyLeftoversOfWritersThatAreGoneGo();
    void newFileOnlyUnderAFreeName();
    void copyKeepsPermissions_data();
    void copyKeepsPermissions();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Every entry of the folder, hidden ones too.
    QStringList entries() const
    {
        return QDir(m_dir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    std::optional<QTemporaryDir> m_dir;
};

void tst_WholeFile::writtenAtTheEndOfAChainOfLinks_data()
{
    // Each link as NAME=TARGET, the first one written through.
    QTest::addColumn<QStringList>("links");
    QTest::newRow("one link") << QStringList{"link=real.ses"};
    QTest::newRow("two links") << QStringList{"link2=link1", "link1=real.ses"};
    QTest::newRow("three links, one through a folder")
        << QStringList{"link3=sub/link2", "sub/link2=../link1", "link1=real.ses"};
    QTest::newRow("an absolute target") << QStringList{"link2=@/link1", "link1=@/real.ses"};
}

// The file at the end of the chain gets the new content; every link stays a link.
void tst_WholeFile::writtenAtTheEndOfAChainOfLinks()
{
    QFETCH(QStringList, links);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    QVERIFY(writeFile(path(QStringLiteral("real.ses")), "old"));
    for (const QString &link : std::as_const(links)) {
        const QString name = link.section(QLatin1Char('='), 0, 0);
        QString target = link.section(QLatin1Char('='), 1);
        target.replace(QLatin1Char('@'), m_dir->path());
        QVERIFY(QFile::link(target, path(name)));
    }
    const QString first = path(links.first().section(QLatin1Char('='), 0, 0));
    QString error;
    QVERIFY2(NS_Utilities::writeFileWhole(first, "new", &error), qPrintable(error));
    QCOMPARE(contents(path(QStringLiteral("real.ses"))), QByteArray("new"));
    for (const QString &link : std::as_const(links))
        QVERIFY2(QFileInfo(path(link.section(QLatin1Char('='), 0, 0))).isSymLink(), qPrintable(link));
    // Nothing left beside the file written.
    QCOMPARE(entries().filter(QStringLiteral(".saving")), QStringList());
}

void tst_WholeFile::linksThatLoopAreRefused()
{
    QVERIFY(QFile::link(QStringLiteral("b"), path(QStringLiteral("a"))));
    QVERIFY(QFile::link(QStringLiteral("a"), path(QStringLiteral("b"))));
    TWholeFileWriter_orbix file(path(QStringLiteral("a")));
    QVERIFY(!file.open());
    QCOMPARE(file.failedStep(), TWholeFileWriter_orbix::Opening);
    QCOMPARE(file.errorText(), qt_error_string(ELOOP));
    QCOMPARE(entries(), QStringList({"a", "b"}));
}

void tst_WholeFile::namesAtTheSystemsLimitSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("250 characters") << QString(246, QLatin1Char('n')) + QStringLiteral(".ses");
    QTest::newRow("the longest name") << QString(NAME_MAX - 4, QLatin1Char('n')) + QStringLiteral(".ses");
    // Two bytes each: a cut between the bytes of one character would make another name.
    QTest::newRow("the longest name in two-byte characters")
        << QString(NAME_MAX / 2 - 2, QChar(0xE9)) + QStringLiteral(".ses");
}

void tst_WholeFile::namesAtTheSystemsLimitSave()
{
    QFETCH(QString, name);
    QVERIFY(QFile::encodeName(name).size() <= NAME_MAX);
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second")}) {
        QString error;
        QVERIFY2(NS_Utilities::writeFileWhole(path(name), bytes, &error), qPrintable(error));
        QCOMPARE(contents(path(name)), bytes);
        QCOMPARE(entries(), QStringList{name});
    }
}

// Two writers of one file at once (two hosts saving one document): each writes its own
// temporary file, and each commit puts its writer's whole content in place.
void tst_WholeFile::twoWritersOfOneFile()
{
    const QString show = path(QStringLiteral("Show.ses"));
    QVERIFY(writeFile(show, "old"));
    TWholeFileWriter_orbix first(show);
    TWholeFileWriter_orbix second(show);
    QVERIFY(first.open());
    QVERIFY(second.open());
    QVERIFY2(first.commit("first writer's content"), qPrintable(first.errorText()));
    QCOMPARE(contents(show), QByteArray("first writer's content"));
    QVERIFY2(second.commit("second writer's content"), qPrintable(second.errorText()));
    QCOMPARE(contents(show), QByteArray("second writer's content"));
    QCOMPARE(entries(), QStringList{"Show.ses"});
}

// What writers that are gone left is removed by the next save; a writer's temporary
// file that is still being filled, and files that only look alike, stay.
void tst_WholeFile::onlyLeftoversOfWritersThatAreGoneGo()
{
    const QString show = path(QStringLiteral("Show.ses"));
    QVERIFY(writeFile(show, "old"));
    const QStringList gone{".Show.ses.saving", ".Show.ses.saving-Ab12Cd"};
    const QStringList others{".Show.ses.saving-too-long", ".Show.ses.saving.txt", ".Other.ses.saving-Ab12Cd"};
    for (const QString &name : gone + others)
        QVERIFY(writeFile(path(name), "left"));
    // A writer that is still at work holds its file locked.
    const QString working = path(QStringLiteral(".Show.ses.saving-Zz99Yy"));
    QVERIFY(writeFile(working, "still being written"));
    const int held = ::open(QFile::encodeName(working).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX), 0);

    QString error;
    QVERIFY2(NS_Utilities::writeFileWhole(show, "new", &error), qPrintable(error));
    ::close(held);
    QCOMPARE(contents(show), QByteArray("new"));
    QCOMPARE(contents(working), QByteArray("still being written"));
    QStringList left = others + QStringList{"Show.ses", ".Show.ses.saving-Zz99Yy"};
    left.sort();
    QCOMPARE(entries(), left);
}

// A name claimed when the content is put there: one that somebody took meanwhile is
// left as it is, and the writer says that the name was taken.
void tst_WholeFile::newFileOnlyUnderAFreeName()
{
    const QString name = path(QStringLiteral("s-recovered.session"));
    TWholeFileWriter_orbix taken(name, TWholeFileWriter_orbix::Create);
    QVERIFY(taken.open());
    QVERIFY(writeFile(name, "another host's work"));
    QVERIFY(!taken.commit("this host's work"));
    QVERIFY(taken.nameTaken());
    QCOMPARE(taken.failedStep(), TWholeFileWriter_orbix::Replacing);
    QCOMPARE(contents(name), QByteArray("another host's work"));
    QCOMPARE(entries(), QStringList{"s-recovered.session"});

    const QString free = path(QStringLiteral("s-recovered-2.session"));
    TWholeFileWriter_orbix claimed(free, TWholeFileWriter_orbix::Create);
    QVERIFY(claimed.open());
    QVERIFY2(claimed.commit("this host's work"), qPrintable(claimed.errorText()));
    QVERIFY(!claimed.nameTaken());
    QCOMPARE(contents(free), QByteArray("this host's work"));
}

void tst_WholeFile::copyKeepsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("copyThere"); // a copy readable by everyone is replaced
    QTest::newRow("0600") << 0600 << false;
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("0600 over a copy of 0644") << 0600 << true;
    QTest::newRow("0664") << 0664 << false;
}

void tst_WholeFile::copyKeepsPermissions()
{
    QFETCH(int, mode);
    QFETCH(bool, copyThere);
    const QString session = path(QStringLiteral("private.session"));
    const QString backup = session + QStringLiteral(".bak");
    QVERIFY(writeFile(session, "private"));
    QCOMPARE(::chmod(QFile::encodeName(session).constData(), mode_t(mode)), 0);
    if (copyThere) {
        QVERIFY(writeFile(backup, "older"));
        QCOMPARE(TestLib::fileMode(backup), 0644);
    }
    QString error;
    QVERIFY2(NS_Utilities::copyFileWhole(session, backup, &error), qPrintable(error));
    QCOMPARE(contents(backup), QByteArray("private"));
    QCOMPARE(TestLib::fileMode(backup), mode);
}

void tst_WholeFile::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // empty: read
    QTest::newRow("a file") << "file" << QString();
    QTest::newRow("a file through a link") << "link" << QString();
    QTest::newRow("a named pipe") << "fifo"
                                  << "it is a named pipe, not a file";
    QTest::newRow("a device without end") << "device"
                                          << "it is a device, not a file";
    QTest::newRow("a folder") << "folder"
                              << "it is a folder";
    QTest::newRow("a file past the limit") << "large"
                                           << "it is too large (more than 16 bytes)";
    QTest::newRow("nothing") << "none" << qt_error_string(ENOENT);
}

// A named pipe would wait for a writer, a device could be read for ever: both are
// refused by their type, and a file only as far as the limit.
void tst_WholeFile::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString name = path(QStringLiteral("Show.ses"));
    const QByteArray bytes("sixteen bytes!!!");
    if (kind == QLatin1String("file")) {
        QVERIFY(writeFile(name, bytes));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(writeFile(path(QStringLiteral("real")), bytes));
        QVERIFY(QFile::link(QStringLiteral("real"), name));
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Show.ses")));
    } else if (kind == QLatin1String("large")) {
        QVERIFY(writeFile(name, bytes + 'x'));
    }

    QString said;
    int mode = -1;
    const std::optional<QByteArray> read = NS_Utilities::readRegularFile(name, bytes.size(), &said, &mode);
    QCOMPARE(read.has_value(), error.isEmpty());
    QCOMPARE(said, error);
    if (read) {
        QCOMPARE(*read, bytes);
        QCOMPARE(mode, 0644);
    }

    QFile file(name);
    said.clear();
    QCOMPARE(NS_Utilities::openRegularFile(file, &said), kind == QLatin1String("large") || error.isEmpty());
    if (file.isOpen())
        QCOMPARE(file.read(4), bytes.left(4));
    else
        QCOMPARE(said, error);
}

QTEST_GUILESS_MAIN(tst_WholeFile)
#include "tst_wholefile.moc"

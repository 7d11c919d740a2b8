/*
 * Checks the NS_Utilities helpers against fixed tables, live widgets, a loaded bundle and a
 * temporary folder tree. The key modifiers come from a scripted source that reads heldNow, so no
 * real keyboard is involved. The bundle test needs ORBIX_BUNDLE_DIR to name the bundle's folder.
 * The popup test also makes its call from a second thread, where the menu must stay open.
 */
#include <nsutilities.h>
#include <picturerepository.h>
#include <testbundle.h>

#include <hresult.h>
#include <keymodifiers.h>
#include <orbixbundle.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

// The scripted source takes no arguments, so the test leaves the keys to report here before it
// asks for the state.
std::uint32_t heldNow = 0;
std::uint32_t scriptedModifiers()
{
    return heldNow;
}

// Creates an empty file along with the folders above it. A failed check leaves just this helper,
// and the calling test goes on.
void touch(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

class tst_NsUtilities : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aborted_data()
    {
        QTest::addColumn<long>("status");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("1223") << 1223L << true;
        QTest::newRow("E_ABORT as HRESULT") << long(E_ABORT) << true;
        // Where long has 64 bits this cast gives the positive number 2147483655, not a
        // sign-extended negative one, and it must be recognised in that form.
        QTest::newRow("E_ABORT written as 0x80000007") << long(0x80000007u) << true;
        QTest::newRow("0") << 0L << false;
        QTest::newRow("E_FAIL") << long(E_FAIL) << false;
        QTest::newRow("0x80000008") << long(0x80000008u) << false;
        QTest::newRow("-1") << -1L << false;
        QTest::newRow("1224") << 1224L << false;
    }
    void aborted()
    {
        QFETCH(long, status);
        QFETCH(bool, cancelled);
        QCOMPARE(NS_Utilities::aborted(status), cancelled);
    }

    void adjustFontSizeForMac_data()
    {
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("adjusted");
        // The pairs fit a factor of 1.25 rounded to the nearest whole, halves upwards: 9 gives
        // 11.25 and so 11, while 10 gives 12.5 and so 13.
        const int table[][2] = {{8, 10}, {9, 11}, {10, 13}, {12, 15}, {0, 0}, {1, 1}, {2, 3}};
        for (const auto &row : table)
            QTest::addRow("%d", row[0]) << row[0] << row[1];
    }
    void adjustFontSizeForMac()
    {
        QFETCH(int, points);
        QFETCH(int, adjusted);
        QCOMPARE(NS_Utilities::adjustFontSizeForMac(points), adjusted);
    }

    void modifierState_data()
    {
        using namespace NS_Platform;
        QTest::addColumn<uint>("held");
        QTest::addColumn<int>("state");
        QTest::newRow("none") << 0u << 0;
        QTest::newRow("shift") << uint(shiftKey) << 0x100;
        QTest::newRow("control") << uint(controlKey) << 0x200;
        QTest::newRow("option") << uint(optionKey) << 0x400;
        // Command and caps lock add nothing to the state. Even with all five keys held it is 0x100
        // + 0x200 + 0x400 = 0x700.
        QTest::newRow("command alone") << uint(cmdKey) << 0;
        QTest::newRow("caps lock alone") << uint(alphaLock) << 0;
        QTest::newRow("shift and option") << uint(shiftKey | optionKey) << 0x500;
        QTest::newRow("all") << uint(shiftKey | optionKey | controlKey | cmdKey | alphaLock) << 0x700;
    }
    void modifierState()
    {
        QFETCH(uint, held);
        QFETCH(int, state);
        heldNow = held;
        NS_Platform::SetKeyModifierSource(scriptedModifiers);
        QCOMPARE(NS_Utilities::modifierState(), state);
        // Takes the scripted source out again so that it does not outlast this test.
        NS_Platform::SetKeyModifierSource(nullptr);
    }

    void widgetCounts()
    {
        QWidget top;
        QCOMPARE(NS_Utilities::numberOfWidgets(&top), 1);
        auto *child = new QWidget(&top);
        new QWidget(child);
        // A plain QObject is not counted: the total of 3 is top itself, the child and the
        // grandchild.
        new QObject(child);
        QCOMPARE(NS_Utilities::numberOfWidgets(&top), 3);
        // Without a root the count covers the widgets of the whole application.
        QCOMPARE(NS_Utilities::numberOfWidgets(nullptr), int(QApplication::allWidgets().size()));
        QCOMPARE(NS_Utilities::checkForSystemLimit(&top, "any", true), &top);
    }

    void cancelPopupWidgets()
    {
        QVERIFY(NS_Utilities::cancelPopupWidgets());
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        QPointer<QMenu> guard(&menu);
        // Unlike exec(), popup() returns at once, so the test can go on while the menu is open.
        menu.popup(QPoint(10, 10));
        QTRY_VERIFY(QApplication::activePopupWidget() == &menu);

        // Elsewhere it only reports.
        bool offThread = true;
        std::thread([&offThread] { offThread = NS_Utilities::cancelPopupWidgets(); }).join();
        QVERIFY(!offThread);
        QVERIFY(menu.isVisible());

        QVERIFY(NS_Utilities::cancelPopupWidgets());
        // The menu must be closed but not deleted; it lives on the stack here.
        QVERIFY(guard);
        QVERIFY(!menu.isVisible());
    }

    void moduleLocation()
    {
        QString editor = QString::fromLatin1(kOrbixBundleIdentifier);
        const QString resources = NS_Utilities::moduleLocation(&editor);
        QCOMPARE(QFileInfo(resources).path(),
                 QFileInfo(qEnvironmentVariable("ORBIX_BUNDLE_DIR") + "/Contents").absoluteFilePath());
        QVERIFY(resources.endsWith(QStringLiteral("/Contents/Resources")));

        // Not the program's folder, not another bundle.
        QString unknown = QStringLiteral("org.orbix.unknown");
        QVERIFY(NS_Utilities::moduleLocation(&unknown).isNull());
        QVERIFY(NS_Utilities::moduleLocation(nullptr).isNull());

        // A path longer than 512 characters comes back whole.
        QTemporaryDir dir;
        // Three names of 200 characters bring the path past 512, while each stays below the usual
        // limit of 255 for a single name.
        const QString folder = dir.filePath(QString(200, 'x') + '/' + QString(200, 'y') + '/' + QString(200, 'z')
                                            + QStringLiteral("/Long.bundle"));
        QString id = QStringLiteral("org.orbix.test.long-path");
        QLibrary library;
        QVERIFY(makeLoadedBundle(folder, id, library));
        QCOMPARE(NS_Utilities::moduleLocation(&id), folder + QStringLiteral("/Contents/Resources"));
        // QLibrary does not unload when it is destroyed, so without this the bundle would stay
        // loaded after its folder is removed.
        library.unload();
    }

    void enumDirectory()
    {
        QTemporaryDir tmp;
        const QString root = tmp.path();
        touch(root + "/c.dylib");
        touch(root + "/a.dylib");
        touch(root + "/B/x.dylib");
        touch(root + "/B/sub/deep.dylib");
        touch(root + "/d/Z.dylib");
        touch(root + "/d/y.dylib");
        // Neither this hidden file nor the links made below may appear in the results.
        touch(root + "/.hidden.dylib");
        QVERIFY(QDir(root).mkdir(QStringLiteral("empty")));
        QVERIFY(QFile::link(root + "/a.dylib", root + "/link.dylib"));
        QVERIFY(QFile::link(root + "/B", root + "/linkedfolder"));
        // Points back to the root, so a listing that followed links would go round in circles.
        QVERIFY(QFile::link(root, root + "/d/loop"));

        // Found files are added to the list; what it held before must survive.
        QStringList flat{QStringLiteral("kept")};
        QDir top(root, QString(), QDir::Name | QDir::IgnoreCase);
        NS_Utilities::enumDirectory(top, flat, false);
        QCOMPARE(flat, QStringList({"kept", root + "/a.dylib", root + "/c.dylib"}));

        QStringList all;
        NS_Utilities::enumDirectory(top, all, true);
        // Files and folders are sorted together, ignoring case, and a folder's contents appear at
        // its place: B comes between a and c, and inside it sub comes before x.
        QCOMPARE(all, QStringList({root + "/a.dylib", root + "/B/sub/deep.dylib", root + "/B/x.dylib",
                                   root + "/c.dylib", root + "/d/y.dylib", root + "/d/Z.dylib"}));

        QStringList none;
        QDir missing(root + "/missing");
        NS_Utilities::enumDirectory(missing, none, true);
        QVERIFY(none.isEmpty());
    }

    void milisecondDelay()
    {
        QElapsedTimer timer;
        timer.start();
        NS_Utilities::milisecondDelay(20);
        // elapsed() cuts off to whole milliseconds, so one less than the requested 20 is allowed.
        QVERIFY(timer.elapsed() >= 19);
        // A negative delay has to return; waiting on it would hang the test.
        NS_Utilities::milisecondDelay(-5);
    }
};

QTEST_MAIN(tst_NsUtilities)
#include "tst_nsutilities.moc"

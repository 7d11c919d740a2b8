// The scene window reached from the console's thread: the pair-mode report arrives on the
// MIDI thread, and the input switches are relabelled on the GUI thread.
#include "scenetestsupport.h"

#include <appserveruse.h>

#include <QButtonGroup>
#include <QTest>

#include <thread>

using namespace SceneTest;

class tst_SceneThreads : public QObject
{
    Q_OBJECT

private slots:
    void pairModeFromAnotherThread();
};

void tst_SceneThreads::pairModeFromAnotherThread()
{
    AppServerUse server;
    CConsoleMemAPI_orbix model;
    AddOnPtr addOn = makeSceneAddOn();
    QCOMPARE(addOn->initialise(&model, nullptr), S_OK);
    std::unique_ptr<SceneIEditorExtensions> window(createSceneWindow(*addOn));
    QVERIFY(window);
    QCOMPARE(window->setMemAPI(&model), S_OK);

    auto *button = qobject_cast<COnOffButton_orbix *>(window->input_BGroup->button(1));
    QVERIFY(button);
    const QImage horizontal = picture(QStringLiteral("fade_nsw_2.png"));
    QCOMPARE(pictureOf(button), horizontal);

    const int setup = moduleOf("kSetupPairMode");
    std::thread pump([&] { model.setValue(setup, 0, 0, 1, IMemAPI::editToken(1), 0); });
    pump.join();
    QCOMPARE(pictureOf(button), horizontal);
    QTRY_COMPARE(pictureOf(button), picture(QStringLiteral("fade_nsw_25.png")));

    // A window destroyed while a relabelling is on its way: the call finds nothing.
    std::thread again([&] { model.setValue(setup, 0, 0, 0, IMemAPI::editToken(1), 0); });
    again.join();
    window.reset();
    QCoreApplication::sendPostedEvents();
}

QTEST_MAIN(tst_SceneThreads)
#include "tst_scenethreads.moc"

// The recall safe plug-in in the editor: the scene window's RECALL SAFE page asks the user
// interface server for the recall safe window by class id, which comes bound to the
// editor's console model and shows what the model holds. Set ORBIX_RECALLSAFE_SCENE_PNG to
// a file name to keep a picture of the scene window on that page.
#include <editorsession.h>

#include <conoffbutton_orbix.h>
#include <consolecatalogue.h>

#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

namespace {

int moduleOf(const char *name)
{
    return CConsoleCatalogue_orbix::instance().block(QString::fromLatin1(name))->moduleId;
}

class EditorSession : public TestLib::EditorSession
{
public:
    EditorSession()
        : TestLib::EditorSession(QStringLiteral("recallsafe"))
    {
        learnClassIds();
        workspace->resize(1000, 760);
        scene = plugIn(QStringLiteral("liborbix_scene_addon.dylib"));
    }

    // Chooses a scene entry, as from the menu.
    QWidget *openScene(int index)
    {
        server->editor_helper(quint32(index), scene, 0);
        return server->registeredWindow(CUserInterfaceServer::makeWindowKey(scene->classId, 1));
    }
    QWidget *recallSafeWindow() const
    {
        for (const TEditorWindowRecord &record : server->editorWindows()) {
            if (record.window && record.window->objectName() == QLatin1String("RecallSafe"))
                return record.window;
        }
        return nullptr;
    }

    TAddOnDescriptor *scene = nullptr;
};

} // namespace

class tst_RecallSafeInEditor : public QObject
{
    Q_OBJECT

private slots:
    void openedAsTheScenePage();
};

void tst_RecallSafeInEditor::openedAsTheScenePage()
{
    EditorSession s;
    QCOMPARE(s.connected, S_OK);
    QVERIFY(s.scene);
    QCOMPARE(s.component->plugInList()->size(), 2);

    // "&Windows[/]Scene[/]Recall Safe"
    QPointer<QWidget> scene = s.openScene(3);
    QVERIFY(scene);
    auto *stack = scene->findChild<QStackedWidget *>(QStringLiteral("widgetStack"));
    QTRY_COMPARE(stack->currentIndex(), 2);
    QPointer<QWidget> window = s.recallSafeWindow();
    QVERIFY(window);
    QCOMPARE(window->parentWidget(), scene->findChild<QWidget *>(QStringLiteral("page_RecallSafe")));
    QVERIFY(window->isVisible());
    QVERIFY(!window->isWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Recall Safe Editor"));
    QCOMPARE(s.workspace->subWindowList().size(), 1);

    // Bound to the editor's model: its labels are made, its switches write and show the model.
    QCOMPARE(window->findChild<QWidget *>(QStringLiteral("input_labels_frame"))->findChildren<QLabel *>().size(), 184);
    const int inputs = moduleOf("kSetupRecallSafeIn");
    auto *safe = window->findChild<COnOffButton_orbix *>(QStringLiteral("chsafe_onoff_2"));
    QVERIFY(safe && safe->isBound());
    QTest::mouseClick(safe, Qt::LeftButton);
    QCOMPARE(s.model->getValue(inputs, 0, 1, 0, 0), 1);
    s.model->setValue(inputs, 0, 1, 0, 1, 0);
    QVERIFY(!safe->isOn());

    QCOMPARE(s.openScene(3), scene.data());
    // The page switch the scene plug-in posts is delivered while its library is loaded.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(s.recallSafeWindow(), window.data());

    const QString file = qEnvironmentVariable("ORBIX_RECALLSAFE_SCENE_PNG");
    if (!file.isEmpty()) {
        QMdiSubWindow *frame = s.workspace->subWindowList().constFirst();
        frame->resize(frame->sizeHint());
        QVERIFY(frame->grab().save(file));
    }
}

QTEST_MAIN(tst_RecallSafeInEditor)
#include "tst_recallsafeineditor.moc"

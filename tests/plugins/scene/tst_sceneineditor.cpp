// The scene plug-in in the editor: the user interface server opens its entries into the
// workspace, and the scene window fills its pages with the windows of two test plug-ins
// that offer the recall safe and selective recall class ids. The model's busy bracket is
// closed after every test.
#include <editorsession.h>
#include <scriptedpromptprovider.h>

#include <consolecatalogue.h>
#include <csimulatedconsole.h>

#include <QMdiSubWindow>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

namespace {

// The windows of the page plug-ins, by their titles.
const QString kRecallSafeTitle = QStringLiteral("Recall Safe Editor");
const QString kSelectiveRecallTitle = QStringLiteral("Selective Recall Safe Editor");

void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The editor with the scene plug-in and the two page plug-ins. Every plug-in's class id is
// known, as after the first menu build.
class EditorSession : public TestLib::EditorSession
{
public:
    EditorSession()
        : TestLib::EditorSession(QStringLiteral("scene"))
    {
        learnClassIds();
        workspace->resize(1000, 760);
        scene = plugIn(QStringLiteral("liborbix_scene_addon.dylib"));
    }

    // Chooses the scene entry from the menu.
    QWidget *open(int index)
    {
        server->editor_helper(quint32(index), scene, 0);
        return server->registeredWindow(CUserInterfaceServer::makeWindowKey(scene->classId, 1));
    }
    QList<QWidget *> pageWindows(const QString &title) const
    {
        QList<QWidget *> found;
        for (const TEditorWindowRecord &record : server->editorWindows()) {
            if (record.window && record.window->windowTitle() == title)
                found.append(record.window);
        }
        return found;
    }

    TAddOnDescriptor *scene = nullptr;
};

// The page the scene window shows.
int currentPage(QWidget *window)
{
    auto *stack = window ? window->findChild<QStackedWidget *>(QStringLiteral("widgetStack")) : nullptr;
    return stack ? stack->currentIndex() : -1;
}

} // namespace

class tst_SceneInEditor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fadeTimeOpensNoOtherWindow();
    void recallSafeEmbeddedOnce();
    void sceneMemoryStaysEmptyWithoutMessage();
    void closingWithEmbeddedPagesKeepsTheBracket();
    void closingTheFrameWarnsOnce();

private:
    std::unique_ptr<EditorSession> m_session;
};

void tst_SceneInEditor::init()
{
    m_session = std::make_unique<EditorSession>();
    QCOMPARE(m_session->connected, S_OK);
    QVERIFY(m_session->model);
    QVERIFY(m_session->scene);
    QCOMPARE(m_session->component->plugInList()->size(), 3);
}

void tst_SceneInEditor::cleanup()
{
    if (m_session) {
        runDeferredDeletes();
        const CConsoleMemAPI_orbix::TBracket busy = m_session->model->busyBracket();
        QCOMPARE(busy.depth, 0);
        QCOMPARE(busy.imbalance, 0);
    }
    m_session.reset();
}

void tst_SceneInEditor::fadeTimeOpensNoOtherWindow()
{
    EditorSession &s = *m_session;
    QPointer<QWidget> window = s.open(4);
    QVERIFY(window);
    QCOMPARE(window->objectName(), QStringLiteral("SceneWindow"));
    QTRY_COMPARE(currentPage(window), 3);
    QCOMPARE(s.server->editorWindows().size(), 1);
    QCOMPARE(s.workspace->subWindowList().size(), 1);
}

void tst_SceneInEditor::recallSafeEmbeddedOnce()
{
    EditorSession &s = *m_session;
    QPointer<QWidget> window = s.open(4);
    QTRY_COMPARE(currentPage(window), 3);
    // The other entry turns the same window.
    QCOMPARE(s.open(3), window.data());
    QTRY_COMPARE(currentPage(window), 2);

    const QList<QWidget *> recallSafe = s.pageWindows(kRecallSafeTitle);
    QCOMPARE(recallSafe.size(), 1);
    auto *page = window->findChild<QWidget *>(QStringLiteral("page_RecallSafe"));
    QCOMPARE(recallSafe[0]->parentWidget(), page);
    QVERIFY(recallSafe[0]->isVisible());
    // Embedded: its id is negative, and the workspace holds the scene window alone.
    QVERIFY(s.server->windowId(recallSafe[0]) < 0);
    QTRY_COMPARE(s.workspace->subWindowList().size(), 1);
    QCOMPARE(s.workspace->subWindowList().constFirst()->widget(), window.data());

    QCOMPARE(s.open(4), window.data());
    QTRY_COMPARE(currentPage(window), 3);
    QCOMPARE(s.open(3), window.data());
    QTRY_COMPARE(currentPage(window), 2);
    QCOMPARE(s.pageWindows(kRecallSafeTitle).size(), 1);
    QVERIFY(s.pageWindows(kSelectiveRecallTitle).isEmpty());
}

void tst_SceneInEditor::sceneMemoryStaysEmptyWithoutMessage()
{
    // No plug-in offers the scene memory window.
    EditorSession &s = *m_session;
    ScriptedPromptProvider prompts;
    QPointer<QWidget> window = s.open(1);
    QTRY_COMPARE(currentPage(window), 0);
    QCOMPARE(s.open(4), window.data());
    QTRY_COMPARE(currentPage(window), 3);
    QCOMPARE(s.open(1), window.data());
    QTRY_COMPARE(currentPage(window), 0);
    QVERIFY(window->findChild<QWidget *>(QStringLiteral("page_SceneMemory"))->children().isEmpty());
    QCOMPARE(s.server->editorWindows().size(), 1);
    QVERIFY(prompts.prompts.isEmpty());
}

void tst_SceneInEditor::closingWithEmbeddedPagesKeepsTheBracket()
{
    EditorSession &s = *m_session;
    QPointer<QWidget> window = s.open(2);
    QTRY_COMPARE(currentPage(window), 1);
    QCOMPARE(s.open(3), window.data());
    QTRY_COMPARE(currentPage(window), 2);
    QCOMPARE(s.pageWindows(kRecallSafeTitle).size(), 1);
    QCOMPARE(s.pageWindows(kSelectiveRecallTitle).size(), 1);

    QCOMPARE(s.server->closeEditorWindow(window), S_OK);
    runDeferredDeletes();
    QVERIFY(!window);
    QVERIFY(s.server->editorWindows().isEmpty());
    QCOMPARE(s.model->busyBracket().depth, 0);
    QCOMPARE(s.model->busyBracket().imbalance, 0);
    QCOMPARE(s.model->windowClosingBracket().depth, 0);
}

void tst_SceneInEditor::closingTheFrameWarnsOnce()
{
    EditorSession &s = *m_session;
    // The console speaks (the editor goes online) and reports an edited scene.
    CSimulatedConsole_orbix console;
    QList<QByteArray> said;
    console.setOutput([&](const QByteArray &message) { said.append(message); });
    const int status = CConsoleCatalogue_orbix::instance().block(u"kSceneStatus")->moduleId;
    QCOMPARE(console.setValue(status, 0, 0, 1), S_OK);
    QCOMPARE(said.size(), 1);
    const QByteArray body = said[0].mid(1);
    QCOMPARE(s.model->midiInput(0, body.constData(), int(body.size()), true, false), S_OK);
    QVERIFY(s.model->isConnected());
    QVERIFY(s.model->isSceneEdited(0, 0));

    ScriptedPromptProvider prompts;
    prompts.buttonAnswers = {0, 0};
    QPointer<QWidget> window = s.open(4);
    QTRY_COMPARE(currentPage(window), 3);
    QMdiSubWindow *frame = s.workspace->subWindowList().value(0);
    QVERIFY(frame);
    QVERIFY(frame->close());
    runDeferredDeletes();
    QTRY_VERIFY(!window);
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages()[0].text, QStringLiteral("Scene is not saved yet !"));
}

QTEST_MAIN(tst_SceneInEditor)
#include "tst_sceneineditor.moc"

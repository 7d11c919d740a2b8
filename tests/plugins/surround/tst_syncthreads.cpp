// Synchronisation across threads (also run under ThreadSanitizer): the console model's
// worker reports while the GUI thread waits in the run, Stop while the console holds a
// block's answer, a window destroyed in the middle of a run, a console change on
// another thread reaching the Sync window, and runs each way that leave the editor and
// the console equal.
#include "synctestsupport.h"

#include <appserveruse.h>
#include <chmoveieditorextensions.h>
#include <consolelink.h>
#include <pumpedlink.h>
#include <scriptedpromptprovider.h>

#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <statedisplaywidget_orbix.h>
#include <tmarshallevent_orbix.h>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <atomic>
#include <thread>

using namespace SurroundTest;
using namespace SyncTest;

namespace {

// The marshalled calls delivered on the GUI thread.
class MarshallCount : public QObject
{
public:
    // Installing on qApp puts the filter in front of every object of the GUI thread, so a call
    // counts whichever receiver it was posted to. Counting starts here and stops in the
    // destructor, so the scope of the object sets the span measured.
    MarshallCount() { qApp->installEventFilter(this); }
    ~MarshallCount() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The marshalled call has its own event type outside QEvent's named ones, hence the
        // comparison as int.
        if (int(event->type()) == TMarshallEvent_orbix::Call)
            ++delivered;
        // False passes the event on to its receiver, so counting leaves the delivery as it was.
        return false;
    }

    int delivered = 0;
};

// Builds both the text the worker sends and the text the label is checked against, so
// blockText(999) is "Receiving block 999" on both sides.
QString blockText(int block)
{
    return QStringLiteral("Receiving block %1").arg(block);
}

// The editor's copy joined to the simulated console through a pump thread, with the
// plug-in object on it.
struct LinkedFixture
{
    // The link takes the address of addOn.services, so addOn has to be constructed first. The
    // plug-in object is initialised in the body because it needs the model inside the link.
    LinkedFixture()
        : link(&addOn.services)
    {
        addOn.initialise(link.model);
    }

    // The dialogs go before the model does.
    ~LinkedFixture() { runDeferredDeletes(); }

    // Declaration order matters: addOn precedes link, whose constructor uses it, and so is
    // destroyed after it. The destructor body runs the deferred deletes before either goes.
    AddOnOn addOn;
    PumpedLink link;
    ScriptedPromptProvider prompts;
};

} // namespace

class tst_SyncThreads : public QObject
{
    Q_OBJECT

    // The GUI thread's dispatcher, to which the reports' hops post.
    AppServerUse m_server;
    // Held by pointer so that screenshots() can let painting back in and switch it off again
    // afterwards.
    std::unique_ptr<NoPainting> m_noPainting = std::make_unique<NoPainting>();

private slots:
    // A failure here keeps Qt Test from running the other functions, which need the dispatcher for
    // their marshalled calls.
    void initTestCase() { QVERIFY(m_server.isRunning()); }
    void aBurstOfReportsWhileTheGuiThreadIsBusy();
    void stopWhileTheConsoleHoldsABlock();
    void reportsAfterTheWindowWentAreDropped();
    void parentDeletedInTheMiddleOfARun();
    void sceneChangeFromAnotherThread();
    void runsEachWayLeaveEditorAndConsoleEqual_data();
    void runsEachWayLeaveEditorAndConsoleEqual();
    void screenshots();
};

// Shows that reports are merged: a worker sends 1000 while the GUI thread is blocked, and a single
// marshalled call then brings the last one to the progress dialog. Nothing may reach the label
// before the GUI thread turns its event loop.
void tst_SyncThreads::aBurstOfReportsWhileTheGuiThreadIsBusy()
{
    FakeConsoleModel model;
    AddOnOn addOn(model);
    AskUser2SyncIEditorExtensions *dialog = addOn.resyncDialog(model);
    constexpr int kReports = 1000;
    // The starting values differ from every expected result ("?" against empty, -2 against 999, -1
    // against 1), so the test fails if the run callback is never entered.
    QString labelWhileBusy = QStringLiteral("?");
    QString labelShown;
    int valueShown = -2;
    int delivered = -1;
    bool shown = false;
    // Called from within execute(), on the GUI thread, in place of a real synchronisation. The
    // handler is the one the dialog passes to the model.
    model.onRun = [&](IMPClientProgressHandler *handler, int *) {
        QProgressDialog *progress = dialog->progressDialog();
        MarshallCount calls;
        // The GUI thread waits for the worker's whole burst.
        std::thread worker([handler] {
            for (int block = 0; block < kReports; ++block) {
                const QString text = blockText(block);
                // The text buffer dies at the end of this iteration, long before the GUI thread
                // shows it, so the handler has to have copied it by the time the call returns.
                handler->reportProgress(0, block, kReports, reinterpret_cast<const unsigned short *>(text.utf16()));
            }
        });
        // Joining blocks the GUI thread until the last report is in. The label is read straight
        // after, before any event is processed, and so must still be empty.
        worker.join();
        labelWhileBusy = progress->labelText();
        // Processes events until the bar stands at 999, the block number of the last of the 1000
        // reports, or the wait times out.
        shown = QTest::qWaitFor([&] { return progress->value() == kReports - 1; });
        labelShown = progress->labelText();
        valueShown = progress->value();
        delivered = calls.delivered;
        return S_OK;
    };
    answerDialog("ok_item");
    QPointer<AskUser2SyncIEditorExtensions> guarded(dialog);
    dialog->execute();
    QVERIFY(shown);
    QCOMPARE(labelWhileBusy, QString());
    QCOMPARE(labelShown, blockText(kReports - 1));
    QCOMPARE(valueShown, kReports - 1);
    // One delivery for 1000 reports: those sent while a call is pending add no call of their own.
    QCOMPARE(delivered, 1);
    // The dialog deletes itself after the run, which takes a turn of the event loop, so this
    // polls.
    QTRY_VERIFY(!guarded);
}

// Stop is pressed inside the run, at a moment when the console owes an answer. The run has to end
// without that answer, quietly, and leave the model able to start again.
void tst_SyncThreads::stopWhileTheConsoleHoldsABlock()
{
    LinkedFixture f;
    QVERIFY(f.link.connect());
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.link.model);
    QPointer<AskUser2SyncIEditorExtensions> guarded(dialog);
    // The console holds its answer to the first block until Stop.
    f.link.console.holdAnswers(true);
    int statusAtStop = 0;
    QString labelAtStop;
    QPointer<QProgressDialog> progress;
    // Waiting for a held answer makes sure that the first block was really requested before Stop
    // is pressed; an earlier press would test a run that had not begun.
    whileRunning([&] {
        if (f.link.console.heldAnswerCount() == 0)
            return false;
        progress = dialog->progressDialog();
        labelAtStop = progress->labelText();
        pressStop(progress);
        // Read at once after the press, still inside the run, so the status has to change with
        // Stop itself and not when execute() returns.
        statusAtStop = dialog->syncStatus();
        return true;
    });
    answerDialog("ok_item");
    QCOMPARE(dialog->execute(), S_OK);
    QCOMPARE(statusAtStop, 1223);
    // The progress dialog still exists here, which lets the checks below look at its state; it
    // goes together with the resync dialog further down.
    QVERIFY(progress);
    // No later block was asked for, nothing reported the failure, and the dialog Stop
    // closed stays closed and as it was.
    QCOMPARE(f.link.console.heldAnswerCount(), 1);
    QVERIFY(f.prompts.prompts.isEmpty());
    QVERIFY(!progress->isVisible());
    QCOMPARE(progress->labelText(), labelAtStop);
    // The console has to answer again before the second run, which would otherwise wait for its
    // first block.
    f.link.console.holdAnswers(false);
    QTRY_VERIFY(!guarded);
    QVERIFY(!progress);
    // The model is free for the next run.
    int status = 0;
    // This run has no dialog behind it: both the progress handler and the last argument are null.
    QCOMPARE(f.link.model.runSynchronization(0, false, false, nullptr, &status, nullptr), S_OK);
}

// The dialog is destroyed while its own execute() is on the stack, and a worker then keeps
// reporting through the handler. The reports must vanish without a call to the GUI thread, and
// execute() must still return S_OK.
void tst_SyncThreads::reportsAfterTheWindowWentAreDropped()
{
    FakeConsoleModel model;
    AddOnOn addOn(model);
    model.services = &addOn.services;
    AskUser2SyncIEditorExtensions *dialog = addOn.resyncDialog(model);
    QPointer<AskUser2SyncIEditorExtensions> guarded(dialog);
    int statusAfterDeletion = 0;
    int delivered = -1;
    model.onRun = [&](IMPClientProgressHandler *handler, int *status) {
        delete addOn.services.mainWindow.data(); // the dialog's parent, and so the dialog
        // Read after the dialog is gone, so the status has to live in storage that outlasts the
        // dialog.
        statusAfterDeletion = *status;
        // Created after the deletion, so calls that belong to the teardown are not counted.
        MarshallCount calls;
        std::thread worker([handler] {
            for (int block = 0; block < 10; ++block)
                handler->reportProgress(0, block, 10, nullptr);
        });
        worker.join();
        // Flushes whatever was posted to this thread; without it a count of 0 could just mean that
        // the calls were still queued.
        QCoreApplication::sendPostedEvents();
        delivered = calls.delivered;
        return S_OK;
    };
    answerDialog("ok_item");
    QCOMPARE(dialog->execute(), S_OK);
    // Checked without polling: deleting the parent destroys the dialog at once, not through a
    // deferred delete.
    QVERIFY(!guarded);
    QCOMPARE(statusAfterDeletion, 1223);
    QCOMPARE(delivered, 0);
}

// The same deletion as above, but with the real model and a console that is holding a block's
// answer, so the run has to be released from its wait and not merely return.
void tst_SyncThreads::parentDeletedInTheMiddleOfARun()
{
    LinkedFixture f;
    QVERIFY(f.link.connect());
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.link.model);
    QPointer<AskUser2SyncIEditorExtensions> guarded(dialog);
    QPointer<QProgressDialog> progress;
    f.link.console.holdAnswers(true);
    whileRunning([&] {
        if (f.link.console.heldAnswerCount() == 0)
            return false;
        progress = dialog->progressDialog();
        // Runs in the event loop nested inside execute(). The main window takes the resync dialog
        // with it, and the progress dialog is gone too by the time execute() returns.
        delete f.addOn.services.mainWindow.data();
        return true;
    });
    answerDialog("ok_item");
    QCOMPARE(dialog->execute(), S_OK);
    QVERIFY(!guarded);
    QVERIFY(!progress);
    QVERIFY(f.prompts.prompts.isEmpty());
    QCOMPARE(f.link.console.heldAnswerCount(), 1);
    f.link.console.holdAnswers(false);
    int status = 0;
    QCOMPARE(f.link.model.runSynchronization(0, false, false, nullptr, &status, nullptr), S_OK);
}

// The change is handled on the pumping thread, but the label belongs to the GUI thread. The window
// therefore has to post the update, and the two label checks stand on either side of that hop.
void tst_SyncThreads::sceneChangeFromAnotherThread()
{
    ConsoleLink link;
    link.connect();
    AddOnOn addOn(link.model);
    std::unique_ptr<SyncIEditorExtensions> window(addOn.syncWindow(link.model));
    const QString before = window->scene_label->text();
    link.console.setValue(302, 1, 0, 42);
    link.console.setValue(302, 13, 11, 1);
    link.pumpOnAnotherThread();
    // No event has been processed since the pump, so a changed label here would mean that the
    // widget was touched from the other thread.
    QCOMPARE(window->scene_label->text(), before);
    QCoreApplication::sendPostedEvents();
    // Scene 42 is padded to three digits, and the point comes from the edit flag set for library
    // 11.
    QCOMPARE(window->scene_label->text(), QStringLiteral(" 042."));
}

void tst_SyncThreads::runsEachWayLeaveEditorAndConsoleEqual_data()
{
    QTest::addColumn<bool>("toConsole");
    QTest::newRow("from the console") << false;
    QTest::newRow("to the console") << true;
}

void tst_SyncThreads::runsEachWayLeaveEditorAndConsoleEqual()
{
    QFETCH(bool, toConsole);
    LinkedFixture f;
    QVERIFY(f.link.connect());
    // The two sides differ: the editor worked offline.
    const int fade = moduleOf("kInputFadeTime");
    const int scenes = moduleOf("kSceneMemory");
    // In state 2 the edits stay in the editor. One value and one name are changed, which gives the
    // 2 differences checked below; state 3 is restored before the dialog is opened.
    f.link.model.setOnlineState(2);
    f.link.model.setValue(fade, 1, 3, 111, IMemAPI::editToken(0), 1);
    f.link.model.setName(scenes, 1, 5, QStringLiteral("Editor"), IMemAPI::editToken(0), 1);
    f.link.model.setOnlineState(3);
    QCOMPARE(memoryDifferences(f.link.model, f.link.console), 2);

    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.link.model);
    QPointer<AskUser2SyncIEditorExtensions> guarded(dialog);
    (toConsole ? dialog->pc2console_item : dialog->console2pc_item)->setChecked(true);
    dialog->allLibs_item->setChecked(true);
    answerDialog("ok_item");
    QCOMPARE(dialog->execute(), S_OK);
    QVERIFY(f.prompts.prompts.isEmpty());
    QCOMPARE(f.link.model.onlineState(), 3);
    // Polled, because the pump thread may still be carrying messages when execute() returns.
    QTRY_COMPARE(memoryDifferences(f.link.model, f.link.console), 0);
    // Equal sides alone would not show which one won. Towards the console it must hold the
    // editor's 111; from the console it keeps 0 and the editor loses its edit.
    QCOMPARE(f.link.console.value(fade, 1, 3), toConsole ? 111 : 0);
    QCOMPARE(f.link.model.name(scenes, 1, 5), toConsole ? QStringLiteral("Editor") : QStringLiteral("Scene 6"));
    QTRY_VERIFY(!guarded);
}

void tst_SyncThreads::screenshots()
{
    const QString target = qEnvironmentVariable("ORBIX_SYNC_PNG");
    if (target.isEmpty())
        QSKIP("ORBIX_SYNC_PNG names the pictures; they paint, so never under ThreadSanitizer");
    // A trailing ".png" is cut off so that each picture can add its own name: "out/a.png" gives
    // "out/a-sync.png", "out/a-resync.png" and so on.
    const QString base = target.endsWith(QLatin1String(".png")) ? target.chopped(4) : target;
    m_noPainting.reset();
    // Qt's own message boxes, as a person sees them.
    AddOnOn addOn;
    PumpedLink link(&addOn.services);
    addOn.initialise(link.model);
    QVERIFY(link.connect());
    link.console.setValue(302, 1, 0, 5);
    link.console.setValue(302, 13, 11, 1);
    link.console.setValue(moduleOf("kSetupVSCOn"), 0, 0, 1);
    std::unique_ptr<SyncIEditorExtensions> sync(addOn.syncWindow(link.model));
    sync->show();
    // The button shows the connection from the model's next announcement on.
    link.model.setOnlineState(2);
    QCoreApplication::sendPostedEvents();
    link.model.setOnlineState(3);
    QTRY_COMPARE(sync->scene_label->text(), QStringLiteral(" 005."));
    QTRY_VERIFY(sync->online_offline_button->isOn());
    QTRY_COMPARE(sync->dispVsc->value(), 1);
    const QImage syncPicture = sync->grab().toImage();

    // The dialog, then its progress in the middle of a run from a slow console.
    link.console.setAnswerDelay(20);
    QImage dialogPicture, progressPicture, failurePicture;
    AskUser2SyncIEditorExtensions *dialog = addOn.resyncDialog(link.model);
    // This callback and the next are set up before execute(), which blocks until the run is over.
    // The first presses OK in the dialog, the second waits for the progress.
    whenModal([&](QWidget *modal) {
        dialogPicture = modal->grab().toImage();
        modal->findChild<QAbstractButton *>(QStringLiteral("ok_item"))->click();
    });
    whileRunning([&] {
        QProgressDialog *progress = dialog->progressDialog();
        // Waits for a value of 5, so that the picture shows a bar under way.
        if (!progress || progress->value() < 5)
            return false;
        progressPicture = progress->grab().toImage();
        return true;
    });
    QCOMPARE(dialog->execute(), S_OK);
    link.console.setAnswerDelay(0);
    QTRY_COMPARE(memoryDifferences(link.model, link.console), 0);

    // A busy console: the failure message.
    link.console.setAnswering(CSimulatedConsole_orbix::Answering::Busy);
    // A new dialog is needed, since the previous one deletes itself after its run.
    dialog = addOn.resyncDialog(link.model);
    answerDialog("ok_item");
    whileRunning([&] {
        // The modal widget can be another dialog at first, so anything but a message box means
        // waiting on.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return false;
        failurePicture = box->grab().toImage();
        // The box has to be closed, or execute() would not return.
        box->accept();
        return true;
    });
    QCOMPARE(dialog->execute(), S_OK);
    link.console.setAnswering(CSimulatedConsole_orbix::Answering::Normal);
    QVERIFY(!failurePicture.isNull());

    // The channel move dialog for a pair, and its question.
    const int pairs = moduleOf("kInputPair");
    link.console.setValue(pairs, 0, 2, 1);
    link.console.setValue(pairs, 0, 3, 1);
    link.console.setValue(287, 15, 0, 2);
    // Waits until the pump has brought the value into the model, which the move dialog reads from.
    QTRY_COMPARE(link.model.getValue(287, 15, 0, 0, 0), 2);
    HRESULT result = E_FAIL;
    auto *move
        = dynamic_cast<ChMoveIEditorExtensions *>(addOn.object->createEditor(SurroundAddOn::kChMoveEntry, &result));
    QVERIFY(move);
    move->setMemAPI(&link.model);
    QImage movePicture, questionPicture;
    whenModal([&](QWidget *modal) {
        move->dst_popup->setRawSelection(10);
        movePicture = modal->grab().toImage();
        move->ok_item->click();
    });
    whileRunning([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return false;
        questionPicture = box->grab().toImage();
        box->reject();
        return true;
    });
    QCOMPARE(move->execute(), S_OK);
    QVERIFY(!questionPicture.isNull());
    // The link is a local here, so the dialogs' deferred deletes are run while its model still
    // exists.
    runDeferredDeletes();

    const QList<QPair<const char *, QImage>> pictures
        = {{"sync", syncPicture},       {"resync", dialogPicture}, {"progress", progressPicture},
           {"failure", failurePicture}, {"chmove", movePicture},   {"pairquestion", questionPicture}};
    for (const auto &[name, picture] : pictures)
        QVERIFY2(picture.save(base + QLatin1Char('-') + QLatin1String(name) + QStringLiteral(".png")), name);
    m_noPainting = std::make_unique<NoPainting>();
}

// The application object is created before the test object, whose NoPainting and server members
// are constructed with it.
QTEST_MAIN(tst_SyncThreads)
#include "tst_syncthreads.moc"

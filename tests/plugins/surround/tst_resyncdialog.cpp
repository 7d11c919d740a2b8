// The re-synchronise dialog against a console model double: the form, what the
// preferences, the codec and the console's lock make of it, the run's arguments and
// caption, the read-only scene question, the failure messages, and the progress display.
#include "synctestsupport.h"

#include <appserveruse.h>
#include <scriptedpromptprovider.h>
#include <tmodaldialogobserver_orbix.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <atomic>

using namespace SurroundTest;
using namespace SyncTest;

namespace {

// Situations a data row can set up for the codec, carried as int because the column is int. The
// attaching test turns kFailing into a failed probe, kSaysNone into the "none" algorithm and
// kAbsent into a null codec pointer; kUsable leaves the probe at S_OK with some other algorithm.
enum CodecKind { kUsable, kFailing, kSaysNone, kAbsent };

// One complete setup per test row, so nothing recorded by the doubles carries over to the next.
// Members are built in declaration order and destroyed in reverse: the model exists before addOn
// takes it and outlives it.
struct Fixture
{
    // The links between the doubles are made in the body, when all members exist. A test that
    // wants no preferences or no codec sets the pointer to null afterwards, before it asks for the
    // dialog.
    Fixture()
        : addOn(model)
    {
        model.services = &addOn.services;
        model.prefs = &preferences;
        addOn.services.codec = &codec;
    }

    // The dialog given the model, run with its OK clicked (a partial run shows none).
    QPointer<AskUser2SyncIEditorExtensions> runWithOk(AskUser2SyncIEditorExtensions *dialog)
    {
        // Taken before execute(), because the dialog deletes itself from the event loop
        // afterwards. The caller can still read the dialog while the pointer is set, then wait for
        // it to become null.
        QPointer<AskUser2SyncIEditorExtensions> guarded(dialog);
        // The click has to be arranged before execute(), which shows the form and waits for it. As
        // the decision reads recall_selective, a test must set that property before calling this.
        if (dialog->recall_selective == 0)
            answerDialog("ok_item");
        dialog->execute();
        return guarded;
    }

    FakeConsoleModel model;
    FakePreferences preferences;
    FakeCodec codec;
    AddOnOn addOn;
    ScriptedPromptProvider prompts;
};

// Posts fn once, when a progress box shows.
class OnProgressShown final : public QObject
{
public:
    explicit OnProgressShown(std::function<void()> fn)
        : m_fn(std::move(fn))
    {
        // A filter on the application object sees the events of objects in the GUI thread, so the
        // box need not exist yet. An instance therefore has to be alive before the run starts.
        qApp->installEventFilter(this);
    }
    ~OnProgressShown() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        // The cast keeps the form's own Show event from setting fn off. The m_fn test makes it
        // happen once: the exchange below empties it, and later Show events pass by.
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog *>(receiver) && m_fn) {
            // Queued, not called here: fn may delete the very box whose Show event is being
            // delivered. It runs when the event loop is next given a turn.
            QMetaObject::invokeMethod(qApp, std::exchange(m_fn, {}), Qt::QueuedConnection);
        }
        // The event is watched, not consumed, so the box still shows normally.
        return false;
    }

private:
    // Empty once it has been posted.
    std::function<void()> m_fn;
};

// Writes consecutive preference numbers from 14 on: 14 allows Fast Sync, 15 is its choice, 16 is
// All Libs, 17 is the direction with 1 for "to the console". So {1, 0, 1, 0} allows Fast Sync but
// leaves it off, with all libs and towards the editor. An empty list writes nothing.
void setPreferences(FakePreferences &preferences, const QList<int> &values)
{
    for (int i = 0; i < values.size(); ++i)
        preferences.values[14 + i] = values.at(i);
}

} // namespace

// Qt Test runs the private slots in order, and a slot with a _data partner once per row. Most
// checks on a run work through the model's onRun hook, which is called inside execute() while the
// progress box is up; the hook notes what it sees in locals, and the test compares them after
// execute() returns.
class tst_ResyncDialog : public QObject
{
    Q_OBJECT

    // The GUI thread's dispatcher, which carries the reports to the display.
    AppServerUse m_server;

private slots:
    // Runs before the other slots. If it fails, Qt Test skips them, so a dispatcher that is not
    // running shows up here and not as a series of progress waits timing out.
    void initTestCase() { QVERIFY(m_server.isRunning()); }
    void form();
    void attachingReadsPreferencesCodecAndLock_data();
    void attachingReadsPreferencesCodecAndLock();
    void runArgumentsAndCaption_data();
    void runArgumentsAndCaption();
    void readOnlySceneQuestion_data();
    void readOnlySceneQuestion();
    void nothingRunsWithoutAnAnswer_data();
    void nothingRunsWithoutAnAnswer();
    void failureMessages_data();
    void failureMessages();
    void progressDisplay();
    void aSecondExecuteLeavesTheRunAlone();
    void quittingStopsTheRun_data();
    void quittingStopsTheRun();
    void aBoxTakenAwayStaysAway_data();
    void aBoxTakenAwayStaysAway();
    void quittingBeforeTheRunBegins_data();
    void quittingBeforeTheRunBegins();
};

// Checks the dialog as built, without running it: texts, ids, tab order, properties and the
// plug-in interface calls.
void tst_ResyncDialog::form()
{
    Fixture f;
    QPointer<AskUser2SyncIEditorExtensions> dialog = f.addOn.resyncDialog(f.model);
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("askUser2Sync"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Synchronize"));
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->parentWidget(), f.addOn.services.mainWindow.data());
    // Closing the form must not destroy it, since the run and its progress box come after OK has
    // closed it.
    QVERIFY(!dialog->testAttribute(Qt::WA_DeleteOnClose));
    // The size has a lower bound here, leaving room for larger fonts or styles; equal minimum and
    // maximum sizes on the next line then mean the user cannot resize it.
    QVERIFY(dialog->width() >= 313 && dialog->height() >= 105);
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->allLibs_item->text(), QStringLiteral("All Libs"));
    QCOMPARE(dialog->fastsync_item->text(), QStringLiteral("Fast Sync"));
    QCOMPARE(dialog->direction_item->title(), QStringLiteral("Direction"));
    QCOMPARE(dialog->console2pc_item->text(), QStringLiteral("ORBIX -> PC"));
    QCOMPARE(dialog->pc2console_item->text(), QStringLiteral("PC -> ORBIX"));
    // The ids match the values stored in preference 17: 0 for towards the editor, 1 for towards
    // the console.
    QCOMPARE(dialog->directionGroup->id(dialog->console2pc_item), 0);
    QCOMPARE(dialog->directionGroup->id(dialog->pc2console_item), 1);
    QCOMPARE(dialog->ok_item->text(), QStringLiteral("OK"));
    QVERIFY(dialog->ok_item->isDefault());
    QCOMPARE(dialog->cancel_item->text(), QStringLiteral("Cancel"));
    // Tab order: All Libs, the first direction, Cancel, OK.
    QCOMPARE(nextInTabOrder(dialog->allLibs_item), dialog->console2pc_item);
    QCOMPARE(nextInTabOrder(dialog->console2pc_item), dialog->cancel_item);
    QCOMPARE(nextInTabOrder(dialog->cancel_item), dialog->ok_item);
    // The partial run's properties.
    QCOMPARE(dialog->property("recall_selective").toUInt(), 0u);
    QCOMPARE(dialog->property("recall_upload").toBool(), false);
    // Written through the property system and read back through the members, which shows that both
    // reach the same storage. The other tests depend on that: they set properties by name, while
    // runWithOk reads the member.
    QVERIFY(dialog->setProperty("recall_selective", 3u));
    QVERIFY(dialog->setProperty("recall_upload", true));
    QCOMPARE(dialog->recall_selective, 3u);
    QVERIFY(dialog->recall_upload);

    QVariant data;
    // The dialog keeps no private data, so both calls refuse even with a valid pointer.
    QCOMPARE(dialog->savePrivateData(&data), E_FAIL);
    QCOMPARE(dialog->restorePrivateData(&data), E_FAIL);
    IGenericEditorPluginInterface_orbix *owner = nullptr;
    // The owner comes back through the out pointer; a null out pointer is answered with E_FAIL,
    // not written through.
    QCOMPARE(dialog->getAddOn(&owner), S_OK);
    QCOMPARE(owner, f.addOn.object);
    QCOMPARE(dialog->getAddOn(nullptr), E_FAIL);
    // One model for the dialog's life.
    FakeConsoleModel other;
    // A second model is refused and the first stays in place, as the next line confirms.
    QCOMPARE(dialog->setMemAPI(&other), E_FAIL);
    QCOMPARE(dialog->getMemAPI(), &f.model);
    // Without execute() the deletion that follows a run does not come, so the test deletes the
    // dialog itself while the fixture still exists.
    delete dialog.data();
}

// The rows keep "enabled" and "checked" apart. With {0, 1, 1, 0} preference 14 disables Fast Sync,
// yet 15 still has it checked; an absent, failing or "none" codec likewise disables the box and
// leaves its check mark alone.
void tst_ResyncDialog::attachingReadsPreferencesCodecAndLock_data()
{
    QTest::addColumn<QList<int>>("preferences"); // 14 to 17; empty: no preferences object
    QTest::addColumn<int>("codec");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("fastEnabled");
    QTest::addColumn<bool>("fastOn");
    QTest::addColumn<bool>("allLibs");
    QTest::addColumn<bool>("toConsole");
    QTest::addColumn<bool>("toConsoleEnabled");
    const QList<int> none;
    QTest::newRow("all chosen, codec usable")
        << QList<int>{1, 1, 0, 1} << int(kUsable) << false << true << true << false << true << true;
    QTest::newRow("fast sync not allowed")
        << QList<int>{0, 1, 1, 0} << int(kUsable) << false << false << true << true << false << true;
    QTest::newRow("codec absent") << QList<int>{1, 1, 1, 0} << int(kAbsent) << false << false << true << true << false
                                  << true;
    QTest::newRow("codec failing") << QList<int>{1, 0, 1, 0} << int(kFailing) << false << false << false << true
                                   << false << true;
    QTest::newRow("codec offers none") << QList<int>{1, 1, 1, 0} << int(kSaysNone) << false << false << true << true
                                       << false << true;
    // A lock takes away the button, not the choice: with 17 at 1, "PC -> ORBIX" stays checked
    // while disabled.
    QTest::newRow("locked, to the console chosen")
        << QList<int>{1, 0, 1, 1} << int(kUsable) << true << true << false << true << true << false;
    QTest::newRow("locked, to the editor chosen")
        << QList<int>{1, 0, 1, 0} << int(kUsable) << true << true << false << true << false << false;
    // Defaults without a preferences object: all libs, towards the editor, and Fast Sync off and
    // disabled even though the codec is usable. The next row expects the same with the lock set,
    // the console direction staying enabled.
    QTest::newRow("no preferences") << none << int(kUsable) << false << false << false << true << false << true;
    QTest::newRow("no preferences, locked") << none << int(kUsable) << true << false << false << true << false << true;
}

// Everything is set up before resyncDialog(), because the dialog takes in preferences, codec and
// lock while it is being attached to the model. It is not executed here.
void tst_ResyncDialog::attachingReadsPreferencesCodecAndLock()
{
    QFETCH(QList<int>, preferences);
    QFETCH(int, codec);
    QFETCH(bool, locked);
    QFETCH(bool, fastEnabled);
    QFETCH(bool, fastOn);
    QFETCH(bool, allLibs);
    QFETCH(bool, toConsole);
    QFETCH(bool, toConsoleEnabled);
    Fixture f;
    // An empty list stands for no preferences object at all, which differs from an object holding
    // no values. The setPreferences call below then has nothing to write.
    if (preferences.isEmpty())
        f.model.prefs = nullptr;
    setPreferences(f.preferences, preferences);
    // Probe result and algorithm are set independently. In the kFailing row the algorithm is still
    // one other than "none", so a disabled Fast Sync can come from the failed probe alone.
    f.codec.probeResult = codec == kFailing ? kCodecFailed : S_OK;
    f.codec.algorithm = codec == kSaysNone ? kCodecAlgorithmNone : 0x4C5A3031;
    if (codec == kAbsent)
        f.addOn.services.codec = nullptr;
    f.model.syncLocked = locked;

    // Owned by the test because no run will delete it. Declared after the fixture, it is destroyed
    // first, while the model and services it uses are still alive.
    std::unique_ptr<AskUser2SyncIEditorExtensions> dialog(f.addOn.resyncDialog(f.model));
    QVERIFY(dialog);
    QCOMPARE(dialog->fastsync_item->isEnabled(), fastEnabled);
    QCOMPARE(dialog->fastsync_item->isChecked(), fastOn);
    QCOMPARE(dialog->allLibs_item->isChecked(), allLibs);
    QCOMPARE(dialog->pc2console_item->isChecked(), toConsole);
    QCOMPARE(dialog->console2pc_item->isChecked(), !toConsole);
    QCOMPARE(dialog->pc2console_item->isEnabled(), toConsoleEnabled);
    // The probe gives the codec back at once.
    QCOMPARE(f.codec.references, 0);
}

// In the partial rows the upload flag and the direction button contradict each other on purpose,
// which shows that the flag decides: "partial 3, to the console" has upload set and the editor
// button checked, and expects toConsole true. In the full runs the button decides, with upload
// left false.
void tst_ResyncDialog::runArgumentsAndCaption_data()
{
    QTest::addColumn<uint>("selective");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("toConsoleChosen");
    QTest::addColumn<bool>("allLibs");
    QTest::addColumn<bool>("fastSync");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("toConsole");
    QTest::addColumn<bool>("withoutAllLibs");
    QTest::addColumn<QString>("caption");
    const QString toEditor = QStringLiteral("ORBIX - Synchronization (ORBIX -> PC)");
    const QString toConsole = QStringLiteral("ORBIX - Synchronization (PC -> ORBIX)");
    const QString partialUp = QStringLiteral("ORBIX - Partial Synchronization (PC -> ORBIX)");
    const QString partialDown = QStringLiteral("ORBIX - Partial Synchronization (ORBIX -> PC)");
    QTest::newRow("to the editor, all libs")
        << 0u << false << false << true << false << 0 << false << false << toEditor;
    QTest::newRow("to the console, without libs, fast")
        << 0u << false << true << false << true << 0 << true << true << toConsole;
    // For selective 3 the mode is 3 and All Libs has no say: it is unchecked in both rows, yet
    // withoutAllLibs stays false.
    QTest::newRow("partial 3, to the console")
        << 3u << true << false << false << false << 3 << true << false << partialUp;
    QTest::newRow("partial 3, to the editor")
        << 3u << false << true << false << false << 3 << false << false << partialDown;
    // Selective 42 reaches the model as mode 0, like a full run, and here All Libs counts:
    // unchecked gives withoutAllLibs true. The caption still says "Partial".
    QTest::newRow("partial 42, without libs")
        << 42u << false << true << false << false << 0 << false << true << partialDown;
    QTest::newRow("partial 42, all libs") << 42u << true << false << true << true << 0 << true << false << partialUp;
}

// Sets the form's choices, runs, and compares the arguments the model recorded with the row. A
// partial run shows no form, so its choices are made on widgets that stay hidden.
void tst_ResyncDialog::runArgumentsAndCaption()
{
    QFETCH(uint, selective);
    QFETCH(bool, upload);
    QFETCH(bool, toConsoleChosen);
    QFETCH(bool, allLibs);
    QFETCH(bool, fastSync);
    QFETCH(int, mode);
    QFETCH(bool, toConsole);
    QFETCH(bool, withoutAllLibs);
    QFETCH(QString, caption);
    Fixture f;
    // A known start for the stored choices: 15 is 0, 16 is 1, 17 is 0. The fast row without libs
    // must end with the opposite in all three, so a dialog that stored nothing would be noticed.
    setPreferences(f.preferences, {1, 0, 1, 0});
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.model);
    // Set before runWithOk, which looks at recall_selective to decide whether an OK click is
    // needed.
    dialog->setProperty("recall_selective", selective);
    dialog->setProperty("recall_upload", upload);
    (toConsoleChosen ? dialog->pc2console_item : dialog->console2pc_item)->setChecked(true);
    dialog->allLibs_item->setChecked(allLibs);
    dialog->fastsync_item->setChecked(fastSync);
    QString shownCaption;
    // A value the run is not expected to give, so a hook that was not called fails the comparison
    // with 0.
    int statusDuringRun = -2;
    bool progressShown = false;
    // The box can be examined only while the run is in progress, hence inside the hook. Values are
    // copied out because QCOMPARE returns without a value on failure, which does not fit a lambda
    // that returns a result.
    f.model.onRun = [&](IMPClientProgressHandler *, int *status) {
        QProgressDialog *progress = dialog->progressDialog();
        shownCaption = progress->windowTitle();
        progressShown = progress->isVisible() && progress->isModal();
        statusDuringRun = *status;
        return S_OK;
    };
    QPointer<AskUser2SyncIEditorExtensions> guarded = f.runWithOk(dialog);

    QCOMPARE(f.model.runs.size(), 1);
    QCOMPARE(f.model.runs[0].mode, mode);
    QCOMPARE(f.model.runs[0].toConsole, toConsole);
    QCOMPARE(f.model.runs[0].withoutAllLibs, withoutAllLibs);
    QCOMPARE(shownCaption, caption);
    QVERIFY(progressShown);
    QCOMPARE(statusDuringRun, 0);
    // The choices are kept, in partial runs too; Fast Sync reaches the model only so.
    QCOMPARE(f.preferences.values.value(15).toInt(), fastSync ? 1 : 0);
    QCOMPARE(f.preferences.values.value(16).toInt(), allLibs ? 1 : 0);
    QCOMPARE(f.preferences.values.value(17).toInt(), toConsoleChosen ? 1 : 0);
    // One query, without fetching, is made in all rows, whatever the direction or mode.
    QCOMPARE(f.model.fetchReadOnly, QList<bool>{false});
    QVERIFY(f.prompts.prompts.isEmpty());
    // Every path ends with the window hidden and deleted from the event loop.
    QVERIFY(guarded && guarded->isHidden());
    // Back to -1 once the run is over, unlike the 0 seen during it. The dialog can still be read
    // because its deletion waits for the event loop.
    QCOMPARE(guarded->syncStatus(), -1);
    // Retries while running events, which gives the pending deletion its chance.
    QTRY_VERIFY(!guarded);
}

// The question needs three things together: towards the console, all libs, and a count of
// read-only scenes above 0; the last three rows each take one away. The answer is a button index:
// 0 yes, 1 no, 2 cancel. The fetch column lists the model's calls in order, so {false, true} is
// the count followed by the real fetch after "yes".
void tst_ResyncDialog::readOnlySceneQuestion_data()
{
    QTest::addColumn<bool>("toConsoleChosen");
    QTest::addColumn<bool>("allLibs");
    QTest::addColumn<int>("readOnlyScenes");
    QTest::addColumn<int>("answer"); // -1: not asked
    QTest::addColumn<QList<bool>>("fetch");
    QTest::addColumn<int>("runs");
    QTest::newRow("yes fetches them") << true << true << 10 << 0 << QList<bool>{false, true} << 1;
    QTest::newRow("no runs without") << true << true << 10 << 1 << QList<bool>{false} << 1;
    QTest::newRow("cancel runs nothing") << true << true << 10 << 2 << QList<bool>{false} << 0;
    QTest::newRow("to the editor: not asked") << false << true << 10 << -1 << QList<bool>{false} << 1;
    QTest::newRow("without libs: not asked") << true << false << 10 << -1 << QList<bool>{false} << 1;
    QTest::newRow("none read-only: not asked") << true << true << 0 << -1 << QList<bool>{false} << 1;
}

void tst_ResyncDialog::readOnlySceneQuestion()
{
    QFETCH(bool, toConsoleChosen);
    QFETCH(bool, allLibs);
    QFETCH(int, readOnlyScenes);
    QFETCH(int, answer);
    QFETCH(QList<bool>, fetch);
    QFETCH(int, runs);
    // The preferences are left empty on purpose: number 17 can then exist at the end only if the
    // dialog wrote it, which is how the test tells that choices were stored.
    Fixture f;
    f.model.readOnlyScenes = readOnlyScenes;
    // An answer is supplied only where a question is expected; the number of recorded prompts
    // below catches a question asked in the other rows.
    if (answer >= 0)
        f.prompts.buttonAnswers.append(answer);
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.model);
    (toConsoleChosen ? dialog->pc2console_item : dialog->console2pc_item)->setChecked(true);
    dialog->allLibs_item->setChecked(allLibs);
    QPointer<AskUser2SyncIEditorExtensions> guarded = f.runWithOk(dialog);

    QCOMPARE(f.prompts.prompts.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        const ScriptedPromptProvider::Prompt &question = f.prompts.prompts.constFirst();
        QCOMPARE(question.caption, QStringLiteral("ORBIX"));
        QCOMPARE(question.text,
                 QStringLiteral("Scene numbers up to 10 are set as read-only on the console (and "
                                "could not be updated).\nDo you want to get the corresponding scene "
                                "data from the console?"));
        QCOMPARE(question.icon, NS_Utilities::IPromptProvider_orbix::Question);
        QCOMPARE(question.buttons.size(), 3);
        // Cancel is both the default and the escape button, so neither Enter nor Escape starts a
        // run by accident.
        QCOMPARE(question.defaultButton, 2);
        QCOMPARE(question.escapeButton, 2);
        QCOMPARE(question.parent.data(), f.addOn.services.mainWindow.data());
    }
    QCOMPARE(f.model.fetchReadOnly, fetch);
    QCOMPARE(f.model.runs.size(), runs);
    // A run that does not happen keeps the preferences.
    QCOMPARE(f.preferences.values.contains(17), runs == 1);
    QTRY_VERIFY(!guarded);
}

// Three ways to end without a run: Cancel, OK with neither direction chosen, and a model without a
// console. The last must not show the form.
void tst_ResyncDialog::nothingRunsWithoutAnAnswer_data()
{
    QTest::addColumn<bool>("withConsole");
    QTest::addColumn<bool>("directionSelected");
    QTest::addColumn<bool>("shown");
    QTest::newRow("cancelled") << true << true << true;
    QTest::newRow("no direction selected") << true << false << true;
    QTest::newRow("no console model") << false << true << false;
}

void tst_ResyncDialog::nothingRunsWithoutAnAnswer()
{
    QFETCH(bool, withConsole);
    QFETCH(bool, directionSelected);
    QFETCH(bool, shown);
    Fixture f;
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.model);
    // Changed after the dialog was attached, so it is execute() that has to notice the console is
    // not there.
    f.model.withConsole = withConsole;
    if (!directionSelected) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity has to
        // go first; otherwise one direction would stay selected.
        dialog->directionGroup->setExclusive(false);
        dialog->console2pc_item->setChecked(false);
        dialog->pc2console_item->setChecked(false);
    }
    // Without a console model nobody answers: the dialog must not show at all.
    bool dialogShown = false;
    if (shown) {
        // Clicks Cancel when a direction is selected, and OK when none is, so the second row
        // proves that OK alone does not start a run. The comparison with dialog makes sure that it
        // was this window that came up.
        whenModal([&](QWidget *modal) {
            dialogShown = modal == dialog;
            modal
                ->findChild<QPushButton *>(directionSelected ? QStringLiteral("cancel_item")
                                                             : QStringLiteral("ok_item"))
                ->click();
        });
    }
    QPointer<AskUser2SyncIEditorExtensions> guarded(dialog);
    // Not running is no failure: the result is S_OK in all three rows. The checks that follow can
    // still use guarded, since the deletion is deferred.
    QCOMPARE(dialog->execute(), S_OK);
    QCOMPARE(dialogShown, shown);
    QVERIFY(f.model.runs.isEmpty());
    QVERIFY(f.preferences.values.isEmpty());
    QVERIFY(!guarded->progressDialog());
    QVERIFY(guarded->isHidden());
    QTRY_VERIFY(!guarded);
}

// A status stored through the handler takes precedence over the returned result: result 5 with
// -664 stored reports -664 as busy, and 5 with 7 stored reports 7 with the cable text. With
// nothing stored, result 5 is shown itself as an incomplete transfer. -664, -665 and -666 share
// the busy text.
void tst_ResyncDialog::failureMessages_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("stored"); // stored through the handler during the run; 0: none
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::newRow("succeeded") << 0 << 0 << false << QString();
    QTest::newRow("console busy") << -665 << 0 << false
                                  << "Synchronization failed.\n\nConsole is busy. Please try again later.\n[ status "
                                     "-665 ]";
    QTest::newRow("a run under way") << -666 << 0 << false
                                     << "Synchronization failed.\n\nConsole is busy. Please try again later.\n[ "
                                        "status -666 ]";
    QTest::newRow("console locked") << 5 << -664 << false
                                    << "Synchronization failed.\n\nConsole is busy. Please try again later.\n[ status "
                                       "-664 ]";
    QTest::newRow("incomplete") << 5 << 0 << false
                                << "Synchronization failed.\n\nSome data transfer was not complete.\n[ status 5 ]";
    QTest::newRow("lost answer stored and returned")
        << -600 << -600 << false << "Synchronization failed.\n\nSome data transfer was not complete.\n[ status -600 ]";
    QTest::newRow("another status stored")
        << 5 << 7 << false << "Synchronization failed.\n\nPlease ensure that your cables are connected.\n[ status 7 ]";
    // Result 5 would bring the "not complete" message by itself; after Stop, the same result must
    // stay silent. E_ABORT is silent without Stop.
    QTest::newRow("stopped, then an error") << 5 << 0 << true << QString();
    QTest::newRow("aborted") << int(E_ABORT) << 0 << false << QString();
}

// The hook plays the failing run: it stores a status, presses Stop or does neither, then returns
// the row's result. The message, if one is due, is shown before execute() returns.
void tst_ResyncDialog::failureMessages()
{
    QFETCH(int, result);
    QFETCH(int, stored);
    QFETCH(bool, stop);
    QFETCH(QString, message);
    Fixture f;
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.model);
    int statusAfterStop = 0;
    f.model.onRun = [&](IMPClientProgressHandler *handler, int *status) {
        if (stored)
            handler->reportStatus(0, stored);
        if (stop) {
            // The status is read straight after the click with no events run by the hook in
            // between, so Stop has to write it during the click itself. The value expected is
            // 1223, the same that other tests here call kStopped.
            pressStop(dialog->progressDialog());
            statusAfterStop = *status;
        }
        return HRESULT(result);
    };
    QPointer<AskUser2SyncIEditorExtensions> guarded = f.runWithOk(dialog);
    QCOMPARE(f.model.runs.size(), 1);
    if (stop)
        QCOMPARE(statusAfterStop, 1223);
    const QList<ScriptedPromptProvider::Prompt> shown = f.prompts.messages();
    QCOMPARE(shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(shown[0].text, message);
        QCOMPARE(shown[0].caption, QStringLiteral("Synchronize"));
        QCOMPARE(shown[0].icon, NS_Utilities::IPromptProvider_orbix::Warning);
        // The message has no parent window, unlike the read-only scene question, and at most one
        // button, as there is nothing to choose.
        QVERIFY(!shown[0].parent);
        QVERIFY(shown[0].buttons.size() <= 1);
        // The progress dialog stays until the window goes.
        QVERIFY(guarded->progressDialog());
    }
    QTRY_VERIFY(!guarded);
}

// Follows reports from the handler to the box. They travel through the dispatcher, so after each
// one the hook has to run events with qWaitFor before it can see the effect.
void tst_ResyncDialog::progressDisplay()
{
    Fixture f;
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.model);
    QString labelAfterText, labelAfterNull;
    int valueShown = -2, maximumShown = -2;
    // Starts with the unwanted value, as valueShown and maximumShown do. If a wait times out and
    // the hook leaves early with E_FAIL, these are not overwritten and the comparisons below fail.
    bool visibleAtTotal = true;
    int valueAtTotal = -2;
    f.model.onRun = [&](IMPClientProgressHandler *handler, int *) {
        QProgressDialog *progress = dialog->progressDialog();
        // Lives until the hook returns, so the pointer to its characters stays valid while the
        // report waits to be displayed.
        const QString text = QStringLiteral("Receiving kInputEQ");
        handler->reportProgress(0, 3, 40, reinterpret_cast<const unsigned short *>(text.utf16()));
        // Shown once the display's delay has passed.
        if (!QTest::qWaitFor([&] { return progress->value() == 3; }))
            return E_FAIL;
        labelAfterText = progress->labelText();
        valueShown = progress->value();
        maximumShown = progress->maximum();
        // A null text clears the label; it does not keep the one from the report before.
        handler->reportProgress(0, 4, 40, nullptr);
        if (!QTest::qWaitFor([&] { return progress->value() == 4; }))
            return E_FAIL;
        labelAfterNull = progress->labelText();
        // At the total the dialog closes itself and starts again.
        handler->reportProgress(0, 40, 40, nullptr);
        // Reaching the maximum, 40 of 40, makes QProgressDialog reset and hide itself although the
        // run has not returned yet. The reset puts value() back to -1, which is what is compared
        // below.
        if (!QTest::qWaitFor([&] { return !progress->isVisible(); }))
            return E_FAIL;
        visibleAtTotal = progress->isVisible();
        valueAtTotal = progress->value();
        return S_OK;
    };
    QPointer<AskUser2SyncIEditorExtensions> guarded = f.runWithOk(dialog);
    QCOMPARE(labelAfterText, QStringLiteral("Receiving kInputEQ"));
    QCOMPARE(valueShown, 3);
    QCOMPARE(maximumShown, 40);
    QCOMPARE(labelAfterNull, QString());
    QVERIFY(!visibleAtTotal);
    QCOMPARE(valueAtTotal, -1); // reset
    QVERIFY(f.prompts.prompts.isEmpty());
    // A marshalled call for no window, or for another object, does nothing.
    AskUser2SyncIEditorExtensions::postProgressUpdate(nullptr);
    QObject other;
    AskUser2SyncIEditorExtensions::postProgressUpdate(&other);
    QTRY_VERIFY(!guarded);
}

// Calls execute() again from inside the run, as can happen while events are being handled. The
// inner call must return S_OK at once, without a second run, a prompt or a change to the status of
// the first.
void tst_ResyncDialog::aSecondExecuteLeavesTheRunAlone()
{
    Fixture f;
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.model);
    // Starts as an error so that S_OK proves the inner call took place.
    HRESULT second = E_UNEXPECTED;
    int statusAfterSecond = -2;
    f.model.onRun = [&](IMPClientProgressHandler *, int *status) {
        second = dialog->execute();
        statusAfterSecond = *status;
        return S_OK;
    };
    QPointer<AskUser2SyncIEditorExtensions> guarded = f.runWithOk(dialog);
    QCOMPARE(second, S_OK);
    QCOMPARE(statusAfterSecond, 0);
    QCOMPARE(f.model.runs.size(), 1);
    QVERIFY(f.prompts.prompts.isEmpty());
    QTRY_VERIFY(!guarded);
}

// The number selects the branch in the hook: 0 rejects the box directly, 1 rejects the editor's
// dialogs, 2 does so for the main window and also detaches them.
void tst_ResyncDialog::quittingStopsTheRun_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("the box rejected (Escape, the host quitting)") << 0;
    QTest::newRow("the editor's dialogs rejected (its disposal)") << 1;
    QTest::newRow("the page's dialogs rejected and detached (Deactivate)") << 2;
}

// However the progress box is taken away, the run stops as with Stop, and says nothing.
void tst_ResyncDialog::quittingStopsTheRun()
{
    QFETCH(int, how);
    Fixture f;
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.model);
    bool editorRunsEvents = false;
    int statusAfter = 0;
    bool shownAfter = true;
    f.model.onRun = [&](IMPClientProgressHandler *, int *status) {
        QProgressDialog *progress = dialog->progressDialog();
        // Noted before the box is taken away: during a run the observer must report that editor
        // code is running events.
        editorRunsEvents = TModalDialogObserver_orbix::editorCodeRunsEvents();
        if (how == 0)
            progress->reject();
        else if (how == 1)
            TModalDialogObserver_orbix::rejectEditorDialogs();
        else
            TModalDialogObserver_orbix::rejectEditorDialogs(f.addOn.services.mainWindow.data(), true);
        // The status is a plain int that a run may share between threads; atomic_ref gives an
        // atomic read without changing its type. No events run in between, so the stop has to be
        // stored within the reject call.
        statusAfter = std::atomic_ref<int>(*status).load();
        shownAfter = progress->isVisible();
        // Answers as a stopped run would. If no stop was stored it returns S_OK, and the status
        // comparison below fails.
        return statusAfter ? HRESULT(IConsoleMemAPI::kSyncStopped) : S_OK;
    };
    QPointer<AskUser2SyncIEditorExtensions> guarded = f.runWithOk(dialog);
    QVERIFY(editorRunsEvents);
    QCOMPARE(statusAfter, AskUser2SyncIEditorExtensions::kStopped);
    QVERIFY(!shownAfter);
    QVERIFY(f.prompts.prompts.isEmpty());
    QTRY_VERIFY(!guarded);
}

void tst_ResyncDialog::aBoxTakenAwayStaysAway_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Stop") << false;
    QTest::newRow("the box rejected (Escape, the host quitting)") << true;
}

// Reports that come while the stopped run winds down leave the box as it was taken away:
// it does not come back on screen over the windows the user works in again.
void tst_ResyncDialog::aBoxTakenAwayStaysAway()
{
    QFETCH(bool, escape);
    Fixture f;
    AskUser2SyncIEditorExtensions *dialog = f.addOn.resyncDialog(f.model);
    bool shownAgain = true;
    int statusAfter = 0;
    f.model.onRun = [&](IMPClientProgressHandler *handler, int *status) {
        // Guarded because the waits below run events, during which the box could be deleted; the
        // conditions check the pointer before using it.
        QPointer<QProgressDialog> progress = dialog->progressDialog();
        // A first report, 0 of 40, has to reach the box before it is taken away, so the test
        // covers a display already in use.
        handler->reportProgress(0, 0, 40, nullptr);
        if (!QTest::qWaitFor([&] { return progress && progress->value() == 0; }))
            return E_FAIL;
        if (escape)
            progress->reject();
        else
            pressStop(progress);
        statusAfter = std::atomic_ref<int>(*status).load();
        // Later than the box would show itself for a run this slow.
        QTest::qWait(200);
        // The late report, 1 of 40, is the kind that could bring the box back through the ordinary
        // progress update.
        handler->reportProgress(0, 1, 40, nullptr);
        // That something does not happen can only be shown by waiting, so a passing row spends the
        // full second here. A box already deleted counts as not shown.
        shownAgain = QTest::qWaitFor([&] { return progress && progress->isVisible(); }, 1000);
        return HRESULT(IConsoleMemAPI::kSyncStopped);
    };
    QPointer<AskUser2SyncIEditorExtensions> guarded = f.runWithOk(dialog);
    QCOMPARE(statusAfter, AskUser2SyncIEditorExtensions::kStopped);
    QVERIFY(!shownAgain);
    QVERIFY(f.prompts.prompts.isEmpty());
    QTRY_VERIFY(!guarded);
}

// true destroys the dialog itself, which takes the whole run's owner away; false destroys just the
// progress box and leaves the dialog to finish by itself.
void tst_ResyncDialog::quittingBeforeTheRunBegins_data()
{
    QTest::addColumn<bool>("window");
    QTest::newRow("the hidden window destroyed (Deactivate)") << true;
    QTest::newRow("the progress box destroyed") << false;
}

// The quit lands while the progress box is shown, before the run begins: the events
// the window lets run destroy it or its box, and no run begins.
void tst_ResyncDialog::quittingBeforeTheRunBegins()
{
    QFETCH(bool, window);
    Fixture f;
    // Guarded, since the posted function may delete the dialog while runWithOk is still inside its
    // execute().
    QPointer<AskUser2SyncIEditorExtensions> dialog = f.addOn.resyncDialog(f.model);
    // Posted when the box shows, so it runs among the events the window lets run next.
    const OnProgressShown quit([&] {
        // The dialogs are rejected and detached first and destroyed after that, the order in which
        // the Deactivate case in the rows above takes them away.
        TModalDialogObserver_orbix::rejectEditorDialogs(f.addOn.services.mainWindow.data(), true);
        if (window)
            delete dialog.data();
        else
            delete dialog->progressDialog();
    });
    // The returned pointer is ignored: when the window was destroyed it is already null. Returning
    // from here without a crash is part of what is tested, as execute() goes on after its own
    // object or its box has gone.
    f.runWithOk(dialog);
    QVERIFY(f.model.runs.isEmpty());
    QVERIFY(f.prompts.prompts.isEmpty());
    // Already true in the window row; in the other, the dialog still has to delete itself from the
    // event loop, though its box vanished early.
    QTRY_VERIFY(!dialog);
}

// Supplies main() with the application object that the widgets need. The .moc include below is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ResyncDialog)
#include "tst_resyncdialog.moc"

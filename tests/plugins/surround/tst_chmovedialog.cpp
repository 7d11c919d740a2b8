// The channel move dialog: its form, the channel groups its popups offer for the
// console's selected channel, the console's move check against the question and the move,
// a move the console refuses, and one undo step restoring a move or a paste.
#include "synctestsupport.h"

#include <chmoveieditorextensions.h>
#include <consolelink.h>
#include <scriptedpromptprovider.h>

#include <cpopup_orbix.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace SurroundTest;
using namespace SyncTest;

namespace {

// Both popups must report this table id; form() checks the source and the destination alike.
constexpr int kMoveTable = 123;

// Keeps each entry's value and drops its text. The popup's order is kept and nothing is filtered,
// so a wrong order or a duplicate fails the comparison as much as a missing channel.
QList<int> offered(const CPopup_orbix *popup)
{
    QList<int> values;
    const QList<QPair<int, QString>> entries = popup->entries();
    for (const QPair<int, QString> &entry : entries)
        values.append(entry.first);
    return values;
}

// The last channel is included: channels(48, 54, 2) gives 48, 50, 52, 54. The step has to be
// positive, as a step of zero would never reach the end.
QList<int> channels(int first, int last, int step = 1)
{
    QList<int> list;
    for (int channel = first; channel <= last; channel += step)
        list.append(channel);
    return list;
}

// Null when the plug-in makes no window or one of another type. Callers keep the result in a
// QPointer, because a dialog that was run deletes itself later and the pointer then has to read
// null.
ChMoveIEditorExtensions *moveDialog(AddOnOn &addOn, IMemAPI &model)
{
    HRESULT result = E_FAIL;
    auto *dialog
        = dynamic_cast<ChMoveIEditorExtensions *>(addOn.object->createEditor(SurroundAddOn::kChMoveEntry, &result));
    if (dialog)
        dialog->setMemAPI(&model);
    return dialog;
}

// Picks the channels in the dialog when it shows, then OK.
void pickAndAccept(int source, int destination)
{
    // Has to be set up before execute(), which does not return until the dialog is closed. The
    // handler runs after this function has returned, hence the channels captured by value.
    whenModal([source, destination](QWidget *modal) {
        auto *dialog = qobject_cast<ChMove *>(modal);
        if (!dialog)
            return;
        dialog->src_popup->setRawSelection(source);
        dialog->dst_popup->setRawSelection(destination);
        dialog->ok_item->click();
    });
}

} // namespace

// Two kinds of model serve these tests. FakeConsoleModel scripts the answers to the move check and
// records the checks and moves, which suits the question and the refusals. ConsoleLink joins a
// model to a simulated console, so the channel groups and the undo are tested on values that
// travelled between the two.
class tst_ChMoveDialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    // Qt Test calls a slot's _data function first, then runs the slot once for each row it added.
    void channelGroups_data();
    void channelGroups();
    void checkQuestionAndMove_data();
    void checkQuestionAndMove();
    void nothingMovesWithoutAnAnswer_data();
    void nothingMovesWithoutAnAnswer();
    void oneUndoRestores_data();
    void oneUndoRestores();
};

void tst_ChMoveDialog::form()
{
    FakeConsoleModel model;
    AddOnOn addOn(model);
    // The services belong to the plug-in holder, which itself needs the model, so the model can
    // get them only after both exist.
    model.services = &addOn.services;
    QPointer<ChMoveIEditorExtensions> dialog = moveDialog(addOn, model);
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("ChMove"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Ch Move"));
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->parentWidget(), addOn.services.mainWindow.data());
    // Of the geometries checked here, the destination frame reaches furthest right, to 180 + 100 =
    // 280, and the buttons furthest down, to 80 + 28 = 108, so these lower bounds leave room for
    // them.
    QVERIFY(dialog->width() >= 330 && dialog->height() >= 120);
    QCOMPARE(dialog->textLabel2->text(), QStringLiteral("Source"));
    QCOMPARE(dialog->textLabel2->geometry(), QRect(50, 20, 100, 20));
    QCOMPARE(dialog->textLabel1->text(), QStringLiteral("-->"));
    QCOMPARE(dialog->textLabel2_2->text(), QStringLiteral("Destination"));
    QCOMPARE(dialog->srcFrame->geometry(), QRect(50, 39, 100, 20));
    QCOMPARE(dialog->dstFrame->geometry(), QRect(180, 40, 100, 20));
    QCOMPARE(dialog->srcFrame->frameShape(), QFrame::Box);
    for (CPopup_orbix *popup : {dialog->src_popup, dialog->dst_popup}) {
        // The frame is 100 by 20, so a popup of 98 by 18 at (1, 1) leaves one pixel on every side
        // for the frame's box line.
        QCOMPARE(popup->geometry(), QRect(1, 1, 98, 18));
        QCOMPARE(popup->tableId(), kMoveTable);
        QCOMPARE(popup->columnsCount(), 8);
        QCOMPARE(popup->labelSize(), QSize(55, 16));
        QCOMPARE(popup->buttonTextColor(), QColor(Qt::black));
        QCOMPARE(popup->focusPolicy(), Qt::StrongFocus);
        QVERIFY(popup->namedAddress().isEmpty());
    }
    QCOMPARE(dialog->ok_item->text(), QStringLiteral("OK"));
    QVERIFY(dialog->ok_item->isDefault());
    QCOMPARE(dialog->ok_item->geometry(), QRect(50, 80, 90, 28));
    QCOMPARE(dialog->cancel_item->text(), QStringLiteral("Cancel"));
    QCOMPARE(dialog->cancel_item->geometry(), QRect(190, 80, 80, 28));
    // The four comparisons close a ring: OK, Cancel, source, destination and back to OK. Another
    // widget that takes the Tab key anywhere between them would break one of the steps.
    QCOMPARE(nextInTabOrder(dialog->ok_item), dialog->cancel_item);
    QCOMPARE(nextInTabOrder(dialog->cancel_item), dialog->src_popup);
    QCOMPARE(nextInTabOrder(dialog->src_popup), dialog->dst_popup);
    QCOMPARE(nextInTabOrder(dialog->dst_popup), dialog->ok_item);

    QVariant data;
    QCOMPARE(dialog->savePrivateData(&data), E_FAIL);
    QCOMPARE(dialog->restorePrivateData(&data), E_FAIL);
    // Starts as a real pointer, so the null found afterwards shows that the failing call cleared
    // it.
    IGenericEditorPluginInterface_orbix *owner = addOn.object;
    QCOMPARE(dialog->getAddOn(&owner), E_FAIL);
    QCOMPARE(owner, nullptr);
    // A later model replaces the first.
    FakeConsoleModel other;
    QCOMPARE(dialog->setMemAPI(&other), S_OK);
    QCOMPARE(dialog->getMemAPI(), &other);
    // The dialog was not run, so it has to be deleted by hand, and while the model it was given
    // last still exists.
    delete dialog.data();

    // Without a model the plug-in makes no dialog.
    IGenericEditorPluginInterface_orbix *bare = orbix_factory();
    // Starts as success, so the failure read below must have been written by createEditor(). This
    // plug-in object was never initialised, which is why it has no model.
    HRESULT result = S_OK;
    QCOMPARE(bare->createEditor(SurroundAddOn::kChMoveEntry, &result), nullptr);
    QCOMPARE(result, E_FAIL);
    bare->Release();
}

void tst_ChMoveDialog::channelGroups_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<int>("selection");
    QTest::newRow("mono input 12") << 12 << channels(0, 47) << 12;
    QTest::newRow("mono input 47") << 47 << channels(0, 47) << 47;
    // Stereo channels are offered by the even channel of each pair, and an odd selection goes down
    // to it: 51 selects 50, and 63 below selects 62.
    QTest::newRow("stereo input 51") << 51 << channels(48, 54, 2) << 50;
    QTest::newRow("stereo input 48") << 48 << channels(48, 54, 2) << 48;
    QTest::newRow("effect return 63") << 63 << channels(56, 62, 2) << 62;
    // Channel 70 lies in none of the three groups, so the mono inputs are offered and the first
    // one is selected.
    QTest::newRow("output 70") << 70 << channels(0, 47) << 0;
}

void tst_ChMoveDialog::channelGroups()
{
    QFETCH(int, selected);
    QFETCH(QList<int>, offered);
    QFETCH(int, selection);
    ConsoleLink link;
    link.connect();
    AddOnOn addOn(link.model);
    // The selection is made on the console and pumped across, so the model already holds it when
    // the dialog is made.
    link.console.setValue(kKeySelect, kSelectedChannel, 0, selected);
    link.pump();
    QPointer<ChMoveIEditorExtensions> dialog = moveDialog(addOn, link.model);
    QList<int> srcOffered, dstOffered;
    // No row expects -2, so a handler that never ran cannot pass for a right selection.
    int srcSelection = -2, dstSelection = -2;
    // Everything is read while the dialog is open and compared after it closed. Capturing by
    // reference works because execute() returns only after the click on Cancel, with these locals
    // still alive.
    whenModal([&](QWidget *modal) {
        // The fetched column of the same name hides the helper function, so the global scope has
        // to be named.
        srcOffered = ::offered(dialog->src_popup);
        dstOffered = ::offered(dialog->dst_popup);
        srcSelection = dialog->src_popup->currentRawSelection();
        dstSelection = dialog->dst_popup->currentRawSelection();
        modal->findChild<QPushButton *>(QStringLiteral("cancel_item"))->click();
    });
    QCOMPARE(dialog->execute(), S_OK);
    QCOMPARE(srcOffered, offered);
    QCOMPARE(dstOffered, offered);
    QCOMPARE(srcSelection, selection);
    QCOMPARE(dstSelection, selection);
    // The dialog goes by a deferred delete, so the check keeps the event loop turning until the
    // QPointer reads null.
    QTRY_VERIFY(!dialog);
}

void tst_ChMoveDialog::checkQuestionAndMove_data()
{
    using Moves = QList<QPair<int, int>>;
    QTest::addColumn<QList<int>>("answers"); // the checks of (3, 10), then of (2, 10)
    QTest::addColumn<int>("answer"); // to the question: 0 OK, 1 Cancel
    QTest::addColumn<int>("moveResult");
    QTest::addColumn<Moves>("checks");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<Moves>("moves");
    QTest::addColumn<bool>("refused");
    // The texts count channels from one, while the model counts from zero: source 3 and
    // destination 10 read CH4 and CH11.
    const QString single = QStringLiteral("Move CH Data ? \n\n[ CH4 ] --> [ CH11 ]");
    const QString pair = QStringLiteral("Move CH Data ? \n\n [CH3 ] / [ CH4 ] --> [ CH11 ] / [ CH12 ]");
    const Moves first{{3, 10}};
    const Moves both{{3, 10}, {2, 10}};
    QTest::newRow("single") << QList<int>{1} << 0 << int(S_OK) << first << single << first << false;
    QTest::newRow("single, cancelled") << QList<int>{1} << 1 << int(S_OK) << first << single << Moves{} << false;
    // An answer of 1 moves the single channel and 2 moves a pair. With 0 the dialog asks again
    // from the even channels, so (3, 10) becomes (2, 10), and the second answer decides.
    QTest::newRow("even channels, then a pair")
        << QList<int>{0, 2} << 0 << int(S_OK) << both << pair << Moves{{2, 10}} << false;
    // The pair is granted at the first check, yet the move still starts at the even channels, so
    // (3, 10) is checked and (2, 10) is moved.
    QTest::newRow("a pair") << QList<int>{2} << 0 << int(S_OK) << first << pair << Moves{{2, 10}} << false;
    // A second 0 ends the attempt: there is no third check and no question, just the warning. An
    // answer of 3 in the next row does so at the first check.
    QTest::newRow("even channels twice") << QList<int>{0, 0} << 0 << int(S_OK) << both << QString() << Moves{} << true;
    QTest::newRow("no move possible") << QList<int>{3} << 0 << int(S_OK) << first << QString() << Moves{} << true;
    QTest::newRow("the move fails") << QList<int>{1} << 0 << int(E_FAIL) << first << single << first << true;
}

void tst_ChMoveDialog::checkQuestionAndMove()
{
    using Moves = QList<QPair<int, int>>;
    QFETCH(QList<int>, answers);
    QFETCH(int, answer);
    QFETCH(int, moveResult);
    QFETCH(Moves, checks);
    QFETCH(QString, question);
    QFETCH(Moves, moves);
    QFETCH(bool, refused);
    FakeConsoleModel model;
    AddOnOn addOn(model);
    model.services = &addOn.services;
    model.selectedChannel = 3;
    model.moveAnswers[{3, 10}] = answers.value(0);
    if (answers.size() > 1)
        model.moveAnswers[{2, 10}] = answers.value(1);
    model.moveResult = moveResult;
    ScriptedPromptProvider prompts;
    // An answer is queued only for rows that expect the question, so the script holds nothing for
    // a question asked out of turn.
    if (!question.isEmpty())
        prompts.buttonAnswers.append(answer);
    QPointer<ChMoveIEditorExtensions> dialog = moveDialog(addOn, model);
    pickAndAccept(3, 10);
    // The result is S_OK for a cancelled or refused move too. What happened can be told only from
    // the model's records and the prompts.
    QCOMPARE(dialog->execute(), S_OK);

    QCOMPARE(model.checks, checks);
    QCOMPARE(model.moves, moves);
    // The question is taken off this copy first, so what remains is the warning of a refused move
    // or nothing.
    QList<ScriptedPromptProvider::Prompt> shown = prompts.messages();
    if (!question.isEmpty()) {
        QVERIFY(!shown.isEmpty());
        const ScriptedPromptProvider::Prompt asked = shown.takeFirst();
        QCOMPARE(asked.text, question);
        QCOMPARE(asked.caption, QStringLiteral("Ch Move"));
        QCOMPARE(asked.icon, NS_Utilities::IPromptProvider_orbix::Question);
        QCOMPARE(asked.buttons.size(), 2);
        // Button 1 is Cancel, so neither the default nor the escape key may start a move.
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(asked.escapeButton, 1);
        QCOMPARE(asked.parent.data(), addOn.services.mainWindow.data());
    }
    QCOMPARE(shown.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(shown[0].text, QStringLiteral("Couldn't move channels"));
        QCOMPARE(shown[0].caption, QStringLiteral("Ch Move"));
        QCOMPARE(shown[0].icon, NS_Utilities::IPromptProvider_orbix::Warning);
    }
    QCOMPARE(prompts.unexpected, 0);
    QTRY_VERIFY(!dialog);
}

void tst_ChMoveDialog::nothingMovesWithoutAnAnswer_data()
{
    QTest::addColumn<bool>("withConsole");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("source");
    QTest::newRow("cancelled") << true << false << 3;
    QTest::newRow("no source shown") << true << true << -1;
    QTest::newRow("no console model") << false << true << 3;
}

void tst_ChMoveDialog::nothingMovesWithoutAnAnswer()
{
    QFETCH(bool, withConsole);
    QFETCH(bool, accepted);
    QFETCH(int, source);
    FakeConsoleModel model;
    AddOnOn addOn(model);
    model.withConsole = withConsole;
    // The console would allow this move, so an empty list of moves cannot be put down to a
    // refusal.
    model.moveAnswers[{3, 10}] = 1;
    ScriptedPromptProvider prompts;
    QPointer<ChMoveIEditorExtensions> dialog = moveDialog(addOn, model);
    bool shown = false;
    // Without a console model nobody answers: the dialog must not show at all.
    if (withConsole) {
        whenModal([&](QWidget *modal) {
            shown = true;
            dialog->src_popup->setRawSelection(source);
            dialog->dst_popup->setRawSelection(10);
            modal->findChild<QPushButton *>(accepted ? QStringLiteral("ok_item") : QStringLiteral("cancel_item"))
                ->click();
        });
    }
    QCOMPARE(dialog->execute(), S_OK);
    QCOMPARE(shown, withConsole);
    // Not even the check may reach the console when the dialog was cancelled, had no source or
    // never showed.
    QVERIFY(model.checks.isEmpty());
    QVERIFY(model.moves.isEmpty());
    QVERIFY(prompts.prompts.isEmpty());
    QTRY_VERIFY(!dialog);
}

void tst_ChMoveDialog::oneUndoRestores_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("a move") << true;
    QTest::newRow("a paste") << false;
}

void tst_ChMoveDialog::oneUndoRestores()
{
    QFETCH(bool, move);
    ConsoleLink link;
    link.connect();
    AddOnOn addOn(link.model);
    ScriptedPromptProvider prompts;
    const int fade = moduleOf("kInputFadeTime");
    // Each channel gets a value of its own, 103 for channel 3 and 110 for channel 10, so any
    // channel that shifts can be seen.
    for (int channel = 0; channel < 48; ++channel)
        link.console.setValue(fade, 1, channel, 100 + channel);
    link.console.setValue(kKeySelect, kSelectedChannel, 0, 3);
    link.pump();
    QList<int> before;
    for (int channel = 0; channel < 48; ++channel)
        before.append(link.model.getValue(fade, 1, channel, 0, 0));

    if (move) {
        prompts.buttonAnswers.append(0);
        QPointer<ChMoveIEditorExtensions> dialog = moveDialog(addOn, link.model);
        pickAndAccept(3, 10);
        QCOMPARE(dialog->execute(), S_OK);
        // Channel 3 goes to 10 and the channels between close the gap: 10 now holds 103, and 3
        // holds 104, which was channel 4's.
        QCOMPARE(link.model.getValue(fade, 1, 10, 0, 0), 103);
        QCOMPARE(link.model.getValue(fade, 1, 3, 0, 0), 104);
        QTRY_VERIFY(!dialog);
    } else {
        HRESULT result = E_FAIL;
        // Copy and paste open no window, so a null pointer is the normal return and only the
        // result tells success from failure.
        QCOMPARE(addOn.object->createEditor(SurroundAddOn::kChCopyEntry, &result), nullptr);
        QCOMPARE(result, S_OK);
        // The paste goes to the channel selected at that time, so the console's selection moves
        // from 3 to 10 between the copy and the paste.
        link.console.setValue(kKeySelect, kSelectedChannel, 0, 10);
        link.pump();
        QCOMPARE(addOn.object->createEditor(SurroundAddOn::kChPasteEntry, &result), nullptr);
        QCOMPARE(result, S_OK);
        QCOMPARE(link.model.getValue(fade, 1, 10, 0, 0), 103);
    }
    // A single call has to bring everything back, although a move changes several channels. The
    // whole range is compared so that a neighbour left shifted is noticed.
    QCOMPARE(link.model.undoRedo(true), S_OK);
    QList<int> after;
    for (int channel = 0; channel < 48; ++channel)
        after.append(link.model.getValue(fade, 1, channel, 0, 0));
    QCOMPARE(after, before);
    // The console took the undo too.
    QCOMPARE(link.console.value(fade, 1, 10), 110);
}

QTEST_MAIN(tst_ChMoveDialog)
#include "tst_chmovedialog.moc"

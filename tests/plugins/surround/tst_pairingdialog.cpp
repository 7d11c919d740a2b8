/*
 * Runs the pairing dialog against a model that logs its requests, and compares the whole log, so
 * the order of the calls counts as much as their content. Each test makes the dialog with a model
 * and a channel, prepares the answer and then calls execute(), which blocks while the dialog is
 * open. The answer therefore comes from a timer that clicks a button, or from scripted prompts
 * when the channel is already paired and a question is asked instead. After a run the dialog
 * deletes itself through a deferred delete, which the tests send by hand.
 */
#include <fakememapi.h>
#include <scriptedpromptprovider.h>

#include <pairingieditorextensions.h>

#include <tmemproxy.h>

#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

// bindProxy() gives out this number as the module of a pair flag, and the dialog has to pass it on
// as the element of makePair() and breakPair(). The log shows it in decimal, as 1045.
constexpr int kPairModule = 0x415;
constexpr int kChannels = 64;

// A console model that records what the pairing run asks of it, in order. Pair flags
// live at "FEkInputPair/kPair" of the 64 input channels; names read "N<channel>", with a
// prime in the naming mode.
class PairModel : public TestLib::FakeMemAPI
{
public:
    HRESULT bindProxy(TMemProxy_orbix *proxy, int element) override
    {
        // Only the known address with a channel from 0 to 63 binds. Otherwise the proxy is
        // detached before the failure is returned, so it cannot keep an earlier binding.
        if (proxy->namedAddress() != QLatin1String("FEkInputPair/kPair") || element < 0 || element >= kChannels) {
            proxy->detachModel();
            return E_INVALIDARG;
        }
        const TParameterKey key{kPairModule, 0, element};
        proxy->attachModel(this, &key);
        return S_OK;
    }
    int getValue(int module, int parameter, int index, int, int) override
    {
        // A channel with no entry reads 0, which means not paired, so a test lists only the flags
        // that are set.
        if (module == kPairModule && parameter == 0)
            return flags.value(index);
        if (module == 148 && parameter == 0)
            return namingModes.value(index);
        return 0;
    }
    HRESULT setValue(int module, int, int index, int value, int, int) override
    {
        // Writes to other modules are logged as well, so a stray one makes the log differ. Only
        // pair flags are stored for later reads.
        log.append(QStringLiteral("flag %1=%2").arg(index).arg(value));
        if (module == kPairModule)
            flags[index] = value;
        return S_OK;
    }
    HRESULT valueText(short index, int table, QString *text, int, int value, int mode, int, int) override
    {
        // A name is given only when index and value agree; otherwise the text stays untouched.
        // Channel 50 reads N50 in mode 0 and N50' in any other mode.
        if (table != 23 || index != value)
            return S_FALSE;
        *text = QStringLiteral("N%1%2").arg(value).arg(mode ? QStringLiteral("'") : QString());
        return S_OK;
    }
    HRESULT makePair(short element, int source, int destination, bool resetBoth) override
    {
        // Only logs and leaves the flags alone, so the flag lines in a log come from the dialog's
        // own writes. The last figure is resetBoth as 0 or 1.
        log.append(QStringLiteral("makePair %1 %2 %3 %4").arg(element).arg(source).arg(destination).arg(resetBoth));
        return S_OK;
    }
    HRESULT breakPair(short element, int left, int right) override
    {
        log.append(QStringLiteral("breakPair %1 %2 %3").arg(element).arg(left).arg(right));
        return S_OK;
    }
    HRESULT clearUndoHistory() override
    {
        log.append(QStringLiteral("clearUndoHistory"));
        return S_OK;
    }

    QMap<int, int> flags;
    QMap<int, int> namingModes;
    QStringList log;
};

// The dialog is not run yet. One that is run deletes itself afterwards; one that is not has to be
// deleted by the caller.
PairingIEditorExtensions *newDialog(PairModel &model, int channel, QWidget *parent = nullptr)
{
    auto *dialog = newEditorWindow<PairingIEditorExtensions>(TEditorWindowContext_orbix{}, parent);
    dialog->setMemAPI(&model);
    dialog->setProperty("channel", channel);
    return dialog;
}

} // namespace

class tst_PairingDialog : public QObject
{
    Q_OBJECT

private slots:
    void theForm()
    {
        PairModel model;
        QPointer<PairingIEditorExtensions> dialog = newDialog(model, 0);
        QCOMPARE(dialog->objectName(), QStringLiteral("Pairing"));
        QCOMPARE(dialog->layout()->objectName(), QStringLiteral("PairingLayout"));
        QCOMPARE(dialog->groupBox1->title(), QStringLiteral("Make Pair?"));
        // The size is 287 by 137 unless the style needs more: expandedTo() takes the larger value
        // for width and height separately. Equal minimum and maximum sizes then keep the user from
        // resizing it.
        QCOMPARE(dialog->size(), QSize(287, 137).expandedTo(dialog->minimumSizeHint()));
        QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
        QCOMPARE(dialog->property("pairAddress").toString(), QStringLiteral("FEkInputPair/kPair"));
        QCOMPARE(dialog->property("chNameTableOffs").toInt(), 0);
        // setProperty() returns true only for a property the class declares, so this also shows
        // that the address is not merely a dynamic property.
        QVERIFY(dialog->setProperty("pairAddress", QStringLiteral("FEkOther/kPair")));
        QCOMPARE(dialog->pairAddress(), QStringLiteral("FEkOther/kPair"));
        delete dialog.data();
    }

    void theRun_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QList<int>>("pairedChannels");
        QTest::addColumn<QString>("answer"); // a button of the dialog, or yes/no to the question
        QTest::addColumn<QString>("shown"); // the left-to-right text, or the question
        QTest::addColumn<QStringList>("log");

        const QString e = QString::number(kPairModule);
        QTest::newRow("channel 0, left to right")
            << 0 << QList<int>{} << "left2right_button"
            << "N0 -> N1" << QStringList{"makePair " + e + " 0 1 0", "flag 0=1", "flag 1=1", "clearUndoHistory"};
        // The two channels change places as source and destination, from 0 1 to 1 0, while the
        // flags are written in the same order as before.
        QTest::newRow("channel 0, right to left")
            << 0 << QList<int>{} << "right2left_button"
            << "N0 -> N1" << QStringList{"makePair " + e + " 1 0 0", "flag 0=1", "flag 1=1", "clearUndoHistory"};
        QTest::newRow("channel 0, reset both")
            << 0 << QList<int>{} << "resetBoth_button"
            << "N0 -> N1" << QStringList{"makePair " + e + " 0 1 1", "flag 0=1", "flag 1=1", "clearUndoHistory"};
        // An odd channel pairs with the one below it, so 5 goes with 4. makePair() still names the
        // lower channel first, but the flags begin with the dialog's own channel: 5, then 4.
        QTest::newRow("channel 5, reset both")
            << 5 << QList<int>{} << "resetBoth_button"
            << "N4 -> N5" << QStringList{"makePair " + e + " 4 5 1", "flag 5=1", "flag 4=1", "clearUndoHistory"};
        QTest::newRow("channel 5, right to left")
            << 5 << QList<int>{} << "right2left_button"
            << "N4 -> N5" << QStringList{"makePair " + e + " 5 4 0", "flag 5=1", "flag 4=1", "clearUndoHistory"};
        QTest::newRow("channel 0, cancel") << 0 << QList<int>{} << "cancel_button"
                                           << "N0 -> N1" << QStringList{};
        QTest::newRow("channel 0, escape") << 0 << QList<int>{} << "escape"
                                           << "N0 -> N1" << QStringList{};
        // Breaking a pair clears both flags, the dialog's own channel first, before breakPair() is
        // called with the lower channel first. The undo history is not cleared here, unlike after
        // making a pair.
        QTest::newRow("channel 3 paired, yes")
            << 3 << QList<int>{2, 3} << "yes"
            << "Break Pair? (N2-N3)" << QStringList{"flag 3=0", "flag 2=0", "breakPair " + e + " 2 3"};
        QTest::newRow("channel 2 paired, yes")
            << 2 << QList<int>{2, 3} << "yes"
            << "Break Pair? (N2-N3)" << QStringList{"flag 2=0", "flag 3=0", "breakPair " + e + " 2 3"};
        QTest::newRow("channel 3 paired, no") << 3 << QList<int>{2, 3} << "no"
                                              << "Break Pair? (N2-N3)" << QStringList{};
        // The channel's own flag decides. Channel 3 has none, so the pairing dialog opens although
        // its partner 2 is marked as paired.
        QTest::newRow("only the partner's flag") << 3 << QList<int>{2} << "cancel_button"
                                                 << "N2 -> N3" << QStringList{};
        QTest::newRow("channel 50 in the naming mode")
            << 50 << QList<int>{} << "left2right_button"
            << "N50' -> N51'"
            << QStringList{"makePair " + e + " 50 51 0", "flag 50=1", "flag 51=1", "clearUndoHistory"};
    }
    void theRun()
    {
        QFETCH(int, channel);
        QFETCH(QList<int>, pairedChannels);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        PairModel model;
        // Set in every row, but it shows only in the names of channels 50 and 51; the low channels
        // keep theirs without the prime.
        model.namingModes[1] = 1;
        for (int paired : pairedChannels)
            model.flags[paired] = 1;
        // Declared after the model and before the dialog: if a failed check leaves the test early,
        // the parent deletes the dialog while the model still exists.
        QWidget parent;
        QPointer<PairingIEditorExtensions> dialog = newDialog(model, channel, &parent);
        ScriptedPromptProvider prompts;
        const bool question = answer == QLatin1String("yes") || answer == QLatin1String("no");
        prompts.buttonAnswers = {answer == QLatin1String("yes") ? 0 : 1};
        QString leftToRight, rightToLeft, caption;
        bool modal = false;
        if (!question) {
            // The timer is started before execute() and fires inside its nested event loop, the
            // only place where the open dialog can be reached.
            QTimer::singleShot(0, this, [&] {
                QTRY_VERIFY(dialog && dialog->isVisible());
                // The values are only noted here and compared later. A failed comparison would
                // leave just this handler, with the dialog still open and execute() waiting.
                modal = dialog->isModal();
                caption = dialog->windowTitle();
                leftToRight = dialog->left2right_button->text();
                rightToLeft = dialog->right2left_button->text();
                if (answer == QLatin1String("escape"))
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else
                    dialog->findChild<QPushButton *>(answer)->click();
            });
        }
        QCOMPARE(dialog->execute(), S_OK);
        if (question) {
            QCOMPARE(prompts.messages().size(), 1);
            const ScriptedPromptProvider::Prompt asked = prompts.messages().first();
            QCOMPARE(asked.caption, QStringLiteral("CONFIRMATION"));
            QCOMPARE(asked.text, shown);
            QCOMPARE(asked.parent.data(), &parent);
            QCOMPARE(asked.defaultButton, 1);
            QCOMPARE(asked.escapeButton, 1);
        } else {
            QVERIFY(prompts.messages().isEmpty());
            QVERIFY(modal);
            QCOMPARE(caption, QStringLiteral("CHANNEL PAIRING"));
            QCOMPARE(leftToRight, shown);
            // Swaps the two names around the arrow: "N4 -> N5" has to become "N5 -> N4".
            QCOMPARE(rightToLeft, shown.section(QStringLiteral(" -> "), 1) + " -> " + shown.section(" -> ", 0, 0));
        }
        QTEST(model.log, "log");
        // Deleted once the run is over, whatever it did.
        QVERIFY(dialog);
        // execute() has only scheduled the deletion, as the check before shows. Sending that event
        // by hand completes it without an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog);
    }

    void noDialogAndNoChange_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<bool>("onAnotherThread");
        // The model has channels 0 to 63, so 70 and -1 fail to bind and the run ends before
        // anything is shown.
        QTest::newRow("unbound address") << 70 << true << false;
        QTest::newRow("negative channel") << -1 << true << false;
        QTest::newRow("no model") << 0 << false << false;
        QTest::newRow("another thread") << 0 << true << true;
    }
    void noDialogAndNoChange()
    {
        QFETCH(int, channel);
        QFETCH(bool, withModel);
        QFETCH(bool, onAnotherThread);
        PairModel model;
        QPointer<PairingIEditorExtensions> dialog = newDialog(model, channel);
        if (!withModel)
            dialog->setMemAPI(nullptr);
        ScriptedPromptProvider prompts;
        // Starts as a failure, so the S_OK compared below must come from the run itself.
        HRESULT result = E_FAIL;
        if (onAnotherThread) {
            PairingIEditorExtensions *raw = dialog.data();
            // The thread is joined before the result is read, so the two threads never use it at
            // once. The thread gets the plain pointer and leaves the QPointer to this one.
            std::thread([raw, &result] { result = raw->execute(); }).join();
        } else {
            result = dialog->execute();
        }
        QCOMPARE(result, S_OK);
        QVERIFY(prompts.prompts.isEmpty());
        QVERIFY(model.log.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialog has to go even when it was never shown, or each run that ends early would
        // leave one behind.
        QVERIFY(!dialog);
    }

    // Closed while it is shown (the editor goes): no change, nothing touched after.
    void theDialogGoesWhileShown()
    {
        PairModel model;
        QPointer<PairingIEditorExtensions> dialog = newDialog(model, 0);
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(dialog && dialog->isVisible());
            delete dialog.data();
        });
        // The dialog is deleted while its own execute() is still running, so that function has to
        // return without using any member once its nested loop ends.
        QCOMPARE(dialog->execute(), S_OK);
        QVERIFY(!dialog);
        QVERIFY(model.log.isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the test class, with its Q_OBJECT, is declared in this source file.
QTEST_MAIN(tst_PairingDialog)
#include "tst_pairingdialog.moc"

/*
 * Links and unlinks pairs of units from the Active Unit window and checks what reaches the
 * simulated console. A case sets values on the console, pumps them into the model, opens the
 * window on a unit and clicks its link button. An unlinked pair then brings up the linking dialog,
 * which a NextModal answers from inside the dialog's own loop, while a linked pair brings up a
 * question, which the scripted prompts answer. The messages left on the port are decoded and
 * compared, in order, with the expected writes. Further cases run the dialog directly, for units
 * that must be refused and for its fixed properties.
 */
#include "geqtestsupport.h"

#include <fakememapi.h>
#include <scriptedpromptprovider.h>

#include <conoffbutton_orbix.h>
#include <consolecatalogue.h>
#include <consolememapi.h>
#include <consolesysex.h>
#include <cvaluecontrol_orbix.h>
#include <linkingieditorextensions.h>

#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace GEQTest;

namespace {

// The block whose parameters 1 to 3 a reset is expected to write as 0, 1 and 0, after the link
// numbers and before the 42 PEQ parameters.
constexpr int kPeqSetup = 115;

// One value the model sent to the console.
struct Write
{
    // The field order matters, because the expected lists are brace-initialised in it: {kGeqPeq,
    // 0, 1, 1} means parameter 0 of the unit with index 1 set to 1.
    int module = 0;
    int parameter = 0;
    int index = 0;
    int value = 0;
    // Lets QCOMPARE compare whole lists element by element, so a write that is repeated, absent or
    // out of order fails the case.
    bool operator==(const Write &) const = default;
};

// QtTest finds this overload through the namespace of Write, so it has to stay beside the struct.
// Without it a failed comparison could not print the values.
char *toString(const Write &write)
{
    return QTest::toString(
        QStringLiteral("%1/%2/%3=%4").arg(write.module).arg(write.parameter).arg(write.index).arg(write.value));
}

// What a linking dialog showed while it ran.
struct Shown
{
    // Copied while the dialog is open, because run() compares the texts only after the dialog has
    // finished and is due for deletion.
    QString caption;
    QString group;
    QString leftToRight;
    QString rightToLeft;
    QSize size;
    // True when the minimum and maximum sizes are equal, so that the user cannot resize the
    // dialog.
    bool fixed = false;
};

} // namespace

Q_DECLARE_METATYPE(Write)
Q_DECLARE_METATYPE(QList<Write>)

// The GEQ linking dialog opened from the link button of the Active Unit window, against
// the model and the simulated console.
class tst_GEQLinking : public QObject
{
    Q_OBJECT

private:
    // The editor's part: the dialog entry made, given the model and handed back unrun.
    static void serveDialogs(Fixture &f)
    {
        // The handler keeps a reference to the fixture and must not be called after it is gone. It
        // has to be set before the link button is clicked.
        f.services.onOpen = [&f](int entry, QWidget **out) {
            // Starts as a failure, so an entry that makes nothing is not reported as opened.
            HRESULT result = E_FAIL;
            QWidget *window = f.addOn->createEditor(entry, &result);
            if (auto *dialog = dynamic_cast<IEditorExtensions_orbix *>(window))
                dialog->setMemAPI(&f.link.model);
            *out = window;
            return result;
        };
    }

    // Returns null when the window has not bound to the unit before the wait runs out, so callers
    // verify the result before they use it.
    static GEQIEditorExtensions *onUnit(Fixture &f, int unit)
    {
        // Entry 21 follows the console's selection, so reporting a selection is enough to move it.
        // A locked window, such as entry 22, would stay where it is.
        GEQIEditorExtensions *window = f.open(21);
        f.fromConsole(kKeySelect, kKeySelectGEQ, 0, unit);
        return QTest::qWaitFor([&] { return Fixture::boundUnit(window) == unit; }) ? window : nullptr;
    }

    // The values the model sent to the console since the last call, of the blocks the
    // run writes.
    static QList<Write> writes(Fixture &f)
    {
        // Taking the sent messages also empties the port, so a call whose result is ignored serves
        // to discard the traffic of the setup.
        QList<Write> found;
        for (const QByteArray &bytes : f.link.port.takeSent()) {
            TSysexMessage message;
            if (!CConsoleSysex_orbix::decode(bytes, &message) || message.command != TSysexMessage::ValueChange)
                continue;
            // Other blocks are left out, for example the selection the window itself may send, so
            // the expected lists need to name only the blocks that linking concerns.
            const int module = message.key.moduleId;
            if (module == geqBlock() || module == kGeqPeq || module == kPeqSetup || module == kPeq)
                found.append({module, message.key.parameter, message.key.index, message.value});
        }
        return found;
    }

    // Every PEQ parameter a reset writes, of unit, away from its default on both sides.
    static void unsetPeq(Fixture &f, int unit)
    {
        const TCatalogueBlock *peq = CConsoleCatalogue_orbix::instance().block(kPeq);
        // Parameter 0 is left alone, as the expected reset does not write it either.
        for (int parameter = 1; parameter <= 42; ++parameter) {
            const TCatalogueParameter *p = CConsoleCatalogue_orbix::parameter(*peq, parameter);
            // One step above the default, or one below when the default is already the maximum: a
            // default of 5 in a range up to 10 becomes 6, a default of 10 becomes 9. A value left
            // at its default would look reset even if nothing had written it.
            const int other = p->defaultValue < p->maximum ? p->defaultValue + 1 : p->defaultValue - 1;
            f.link.console.setValue(kPeq, parameter, unit, other);
        }
        // The opposites of the 0, 1 and 0 that a reset writes. Like the values above they are set
        // on the console alone, so the caller has to pump before the model knows them.
        f.link.console.setValue(kPeqSetup, 1, unit, 1);
        f.link.console.setValue(kPeqSetup, 2, unit, 0);
        f.link.console.setValue(kPeqSetup, 3, unit, 1);
    }

private slots:
    // First of all: the number of the link block, once found, is kept for the process.
    void unresolvedUnitCountRefusesEveryUnit_data()
    {
        QTest::addColumn<int>("unit");
        // Units that a console of 20 would accept stand beside -1, because without the block's
        // number they must all be refused alike.
        for (int unit : {0, 1, 7, 19, -1})
            QTest::addRow("unit %d", unit) << unit;
    }
    void unresolvedUnitCountRefusesEveryUnit()
    {
        QFETCH(int, unit);
        // A model that finds no block by name, yet would count units of any number.
        class Unresolving : public TestLib::FakeMemAPI
        {
        public:
            // Leaves the entry as it is, so the block's number stays unknown, and counts the
            // request to prove that a lookup took place.
            HRESULT resolveNames(TParamNameEntry *) override
            {
                ++resolutions;
                return S_FALSE;
            }
            // Answers 20 for whatever block it is asked about. A check that asked for the count
            // without first making sure the block was found would therefore accept units 0 to 19.
            short elementCount(int, int) override { return 20; }
            // Reads as unlinked, so a unit wrongly accepted would open the dialog, and the watcher
            // below would see it.
            int getValue(int, int, int, int, int) override { return 0; }
            HRESULT setValue(int module, int parameter, int index, int value, int, int) override
            {
                calls.append(QStringLiteral("set %1/%2/%3=%4").arg(module).arg(parameter).arg(index).arg(value));
                return S_OK;
            }
            HRESULT bindProxy(TMemProxy_orbix *proxy, int element) override
            {
                calls.append(QStringLiteral("bind %1 %2").arg(proxy->namedAddress()).arg(element));
                return S_OK;
            }
            HRESULT clearUndoHistory() override
            {
                calls.append(QStringLiteral("clear history"));
                return S_OK;
            }
            int resolutions = 0;
            QStringList calls;
        } model;

        // The model is declared before the fixture. Locals are destroyed in reverse order, so the
        // model outlives the add-on that made the dialog.
        Fixture f;
        HRESULT result = E_FAIL;
        QPointer<QWidget> window = f.addOn->createEditor(23, &result);
        auto *dialog = dynamic_cast<LinkingIEditorExtensions *>(window.data());
        QVERIFY(dialog);
        QCOMPARE(dialog->setMemAPI(&model), S_OK);
        // setProperty returns true only for a property the class declares, so this also catches a
        // renamed property, which would otherwise become a dynamic one without effect.
        QVERIFY(dialog->setProperty("channel", unit));
        // Attaching the model and setting the unit may bind controls. Only what execute() does is
        // to be counted.
        model.calls.clear();
        ScriptedPromptProvider prompts;
        // Should a dialog open after all, it is rejected at once, so the case fails on the count
        // instead of hanging in a modal loop.
        NextModal watch([](QDialog *open) { open->reject(); });
        QCOMPARE(dialog->execute(), S_OK);
        // The block was looked for, and not found.
        QVERIFY2(model.resolutions > 0, "the link block was resolved before this test");
        QCOMPARE(watch.seen, 0);
        QVERIFY(prompts.messages().isEmpty());
        QCOMPARE(model.calls, QStringList());
        // A deferred delete waits for an event loop, and none runs here, so it is delivered by
        // hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    // The link number of a pair is half its even unit plus one, and both units hold it: units 0
    // and 1 have 1, units 4 and 5 have 3, units 18 and 19 have 10. Zero means unlinked.
    void run_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("evenLink"); // before, on the console
        QTest::addColumn<int>("oddLink");
        QTest::addColumn<QString>("answer"); // a button of the dialog, "unit change", or Yes/No
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QList<Write>>("expected");
        QTest::addColumn<bool>("historyCleared");

        const int link = GEQTest::geqBlock();
        // Unit 0 starts with selection 1 and unit 1 with 0, so copying to the right writes 1 to
        // unit 1. The link number then goes to the source unit first.
        QTest::newRow("unit 0 left to right")
            << 0 << 0 << 0 << "left2right_button" << true
            << QList<Write>{{kGeqPeq, 0, 1, 1}, {link, kGeqLink, 0, 1}, {link, kGeqLink, 1, 1}} << true;
        // Here the source is unit 5, whose selection is 0, so unit 4 receives 0 and the link is
        // written to 5 before 4.
        QTest::newRow("unit 5 right to left")
            << 5 << 0 << 0 << "right2left_button" << true
            << QList<Write>{{kGeqPeq, 0, 4, 0}, {link, kGeqLink, 5, 3}, {link, kGeqLink, 4, 3}} << true;
        // Unit 6 starts at 0 and unit 7 at 1, the reverse of the other cases, so that the 1
        // expected on unit 6 is a real change.
        QList<Write> reset{{kGeqPeq, 0, 6, 1},   {link, kGeqLink, 6, 4}, {link, kGeqLink, 7, 4},
                           {kPeqSetup, 1, 6, 0}, {kPeqSetup, 2, 6, 1},   {kPeqSetup, 3, 6, 0}};
        const TCatalogueBlock *peq = CConsoleCatalogue_orbix::instance().block(kPeq);
        for (int parameter = 1; parameter <= 42; ++parameter)
            reset.append({kPeq, parameter, 6, CConsoleCatalogue_orbix::parameter(*peq, parameter)->defaultValue});
        QTest::newRow("unit 7 reset both") << 7 << 0 << 0 << "resetBoth_button" << true << reset << true;
        QTest::newRow("unit 2 cancelled") << 2 << 0 << 0 << "cancel_button" << true << QList<Write>{} << false;
        // Unlinking writes 0 to both units, the even one first, and keeps the undo history, unlike
        // making a link.
        QTest::newRow("unit 19 linked, yes") << 19 << 10 << 10 << "Yes" << false
                                             << QList<Write>{{link, kGeqLink, 18, 0}, {link, kGeqLink, 19, 0}} << false;
        QTest::newRow("unit 19 linked, no") << 19 << 10 << 10 << "No" << false << QList<Write>{} << false;
        // Another pair's number on the even unit counts as linked too.
        QTest::newRow("unit 3, unit 2 holding 5")
            << 3 << 5 << 0 << "Yes" << false << QList<Write>{{link, kGeqLink, 2, 0}} << false;
        QTest::newRow("a unit change while open") << 0 << 0 << 0 << "unit change" << true << QList<Write>{} << false;
        // The answer is Yes, yet nothing may be written, because the question was about a unit
        // that the window has since left.
        QTest::newRow("unit 19 linked, a unit change while asked")
            << 19 << 10 << 10 << "unit change, then Yes" << false << QList<Write>{} << false;
    }
    void run()
    {
        QFETCH(int, unit);
        QFETCH(int, evenLink);
        QFETCH(int, oddLink);
        QFETCH(QString, answer);
        QFETCH(bool, dialog);
        QFETCH(QList<Write>, expected);
        QFETCH(bool, historyCleared);
        Fixture f;
        serveDialogs(f);
        // Clears the lowest bit to find the pair's first unit: 5 gives 4, 18 stays 18 and 19 gives
        // 18.
        const int even = unit & ~1;
        f.link.console.setValue(kGeqPeq, 0, even, unit == 7 ? 0 : 1); // the units' GEQ/PEQ selections differ
        f.link.console.setValue(kGeqPeq, 0, even + 1, unit == 7 ? 1 : 0);
        f.link.console.setValue(geqBlock(), kGeqLink, even, evenLink);
        f.link.console.setValue(geqBlock(), kGeqLink, even + 1, oddLink);
        unsetPeq(f, even);
        f.link.pump();
        GEQIEditorExtensions *window = onUnit(f, unit);
        QVERIFY(window);
        // The button shows the window's own unit, not the pair. With unit 2 holding 5 and unit 3
        // holding 0, a window on unit 3 shows no link, though the click still asks to break one.
        QTRY_COMPARE(window->link_button->isOn(), (unit == even ? evenLink : oddLink) > 0);
        // An undo step of the user's, before the dialog.
        QTest::keyClick(window->gainFaders.first(), Qt::Key_Up);
        // Without a step to lose, the later check on the undo history would prove nothing.
        QVERIFY(f.link.model.canUndo());
        const bool linkShownBefore = window->link_button->isOn();
        // Discards what the setup and the fader key sent, so that only the writes caused by the
        // click are compared.
        writes(f);

        ScriptedPromptProvider prompts;
        // Button 0 is Yes and 1 is No. An answer is queued only where the question is expected, as
        // the dialog is answered by the driver below.
        if (!dialog)
            prompts.buttonAnswers.append(answer.endsWith(QLatin1String("Yes")) ? 0 : 1);
        if (answer.startsWith(QLatin1String("unit change,")))
            // To the pair's other unit: the link the button shows stays the same.
            prompts.whileAsking = [&f, unit] { f.fromConsole(kKeySelect, kKeySelectGEQ, 0, unit ^ 1); };
        Shown shown;
        // Has to exist before the click, since the click does not return until the modal dialog
        // has closed.
        NextModal driver([&](QDialog *modal) {
            auto *open = qobject_cast<LinkingIEditorExtensions *>(modal);
            QVERIFY(open);
            shown = {open->windowTitle(),
                     open->groupBox1->title(),
                     open->left2right_button->text(),
                     open->right2left_button->text(),
                     open->size(),
                     open->minimumSize() == open->maximumSize()};
            // Unit 9 belongs to a different pair from unit 0, and the dialog has to close without
            // any of its buttons being pressed.
            if (answer == QLatin1String("unit change"))
                f.fromConsole(kKeySelect, kKeySelectGEQ, 0, 9);
            else
                open->findChild<QPushButton *>(answer)->click();
        });

        QTest::mouseClick(window->link_button, Qt::LeftButton);

        QCOMPARE(driver.seen, dialog ? 1 : 0);
        QCOMPARE(prompts.messages().size(), dialog ? 0 : 1);
        // Names count from one while units count from zero, so the pair 18 and 19 is shown as
        // GEQ19 and GEQ20.
        const QString left = QStringLiteral("GEQ%1").arg(even + 1), right = QStringLiteral("GEQ%1").arg(even + 2);
        if (dialog) {
            QCOMPARE(shown.caption, QStringLiteral("GEQ LINKING"));
            QCOMPARE(shown.group, QStringLiteral("Make Link?"));
            QCOMPARE(shown.leftToRight, left + QStringLiteral(" -> ") + right);
            QCOMPARE(shown.rightToLeft, right + QStringLiteral(" -> ") + left);
            QVERIFY(shown.fixed);
        } else {
            const ScriptedPromptProvider::Prompt asked = prompts.messages().front();
            QCOMPARE(asked.caption, QStringLiteral("CONFIRMATION"));
            QCOMPARE(asked.text, QStringLiteral("Break Link? (%1-%2)").arg(left, right));
            // Both point at No, so pressing Enter or Escape leaves the link in place.
            QCOMPARE(asked.defaultButton, 1);
            QCOMPARE(asked.escapeButton, 1);
        }
        // The comparison is exact: in the case where unit 3 already holds 0, just the 0 for unit 2
        // is expected.
        QCOMPARE(writes(f), expected);
        QCOMPARE(f.link.model.canUndo(), !historyCleared);
        // Checks the receiving end too: the console must have taken each value, not merely been
        // sent it.
        for (const Write &write : std::as_const(expected))
            QCOMPARE(f.link.console.value(write.module, write.parameter, write.index), write.value);
        // The button shows the console's link again, not the click.
        const bool linkedNow = f.link.model.getValue(geqBlock(), kGeqLink, unit, 0, 0) > 0;
        QTRY_COMPARE(window->link_button->isOn(), linkedNow);
        if (expected.isEmpty())
            QCOMPARE(linkedNow, linkShownBefore);
        // The dialog goes once its run is over.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialog has no parent, so one that was left behind would be found among the top-level
        // widgets.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<LinkingIEditorExtensions *>(top));
    }

    void unitsOutsideTheConsoleOpenNothing_data()
    {
        QTest::addColumn<int>("unit");
        QTest::newRow("negative") << -1;
        // Units run from 0 to 19, so the count itself is the first number outside.
        QTest::newRow("the unit count") << 20;
        QTest::newRow("beyond") << 300;
    }
    void unitsOutsideTheConsoleOpenNothing()
    {
        QFETCH(int, unit);
        Fixture f;
        HRESULT result = E_FAIL;
        QPointer<QWidget> window = f.addOn->createEditor(23, &result);
        auto *dialog = dynamic_cast<LinkingIEditorExtensions *>(window.data());
        QVERIFY(dialog);
        QCOMPARE(result, S_OK);
        QCOMPARE(dialog->setMemAPI(&f.link.model), S_OK);
        f.link.model.clearUndoHistory();
        f.link.model.setValue(geqBlock(), kFirstGain, 0, 60, IMemAPI::editToken(0), 1);
        QVERIFY(dialog->setProperty("channel", unit));
        // Empties the port of the gain change and of anything sent while binding, so that what is
        // found later comes from execute().
        f.link.port.takeSent();
        NextModal watch([](QDialog *open) { open->reject(); });
        // A refused unit is not an error to the caller: the run ends with S_OK, as it does after a
        // cancel.
        QCOMPARE(dialog->execute(), S_OK);
        QCOMPARE(watch.seen, 0);
        QVERIFY(f.link.port.takeSent().isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    void theDialogIsTheLinkingForm()
    {
        Fixture f;
        HRESULT result = E_FAIL;
        QWidget *window = f.addOn->createEditor(23, &result);
        auto *dialog = dynamic_cast<LinkingIEditorExtensions *>(window);
        QVERIFY(dialog);
        // The dialog is never run here and has no parent to delete it, so the test owns it.
        // Declared after the fixture, it is destroyed before it.
        const std::unique_ptr<QWidget> owned(window);
        QCOMPARE(dialog->objectName(), QStringLiteral("Linking"));
        QCOMPARE(dialog->layout()->objectName(), QStringLiteral("LinkingLayout"));
        // With this constraint the layout holds the minimum and maximum sizes equal, which is what
        // run() checks on the open dialog.
        QCOMPARE(dialog->layout()->sizeConstraint(), QLayout::SetFixedSize);
        QVERIFY(dialog->isModal());
        QVERIFY(!dialog->parentWidget());
        QCOMPARE(dialog->property("address").toString(), QStringLiteral("FEkGEQ/kGEQLink"));
        QCOMPARE(dialog->property("channel").toInt(), 0);
        QCOMPARE(dialog->choice(), 0);
        QVariant data;
        QCOMPARE(dialog->savePrivateData(&data), E_FAIL);
        QCOMPARE(dialog->restorePrivateData(&data), E_FAIL);
        // Starts as a valid pointer, so the null check shows that the failing call cleared it.
        IGenericEditorPluginInterface_orbix *addOn = f.addOn;
        QCOMPARE(dialog->getAddOn(&addOn), E_FAIL);
        QVERIFY(!addOn);
    }

    // The Active Unit window on unit 3 with the linking dialog over it, then on unit 19,
    // linked, with the break question: Qt's own dialogs, answered from their loops.
    // Written only when ORBIX_GEQ_LINKING_PNG names a file: <name>-dialog.png and
    // <name>-break.png.
    void screenshotsBoundToTheConsole()
    {
        Fixture f;
        serveDialogs(f);
        f.link.console.setValue(geqBlock(), kGeqLink, 18, 10);
        f.link.console.setValue(geqBlock(), kGeqLink, 19, 10);
        // Six values repeat across the bands: 48, 52, 56, 60, 64 and 68, then 48 again at band 6.
        for (int band = 0; band < kGains; ++band)
            f.link.console.setValue(geqBlock(), kFirstGain + band, 3, 48 + (band % 6) * 4);
        f.link.console.setValue(geqBlock(), kGeqOn, 3, 1);
        f.link.pump();
        GEQIEditorExtensions *window = onUnit(f, 3);
        QVERIFY(window);
        window->show();
        // Waits for the pending gain update, so that the picture shows the faders at their final
        // positions.
        QTRY_VERIFY(!window->gainUpdateTimer->isActive());

        QImage dialog;
        QImage question;
        // Serves both modals: the first picture goes to the dialog, and once that is filled the
        // next goes to the question. Rejecting changes no link in either case.
        NextModal answer([&](QDialog *open) {
            (dialog.isNull() ? dialog : question) = overlaid(window, open);
            open->reject();
        });
        QTest::mouseClick(window->link_button, Qt::LeftButton);
        QVERIFY(!dialog.isNull());

        f.fromConsole(kKeySelect, kKeySelectGEQ, 0, 19);
        QTRY_VERIFY(window->link_button->isOn());
        // Unit 19 is off: its faders look disabled.
        QTRY_VERIFY(window->gainFaders.first()->usesDisabledImage());
        answer.again();
        QTest::mouseClick(window->link_button, Qt::LeftButton);
        QVERIFY(!question.isNull());
        // Closing the question by rejection counts as No, so unit 18 still has its number.
        QCOMPARE(f.link.model.getValue(geqBlock(), kGeqLink, 18, 0, 0), 10);
        QTRY_VERIFY(window->link_button->isOn());

        QVERIFY(saveScreenshots("ORBIX_GEQ_LINKING_PNG", {{"dialog", dialog}, {"break", question}}));
    }
};

QTEST_MAIN(tst_GEQLinking)
#include "tst_geqlinking.moc"

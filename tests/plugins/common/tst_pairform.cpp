/*
 * Exercises the modal form that asks which way to copy when two channels or units are paired or
 * linked, and the separate question before a pair is broken. One class serves both uses: a Design
 * supplies the names, caption, title and tab order. The caller may fill the two names into the
 * button texts, opens the form and reads choice() and result() once it has closed. The break
 * question is static and goes through a prompt provider, which the test scripts and then inspects.
 */
#include <cpairform_orbix.h>
#include <scriptedpromptprovider.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

namespace {

// The last value selects the tab order: true puts Cancel first, false keeps the order in which the
// buttons were created. The two designs differ in it, so both orders get tested.
const CPairForm_orbix::Design kPairDesign{"Pairing", "PairingLayout", "Pairing", "CHANNEL PAIRING", "Make Pair?", true};
const CPairForm_orbix::Design kLinkDesign{"Linking", "LinkingLayout", "Linking", "GEQ LINKING", "Make Link?", false};

QPushButton *button(CPairForm_orbix &form, const QString &name)
{
    // Looks the button up by object name and gives null if there is none. The callers use the
    // result unchecked, so renaming a button in the form breaks these tests.
    return form.findChild<QPushButton *>(name);
}

} // namespace

class tst_PairForm : public QObject
{
    Q_OBJECT

private slots:
    void theDesignNamesTheForm_data()
    {
        QTest::addColumn<bool>("pairing");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("layoutName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        QTest::newRow("pairing") << true << "Pairing"
                                 << "PairingLayout"
                                 << "CHANNEL PAIRING"
                                 << "Make Pair?";
        QTest::newRow("linking") << false << "Linking"
                                 << "LinkingLayout"
                                 << "GEQ LINKING"
                                 << "Make Link?";
    }
    void theDesignNamesTheForm()
    {
        QFETCH(bool, pairing);
        CPairForm_orbix form(pairing ? kPairDesign : kLinkDesign);
        QTEST(form.objectName(), "objectName");
        QTEST(form.layout()->objectName(), "layoutName");
        QTEST(form.windowTitle(), "caption");
        QTEST(form.groupBox1->title(), "title");
        // Before any click the choice must already be NoChoice, so that a form closed in some
        // other way does not report a direction.
        QCOMPARE(form.choice(), int(CPairForm_orbix::NoChoice));
        QVERIFY(form.isModal());
        QCOMPARE(form.font().family(), QStringLiteral("Tarnhold Dot Font 3"));

        // Until setPairNames() is called the buttons show the bare templates, with %1 for the left
        // name and %2 for the right.
        QCOMPARE(button(form, "left2right_button")->text(), QStringLiteral("%1 -> %2"));
        QCOMPARE(button(form, "right2left_button")->text(), QStringLiteral("%2 -> %1"));
        QCOMPARE(button(form, "resetBoth_button")->text(), QStringLiteral("Reset Both"));
        QCOMPARE(button(form, "cancel_button")->text(), QStringLiteral("Cancel"));

        // A name passed to the constructor takes precedence over the one in the design.
        CPairForm_orbix named(kPairDesign, nullptr, "second");
        QCOMPARE(named.objectName(), QStringLiteral("second"));
    }

    void theButtonsSitInTheirCells()
    {
        CPairForm_orbix form(kPairDesign);
        auto *grid = form.buttonGrid;
        // Gives the column as x and the row as y, so QPoint(0, 2) is the third row of the first
        // column. A widget that is not in the grid comes out as (-1, -1), since the position is
        // then left unset.
        const auto cell = [grid](QWidget *widget) {
            int row = -1, column = -1, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
            return QPoint(column, row);
        };
        QCOMPARE(cell(form.left2right_button), QPoint(0, 0));
        QCOMPARE(cell(form.right2left_button), QPoint(0, 1));
        QCOMPARE(cell(form.resetBoth_button), QPoint(0, 2));
        QCOMPARE(cell(form.cancel_button), QPoint(2, 2));
        QCOMPARE(form.groupBox1->parentWidget(), &form);
    }

    void theSizeIsFixed()
    {
        CPairForm_orbix form(kPairDesign);
        // 287 x 137 is a lower bound: where the font needs more room, the larger value counts in
        // each direction. The expected size is computed the same way, so the test does not depend
        // on the fonts installed.
        const QSize expected = QSize(287, 137).expandedTo(form.minimumSizeHint());
        QCOMPARE(form.size(), expected);
        QCOMPARE(form.minimumSize(), expected);
        QCOMPARE(form.maximumSize(), expected);
        form.show();
        // Minimum and maximum are equal, so the resize has to be clamped back, also once the form
        // is shown.
        form.resize(500, 400);
        QCOMPARE(form.size(), expected);
    }

    void tabOrderAsTheDesignSays_data()
    {
        QTest::addColumn<bool>("pairing");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("set") << true
                             << QStringList{"cancel_button", "left2right_button", "right2left_button",
                                            "resetBoth_button"};
        QTest::newRow("creation order") << false
                                        << QStringList{"left2right_button", "right2left_button", "resetBoth_button",
                                                       "cancel_button"};
    }
    void tabOrderAsTheDesignSays()
    {
        QFETCH(bool, pairing);
        QFETCH(QStringList, order);
        CPairForm_orbix form(pairing ? kPairDesign : kLinkDesign);
        // The focus chain is a ring that also holds the form and other widgets, so the walk skips
        // everything that is no push button. It ends because the starting button is itself in the
        // ring. What gets checked is the order around the ring, not which button has the focus
        // first.
        QWidget *widget = button(form, order.first());
        for (qsizetype i = 1; i < order.size(); ++i) {
            widget = widget->nextInFocusChain();
            while (!qobject_cast<QPushButton *>(widget))
                widget = widget->nextInFocusChain();
            QCOMPARE(widget->objectName(), order.at(i));
        }
    }

    void eachWayAcceptsWithItsChoice_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("result");
        QTest::newRow("left to right") << "left2right_button" << int(CPairForm_orbix::LeftToRight)
                                       << int(QDialog::Accepted);
        QTest::newRow("right to left") << "right2left_button" << int(CPairForm_orbix::RightToLeft)
                                       << int(QDialog::Accepted);
        QTest::newRow("reset both") << "resetBoth_button" << int(CPairForm_orbix::ResetBoth) << int(QDialog::Accepted);
        QTest::newRow("cancel") << "cancel_button" << int(CPairForm_orbix::NoChoice) << int(QDialog::Rejected);
    }
    void eachWayAcceptsWithItsChoice()
    {
        QFETCH(QString, buttonName);
        CPairForm_orbix form(kPairDesign);
        form.open();
        QTRY_VERIFY(form.isVisible());
        // open() sets the result to 0, which equals Rejected. With -1 put in afterwards, the
        // cancel row passes only if the click really sets the result.
        form.setResult(-1);
        button(form, buttonName)->click();
        QTEST(form.choice(), "choice");
        QTEST(form.result(), "result");
        QVERIFY(!form.isVisible());
    }

    void escapeRejectsWithoutChoice()
    {
        CPairForm_orbix form(kPairDesign);
        form.open();
        QTRY_VERIFY(form.isVisible());
        // QDialog turns Escape into reject(), so none of the form's own buttons is involved and
        // the choice must stay as it was.
        QTest::keyClick(&form, Qt::Key_Escape);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(form.choice(), int(CPairForm_orbix::NoChoice));
    }

    void theNamesFillTheTemplates_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("leftToRight");
        QTest::addColumn<QString>("rightToLeft");
        QTest::newRow("channels") << "CH 1"
                                  << "CH 2"
                                  << "CH 1 -> CH 2"
                                  << "CH 2 -> CH 1";
        QTest::newRow("units") << "GEQ1"
                               << "GEQ2"
                               << "GEQ1 -> GEQ2"
                               << "GEQ2 -> GEQ1";
        // Both names have to go in at one stroke. Filled one after the other, the template would
        // become "%2x -> %2" and then "Bx -> B", as the marker inside the first name would be
        // replaced too.
        QTest::newRow("a name with a marker") << "%2x"
                                              << "B"
                                              << "%2x -> B"
                                              << "B -> %2x";
        // In a button text a single ampersand marks the shortcut letter and is not drawn, so it is
        // doubled to show the name as "R&B".
        QTest::newRow("a name with an ampersand") << "R&B"
                                                  << "Vox"
                                                  << "R&&B -> Vox"
                                                  << "Vox -> R&&B";
        QTest::newRow("no names") << ""
                                  << ""
                                  << " -> "
                                  << " -> ";
    }
    void theNamesFillTheTemplates()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        CPairForm_orbix form(kPairDesign);
        form.setPairNames(left, right);
        QTEST(form.left2right_button->text(), "leftToRight");
        QTEST(form.right2left_button->text(), "rightToLeft");
        // Filled again, from the templates.
        form.setPairNames(left, right);
        QTEST(form.left2right_button->text(), "leftToRight");
    }

    void theBreakQuestion_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("confirmed");
        // The numbers are button positions: 0 is "&Yes" and 1 is "&No". An empty list gives the
        // prompt no answer, which counts as Escape.
        QTest::newRow("yes") << QList<int>{0} << true;
        QTest::newRow("no") << QList<int>{1} << false;
        QTest::newRow("escape") << QList<int>{} << false;
    }
    void theBreakQuestion()
    {
        QFETCH(QList<int>, answers);
        // It is never passed to confirmBreak() and yet receives the question, so it has to exist
        // before the call and stay alive until the checks are done.
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers = answers;
        QWidget parent;
        QTEST(CPairForm_orbix::confirmBreak(&parent, "CONFIRMATION", "Break Pair? (CH 3-CH 4)"), "confirmed");
        QCOMPARE(prompts.prompts.size(), 1);
        const ScriptedPromptProvider::Prompt asked = prompts.prompts.first();
        QCOMPARE(asked.parent.data(), &parent);
        QCOMPARE(asked.caption, QStringLiteral("CONFIRMATION"));
        QCOMPARE(asked.text, QStringLiteral("Break Pair? (CH 3-CH 4)"));
        QCOMPARE(asked.buttons, (QStringList{"&Yes", "&No"}));
        // Both Enter and Escape lead to No, so the pair is broken only when Yes is picked on
        // purpose.
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(asked.escapeButton, 1);
    }
};

QTEST_MAIN(tst_PairForm)
#include "tst_pairform.moc"

// The numbers of the patch sources, the popups' set-up, the card table, and the question
// a patch popup asks before its source changes.
#include "consoletestdoubles.h"

#include <consolememapi.h>
#include <cpopup_orbix.h>
#include <ipromptprovider_orbix.h>
#include <nsslotcardinfo.h>
#include <patchconfirm.h>
#include <patchsources.h>

#include <valuetexts.h>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <limits>

using namespace NSOutputPatchPairs;

namespace {

// Answers the first modal message box that opens while it lives, noting what it showed.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(std::function<void(QMessageBox *)> answer)
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(1);
        // No context object is needed: the connection ends with the timer, which is a member and
        // so never outlives the captured this. The timer keeps firing while a modal box blocks the
        // caller, because the box runs its own event loop on the same thread.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Stopped before the answer is given, so a second box is neither counted nor answered.
            // What the box showed is noted before the answer too, as answering closes it.
            m_timer.stop();
            ++shown;
            caption = box->windowTitle();
            text = box->text();
            // A box without a default button leaves the string empty, which the comparison with
            // "&No" would then report.
            if (auto *button = qobject_cast<QPushButton *>(box->defaultButton()))
                defaultButton = button->text();
            m_answer(box);
        });
        m_timer.start();
    }

    // Either 0 or 1, since the timer is never started again after the first box. A test can
    // therefore tell "not asked" from "asked", but not count further boxes.
    int shown = 0;
    QString caption;
    QString text;
    QString defaultButton;

private:
    // Declared before the timer, so it is destroyed after it and the timer's slot never finds it
    // gone.
    std::function<void(QMessageBox *)> m_answer;
    QTimer m_timer;
};

// Compares the full button text with its mnemonic mark, so callers pass "&Yes" and not "Yes".
void clickButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == text) {
            button->click();
            return;
        }
    }
    QFAIL("no such button");
}

// Stored as int in the data tables. Escape presses the key on the box instead of clicking one of
// its buttons, which tests the way out that names no answer.
enum Answer { Yes, No, Escape };

// A console model whose preferences the test sets.
struct ConfirmFixture
{
    ConfirmFixture() { model.registerMidiPort(&port, &preferences, 0, nullptr); }
    // Takes the port and the preferences out of the model while all members still exist, so the
    // model holds no pointer to them during the destruction that follows.
    ~ConfirmFixture() { model.registerMidiPort(nullptr, nullptr, 0, nullptr); }

    // The first flag asks before any change, the second only when both the old and the new source
    // are real ones. With just the second set, 5 to 100 asks, but 0 to 7 and 7 to 0 do not.
    void setAsk(bool everyChange, bool sourceToSource)
    {
        preferences.values[5] = int(everyChange);
        preferences.values[13] = int(sourceToSource);
    }

    FakePreferences preferences;
    FakePort port;
    CConsoleMemAPI_orbix model;
    // Parent of the popups the tests create with new. Being the last member it is destroyed first,
    // so those popups go while the model is still there.
    QWidget form;
};

} // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data adds. A
// new case is therefore usually a new row, with its columns in the order of the addColumn calls.
class tst_OutputPortHelpers : public QObject
{
    Q_OBJECT

private slots:
    // The rows sit on the edges of the numbering. Sources 1 to 36 are outputs and come again 148
    // higher, as 149 to 184; inputs 37 to 92 come again 56 higher, as 93 to 148. The address
    // starts with the index inside the group as two hex digits: 148 - 93 = 55, written 37, and mix
    // 24 has index 23, written 17.
    void inputChannelSources_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("input");
        QTest::addColumn<int>("indexInGroup");
        QTest::addColumn<QString>("nameAddress");
        QTest::addColumn<QColor>("colour");
        const QColor pink(255, 165, 165), green(0, 255, 0);
        QTest::newRow("no source") << 0 << false << 0 << QString() << pink;
        QTest::newRow("mix 1") << 1 << false << 0 << "00kNameMixModule/kNameShort" << pink;
        QTest::newRow("mix 5") << 5 << false << 4 << "04kNameMixModule/kNameShort" << pink;
        QTest::newRow("mix 24") << 24 << false << 23 << "17kNameMixModule/kNameShort" << pink;
        QTest::newRow("matrix 1") << 25 << false << 0 << "00kNameMatrixModule/kNameShort" << pink;
        QTest::newRow("stereo B right") << 36 << false << 3 << "03kNameStereoOutModule/kNameShort" << pink;
        QTest::newRow("input 1") << 37 << true << 0 << "00kNameInputChannel/kNameShort" << green;
        QTest::newRow("input 56") << 92 << true << 55 << "37kNameInputChannel/kNameShort" << green;
        QTest::newRow("input 1, second block") << 93 << true << 0 << "00kNameInputChannel/kNameShort" << green;
        QTest::newRow("input 8, second block") << 100 << true << 7 << "07kNameInputChannel/kNameShort" << green;
        QTest::newRow("input 56, second block") << 148 << true << 55 << "37kNameInputChannel/kNameShort" << green;
        QTest::newRow("mix 1, second block") << 149 << false << 0 << "00kNameMixModule/kNameShort" << pink;
        QTest::newRow("stereo B right, second block")
            << 184 << false << 3 << "03kNameStereoOutModule/kNameShort" << pink;
        // From 185 on a source has no name address, although 194 is still a number the popups can
        // offer.
        QTest::newRow("unnamed 185") << 185 << false << 0 << QString() << pink;
        QTest::newRow("unnamed 194") << 194 << false << 0 << QString() << pink;
        QTest::newRow("negative") << -1 << false << 0 << QString() << pink;
        // The smallest int would overflow if a group's start were subtracted before the range is
        // checked, so it has to be turned down by comparison first.
        QTest::newRow("most negative") << std::numeric_limits<int>::min() << false << 0 << QString() << pink;
    }

    void inputChannelSources()
    {
        QFETCH(int, source);
        QFETCH(bool, input);
        QFETCH(int, indexInGroup);
        QFETCH(QString, nameAddress);
        QFETCH(QColor, colour);
        QCOMPARE(isInputChannelSource(source), input);
        QCOMPARE(sourceIndexInGroup(source), indexInGroup);
        QCOMPARE(sourceNameAddress(source), nameAddress);
        QCOMPARE(sourceNameAddress(source).isEmpty(), nameAddress.isEmpty());
        QCOMPARE(sourceNameColour(source), colour);
    }

    // The counts differ by whole blocks: 189 - 133 = 56, the inputs 37 to 92 that the OMNI popup
    // leaves out, and 195 - 189 = 6, the numbers 185 to 190 that only the 2TR popup keeps. The
    // group starts show the inputs split in two, 48 from 37 and 8 from 85, and likewise from 93
    // and 141.
    void popupsOfferTheirSources_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("firstOfGroups");
        QTest::addColumn<QList<int>>("absent");
        QTest::newRow("OMNI") << int(PatchPopupKind::Omni) << 133
                              << QList<int>{0, 1, 25, 33, 93, 141, 149, 173, 181, 191, 193}
                              << QList<int>{37, 92, 185, 190};
        QTest::newRow("slot") << int(PatchPopupKind::Slot) << 189
                              << QList<int>{0, 1, 25, 33, 37, 85, 93, 141, 149, 173, 181, 191, 193}
                              << QList<int>{185, 190};
        QTest::newRow("2TR") << int(PatchPopupKind::TwoTrack) << 195 << QList<int>{} << QList<int>{};
    }

    void popupsOfferTheirSources()
    {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(QList<int>, firstOfGroups);
        QFETCH(QList<int>, absent);
        CConsoleMemAPI_orbix model;
        CPopup_orbix popup;
        popup.setTableId(kPatchSourceTable);
        model.bindProxy(&popup, 0);
        configurePatchPopup(popup, PatchPopupKind(kind));
        QList<int> offered;
        // Only the values are collected; an entry's first member is the source number, not its
        // position in the list. After a block is left out the two differ.
        for (const auto &entry : popup.entries())
            offered.append(entry.first);
        QCOMPARE(offered.size(), count);
        for (int value : absent)
            QVERIFY2(!offered.contains(value), qPrintable(QString::number(value)));

        // Open the list: one plain item or submenu per group, each beginning where the
        // group does.
        if (firstOfGroups.isEmpty())
            return;
        // The popup is shown before its list is opened, and the list is then read through openMenu
        // without a modal wait.
        popup.show();
        popup.showMenu();
        QMenu *menu = popup.openMenu();
        QVERIFY(menu);
        QList<int> firsts;
        for (QAction *action : menu->actions()) {
            // A submenu stands for its group through its first action, a plain item through its
            // own value. Separators carry no source and would otherwise turn up as 0.
            if (QMenu *group = action->menu())
                firsts.append(group->actions().first()->data().toInt());
            else if (!action->isSeparator())
                firsts.append(action->data().toInt());
        }
        // Closed before the comparison, because a failing QCOMPARE returns at once and would leave
        // the menu open.
        menu->close();
        QCOMPARE(firsts, firstOfGroups);
    }

    // Valid ids run from 1 to 20. Zero, negative ids and 21 all give the row of the empty slot, so
    // a caller may pass any number a console reports without checking it first.
    void cardTable_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("empty slot") << 0 << "----" << 0 << 0;
        QTest::newRow("negative") << -3 << "----" << 0 << 0;
        QTest::newRow("past the table") << 21 << "----" << 0 << 0;
        QTest::newRow("1") << 1 << "CARD-01" << 0 << 0;
        QTest::newRow("12, both flags") << 12 << "CARD-12" << 1 << 1;
        QTest::newRow("13, second flag") << 13 << "CARD-13" << 0 << 1;
        QTest::newRow("18, second flag") << 18 << "CARD-18" << 0 << 1;
        QTest::newRow("20") << 20 << "CARD-20" << 0 << 0;
    }

    void cardTable()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(int, first);
        QFETCH(int, second);
        const NSSlotCardInfo::CCardInfo &row = NSSlotCardInfo::cardInfo(id);
        QCOMPARE(row.name(), name);
        QCOMPARE(int(row.firstFlag()), first);
        QCOMPARE(int(row.secondFlag()), second);
        // Compares addresses: asking again for the same id gives the same row object, not an equal
        // copy.
        QCOMPARE(&NSSlotCardInfo::cardInfo(id), &row);
    }

    // Id 0 is left out, being the empty slot. The pattern alone would accept "----", since it
    // allows hyphens, which is why that name is ruled out separately at the end.
    void cardNamesAreDistinctAndShort()
    {
        QSet<QString> names;
        for (int id = 1; id <= 20; ++id) {
            const QString name = NSSlotCardInfo::cardInfo(id).name();
            QVERIFY(name.size() <= 9);
            QVERIFY(QRegularExpression(QStringLiteral("^[A-Z0-9-]+$")).match(name).hasMatch());
            names.insert(name);
        }
        // A set drops duplicates, so 20 names left after 20 insertions means that no two cards
        // share one.
        QCOMPARE(names.size(), 20);
        QVERIFY(!names.contains(QStringLiteral("----")));
    }

    // Indices count from 0 and names from 1: element 136 with index 2 and output 5 gives S3-6. The
    // two elements of a port kind share its names, as 135 and 127 do for OMNI. The rows also step
    // just past each limit, 24 OMNI outputs, 4 slots of 16 outputs and 6 2TR outputs, where the
    // name is empty.
    void portNames_data()
    {
        QTest::addColumn<int>("element");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("output");
        QTest::addColumn<QString>("name");
        QTest::newRow("OMNI 1, others") << 135 << 0 << 0 << "OMNIOUT1";
        QTest::newRow("OMNI 24, inputs") << 127 << 23 << 0 << "OMNIOUT24";
        QTest::newRow("OMNI 25") << 135 << 24 << 0 << QString();
        QTest::newRow("OMNI -1") << 127 << -1 << 0 << QString();
        QTest::newRow("slot 3, output 6") << 136 << 2 << 5 << "S3-6";
        QTest::newRow("slot 4, output 16") << 128 << 3 << 15 << "S4-16";
        QTest::newRow("slot 5") << 136 << 4 << 0 << QString();
        QTest::newRow("slot output 17") << 136 << 0 << 16 << QString();
        QTest::newRow("slot output -1") << 136 << 1 << -1 << QString();
        QTest::newRow("2TR D1L") << 139 << 0 << 0 << "2TR D1L";
        QTest::newRow("2TR D3R") << 131 << 5 << 0 << "2TR D3R";
        QTest::newRow("2TR 7") << 131 << 6 << 0 << QString();
        QTest::newRow("other element") << 129 << 0 << 0 << QString();
    }

    void portNames()
    {
        QFETCH(int, element);
        QFETCH(int, index);
        QFETCH(int, output);
        QFETCH(QString, name);
        QCOMPARE(PatchConfirm::portName(element, index, output), name);
    }

    // When the question is asked, and what each answer does.
    void confirmation_data()
    {
        QTest::addColumn<bool>("askEvery");
        QTest::addColumn<bool>("askSourceToSource");
        QTest::addColumn<int>("oldValue");
        QTest::addColumn<int>("newValue");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<HRESULT>("result");
        // Rows that expect no question still carry the answer No. Should a box open after all, it
        // is closed with a refusal, and both the result and the count of boxes give it away.
        QTest::newRow("every change, yes") << true << false << 5 << 100 << int(Yes) << true << S_OK;
        QTest::newRow("every change, no") << true << false << 5 << 100 << int(No) << true << E_FAIL;
        QTest::newRow("every change, escape") << true << false << 5 << 100 << int(Escape) << true << E_FAIL;
        QTest::newRow("every change, from none") << true << false << 0 << 7 << int(Yes) << true << S_OK;
        QTest::newRow("every change, to none") << true << true << 7 << 0 << int(No) << true << E_FAIL;
        QTest::newRow("source to source, yes") << false << true << 5 << 100 << int(Yes) << true << S_OK;
        QTest::newRow("source to source, escape") << false << true << 5 << 100 << int(Escape) << true << E_FAIL;
        QTest::newRow("source to source, from none") << false << true << 0 << 7 << int(No) << false << S_OK;
        QTest::newRow("source to source, to none") << false << true << 7 << 0 << int(No) << false << S_OK;
        QTest::newRow("never") << false << false << 5 << 100 << int(No) << false << S_OK;
    }

    void confirmation()
    {
        QFETCH(bool, askEvery);
        QFETCH(bool, askSourceToSource);
        QFETCH(int, oldValue);
        QFETCH(int, newValue);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(HRESULT, result);
        ConfirmFixture f;
        f.setAsk(askEvery, askSourceToSource);
        // The form owns the popup, so it needs no delete. Element 135 together with the index 2
        // given to PatchConfirm makes the OMNIOUT3 in the expected text.
        auto *popup = new CPopup_orbix(&f.form);
        popup->setElementId(135);
        auto *confirm = new PatchConfirm(&f.model, &f.form, 2);
        // Must exist before confirm is called, because that call returns only once the box has
        // been answered.
        BoxAnswerer box([answer](QMessageBox *box) {
            if (answer == Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                clickButton(box, answer == Yes ? QStringLiteral("&Yes") : QStringLiteral("&No"));
        });
        QCOMPARE(confirm->confirm(popup, oldValue, newValue), result);
        QCOMPARE(box.shown, asked ? 1 : 0);
        if (!asked)
            return;
        QCOMPARE(box.caption, QStringLiteral("Confirmation"));
        // With No as the default, pressing Return without reading keeps the old patch.
        QCOMPARE(box.defaultButton, QStringLiteral("&No"));
        QCOMPARE(box.text,
                 QStringLiteral("Change Patch?\n[OMNIOUT3] : %1 -> %2")
                     .arg(CValueTexts_orbix::text(17, oldValue), CValueTexts_orbix::text(17, newValue)));
    }

    void questionTextOfSlotOutput()
    {
        ConfirmFixture f;
        f.setAsk(true, false);
        auto *popup = new CPopup_orbix(&f.form);
        popup->setElementId(128);
        // The slot comes from the index given to PatchConfirm, the output from the popup's
        // parameter number. Index 3 and number 15, both counted from 0, give S4-16.
        popup->setParameterNumber(15);
        PatchConfirm confirm(&f.model, &f.form, 3);
        BoxAnswerer box([](QMessageBox *box) { clickButton(box, QStringLiteral("&Yes")); });
        QCOMPARE(confirm.confirm(popup, 37, 2000), S_OK);
        QCOMPARE(box.shown, 1);
        // 2000 is no entry of the table: its name is empty, nothing is read past the list.
        QCOMPARE(box.text, QStringLiteral("Change Patch?\n[S4-16] : CH1 -> "));
    }

    void unknownPortAsksWithEmptyBrackets()
    {
        ConfirmFixture f;
        f.setAsk(true, false);
        auto *popup = new CPopup_orbix(&f.form);
        // Element 129 belongs to no port, so its name is empty. The question is asked all the
        // same, and a No still refuses the change.
        popup->setElementId(129);
        PatchConfirm confirm(&f.model, &f.form, 0);
        BoxAnswerer box([](QMessageBox *box) { clickButton(box, QStringLiteral("&No")); });
        QCOMPARE(confirm.confirm(popup, 1, 2), E_FAIL);
        QCOMPARE(box.text, QStringLiteral("Change Patch?\n[] : MIX1 -> MIX2"));
    }

    // Without a model, preferences or a popup that asks, the change is applied unasked.
    void appliesWithoutQuestion_data()
    {
        // Each row takes away exactly one of the three things the question needs, so a failing row
        // names the missing check.
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<bool>("withPreferences");
        QTest::addColumn<bool>("senderIsPopup");
        QTest::newRow("no model") << false << true << true;
        QTest::newRow("no preferences") << true << false << true;
        QTest::newRow("sender is no popup") << true << true << false;
    }

    void appliesWithoutQuestion()
    {
        QFETCH(bool, withModel);
        QFETCH(bool, withPreferences);
        QFETCH(bool, senderIsPopup);
        ConfirmFixture f;
        // Both flags are on, so the preferences themselves give no reason to stay silent. The
        // box's absence can only come from what the row takes away.
        f.setAsk(true, true);
        if (!withPreferences)
            f.model.registerMidiPort(nullptr, nullptr, 0, nullptr);
        // The cast gives both branches the same pointer type, which the conditional operator
        // requires. The form owns either widget.
        QWidget *sender = senderIsPopup ? static_cast<QWidget *>(new CPopup_orbix(&f.form)) : new QWidget(&f.form);
        PatchConfirm confirm(withModel ? &f.model : nullptr, &f.form, 0);
        // Answers No, so a box that should not open would also turn the expected S_OK into a
        // refusal instead of blocking the run.
        BoxAnswerer box([](QMessageBox *box) { clickButton(box, QStringLiteral("&No")); });
        QCOMPARE(confirm.confirm(sender, 5, 6), S_OK);
        QCOMPARE(box.shown, 0);
    }
};

QTEST_MAIN(tst_OutputPortHelpers)
#include "tst_outputporthelpers.moc"

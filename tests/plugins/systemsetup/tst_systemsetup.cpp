// The System Setup dialog as the editor runs it: the ports it lists and selects, what OK
// and Cancel write and select again, colours and device ids outside the table, the Fast
// Sync switch without a codec, Set Default, and the layout as a user sees it.
#include "systemsetupfixture.h"

#include <scriptedpromptprovider.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>

#include <taddonentry.h>

#include <cstring>
#include <memory>

namespace {

// Gives the texts in row order, so one comparison with a QStringList checks count, order and
// wording together.
QStringList itemsOf(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

} // namespace

// Makes a list of ports usable as a data column, because addColumn() and QFETCH find a column's
// type through Qt's meta type system.
Q_DECLARE_METATYPE(QList<Port>)

class tst_SystemSetup : public QObject
{
    Q_OBJECT

private slots:
    void inputPorts_data();
    void inputPorts();
    void colorsAndDeviceIds_data();
    void colorsAndDeviceIds();
    void cancelSelectsTheSavedPortsAgain();
    void fastSyncWithoutCodec();
    void setDefault_data();
    void setDefault();
    void returnNeverSavesTheDefaults_data();
    void returnNeverSavesTheDefaults();
    void screenshot();
    void entryRecord_data();
    void entryRecord();
    void setDefaultConnectedOnce_data();
    void setDefaultConnectedOnce();
};

// The columns fall into three parts: what is saved and listed, what the dialog shows, and what OK
// stores. items and currentItem are compared before choose is applied, so a row that picks another
// port still names the item that was current on opening.
void tst_SystemSetup::inputPorts_data()
{
    QTest::addColumn<QList<Port>>("listed");
    // A null id means that the proxy has no port selected, and the saved port then decides the
    // current item.
    QTest::addColumn<QUuid>("proxyCurrent");
    QTest::addColumn<QString>("savedPort");
    // Kept as a QVariant because an invalid value (no name stored) and a null string are different
    // results, and the rows below tell them apart.
    QTest::addColumn<QVariant>("savedName");
    QTest::addColumn<int>("choose"); // -1: keep the item the dialog made current
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("currentItem");
    QTest::addColumn<QString>("storedPort");
    QTest::addColumn<QVariant>("storedName");

    const QList<Port> two{{kPortA, QStringLiteral("Port A")}, {kPortB, QStringLiteral("Port B")}};
    // Choosing Not Assigned stores the text of a null id, not an empty text.
    const QString none = QUuid().toString();
    QTest::newRow("the saved port listed, the proxy has none")
        << two << QUuid() << kPortB.toString() << QVariant() << -1 << QStringList{"Not Assigned", "Port A", "Port B"}
        << "Port B" << kPortB.toString() << QVariant("Port B");
    // The proxy wins over the preferences: Port B is saved, Port A is shown, and OK then stores
    // Port A although the user chose nothing.
    QTest::newRow("the proxy's port before the saved one")
        << two << kPortA << kPortB.toString() << QVariant() << -1 << QStringList{"Not Assigned", "Port A", "Port B"}
        << "Port A" << kPortA.toString() << QVariant("Port A");
    // Only the marker is cut from the item text. The blank before it stays, so "ORBIX <[Inp]>" is
    // listed as "ORBIX " with a trailing blank, while the stored name keeps the marker.
    QTest::newRow("the marker shown without, stored with")
        << QList<Port>{{kPortA, QStringLiteral("ORBIX <[Inp]>")}} << QUuid() << kPortA.toString() << QVariant() << -1
        << QStringList{"Not Assigned", "ORBIX "} << "ORBIX " << kPortA.toString() << QVariant("ORBIX <[Inp]>");
    // A name that is nothing but the marker would leave an empty item, so the port's id is shown
    // instead. The port keeps its row, and Port B after it is still stored with its own id and
    // name.
    QTest::newRow("an empty name mid-list is listed by its id")
        << QList<Port>{{kPortA, QStringLiteral("<[Inp]>")}, {kPortB, QStringLiteral("Port B")}} << QUuid()
        << kPortB.toString() << QVariant() << -1 << QStringList{"Not Assigned", kPortA.toString(), "Port B"} << "Port B"
        << kPortB.toString() << QVariant("Port B");
    // A saved port that is not in the list gets an extra item at the end. With no name to show,
    // the text after "N/A - " is the id, and OK must give back the null string and not that text.
    QTest::newRow("an unlisted port without a name, kept by OK")
        << two << QUuid() << kGone.toString() << QVariant(QString()) << -1
        << QStringList{"Not Assigned", "Port A", "Port B", "N/A - " + kGone.toString()} << "N/A - " + kGone.toString()
        << kGone.toString() << QVariant(QString());
    // The prefix "N/A - " belongs to the display only: the item reads "N/A - Studio B", the name
    // stored by OK is again "Studio B".
    QTest::newRow("an unlisted port with its name, kept by OK")
        << two << QUuid() << kGone.toString() << QVariant("Studio B") << -1
        << QStringList{"Not Assigned", "Port A", "Port B", "N/A - Studio B"} << "N/A - Studio B" << kGone.toString()
        << QVariant("Studio B");
    // Row 0 is Not Assigned. Port A is current until the test chooses row 0, and OK then stores
    // the null id and removes the name, which is why an invalid QVariant is expected.
    QTest::newRow("Not Assigned clears") << two << QUuid() << kPortA.toString() << QVariant() << 0
                                         << QStringList{"Not Assigned", "Port A", "Port B"} << "Port A" << none
                                         << QVariant();
    // Row 2 is Port B, since Not Assigned takes row 0 and the listed ports follow from row 1.
    QTest::newRow("another port chosen") << two << QUuid() << none << QVariant() << 2
                                         << QStringList{"Not Assigned", "Port A", "Port B"} << "Not Assigned"
                                         << kPortB.toString() << QVariant("Port B");
}

// Takes one row through opening, an optional choice and OK. A failed QCOMPARE in the lambda
// returns from the lambda only, so the checks after run() are still made and can report failures
// that follow from the first.
void tst_SystemSetup::inputPorts()
{
    QFETCH(QList<Port>, listed);
    QFETCH(QUuid, proxyCurrent);
    QFETCH(QString, savedPort);
    QFETCH(QVariant, savedName);
    QFETCH(int, choose);
    QFETCH(QStringList, items);
    QFETCH(QString, currentItem);
    QFETCH(QString, storedPort);
    QFETCH(QVariant, storedName);

    Fixture f;
    // false names the input side and true the output side. In the preferences the input port has
    // its id under key 8 and its name under key 11.
    f.port.list(false, listed);
    f.port.current[0] = proxyCurrent;
    f.prefs.sets[0][8] = savedPort;
    f.prefs.sets[0][11] = savedName;
    f.run(
        [&](QDialog *dialog) {
            auto *combo = dialog->findChild<QComboBox *>("combobox_inp_item");
            QCOMPARE(itemsOf(combo), items);
            QCOMPARE(combo->currentText(), currentItem);
            // Any row from 0 up is chosen as a user would choose it; -1 tests what OK does with
            // the item the dialog selected itself.
            if (choose >= 0)
                combo->setCurrentIndex(choose);
        },
        true);
    QCOMPARE(f.prefs.sets[0].value(8).toString(), storedPort);
    QCOMPARE(f.prefs.sets[0].value(11), storedName);
    // The ports now saved are selected on the proxy and the port registered again.
    QCOMPARE(f.port.selections.constLast().first, QUuid::fromString(storedPort));
    // Both lists are compared whole, so a second registration or metering call during the run
    // would fail here as well.
    QCOMPARE(f.model.registered, QList<TMIDIProxyInOut_orbix *>{&f.port});
    QCOMPARE(f.model.meteringCalls, QList<bool>{true});
}

// Nothing is changed in the dialog in these rows. Where the stored value differs from the saved
// one, loading it into the controls and reading it back made the difference.
void tst_SystemSetup::colorsAndDeviceIds_data()
{
    QTest::addColumn<QList<int>>("savedColor");
    QTest::addColumn<int>("savedDeviceId");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<int>>("storedColor");
    QTest::addColumn<int>("storedDeviceId");
    // The device id is kept one below the number shown: device 4 is saved as 3. The colour is
    // found in row 2 and comes back unchanged.
    QTest::newRow("a listed colour, device 4") << QList<int>{255, 102, 0} << 3 << 2 << QList<int>{255, 102, 0} << 3;
    // A colour without a row selects row 0, and OK then writes the colour of row 0, {172, 168,
    // 153}, over the saved one.
    QTest::newRow("the unlisted last colour") << QList<int>{1, 102, 51} << 0 << 0 << QList<int>{172, 168, 153} << 0;
    // The id 8 has no place in the dialog either and comes back as 0.
    QTest::newRow("a colour of no row, device 9") << QList<int>{1, 2, 3} << 8 << 0 << QList<int>{172, 168, 153} << 0;
}

void tst_SystemSetup::colorsAndDeviceIds()
{
    QFETCH(QList<int>, savedColor);
    QFETCH(int, savedDeviceId);
    QFETCH(int, row);
    QFETCH(QList<int>, storedColor);
    QFETCH(int, storedDeviceId);
    Fixture f;
    // The three parts of the colour lie under the consecutive keys 23, 24 and 25.
    for (int i = 0; i < 3; ++i)
        f.prefs.sets[0][23 + i] = savedColor[i];
    f.prefs.sets[0][0] = savedDeviceId;
    f.run(
        [&](QDialog *dialog) {
            QCOMPARE(dialog->findChild<QComboBox *>("systemColorCombo")->currentIndex(), row);
            // The count is the same for a colour that has no row: unlike an unlisted port, it gets
            // no extra item.
            QCOMPARE(dialog->findChild<QComboBox *>("systemColorCombo")->count(), 8);
        },
        true);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.prefs.sets[0].value(23 + i).toInt(), storedColor[i]);
    QCOMPARE(f.prefs.sets[0].value(0).toInt(), storedDeviceId);
}

void tst_SystemSetup::cancelSelectsTheSavedPortsAgain()
{
    Fixture f;
    f.port.list(false, {{kPortA, QStringLiteral("Port A")}});
    f.port.list(true, {{kPortB, QStringLiteral("Port B")}});
    f.prefs.sets[0][8] = kPortA.toString();
    f.prefs.sets[0][9] = kPortB.toString();
    // A copy of the whole set, so that a change under any key shows up in the comparison after
    // Cancel.
    const auto before = f.prefs.sets[0];
    f.run(
        [&](QDialog *dialog) {
            // Row 0 is Not Assigned, so the dialog now differs from the saved input port as well
            // as from the saved metering switch.
            dialog->findChild<QComboBox *>("combobox_inp_item")->setCurrentIndex(0);
            dialog->findChild<QCheckBox *>("level_meter_mode")->setChecked(false);
        },
        false);
    QCOMPARE(f.prefs.sets[0], before);
    // Once when the model was attached (after the refresh), once after the dialog.
    QCOMPARE(f.services.refreshes, 1);
    // Input first, output second. Both selections must be this pair; a null input id would mean
    // that the choice made before Cancel had reached the proxy.
    const std::pair<QUuid, QUuid> saved{kPortA, kPortB};
    QCOMPARE(f.port.selections, (QList<std::pair<QUuid, QUuid>>{saved, saved}));
    // The ports are selected twice, but the port is registered only once.
    QCOMPARE(f.model.registered.size(), 1);
    // Metering follows the saved switch, not the one the user turned off.
    QCOMPARE(f.model.meteringCalls, QList<bool>{true});
}

void tst_SystemSetup::fastSyncWithoutCodec()
{
    Fixture f;
    f.services.codec = nullptr;
    // The switch is saved as on, so that the checks can tell a disabled switch that keeps its
    // state from one that is cleared.
    f.prefs.sets[0][14] = 1;
    f.run(
        [&](QDialog *dialog) {
            auto *fastSync = dialog->findChild<QCheckBox *>("sync_fast_mode");
            QVERIFY(!fastSync->isEnabled());
            QVERIFY(fastSync->isChecked());
            // Hidden, and still carried through.
            QVERIFY(dialog->findChild<QGroupBox *>("console_device_id")->isHidden());
            QVERIFY(dialog->findChild<QGroupBox *>("ss_wc_group")->isHidden());
            QVERIFY(dialog->findChild<QGroupBox *>("buttonGroup11")->isHidden());
        },
        true);
    // OK reads the check box although it is disabled. A user without a codec must not lose the
    // saved setting by pressing OK.
    QCOMPARE(f.prefs.sets[0].value(14).toInt(), 1);
    QCOMPARE(f.prefs.sets[0].value(10).toInt(), 1);

    // With a codec the switch is offered, and the codec is released at once.
    Fixture g;
    // A second fixture is needed because the first has had its codec taken away.
    g.run([](QDialog *dialog) { QVERIFY(dialog->findChild<QCheckBox *>("sync_fast_mode")->isEnabled()); }, false);
    QCOMPARE(g.codec.count, 0);
}

void tst_SystemSetup::setDefault_data()
{
    QTest::addColumn<bool>("secondSet");
    QTest::addColumn<HRESULT>("saveResult");
    QTest::addColumn<QString>("text");
    // The missing second set and the failed save share one message, which is compared to the
    // letter, so a change of wording has to be made in both places.
    const QString failed = QStringLiteral("Unexpected error occured!?\n\nYou Default Preferences may be incorrect.");
    QTest::newRow("saved") << true << S_OK << "Your Default Preferences were changed successfully.";
    QTest::newRow("no second value set") << false << S_OK << failed;
    // Here the second set exists and is written, and only the save reports an error.
    QTest::newRow("saving fails") << true << E_FAIL << failed;
}

// Changes two controls, presses Set Default and then leaves with Cancel, which separates the two
// targets: the defaults must hold the changed values while the current preferences stay as they
// were.
void tst_SystemSetup::setDefault()
{
    QFETCH(bool, secondSet);
    QFETCH(HRESULT, saveResult);
    QFETCH(QString, text);
    Fixture f;
    f.prefs.secondSetAvailable = secondSet;
    f.prefs.saveResult = saveResult;
    f.port.list(false, {{kPortA, QStringLiteral("Port A")}});
    const auto before = f.prefs.sets[0];
    // Made before the dialog runs, so that the message raised by the click is recorded here.
    ScriptedPromptProvider prompts;
    f.run(
        [&](QDialog *dialog) {
            dialog->findChild<QCheckBox *>("level_meter_mode")->setChecked(false);
            // Port A is the only listed input and so stands in row 1, after Not Assigned.
            dialog->findChild<QComboBox *>("combobox_inp_item")->setCurrentIndex(1);
            dialog->findChild<QPushButton *>("buttonSetDefault")->click();
        },
        false);
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().first().caption, QStringLiteral("ORBIX"));
    QCOMPARE(prompts.messages().first().text, text);
    // Only OK changes the current preferences.
    QCOMPARE(f.prefs.sets[0], before);
    // Holds in the failing rows too: the preferences are not left on the second set.
    QCOMPARE(f.prefs.second, false);
    // Depends on the second set alone, not on the save result: the values are written there before
    // a failing save is reported.
    if (secondSet) {
        // Key 22 is the level meter switch, turned off above.
        QCOMPARE(f.prefs.sets[1].value(22).toInt(), 0);
        QCOMPARE(f.prefs.sets[1].value(8).toString(), kPortA.toString());
        // No control used in this test belongs to key 1025, so the defaults hold more than the
        // values just changed.
        QCOMPARE(f.prefs.sets[1].value(1025).toString(), QStringLiteral("/sessions"));
    }
    // The settings are looked at only after a full success. They are read through a QSettings of
    // their own, so the check sees what was really written there: key 22 as the text "0".
    if (saveResult == S_OK && secondSet) {
        QSettings settings(QSettings::UserScope, QStringLiteral("orbix.org"), QStringLiteral("orbix"));
        QCOMPARE(settings.value("/preferences/enum22").toString(), QStringLiteral("0"));
    }
}

void tst_SystemSetup::returnNeverSavesTheDefaults_data()
{
    QTest::addColumn<QString>("focus"); // empty: where the dialog puts it
    QTest::addColumn<int>("result");
    QTest::newRow("as opened: Cancel") << QString() << int(QDialog::Rejected);
    // Set Default is itself a button and has the focus here, yet Return has to end in OK.
    QTest::newRow("on Set Default") << "buttonSetDefault" << int(QDialog::Accepted);
    QTest::newRow("on the colours") << "systemColorCombo" << int(QDialog::Accepted);
    QTest::newRow("on Fast Sync") << "sync_fast_mode" << int(QDialog::Accepted);
}

// Return presses Cancel, where the tab order starts, or OK from a control that is no
// button; never Set Default, which saves the defaults.
void tst_SystemSetup::returnNeverSavesTheDefaults()
{
    QFETCH(QString, focus);
    QFETCH(int, result);
    Fixture f;
    const auto before = f.prefs.sets[0];
    ScriptedPromptProvider prompts;
    f.run(
        [&](QDialog *dialog) {
            // setFocus() gives a widget the keyboard focus only in an active window, so the test
            // waits for that first.
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            if (focus.isEmpty())
                QCOMPARE(dialog->focusWidget(), dialog->findChild<QPushButton *>("buttonCancel"));
            else
                dialog->findChild<QWidget *>(focus)->setFocus();
            // The key goes to the focused widget and not to the dialog, because the widget gets
            // the first chance to act on it, as with a real key press.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            QVERIFY(dialog->isHidden());
            QCOMPARE(dialog->result(), result);
        },
        false);
    // Set Default raises a message whether it succeeds or fails, so no message and an empty second
    // set together show that it was not pressed.
    QCOMPARE(prompts.messages().size(), 0);
    QCOMPARE(f.prefs.sets[1].size(), 0);
    // Only Cancel promises an unchanged set; OK writes the controls back.
    if (result == QDialog::Rejected)
        QCOMPARE(f.prefs.sets[0], before);
}

void tst_SystemSetup::screenshot()
{
    // ORBIX_SYSTEMSETUP_PNG=/tmp/setup.png: the dialog with two ports and an unlisted one.
    Fixture f;
    f.port.list(false, {{kPortA, QStringLiteral("ORBIX Port 1 <[Inp]>")}, {kPortB, QStringLiteral("Studio In")}});
    f.port.list(true, {{kPortB, QStringLiteral("ORBIX Port 1 <[Out]>")}});
    // The saved output is not among the listed outputs, and key 12 holds its name as key 11 does
    // for the input, so the picture includes an "N/A" item.
    f.prefs.sets[0][9] = kGone.toString();
    f.prefs.sets[0][12] = QStringLiteral("Desk B");
    f.prefs.sets[0][23] = 255;
    f.prefs.sets[0][24] = 102;
    f.prefs.sets[0][25] = 0;
    f.run(
        [&](QDialog *dialog) {
            // As high as what it shows: no empty band between the groups and the buttons.
            const auto *colors = dialog->findChild<QWidget *>(QStringLiteral("groupBox2"));
            const auto *ok = dialog->findChild<QWidget *>(QStringLiteral("buttonOk"));
            QVERIFY(colors && ok);
            // Both positions are mapped to the dialog because the two widgets may have different
            // parents. With the lower edge of the group at 300 and the top of OK at 330 the band
            // is 30 and passes; 41 would fail.
            const int band = ok->mapTo(dialog, QPoint(0, 0)).y() - colors->mapTo(dialog, QPoint(0, colors->height())).y();
            QVERIFY2(band <= 40, qPrintable(QString::number(band)));
            QVERIFY(dialog->height() <= 370);
            QVERIFY(dialog->width() >= 400);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("System Setup"));
            QVERIFY(dialog->isModal());
            const QImage shot = dialog->grab().toImage();
            QVERIFY(!shot.isNull());
            // Only the saving depends on the variable; the layout checks above run each time.
            const QString path = qEnvironmentVariable("ORBIX_SYSTEMSETUP_PNG");
            if (!path.isEmpty())
                QVERIFY(shot.save(path));
        },
        false);
}

void tst_SystemSetup::entryRecord_data()
{
    // Ids the plug-in object is asked for: only 1 is its entry and its window.
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("menuPath");
    QTest::addColumn<int>("menuOrder");
    QTest::addColumn<int>("itemOrder");
    QTest::addColumn<int>("flags");
    // Single instance, a separator before, a modal dialog.
    QTest::newRow("System Setup") << 1 << true << "System Setup"
                                  << "&File[/]System Setup..." << 100 << 500 << 0x0B;
    // 0 and 2 are the neighbours of the real id, and 0x4001 is 0x4000 + 1, which a lookup that
    // dropped the high bits would take for 1.
    for (int id : {0, 2, -1, 0x4001})
        QTest::addRow("id %d", id) << id << false << QString() << QString() << 0 << 0 << 0;
}

void tst_SystemSetup::entryRecord()
{
    QFETCH(int, id);
    QFETCH(bool, exists);
    Fixture f;
    QCOMPARE(f.addOn->getEntryCount(nullptr), 1);
    // S_FALSE is neither of the two expected results, so the comparison also proves that
    // getEntry() wrote one.
    HRESULT result = S_FALSE;
    TAddOnEntry *entry = f.addOn->getEntry(id, &result);
    QCOMPARE(entry != nullptr, exists);
    QCOMPARE(result, exists ? S_OK : E_FAIL);
    if (entry) {
        QUuid classId;
        // The entry has its own type for the class id. Its bytes are copied into a QUuid so that
        // it can be compared with the id's text form.
        std::memcpy(static_cast<void *>(&classId), &entry->classId, sizeof classId);
        QCOMPARE(classId, QUuid(QStringLiteral("{04C8E12A-0FF5-4A81-A648-10E8AA1B826D}")));
        // The strings are held by pointer and may be null, which counts as empty here.
        QTEST(entry->caption ? *entry->caption : QString(), "caption");
        QTEST(entry->menuPath ? *entry->menuPath : QString(), "menuPath");
        QCOMPARE(entry->shortcut ? entry->shortcut->toString() : QString(), QString());
        QTEST(int(entry->menuOrder), "menuOrder");
        QTEST(int(entry->itemOrder), "itemOrder");
        QTEST(int(entry->flags), "flags");
        QCOMPARE(QByteArray(entry->tag), QByteArray());
        // The entry goes back to the object that handed it out, and nothing may read it after
        // this.
        QCOMPARE(f.addOn->freeEntry(entry), S_OK);
    }

    result = S_FALSE;
    // The caller owns the window. Being declared after the fixture, it is destroyed before the
    // add-on and the model it came from.
    std::unique_ptr<QWidget> window(f.addOn->createEditor(id, &result));
    QCOMPARE(window != nullptr, exists);
    QCOMPARE(result, exists ? S_OK : E_FAIL);
    if (window)
        QVERIFY(qobject_cast<QDialog *>(window.get()));
}

void tst_SystemSetup::setDefaultConnectedOnce_data()
{
    // However often the model is attached, one press of Set Default writes the defaults once.
    QTest::addColumn<int>("attach");
    QTest::newRow("once") << 1;
    QTest::newRow("the model again after none") << 2;
    QTest::newRow("another model after it") << 3;
}

void tst_SystemSetup::setDefaultConnectedOnce()
{
    QFETCH(int, attach);
    Fixture f;
    // The second model shares port, preferences and services with the first, so saves counts what
    // either of them writes.
    Model other;
    other.port = &f.port;
    other.prefs = &f.prefs;
    other.services = &f.services;
    // A value of 1 leaves the fixture's own list of attachments in place.
    if (attach == 2)
        f.attachments = {&f.model, nullptr, &f.model};
    else if (attach == 3)
        f.attachments = {&f.model, &other};
    ScriptedPromptProvider prompts;
    f.run([](QDialog *dialog) { dialog->findChild<QPushButton *>("buttonSetDefault")->click(); }, false);
    // A connection made again at each attachment would turn the one click into two saves and two
    // messages.
    QCOMPARE(f.prefs.saves, 1);
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().first().text, QStringLiteral("Your Default Preferences were changed successfully."));
}

QTEST_MAIN(tst_SystemSetup)
#include "tst_systemsetup.moc"

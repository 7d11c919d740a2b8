/*
 * Drives the surround window and the pairing dialog on the GUI thread against a simulated console.
 * Fixture supplies the plug-in, the console link and the window; a test sets values from the
 * console's side or clicks a control, then compares widgets, console values and undo history.
 * Modal dialogs block the click that opens them, so the answer is arranged beforehand, through
 * whenModal() for real dialogs or ScriptedPromptProvider for questions. Channels, buses and modes
 * count from 0, while mixes and channel labels count from 1.
 */
#include "surroundwindowsupport.h"

#include <scriptedpromptprovider.h>

#include <surroundconfirm.h>

#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <csurround_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <iconsolememapi.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace SurroundWindowTest;

namespace {

bool samePicture(const QPixmap &shown, const char *name)
{
    const QPixmap expected = NS_Utilities::loadPixmap(QString::fromLatin1(name));
    // A picture that fails to load must not count as equal, or two empty images would pass as a
    // match.
    return !expected.isNull() && shown.toImage() == expected.toImage();
}

QPixmap framePicture(QWidget *frame)
{
    // The frame's picture is set as the texture of its Window brush, so it is read from the
    // palette and not grabbed from the screen.
    return frame->palette().brush(QPalette::Window).texture();
}

QList<int> speakerStates(const std::array<StateDisplayWidget_orbix *, Surround::kSpeakers> &speakers)
{
    QList<int> states;
    for (StateDisplayWidget_orbix *speaker : speakers)
        states.append(speaker->value());
    return states;
}

// Names the picture each button shows by comparing it with every candidate file. "?" means none
// matched, so a wrong picture shows up as a readable difference between two lists.
QStringList positionPictures(const std::array<COnOffButton_orbix *, Surround::kSpeakers> &buttons)
{
    static const char *const kLabels[] = {"--", "l", "r", "c", "s", "ls", "rs", "bs"};
    QStringList names;
    for (COnOffButton_orbix *button : buttons) {
        QString found = QStringLiteral("?");
        for (const char *label : kLabels) {
            const QByteArray name = QByteArray("brev_srnd_srnd_nsw_") + label + ".png";
            if (samePicture(button->combinedImage(), name.constData()))
                found = QString::fromLatin1(label);
        }
        names.append(found);
    }
    return names;
}

// The mix bus (1-16) of a send address of channel, or 0 for none.
int mixOf(COnOffButton_orbix *button, int channel)
{
    // The channel is written as two upper-case hex digits. For channel 4 the address
    // "04kInputToMix/kMix9On" loses its prefix and the closing "On", which leaves 9.
    const QString prefix = QString::asprintf("%02XkInputToMix/kMix", channel);
    const QString address = button->namedAddress();
    if (!address.startsWith(prefix) || !address.endsWith(QLatin1String("On")))
        return 0;
    return address.mid(prefix.size()).chopped(2).toInt();
}

} // namespace

class tst_SurroundWindow : public QObject
{
    Q_OBJECT

private slots:
    void theWindowAndItsDialog()
    {
        Fixture f;
        HRESULT result = E_FAIL;
        QPointer<QWidget> widget = f.addOn->createEditor(1, &result);
        auto *window = dynamic_cast<SurroundIEditorExtensions *>(widget.data());
        QVERIFY(window);
        f.windows.append(window);
        QCOMPARE(result, S_OK);
        QCOMPARE(window->objectName(), QStringLiteral("Surround"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Surround Editor"));
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->size(), QSize(708, 423));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVariant data;
        // The window accepts both calls although the variant is empty. The pairing dialog below
        // refuses both.
        QCOMPARE(window->savePrivateData(&data), S_OK);
        QCOMPARE(window->restorePrivateData(&data), S_OK);
        QCOMPARE(window->execute(), E_NOTIMPL);
        IGenericEditorPluginInterface_orbix *owner = nullptr;
        QCOMPARE(window->getAddOn(&owner), S_OK);
        QCOMPARE(owner, f.addOn);
        // A null out pointer is answered with E_FAIL and not written through.
        QCOMPARE(window->getAddOn(nullptr), E_FAIL);
        // Straight from createEditor() the button is on, which does not yet say anything about a
        // pair. After f.open() and a selection, thePairButtonPairsAndBreaks() finds it off.
        QVERIFY(window->pair_button->isOn());

        QPointer<QWidget> dialog = f.addOn->createEditor(2, &result);
        auto *pairing = qobject_cast<PairingIEditorExtensions *>(dialog.data());
        QVERIFY(pairing);
        QCOMPARE(result, S_OK);
        QCOMPARE(pairing->windowTitle(), QStringLiteral("CHANNEL PAIRING"));
        QVERIFY(pairing->isModal());
        QCOMPARE(pairing->pairAddress(), QStringLiteral("FEkInputPair/kPair"));
        QCOMPARE(pairing->savePrivateData(&data), E_FAIL);
        QCOMPARE(pairing->restorePrivateData(&data), E_FAIL);
        QCOMPARE(pairing->getAddOn(&owner), E_FAIL);
        // owner still held the plug-in from the window's call above, so the failing call must have
        // cleared it.
        QVERIFY(!owner);
        delete dialog.data();
    }

    void thePairingDialogNeedsTheModel()
    {
        // Made without the fixture, so that initialise() is never called and the plug-in has no
        // model. The reference has to be released by hand.
        IGenericEditorPluginInterface_orbix *addOn = orbix_factory();
        HRESULT result = S_OK;
        QVERIFY(!addOn->createEditor(2, &result));
        QCOMPARE(result, E_FAIL);
        addOn->Release();
    }

    // 24 watchers of the bus assignments; a second model of the same changes nothing.
    void watchersAndASecondSetMemAPI()
    {
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        QVERIFY(window);
        // Collects only the notifiers on bus assignments, as the window may have others. The list
        // is sorted because findChildren() follows the order of the object tree, which is not what
        // is tested.
        const auto busWatchers = [window] {
            QStringList addresses;
            for (CSimpleNotifier_orbix *notifier : window->findChildren<CSimpleNotifier_orbix *>()) {
                if (notifier->namedAddress().contains(QLatin1String("kSetupSurrBusAssign")))
                    addresses.append(notifier->namedAddress());
            }
            addresses.sort();
            return addresses;
        };
        QStringList expected;
        // Three surround modes with eight buses each give the 24 addresses. Stereo has no
        // assignment to watch.
        for (const char *assign : {"kSurr31BusAssign", "kSurr51BusAssign", "kSurr61BusAssign"}) {
            for (int bus = 0; bus < 8; ++bus)
                expected.append(QString::asprintf("%02XkSetupSurrBusAssign/%s", bus, assign));
        }
        expected.sort();
        QCOMPARE(busWatchers(), expected);

        f.selectChannel(6);
        QCOMPARE(Fixture::boundElement(window), 6);
        CValueRangeProxy_orbix *proxy = window->selectionProxy;
        // The total number of children catches anything made a second time, also objects that the
        // address list does not cover.
        const int children = int(window->findChildren<QObject *>().size());
        QCOMPARE(window->setMemAPI(&f.link.model), S_OK);
        QCOMPARE(window->selectionProxy, proxy);
        QCOMPARE(Fixture::boundElement(window), 6);
        QCOMPARE(int(window->findChildren<QObject *>().size()), children);
        QCOMPARE(busWatchers(), expected);
    }

    // A pair starts on an even channel, so the left side is the selected channel with its lowest
    // bit cleared: 4 and 5 both give 4, and 63 gives 62.
    void theSelectedChannelBindsThePair_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("leftLabel");
        QTest::addColumn<QString>("rightLabel");
        QTest::newRow("4") << 4 << 4 << "CH5"
                           << "CH6";
        QTest::newRow("5") << 5 << 4 << "CH5"
                           << "CH6";
        QTest::newRow("63") << 63 << 62 << "RTN4L"
                            << "RTN4R";
    }
    void theSelectedChannelBindsThePair()
    {
        QFETCH(int, channel);
        QFETCH(int, left);
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.selectChannel(channel);
        QCOMPARE(Fixture::boundElement(window), left);
        QCOMPARE(int(window->surround_left->elementIndex()), left);
        QCOMPARE(int(window->surround_right->elementIndex()), left + 1);
        QCOMPARE(int(window->left_dial_div->elementIndex()), left);
        QCOMPARE(int(window->right_dial_div->elementIndex()), left + 1);
        // The surround and pattern links act on the selected channel itself.
        QCOMPARE(int(window->link_button->elementIndex()), channel);
        for (COnOffButton_orbix *button : window->patt_link_buttons)
            QCOMPARE(int(button->elementIndex()), channel);
        // Unlike the link buttons, the link display follows the left channel of the pair: with
        // channel 5 selected the buttons are on 5 and the display on 4.
        QCOMPARE(int(window->patt_link_display->elementIndex()), left);
        QTEST(window->left_ch_label->text(), "leftLabel");
        QTEST(window->left_ch_id->text(), "leftLabel");
        QTEST(window->right_ch_label->text(), "rightLabel");
        QCOMPARE(window->channel_select_popup->currentRawSelection(), channel);
        QCOMPARE(window->pendingChannelChanges.load(), 0);

        // The next arrow stops at the last input channel.
        QCOMPARE(window->selectionProxy->maximum(), 63);
        window->next_channel_button->click();
        // From 4 the arrow goes to 5; from 63 it stays at 63, because the proxy's maximum is the
        // last input channel.
        QCOMPARE(window->selectionProxy->value(), std::min(channel + 1, 63));
        // The arrow moves the selection in the model too, not just in the window.
        QCOMPARE(f.link.model.getValue(kKeySelect, kKeySelectIn, 0, 0, 0), std::min(channel + 1, 63));
    }

    void theSelectorListsTheInputChannels()
    {
        Fixture f;
        // Set before the window opens, so the window has to read the current selection itself and
        // cannot wait for a change to be reported.
        f.fromConsole(kKeySelect, kKeySelectIn, 0, 9);
        SurroundIEditorExtensions *window = f.open();
        // Opened on the console's channel, the selector included.
        QCOMPARE(window->channel_select_popup->currentRawSelection(), 9);
        // Channel 9 is the right half of its pair, so the window binds to 8 while the selector
        // shows 9.
        QCOMPARE(Fixture::boundElement(window), 8);
        QCOMPARE(window->left_surr_display->text(), CSurround_orbix::positionText(0, 0));
        // Forces the list to be built now, so that it can be read without opening the popup.
        window->channel_select_popup->forceDynamicListRecreation(0);
        const auto entries = window->channel_select_popup->entries();
        QCOMPARE(entries.size(), 64);
        QCOMPARE(entries.last().first, 63);
        // Any other popup keeps its list.
        const qsizetype modes = window->surround_mode_popup->entries().size();
        // The handler may be told of other popups. It has to check which one it got, or the modes
        // would be replaced by channels.
        window->handle_dynamicListCreated(window->surround_mode_popup);
        QCOMPARE(window->surround_mode_popup->entries().size(), modes);
    }

    void thePairButtonShowsTheFlag_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("on");
        QTest::newRow("paired") << 1 << true;
        QTest::newRow("not paired") << 0 << false;
        // Only 1 means paired. A test for a non-zero flag would wrongly show 2 as a pair.
        QTest::newRow("any other value") << 2 << false;
    }
    void thePairButtonShowsTheFlag()
    {
        QFETCH(int, flag);
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        window->handle_pairModeChange(flag);
        QTEST(window->pair_button->isOn(), "on");
    }

    // The pair button pairs and unpairs in the model and the console alike.
    void thePairButtonPairsAndBreaks()
    {
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.setSurround(3, 0, {0, 1, 2, 3, 4, 5, 6, 7});
        // Channel 1 is the right half, so the pair made below is channels 0 and 1, shown as CH1
        // and CH2.
        f.selectChannel(1);
        QVERIFY(!window->pair_button->isOn());
        // The left channel gets a position of its own from the console. The click on the front
        // left button then moves it from 30 to -63.
        f.link.console.setValue(inputSurround(), 0, 0, 30);
        f.link.pump();
        // An edit of the user's, which making the pair takes out of the history.
        window->left_position_buttons[0]->click();
        IConsoleMemAPI *console = f.link.model.consoleMemAPI(0);
        QVERIFY(console->canUndo());

        QString leftToRight;
        // This has to be set up before the click, because the click does not return until the
        // dialog has been answered.
        whenModal([&leftToRight](QWidget *modal) {
            auto *dialog = qobject_cast<PairingIEditorExtensions *>(modal);
            QVERIFY(dialog);
            leftToRight = dialog->left2right_button->text();
            dialog->left2right_button->click();
        });
        window->pair_button->click();
        QCOMPARE(f.services.opened, QList<int>{2});
        QCOMPARE(leftToRight, QStringLiteral("CH1 -> CH2"));
        QCOMPARE(f.link.console.value(inputPair(), 0, 0), 1);
        QCOMPARE(f.link.console.value(inputPair(), 0, 1), 1);
        // Left to right copies the left channel's settings: channel 1 now has the -63 that the
        // position button gave channel 0.
        QCOMPARE(f.link.console.value(inputSurround(), 0, 1), -63);
        QVERIFY(window->pair_button->isOn());
        QVERIFY(!console->canUndo());
        // The dialog is deleted later and not at once, so the pending deletions are sent before
        // checking that it has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.services.dialog);

        // Pairing emptied the undo history. A new edit gives it something to lose, so the check
        // after the break means something.
        window->left_position_buttons[2]->click();
        QVERIFY(console->canUndo());
        ScriptedPromptProvider prompts;
        // Answer 0 is the first button, Yes.
        prompts.buttonAnswers = {0};
        window->pair_button->click();
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.messages().first().text, QStringLiteral("Break Pair? (CH1-CH2)"));
        QCOMPARE(f.link.console.value(inputPair(), 0, 0), 0);
        QCOMPARE(f.link.console.value(inputPair(), 0, 1), 0);
        QVERIFY(!window->pair_button->isOn());
        // Breaking leaves the history.
        QVERIFY(console->canUndo());
    }

    void thePairButtonWithoutADialog_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("opened");
        // Channel 48 gets no dialog at all: the click has no effect and entry 2 is never opened.
        QTest::newRow("channel 48") << 48 << QString() << QList<int>{};
        QTest::newRow("cancel") << 6 << "cancel_button" << QList<int>{2};
    }
    void thePairButtonWithoutADialog()
    {
        QFETCH(int, channel);
        QFETCH(QString, answer);
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.setSurround(3, 0, {0, 1, 2, 3, 4, 5, 6, 7});
        f.selectChannel(channel);
        // An edit made beforehand fills the history, so the last check can tell that a click which
        // pairs nothing also clears nothing.
        window->left_position_buttons[0]->click();
        // Without an expected dialog nothing is arranged, since there would be no modal widget to
        // answer.
        if (!answer.isEmpty()) {
            whenModal([answer](QWidget *modal) { modal->findChild<QPushButton *>(answer)->click(); });
        }
        // The count of what the console has received shows that not even an unchanged value was
        // sent.
        const int sent = f.link.console.receivedCount();
        window->pair_button->click();
        QTEST(f.services.opened, "opened");
        QVERIFY(!window->pair_button->isOn());
        QCOMPARE(f.link.console.receivedCount(), sent);
        QVERIFY(f.link.model.consoleMemAPI(0)->canUndo());
    }

    // The selection moving while the editor makes the dialog changes nothing: the channel
    // checked is the channel paired.
    void theChannelCheckedIsTheChannelPaired()
    {
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.selectChannel(2);
        // Moves the selection to channel 50 between the check of channel 2 and the dialog. Reading
        // the selection again afterwards would pair 50 and 51 instead of 2 and 3.
        f.services.whileOpening = [&f] {
            f.link.model.setValue(kKeySelect, kKeySelectIn, 0, 50, 0, 1);
        };
        whenModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("resetBoth_button"))->click(); });
        window->pair_button->click();
        QCOMPARE(f.link.console.value(inputPair(), 0, 2), 1);
        QCOMPARE(f.link.console.value(inputPair(), 0, 3), 1);
        QCOMPARE(f.link.console.value(inputPair(), 0, 50), 0);
        QCOMPARE(f.link.console.value(inputPair(), 0, 51), 0);
    }

    // Each edit of the window is one undo step.
    void eachEditIsOneUndoStep_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("element");
        QTest::newRow("position button") << "position" << inputSurround() << 0 << 4;
        QTest::newRow("drag") << "drag" << inputSurround() << 1 << 4;
        QTest::newRow("dial") << "dial" << inputSurround() << 7 << 5;
        QTest::newRow("bus button") << "bus" << moduleOf("kInputToMix") << 0 << 4;
        // In group 0 with the roles in order, bus 5 carries the LFE in 5-1 mode, so the right LFE
        // button switches parameter 5 of channel 5.
        QTest::newRow("LFE button") << "lfe" << moduleOf("kInputToMix") << 5 << 5;
        QTest::newRow("confirmed mode") << "mode" << surroundMode() << 0 << 0;
    }
    void eachEditIsOneUndoStep()
    {
        QFETCH(QString, edit);
        QFETCH(int, module);
        QFETCH(int, parameter);
        QFETCH(int, element);
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.selectChannel(4);
        f.setSurround(2, 0, {0, 1, 2, 3, 4, 5, 6, 7});
        IConsoleMemAPI *console = f.link.model.consoleMemAPI(0);
        // The selection and the mode came from the console's side, and such changes are no undo
        // steps. The history is therefore empty before the edit.
        QVERIFY(!console->canUndo());
        const int before = f.link.console.value(module, parameter, element);
        ScriptedPromptProvider prompts;
        // Only the mode change asks a question; the other edits leave this Yes unused.
        prompts.buttonAnswers = {0};
        if (edit == QLatin1String("position")) {
            window->left_position_buttons[0]->click();
        } else if (edit == QLatin1String("drag")) {
            CSurround_orbix *panner = window->surround_left;
            const QPoint centre = panner->rect().center();
            QTest::mousePress(panner, Qt::LeftButton, {}, centre);
            // Two moves within one press and release have to make one step. If each move were
            // recorded, the single undo below would stop halfway.
            QTest::mouseMove(panner, centre + QPoint(0, 30));
            QTest::mouseMove(panner, centre + QPoint(0, 60));
            QTest::mouseRelease(panner, Qt::LeftButton, {}, centre + QPoint(0, 60));
        } else if (edit == QLatin1String("dial")) {
            QTest::keyClick(window->right_dial_div_lfe, Qt::Key_Up);
        } else if (edit == QLatin1String("bus")) {
            window->left_bus_buttons[0]->click();
        } else if (edit == QLatin1String("lfe")) {
            window->right_lfe_button->click();
        } else {
            // One key press goes from 5-1 to 6-1, which needs the confirmation arranged above.
            QTest::keyClick(window->surround_mode_popup, Qt::Key_Down);
        }
        QVERIFY(f.link.console.value(module, parameter, element) != before);
        QCOMPARE(f.link.model.undoRedo(true), S_OK);
        QCOMPARE(f.link.console.value(module, parameter, element), before);
        // The first undo brought the old value back, and nothing may be left after it. Together
        // these two checks prove exactly one step.
        QVERIFY(!console->canUndo());
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("surround");
        QTest::addColumn<bool>("rear");
        QTest::addColumn<bool>("lfe");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QList<int>>("speakers");
        QTest::addColumn<QString>("frame");
        // The pictures and speaker states run top left, top centre, top right, then the bottom row
        // in the same order. "--" marks a position without a speaker, such as bottom centre in
        // 5-1.
        const QStringList none{"--", "--", "--", "--", "--", "--"};
        QTest::newRow("stereo") << 0 << false << false << false << none << QList<int>{2, 2, 2, 3, 3, 3}
                                << "brev_srnd_bak_knob_stereo.png";
        QTest::newRow("3-1") << 1 << true << false << false << QStringList{"l", "c", "r", "--", "s", "--"}
                             << QList<int>{0, 0, 0, 3, 1, 3} << "brev_srnd_bak_knob_3-1.png";
        QTest::newRow("5-1") << 2 << true << false << true << QStringList{"l", "c", "r", "ls", "--", "rs"}
                             << QList<int>{0, 0, 0, 1, 3, 1} << "brev_srnd_bak_knob_5-1.png";
        QTest::newRow("6-1") << 3 << true << true << true << QStringList{"l", "c", "r", "ls", "bs", "rs"}
                             << QList<int>{0, 0, 0, 1, 1, 1} << "brev_srnd_bak_knob_6-1.png";
        // A mode outside 0 to 3 has to fall back to stereo and must not index past the tables.
        QTest::newRow("4 counts as stereo")
            << 4 << false << false << false << none << QList<int>{2, 2, 2, 3, 3, 3} << "brev_srnd_bak_knob_stereo.png";
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, surround);
        QFETCH(bool, rear);
        QFETCH(bool, lfe);
        QFETCH(QStringList, pictures);
        QFETCH(QList<int>, speakers);
        QFETCH(QString, frame);
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        // Every role of 6-1 on a bus of its own: the LFE has a bus in 5-1 and 6-1. The
        // console holds no mode above 3: the form is told such a mode directly.
        f.setSurround(mode > 3 ? 0 : mode, 0, {0, 1, 2, 3, 4, 5, 6, 7});
        if (mode > 3)
            window->stereoModeChange(mode);

        QCOMPARE(window->surround_left->isEnabled(), surround);
        QCOMPARE(window->surround_right->isEnabled(), surround);
        QCOMPARE(window->link_button->isEnabled(), surround);
        // isHidden() reports whether the widget itself was hidden, so the check does not depend on
        // the window being on the screen.
        QCOMPARE(window->link_button->isHidden(), !surround);
        QCOMPARE(window->patt_link_display->isHidden(), !surround);
        for (COnOffButton_orbix *button : window->patt_link_buttons)
            QCOMPARE(button->isEnabled(), surround);
        for (QWidget *divergence : std::initializer_list<QWidget *>{window->left_dial_div, window->left_div_display,
                                                                    window->right_dial_div, window->right_div_display})
            QCOMPARE(divergence->isEnabled(), surround);
        for (QWidget *control : std::initializer_list<QWidget *>{window->left_dial_div_rear, window->left_divr_display,
                                                                 window->left_link_button, window->right_dial_div_rear,
                                                                 window->right_divr_display, window->right_link_button})
            QCOMPARE(control->isEnabled(), rear);
        for (QWidget *control : std::initializer_list<QWidget *>{window->left_dial_div_lfe, window->left_lfe_display,
                                                                 window->right_dial_div_lfe, window->right_lfe_display})
            QCOMPARE(control->isEnabled(), lfe);
        // The LFE button also needs a bus that carries the LFE. The role list above gives it one
        // in both modes that have an LFE.
        QCOMPARE(window->left_lfe_button->isEnabled(), lfe);
        QVERIFY(samePicture(framePicture(window->div_left_frame), frame.toLatin1().constData()));
        QVERIFY(samePicture(framePicture(window->div_right_frame), frame.toLatin1().constData()));
        QCOMPARE(positionPictures(window->left_position_buttons), pictures);
        QCOMPARE(positionPictures(window->right_position_buttons), pictures);
        for (COnOffButton_orbix *button : window->left_position_buttons)
            QCOMPARE(button->isEnabled(), surround);
        QCOMPARE(speakerStates(window->left_speakers), speakers);
        QCOMPARE(speakerStates(window->right_speakers), speakers);
    }

    void busButtons_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("group");
        // The entry at index n is the role carried by bus n. A button's mix is group * 8 + n + 1,
        // with n the bus that has its role.
        QTest::addColumn<QList<int>>("roles");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QList<int>>("mixes"); // tl, tc, tr, bl, bc, br, then LFE; 0: none
        QTest::newRow("5-1, group 1, channel 4")
            << 2 << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7} << 4 << QList<int>{9, 13, 10, 11, 0, 12, 14};
        QTest::newRow("5-1, group 0, channel 5 on the right")
            << 2 << 0 << QList<int>{5, 4, 3, 2, 1, 0, 7, 7} << 5 << QList<int>{6, 2, 5, 4, 0, 3, 1};
        QTest::newRow("3-1, group 0") << 1 << 0 << QList<int>{3, 2, 1, 0, 9, 9, 9, 9} << 0
                                      << QList<int>{4, 2, 3, 0, 1, 0, 0};
        QTest::newRow("6-1, no bus carries Bs or LFE")
            << 3 << 0 << QList<int>{0, 1, 2, 3, 4, 9, 9, 9} << 2 << QList<int>{1, 5, 2, 3, 0, 4, 0};
    }
    void busButtons()
    {
        QFETCH(int, mode);
        QFETCH(int, group);
        QFETCH(QList<int>, roles);
        QFETCH(int, channel);
        QFETCH(QList<int>, mixes);
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.selectChannel(channel);
        f.setSurround(mode, group, roles);
        // Odd channels are the right half of a pair, so the expected addresses are on the
        // right-hand buttons.
        const bool right = channel & 1;
        const auto &buses = right ? window->right_bus_buttons : window->left_bus_buttons;
        for (int position = 0; position < Surround::kSpeakers; ++position) {
            COnOffButton_orbix *button = buses[std::size_t(position)];
            const int mix = mixes.at(position);
            // The flat array holds the left buttons at 0 to 5 and the right ones at 6 to 11, in
            // the same order of positions.
            QCOMPARE(window->busButtons[std::size_t(right ? 6 + position : position)], button);
            QCOMPARE(mixOf(button, channel), mix);
            if (mix == 0) {
                // Nothing switched: no address, and disabled.
                QVERIFY(button->namedAddress().isEmpty());
                QVERIFY(!button->isEnabled());
            } else {
                QVERIFY(button->isEnabled());
                QCOMPARE(int(button->elementIndex()), channel);
            }
        }
        COnOffButton_orbix *lfe = right ? window->right_lfe_button : window->left_lfe_button;
        QCOMPARE(mixOf(lfe, channel), mixes.at(6));
        QCOMPARE(lfe->isEnabled(), mixes.at(6) != 0);
        if (mixes.at(6) == 0)
            QVERIFY(lfe->namedAddress().isEmpty());

        // A bus button switches the send of the channel to the bus carrying its role.
        COnOffButton_orbix *front = buses[std::size_t(Surround::kFrontLeft)];
        const int mix = mixOf(front, channel);
        front->click();
        // Mixes count from 1 and parameters from 0. The front left has a bus in every row, so mix
        // - 1 is never negative.
        QCOMPARE(f.link.console.value(moduleOf("kInputToMix"), mix - 1, channel), 1);
    }

    void positionButtons_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // Both axes run from -63 to 63, with y at -63 for the front row. The order is that of the
        // position buttons.
        const int corners[6][2] = {{-63, -63}, {0, -63}, {63, -63}, {-63, 63}, {0, 63}, {63, 63}};
        const char *names[6] = {"tl", "tc", "tr", "bl", "bc", "br"};
        for (int side = 0; side < 2; ++side) {
            for (int p = 0; p < 6; ++p) {
                QTest::addRow("%s_set_%s", side ? "right" : "left", names[p])
                    << bool(side) << p << corners[p][0] << corners[p][1];
            }
        }
    }
    void positionButtons()
    {
        QFETCH(bool, right);
        QFETCH(int, position);
        QFETCH(int, x);
        QFETCH(int, y);
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.selectChannel(8);
        // In 6-1 every position has a speaker, so all six buttons of a side can be tested.
        f.setSurround(3, 0, {0, 1, 2, 3, 4, 5, 6, 7});
        CSurround_orbix *panner = right ? window->surround_right : window->surround_left;
        const int channel = right ? 9 : 8;
        // A starting point that none of the buttons sets, so that both the move and its undo can
        // be seen.
        panner->setXY(10, 20);
        QCOMPARE(f.link.console.value(inputSurround(), 0, channel), 10);
        const auto &buttons = right ? window->right_position_buttons : window->left_position_buttons;
        buttons[std::size_t(position)]->click();
        QCOMPARE(panner->x(), x);
        QCOMPARE(panner->y(), y);
        QCOMPARE(f.link.console.value(inputSurround(), 0, channel), x);
        QCOMPARE(f.link.console.value(inputSurround(), 1, channel), y);
        QTRY_COMPARE(window->right_surr_display->text().isEmpty() && window->left_surr_display->text().isEmpty(),
                     false);

        // One undo puts the panner back.
        QCOMPARE(f.link.model.undoRedo(true), S_OK);
        QCOMPARE(panner->x(), 10);
        // x and y are two console values but one step: a single undo has to bring back both.
        QCOMPARE(panner->y(), 20);
        QCOMPARE(f.link.console.value(inputSurround(), 0, channel), 10);
    }

    void theModeQuestion_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("mode");
        QTest::newRow("yes") << QList<int>{0} << 2;
        // Answer 1 is No and leaves 3-1, mode 1, in place. Yes goes on to mode 2.
        QTest::newRow("no") << QList<int>{1} << 1;
    }
    void theModeQuestion()
    {
        QFETCH(QList<int>, answers);
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.setSurround(1, 0, {0, 1, 2, 3, 4, 5, 6, 7});
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers = answers;
        QTest::keyClick(window->surround_mode_popup, Qt::Key_Down);
        QCOMPARE(prompts.messages().size(), 1);
        const ScriptedPromptProvider::Prompt asked = prompts.messages().first();
        QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
        QCOMPARE(asked.text, QStringLiteral("Change Surround Mode?"));
        QCOMPARE(asked.buttons, (QStringList{"&Yes", "&No"}));
        QCOMPARE(asked.defaultButton, 1);
        // Both the default and the escape button are No, so neither Return nor Escape changes the
        // mode by accident.
        QCOMPARE(asked.escapeButton, 1);
        QCOMPARE(asked.parent.data(), window->surround_mode_popup);
        QTEST(f.link.console.value(surroundMode(), 0, 0), "mode");
        // The popup has already moved on when the question is asked. After No it has to go back to
        // the console's mode.
        QTEST(window->surround_mode_popup->currentRawSelection(), "mode");
    }

    // Qt's own question box: Return and Escape both answer No.
    void theModeQuestionByKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("escape") << int(Qt::Key_Escape);
    }
    void theModeQuestionByKey()
    {
        QFETCH(int, key);
        QWidget sender;
        // Used directly, without a window or a console, as only the keys of the question box
        // matter here.
        PopupIConfirmUserAction confirm(&sender);
        QString shown;
        whenModal([&shown, key](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                shown = box->text();
            QTest::keyClick(modal, Qt::Key(key));
        });
        // E_FAIL is the refusal. Without a ScriptedPromptProvider the real box opens, so the key
        // press has to be arranged before this call blocks.
        QCOMPARE(confirm.confirm(&sender, 0, 3), E_FAIL);
        QCOMPARE(shown, QStringLiteral("Change Surround Mode?"));
    }

    void aHeldDragDelaysTheRebinding()
    {
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        f.setSurround(3, 0, {0, 1, 2, 3, 4, 5, 6, 7});
        f.selectChannel(2);
        QCOMPARE(Fixture::boundElement(window), 2);
        CSurround_orbix *panner = window->surround_left;
        // The button stays down until the release further below. Rebinding meanwhile would take
        // the panner to another channel under the user's hand.
        QTest::mousePress(panner, Qt::LeftButton, {}, panner->rect().center());
        QVERIFY(panner->userInteractionActive());

        // Watches the timer that tries the postponed rebinding again.
        QSignalSpy retries(window->channelChangeRetry, &QTimer::timeout);
        f.selectChannel(10);
        f.selectChannel(12);
        QVERIFY(window->channelChangeRetry->isActive());
        QCOMPARE(window->channelChangeRetry->interval(), Surround::kDragRetryDelay);
        // Two timeouts show that the timer goes on for as long as the drag is held and does not
        // give up after one try.
        QTRY_VERIFY(retries.size() >= 2);
        QVERIFY(window->channelChangeRetry->isActive());
        QCOMPARE(Fixture::boundElement(window), 2);

        QTest::mouseRelease(panner, Qt::LeftButton, {}, panner->rect().center());
        // The window goes straight to 12, the latest selection; channel 10 was passed over during
        // the drag.
        QTRY_COMPARE(Fixture::boundElement(window), 12);
        QVERIFY(!window->channelChangeRetry->isActive());
        QCOMPARE(window->pendingChannelChanges.load(), 0);
    }

    void changesBeforeTheCallRunRebindOnce()
    {
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        // The reports are pumped on the GUI thread, one channel at a time. The last one, 10, is
        // even and so is itself the element bound.
        for (int channel = 1; channel <= 10; ++channel) {
            f.link.console.setValue(kKeySelect, kKeySelectIn, 0, channel);
            f.link.pump();
        }
        // Without the application server the call is made at once on the GUI thread.
        QCOMPARE(Fixture::boundElement(window), 10);
        QCOMPARE(window->pendingChannelChanges.load(), 0);
    }
    // The window in each mode, the mode question, the pairing dialog naming two channels
    // and the break question, bound to the simulated console; written out with
    // ORBIX_SURROUND_PNG=<base>.png.
    void screenshotBoundToTheConsole()
    {
        Fixture f;
        f.link.console.setName(moduleOf("kNameInputChannel"), 0, 4, QStringLiteral("Vox L"));
        f.link.console.setName(moduleOf("kNameInputChannel"), 0, 5, QStringLiteral("Vox R"));
        f.link.console.setValue(inputSurround(), 0, 4, -40);
        f.link.console.setValue(inputSurround(), 1, 4, -30);
        f.link.console.setValue(inputSurround(), 0, 5, 45);
        f.link.console.setValue(inputSurround(), 1, 5, 20);
        f.link.console.setValue(inputSurround(), 4, 4, 30);
        f.link.console.setValue(inputSurround(), 7, 5, 50);
        f.link.console.setValue(moduleOf("kInputToMix"), 0, 4, 1);
        // The names, positions and sends are on the console before the window opens, so the first
        // picture already shows them.
        f.link.pump();
        SurroundIEditorExtensions *window = f.open();
        // Selecting the right half still shows the pair 4 and 5, the two channels named above.
        f.selectChannel(5);
        QList<QImage> modes;
        for (int mode = 0; mode < Surround::kModes; ++mode) {
            f.setSurround(mode, 0, {0, 1, 2, 3, 4, 5, 6, 7});
            modes.append(window->grab().toImage());
        }
        // Stereo and 6-1 must look different, which shows that the pictures were taken after the
        // mode had reached the widgets.
        QVERIFY(modes.at(0) != modes.at(3));

        // Qt's own boxes and the dialog, grabbed while they show.
        QImage question, pairing, breaking;
        whenModal([&question](QWidget *modal) {
            // The box has to be grabbed before the key closes it.
            question = modal->grab().toImage();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QTest::keyClick(window->surround_mode_popup, Qt::Key_Up);
        QTRY_VERIFY(!question.isNull());
        // Key_Up asked to go from 6-1 to 5-1; Escape answered No, so the mode is still 3. The
        // grabs of the dialogs below thus show 6-1 behind them.
        QCOMPARE(f.link.console.value(surroundMode(), 0, 0), 3);
        whenModal([&pairing](QWidget *modal) {
            pairing = modal->grab().toImage();
            modal->findChild<QPushButton *>(QStringLiteral("left2right_button"))->click();
        });
        window->pair_button->click();
        QTRY_VERIFY(!pairing.isNull());
        QVERIFY(window->pair_button->isOn());
        whenModal([&breaking](QWidget *modal) {
            breaking = modal->grab().toImage();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        window->pair_button->click();
        QTRY_VERIFY(!breaking.isNull());
        // Escape answers No to the break question as well, and the pair stays.
        QVERIFY(window->pair_button->isOn());

        const QString target = qEnvironmentVariable("ORBIX_SURROUND_PNG");
        // The checks above always run. Only the files depend on the variable.
        if (target.isEmpty())
            return;
        // The ending is removed so that a suffix can be put before it: "page.png" gives
        // "page-stereo.png", "page-question.png" and so on.
        const QString base = target.endsWith(QLatin1String(".png")) ? target.chopped(4) : target;
        const char *names[] = {"stereo", "3-1", "5-1", "6-1"};
        for (int mode = 0; mode < Surround::kModes; ++mode)
            QVERIFY(modes.at(mode).save(base + QStringLiteral("-%1.png").arg(QLatin1String(names[mode]))));
        QVERIFY(question.save(base + QStringLiteral("-question.png")));
        QVERIFY(pairing.save(base + QStringLiteral("-pairing.png")));
        QVERIFY(breaking.save(base + QStringLiteral("-break.png")));
    }
};

QTEST_MAIN(tst_SurroundWindow)
#include "tst_surroundwindow.moc"

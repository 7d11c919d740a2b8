// The output port attenuation window and its slot output panels against the console
// model: what they show and what they write, and a screenshot of both modes bound to the simulated console. Set
// ORBIX_OUTPUTPORT_PNG to a file name to keep the pictures (<name>-output.png and <name>-slot.png).
#include "consolelink.h"
#include "outputporttestsupport.h"

#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <ctextslider_orbix.h>
#include <nsutilities.h>
#include <patchsources.h>
#include <taddonentry.h>

#include <QApplication>
#include <QFrame>
#include <QMessageBox>
#include <QStackedWidget>
#include <QTimer>

using namespace OutputPortTest;

// Each test builds its own plug-in object, model and window, so the class holds no state and the
// tests can run in any order. Sources written before open() test what the window reads when it is
// bound; sources written afterwards test what it does with the model's reports. Edits go the other
// way: a pick is fed to the window or a slot panel, and the test reads the model's elements, the
// popup and the name label back together. A source lives in one of two elements, input channels or
// other sources, and most of the patch tests are about keeping that pair, the popup and the label
// in agreement. Functions ending in _data supply the rows that the test of the same name fetches.
class tst_OutputPortAtt : public QObject
{
    Q_OBJECT

private slots:
    // Goes through the plug-in's interface without binding a model, from the entry to the window's
    // deletion. Entries and editors are numbered from 1, so 0 and 2 are the two neighbours that
    // have to be refused.
    void plugInOffersOneWindow()
    {
        AddOn addOn;
        IGenericEditorPluginInterface_orbix *object = addOn.object;
        // The result is preset to a value the call must not leave behind, here and before the
        // failing calls below. Without that, a call that never wrote its result could pass on the
        // value left by the one before.
        HRESULT result = E_UNEXPECTED;
        QCOMPARE(object->getEntryCount(&result), 1);
        QCOMPARE(result, S_OK);
        for (int index : {0, 2}) {
            result = S_OK;
            QVERIFY(!object->getEntry(index, &result));
            QCOMPARE(result, E_FAIL);
        }
        TAddOnEntry *entry = object->getEntry(1, &result);
        QVERIFY(entry);
        QCOMPARE(*entry->caption, QStringLiteral("OutputPortAtt"));
        QCOMPARE(*entry->menuPath, QStringLiteral("&Windows[/]System[/]Output Port Att"));
        QCOMPARE(entry->menuOrder, 300);
        QCOMPARE(entry->itemOrder, 1400);
        QCOMPARE(entry->flags, kEntrySingleInstance);
        // The entry carries the class id in swapped byte order, so comparing it with the plain
        // constant would fail.
        QVERIFY(entry->classId == swapGuidByteOrder(kOutputPortAttClassId));
        QCOMPARE(object->freeEntry(entry), S_OK);

        result = S_OK;
        QVERIFY(!object->createEditor(2, &result));
        QCOMPARE(result, E_FAIL);
        result = S_OK;
        QVERIFY(!object->getEditorExtensions(nullptr, &result));
        QCOMPARE(result, E_FAIL);

        // The QPointer turns null when the window is destroyed, which is how the last check of
        // this test can see the deletion without touching a dangling pointer.
        QPointer<QWidget> window = object->createEditor(1, &result);
        QVERIFY(window);
        IEditorExtensions_orbix *extensions = object->getEditorExtensions(window, &result);
        QVERIFY(extensions);
        QCOMPARE(object->showEditorPage(window, 5), S_OK);
        IGenericEditorPluginInterface_orbix *owner = nullptr;
        QCOMPARE(extensions->getAddOn(&owner), S_OK);
        QCOMPARE(owner, object);
        QCOMPARE(extensions->getAddOn(nullptr), E_FAIL);
        QVariant data;
        QCOMPARE(extensions->savePrivateData(&data), E_FAIL);
        QCOMPARE(extensions->restorePrivateData(&data), E_FAIL);
        QCOMPARE(extensions->execute(), E_NOTIMPL);
        QCOMPARE(window->size(), QSize(941, 436));
        window->show();
        window->close();
        // Closing the window only schedules its deletion. No event loop runs inside the test, so
        // the deferred delete has to be delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    // Walks through both modes by clicking the two mode buttons, and checks that exactly one
    // button is on after a change of mode and that frames and slot panels follow it.
    void opensInOutputMode()
    {
        WindowFixture f;
        f.open();
        OutputPortAtt *w = f.window;
        // isVisible() is true only when the widget and all its parents are shown. Without this
        // call the checks for visible parts would fail, and those for hidden parts would pass for
        // the wrong reason.
        w->show();
        QVERIFY(child<COnOffButton_orbix>(w, "displayModeOutput")->isOn());
        QVERIFY(!child<COnOffButton_orbix>(w, "displayModeSlot")->isOn());
        QCOMPARE(w->displayMode(), int(OutputPortAtt::OutputMode));
        QVERIFY(child<QFrame>(w, "frameB")->isVisible());
        QCOMPARE(child<QLabel>(w, "mixOutLabel")->text(), QStringLiteral("OMNI OUT"));
        for (const char *hidden : {"frameA", "frameC", "frameD"})
            QVERIFY2(!child<QFrame>(w, hidden)->isVisible(), hidden);
        for (int slot = 0; slot < 4; ++slot)
            QVERIFY(!f.panel(slot)->isVisible());

        QTest::mouseClick(child<COnOffButton_orbix>(w, "displayModeSlot"), Qt::LeftButton);
        QCOMPARE(w->displayMode(), int(OutputPortAtt::SlotMode));
        QVERIFY(child<COnOffButton_orbix>(w, "displayModeSlot")->isOn());
        QVERIFY(!child<COnOffButton_orbix>(w, "displayModeOutput")->isOn());
        QVERIFY(!child<QFrame>(w, "frameB")->isVisible());
        QVERIFY(f.panel(0)->isVisible());
        QCOMPARE(f.panel(0)->parentWidget(), child<QFrame>(w, "slotAttPlaceholder1"));
        // Mapping the panel's own origin into the window gives its position whatever frames lie
        // between them.
        QCOMPARE(f.panel(0)->mapTo(w, QPoint()), QPoint(11, 87));
        for (int slot = 1; slot < 4; ++slot) {
            QVERIFY(f.panel(slot)->isVisible());
            // The panels are 232 pixels apart: slots 2, 3 and 4 start at 243, 475 and 707, and
            // slot 1 at 243 - 232 = 11, the value checked above.
            QCOMPARE(f.panel(slot)->mapTo(w, QPoint()), QPoint(243 + 232 * (slot - 1), 87));
        }

        // The pressed button stays on.
        QTest::mouseClick(child<COnOffButton_orbix>(w, "displayModeSlot"), Qt::LeftButton);
        QVERIFY(child<COnOffButton_orbix>(w, "displayModeSlot")->isOn());
        QTest::mouseClick(child<COnOffButton_orbix>(w, "displayModeOutput"), Qt::LeftButton);
        QCOMPARE(w->displayMode(), int(OutputPortAtt::OutputMode));
        QVERIFY(child<QFrame>(w, "frameB")->isVisible());
        // A mode number outside the two known ones is ignored, and the window stays in the mode it
        // had.
        w->setDisplayMode(7);
        QCOMPARE(w->displayMode(), int(OutputPortAtt::OutputMode));
    }

    // Every port's phase and level, by the address its control was bound with.
    void portsAreBound_data()
    {
        QTest::addColumn<int>("slot"); // -1: the window's own controls
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        // The two hex digits that open an address are the port number. OMNI outputs run from 0x09,
        // so OMNI 24 is 0x09 + 23 = 0x20, and the rows for the other outputs pick single ports
        // from the ranges around them.
        QTest::newRow("OMNI 1 phase") << -1 << "mix1Phase"
                                      << "09kSetupOutPortPhase/kPhase" << 0x09;
        QTest::newRow("OMNI 24 level") << -1 << "mix24AttLevel"
                                       << "20kSetupOutPortAttLevel/kOutPortLevel" << 0x20;
        QTest::newRow("2TR D2L phase") << -1 << "d2TrOut2LPhase"
                                       << "6BkSetupOutPortPhase/kPhase" << 0x6B;
        QTest::newRow("2TR D3R level") << -1 << "d2TrOut3RAttLevel"
                                       << "6EkSetupOutPortAttLevel/kOutPortLevel" << 0x6E;
        QTest::newRow("matrix 8 level") << -1 << "matrix8AttLevel"
                                        << "28kSetupOutPortAttLevel/kOutPortLevel" << 0x28;
        QTest::newRow("stereo B right phase") << -1 << "stereoOutBRPhase"
                                              << "03kSetupOutPortPhase/kPhase" << 0x03;
        QTest::newRow("monitor centre phase") << -1 << "monitorCPhase"
                                              << "06kSetupOutPortPhase/kPhase" << 0x06;
        QTest::newRow("cue right level") << -1 << "cueRAttLevel"
                                         << "08kSetupOutPortAttLevel/kOutPortLevel" << 0x08;
        // Slot ports start at 0x29 with 16 to a slot: 0x29 + 16 * slot + output, both counted from
        // 0. Slot 1 output 11 gives 0x29 + 10 = 0x33, and slot 4 output 15 gives 0x29 + 48 + 14 =
        // 0x67.
        QTest::newRow("slot 1 output 11") << 0 << "outPortAttLevel11"
                                          << "33kSetupOutPortAttLevel/kOutPortLevel" << 0x33;
        QTest::newRow("slot 3 output 1") << 2 << "phase1"
                                         << "49kSetupOutPortPhase/kPhase" << 0x49;
        QTest::newRow("slot 3 output 16") << 2 << "outPortAttLevel16"
                                          << "58kSetupOutPortAttLevel/kOutPortLevel" << 0x58;
        QTest::newRow("slot 2 output 1") << 1 << "outPortAttLevel1"
                                         << "39kSetupOutPortAttLevel/kOutPortLevel" << 0x39;
        QTest::newRow("slot 4 output 15") << 3 << "phase15"
                                          << "67kSetupOutPortPhase/kPhase" << 0x67;
    }

    // Finds a control by its object name, compares its binding with the row, then changes the
    // port's value from the console side and expects the control to show it. This catches a
    // control with the right address that is not connected to the model.
    void portsAreBound()
    {
        QFETCH(int, slot);
        QFETCH(QString, control);
        QFETCH(QString, address);
        QFETCH(int, port);
        WindowFixture f;
        f.open();
        // The four slot panels use the same control names, such as phase1, so the search has to
        // start at the panel the row names. Searching from the window could return the control of
        // another slot.
        QWidget *parent = slot < 0 ? static_cast<QWidget *>(f.window) : f.panel(slot);
        // The binding is a second base class of the control, reached by a cross cast from QWidget.
        // The cast gives null both for a missing control and for one that has no binding.
        auto *proxy = dynamic_cast<TMemProxy_orbix *>(parent->findChild<QWidget *>(control));
        QVERIFY(proxy);
        QCOMPARE(proxy->namedAddress().toUpper(), address.toUpper());
        QCOMPARE(int(proxy->elementIndex()), port);
        QCOMPARE(proxy->memAPI(), &f.model);
        // A console change shows on the control.
        const int element = proxy->elementId();
        // The value must differ from the control's resting state to prove anything: 1 switches a
        // phase button on, and -4 lies within the -9 to 0 range of the levels.
        const int shown = control.contains(QLatin1String("phase"), Qt::CaseInsensitive) ? 1 : -4;
        QCOMPARE(f.fromConsole(element, 0, port, shown), S_OK);
        if (auto *button = dynamic_cast<COnOffButton_orbix *>(proxy))
            QVERIFY(button->isOn());
        else
            QCOMPARE(dynamic_cast<CTextSlider_orbix *>(proxy)->value(), shown);
    }

    void levelsAreWholeNumbersUpToZero()
    {
        WindowFixture f;
        f.open();
        const QList<CTextSlider_orbix *> sliders = f.window->findChildren<CTextSlider_orbix *>();
        // One slider for each output: 24 OMNI, 6 two-track, 8 matrix, 4 stereo, 3 monitor, 2 cue
        // and 64 slot outputs make 111, which matches the port numbers 0x00 to 0x6E. A new group
        // of outputs has to be added to this sum.
        QCOMPARE(sliders.size(), 24 + 6 + 8 + 4 + 3 + 2 + 4 * 16);
        for (CTextSlider_orbix *slider : sliders) {
            QCOMPARE(slider->minValue(), -9);
            QCOMPARE(slider->maxValue(), 0);
            QCOMPARE(slider->rangeDiv(), 1);
            QVERIFY(slider->isEditable());
        }
        CTextSlider_orbix *level = f.window->omniAttSlider(0);
        f.fromConsole(level->elementId(), 0, level->elementIndex(), -7);
        QCOMPARE(level->displayText(), QStringLiteral("-7"));
    }

    // What the popups and labels show when the window opens.
    void showsTheModelsSources_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("output");
        QTest::addColumn<int>("inputSource");
        QTest::addColumn<int>("otherSource");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("nameAddress");
        // The name follows the kind of source, and only input channels are green. Within the run
        // tested here, input 37 is CH1, so 40 is CH4 and its name address starts with 03, the
        // channel counted from 0. Source 100 also names an input, CH8, but does not follow that
        // sum.
        QTest::newRow("OMNI 1, input 8") << int(Omni) << 0 << 0 << 100 << 0 << 100 << "CH8" << kGreen
                                         << "07kNameInputChannel/kNameShort";
        QTest::newRow("OMNI 2, none") << int(Omni) << 1 << 0 << 0 << 0 << 0 << "" << kPink << "";
        QTest::newRow("OMNI 5, mix 5") << int(Omni) << 4 << 0 << 0 << 5 << 5 << "MIX5" << kPink
                                       << "04kNameMixModule/kNameShort";
        QTest::newRow("OMNI 24, matrix 8 again")
            << int(Omni) << 23 << 0 << 0 << 180 << 180 << "MTX8" << kPink << "07kNameMatrixModule/kNameShort";
        // A source may be patched and still have no name: the popup shows 191, while the label
        // stays empty and gets no observer, just as it does for source 0.
        QTest::newRow("OMNI 9, unnamed") << int(Omni) << 8 << 0 << 0 << 191 << 191 << "" << kPink << "";
        QTest::newRow("slot 2 output 3, input 4")
            << int(Slot) << 1 << 2 << 40 << 0 << 40 << "CH4" << kGreen << "03kNameInputChannel/kNameShort";
        QTest::newRow("slot 4 output 16, stereo")
            << int(Slot) << 3 << 15 << 0 << 36 << 36 << "ST4" << kPink << "03kNameStereoOutModule/kNameShort";
        QTest::newRow("slot 1 output 1, none") << int(Slot) << 0 << 0 << 0 << 0 << 0 << "" << kPink << "";
    }

    // Puts the source into the model first and opens the window second, so popup, label text,
    // colour and observer all have to come from the reading done at binding, with no change report
    // to help.
    void showsTheModelsSources()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, output);
        QFETCH(int, inputSource);
        QFETCH(int, otherSource);
        QFETCH(int, shown);
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        QFETCH(QString, nameAddress);
        WindowFixture f;
        // The two kinds of port use parameter and index differently. OMNI 5 is parameter 0, index
        // 4 of elements 127 and 135; slot 4 output 16 is parameter 15, index 3 of elements 128 and
        // 136.
        const auto [input, other, parameter, elementIndex] = f.pair(Port(kind), index, output);
        if (inputSource)
            QVERIFY(SUCCEEDED(f.fromConsole(input, parameter, elementIndex, inputSource)));
        if (otherSource)
            QVERIFY(SUCCEEDED(f.fromConsole(other, parameter, elementIndex, otherSource)));
        f.open();
        QCOMPARE(f.popup(Port(kind), index, output)->currentRawSelection(), shown);
        QLabel *label = f.label(Port(kind), index, output);
        QCOMPARE(label->text(), name);
        QCOMPARE(textColour(label), colour);
        TNameObserver_orbix *observer = f.observer(Port(kind), index, output);
        QCOMPARE(observer ? observer->namedAddress() : QString(), nameAddress);
        // Counting the label's children also finds an observer that was left behind, which
        // sourceNameObserver() alone would not show.
        QCOMPARE(countChildren(label, TNameObserver_orbix::staticMetaObject), nameAddress.isEmpty() ? 0 : 1);
    }

    // A picked source goes to the element of its kind; "no source" clears the element
    // that holds the source.
    void picksWriteTheirElement_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("presetInput");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("writesInput");
        QTest::addColumn<QString>("name");
        // Each row gives the source already patched and its element, then the pick and the element
        // it must be written to. For a pick of 0 the source number cannot tell the element, so the
        // target is the one that holds the old source: input for 100 over which none is picked,
        // other sources for 9.
        QTest::newRow("OMNI 3, mix 5") << int(Omni) << 2 << 0 << false << 0 << 5 << false << "MIX5";
        QTest::newRow("OMNI 3, input 100") << int(Omni) << 2 << 0 << false << 0 << 100 << true << "CH8";
        QTest::newRow("OMNI 3, mix to input") << int(Omni) << 2 << 0 << false << 9 << 100 << true << "CH8";
        QTest::newRow("OMNI 3, none over mix") << int(Omni) << 2 << 0 << false << 9 << 0 << false << "";
        QTest::newRow("OMNI 3, none over input") << int(Omni) << 2 << 0 << true << 100 << 0 << true << "";
        QTest::newRow("slot 4 output 2, mix 5") << int(Slot) << 3 << 1 << false << 0 << 5 << false << "MIX5";
        QTest::newRow("slot 4 output 2, input 100") << int(Slot) << 3 << 1 << false << 0 << 100 << true << "CH8";
        QTest::newRow("slot 4 output 2, none over input") << int(Slot) << 3 << 1 << true << 50 << 0 << true << "";
        QTest::newRow("slot 4 output 2, none over mix") << int(Slot) << 3 << 1 << false << 7 << 0 << false << "";
        QTest::newRow("slot 1 output 16, input 37") << int(Slot) << 0 << 15 << false << 0 << 37 << true << "CH1";
    }

    // Compares the two elements before and after a pick. The picked source must be in the expected
    // element, its partner must be 0, and the other ports must keep their values.
    void picksWriteTheirElement()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, output);
        QFETCH(bool, presetInput);
        QFETCH(int, preset);
        QFETCH(int, picked);
        QFETCH(bool, writesInput);
        QFETCH(QString, name);
        WindowFixture f;
        const auto [input, other, parameter, elementIndex] = f.pair(Port(kind), index, output);
        if (preset)
            f.fromConsole(presetInput ? input : other, parameter, elementIndex, preset);
        f.open();
        // Every parameter of the pair's two elements, before.
        const int parameters = kind == Omni ? 1 : 16;
        const int indices = kind == Omni ? 24 : 4;
        QList<int> before;
        for (int element : {input, other})
            for (int p = 0; p < parameters; ++p)
                for (int i = 0; i < indices; ++i)
                    before << f.value(element, p, i);

        f.pick(Port(kind), index, output, picked);
        CPopup_orbix *popup = f.popup(Port(kind), index, output);
        // When "no source" is picked both elements end up at 0, so the values alone cannot show
        // which one was addressed. The popup's element id does.
        QCOMPARE(int(popup->elementId()), writesInput ? input : other);
        QCOMPARE(f.value(writesInput ? input : other, parameter, elementIndex), picked);
        QCOMPARE(f.value(writesInput ? other : input, parameter, elementIndex), 0);
        QCOMPARE(popup->currentRawSelection(), picked);
        QLabel *label = f.label(Port(kind), index, output);
        QCOMPARE(label->text(), name);
        if (!name.isEmpty())
            QCOMPARE(textColour(label), name.startsWith(QLatin1String("CH")) ? kGreen : kPink);
        // Nothing else of the two elements changed.
        qsizetype k = 0;
        for (int element : {input, other})
            for (int p = 0; p < parameters; ++p)
                for (int i = 0; i < indices; ++i, ++k) {
                    if (p != parameter || i != elementIndex)
                        QCOMPARE(f.value(element, p, i), before[k]);
                }
    }

    // The popups have no address: a panel reads and writes only its own slot, whatever its
    // popups' binding fields hold (their element index stays 0).
    void slotPanelsKeepToTheirSlot()
    {
        WindowFixture f;
        f.open();
        for (int slot = 0; slot < 4; ++slot) {
            QVERIFY(!f.panel(slot)->patchPopup(1)->hasAddress());
            QCOMPARE(int(f.panel(slot)->patchPopup(1)->elementIndex()), 0);
        }
        // Parameter 1, index 0 is output 2 of slot 1. The same popup position exists on each
        // panel, so a panel that ignored the slot index would show 9 as well.
        f.fromConsole(136, 1, 0, 9);
        QCOMPARE(f.panel(0)->patchPopup(1)->currentRawSelection(), 9);
        for (int slot = 1; slot < 4; ++slot)
            QCOMPARE(f.panel(slot)->patchPopup(1)->currentRawSelection(), 0);

        // The user's pick on slot 4 through the popup itself, asked and agreed to.
        f.preferences.values[5] = 1;
        int asked = 0;
        QTimer answer;
        answer.setInterval(1);
        // The confirmation box runs its own event loop inside keyClick(), which does not return
        // until the box is closed. The answer therefore has to come from a timer started
        // beforehand, which keeps firing until a box is up and then stops so that it answers once.
        connect(&answer, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                answer.stop();
                ++asked;
                QCOMPARE(box->text(), QStringLiteral("Change Patch?\n[S4-2] : ---- -> MIX1"));
                box->buttons().first()->click(); // Yes
            }
        });
        answer.start();
        CPopup_orbix *popup = f.panel(3)->patchPopup(1);
        popup->setFocus();
        // Down moves the selection from 0 to 1, which is MIX1. The box text names the port as slot
        // and output counted from 1, and shows the empty source as dashes.
        QTest::keyClick(popup, Qt::Key_Down);
        QCOMPARE(asked, 1);
        QCOMPARE(f.value(136, 1, 3), 1);
        // The popup's own element index is 0. Had the pick used it, the write would have gone to
        // slot 1 and replaced its 9.
        QCOMPARE(f.value(136, 1, 0), 9);
        QCOMPARE(f.value(128, 1, 0), 0);
        QCOMPARE(f.panel(0)->patchPopup(1)->currentRawSelection(), 9);
        QCOMPARE(popup->currentRawSelection(), 1);
        QCOMPARE(f.panel(3)->nameLabel(1)->text(), QStringLiteral("MIX1"));
    }

    // Presses Down on a patched OMNI output and turns the question down with Escape. Popup, model
    // and label must all still show source 5, although the key had moved the popup's selection on.
    void refusedAnswerLeavesThePatch()
    {
        WindowFixture f;
        f.fromConsole(135, 0, 2, 5);
        f.open();
        // OMNI picks ask under a different preference from slot picks, number 13 instead of 5.
        f.preferences.values[13] = 1;
        QTimer answer;
        answer.setInterval(1);
        connect(&answer, &QTimer::timeout, [&] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                answer.stop();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        answer.start();
        CPopup_orbix *popup = f.window->omniPatchPopup(2);
        popup->setFocus();
        QTest::keyClick(popup, Qt::Key_Down);
        // The timer stops only once it has found a modal box, so this proves the question was
        // asked. Without it the test would also pass if the key had done nothing.
        QVERIFY(!answer.isActive());
        QCOMPARE(popup->currentRawSelection(), 5);
        QCOMPARE(f.value(135, 0, 2), 5);
        QCOMPARE(f.window->omniNameLabel(2)->text(), QStringLiteral("MIX5"));
    }

    // The report that one element dropped to 0 because its partner took a source leaves
    // the label on the partner's name.
    void partnersClearingKeepsTheName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("holderIsInput");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("name");
        QTest::newRow("OMNI 3: inputs cleared, mix 7 held") << int(Omni) << 2 << 0 << false << 7 << "MIX7";
        QTest::newRow("OMNI 3: others cleared, input held") << int(Omni) << 2 << 0 << true << 100 << "CH8";
        QTest::newRow("slot 2 output 5: others cleared, input 50 held") << int(Slot) << 1 << 4 << true << 50 << "CH14";
        QTest::newRow("slot 2 output 5: inputs cleared, mix held") << int(Slot) << 1 << 4 << false << 3 << "MIX3";
    }

    // Gives the partner a source, moves the port to the holder's source, and then repeats the
    // partner's report of 0. A handler that took each 0 as "no source" would empty the label
    // although the port is still patched.
    void partnersClearingKeepsTheName()
    {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(int, output);
        QFETCH(bool, holderIsInput);
        QFETCH(int, source);
        QFETCH(QString, name);
        WindowFixture f;
        const auto [input, other, parameter, elementIndex] = f.pair(Port(kind), index, output);
        f.open();
        const int holder = holderIsInput ? input : other;
        const int cleared = holderIsInput ? other : input;
        // From the console, the model clears the partner and reports both.
        QVERIFY(SUCCEEDED(f.fromConsole(cleared, parameter, elementIndex, 9)));
        QVERIFY(SUCCEEDED(f.fromConsole(holder, parameter, elementIndex, source)));
        QCOMPARE(f.label(Port(kind), index, output)->text(), name);
        QCOMPARE(f.popup(Port(kind), index, output)->currentRawSelection(), source);
        // The clearing reported once more, late.
        if (kind == Omni)
            f.window->patchOutOMNIOutSrcChanged(cleared, index, 0);
        else
            f.panel(index)->patchOutSlotOutSrcChanged(cleared, output, index, 0);
        QCOMPARE(f.label(Port(kind), index, output)->text(), name);
        QCOMPARE(f.observer(Port(kind), index, output)->namedAddress(),
                 NSOutputPatchPairs::sourceNameAddress(source));
        QCOMPARE(f.popup(Port(kind), index, output)->currentRawSelection(), source);
    }

    void refusedWriteShowsTheModel_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("OMNI") << int(Omni);
        QTest::newRow("slot") << int(Slot);
    }

    // pick() first puts 400 into the popup and then announces it, so the popup is already wrong
    // when the write is refused. The window has to go back to the model for the old source and
    // restore both popup and label.
    void refusedWriteShowsTheModel()
    {
        QFETCH(int, kind);
        WindowFixture f;
        const int index = 2, output = 6;
        const auto [input, other, parameter, elementIndex] = f.pair(Port(kind), index, output);
        f.fromConsole(other, parameter, elementIndex, 5);
        f.open();
        // A number past the table's end: the model refuses it.
        f.pick(Port(kind), index, output, 400);
        QCOMPARE(f.value(other, parameter, elementIndex), 5);
        QCOMPARE(f.value(input, parameter, elementIndex), 0);
        QCOMPARE(f.popup(Port(kind), index, output)->currentRawSelection(), 5);
        QCOMPARE(f.label(Port(kind), index, output)->text(), QStringLiteral("MIX5"));
    }

    // One observer per label while it shows a named source, none without.
    void labelKeepsOneObserver_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("OMNI") << int(Omni);
        QTest::newRow("slot") << int(Slot);
    }

    // Changes one label from source to source and counts the observers under it. The count is
    // taken with no event loop in between, so an old observer waiting for a deferred delete would
    // still be found and fail the test.
    void labelKeepsOneObserver()
    {
        QFETCH(int, kind);
        WindowFixture f;
        f.open();
        QLabel *label = f.label(Port(kind), 1, 3);
        const auto show = [&](int source) {
            if (kind == Omni)
                f.window->setSourceName(source, label);
            else
                f.panel(1)->setSourceName(source, label);
        };
        // A mix first and an input second changes the name block and the colour as well, so
        // nothing of the first source may remain.
        show(5);
        show(100);
        QCOMPARE(countChildren(label, TNameObserver_orbix::staticMetaObject), 1);
        QCOMPARE(label->text(), QStringLiteral("CH8"));
        QCOMPARE(textColour(label), kGreen);
        // Renamed at the console: the label follows.
        f.model.setName(kInputNames, 0, 7, QStringLiteral("VOX"), kFromConsole, 1);
        QCOMPARE(label->text(), QStringLiteral("VOX"));
        // Both ways to have no name are tried: no source at all, and source 190, which is a source
        // without a name. In either case the observer goes and the text is cleared.
        show(0);
        QCOMPARE(countChildren(label, TNameObserver_orbix::staticMetaObject), 0);
        QCOMPARE(label->text(), QString());
        show(190);
        QCOMPARE(countChildren(label, TNameObserver_orbix::staticMetaObject), 0);
        QCOMPARE(label->text(), QString());
    }

    // Binding the same model a second time must not add notifiers or observers; duplicates would
    // make the window handle each report twice.
    void secondAttachChangesNothing()
    {
        WindowFixture f;
        f.open();
        const int notifiers = countChildren(f.window, CSimpleNotifier_orbix::staticMetaObject);
        const int observers = countChildren(f.window, TNameObserver_orbix::staticMetaObject);
        const int objects = int(f.window->findChildren<QObject *>().size());
        // Two notifiers for each patchable output, one per element of its pair: 48 for OMNI and
        // 128 for the slots. Slots 1 and 2 add one each for their card number, slots 3 and 4 three
        // each for the settings that name them, 184 in all.
        QCOMPARE(notifiers, 24 * 2 + 4 * 16 * 2 + 2 * 1 + 2 * 3);
        QCOMPARE(f.extensions->setMemAPI(&f.model), S_OK);
        QCOMPARE(countChildren(f.window, CSimpleNotifier_orbix::staticMetaObject), notifiers);
        QCOMPARE(countChildren(f.window, TNameObserver_orbix::staticMetaObject), observers);
        QCOMPARE(int(f.window->findChildren<QObject *>().size()), objects);
    }

    void namesTheSlots_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QList<int>>("setting"); // card id; or machine, type, KVQ port
        QTest::addColumn<QString>("name");
        QTest::newRow("slot 1, empty") << 0 << QList<int>{0} << "----";
        QTest::newRow("slot 1, card 12") << 0 << QList<int>{12} << "CARD-12";
        QTest::newRow("slot 2, card 20") << 1 << QList<int>{20} << "CARD-20";
        QTest::newRow("slot 2, unknown card") << 1 << QList<int>{99} << "----";
        // With machine 0 the port decides: 1 and 6 give RJ-45, 5 gives D-SUB, and 3 gives no name
        // even with the same type as 5. With machines 1 and 2 the type decides, and type 6 is
        // D-SUB only on machine 2.
        QTest::newRow("slot 3, machine 0, port 6") << 2 << QList<int>{0, 3, 6} << "CAS OUT RJ-45";
        QTest::newRow("slot 3, machine 0, port 1") << 2 << QList<int>{0, 0, 1} << "CAS OUT RJ-45";
        QTest::newRow("slot 3, machine 0, port 5") << 2 << QList<int>{0, 2, 5} << "CAS OUT D-SUB";
        QTest::newRow("slot 3, machine 0, port 3") << 2 << QList<int>{0, 2, 3} << "----";
        QTest::newRow("slot 4, machine 1, type 2") << 3 << QList<int>{1, 2, 1} << "CAS OUT RJ-45";
        QTest::newRow("slot 4, machine 1, type 4") << 3 << QList<int>{1, 4, 0} << "CAS OUT D-SUB";
        QTest::newRow("slot 4, machine 1, type 6") << 3 << QList<int>{1, 6, 6} << "----";
        QTest::newRow("slot 3, machine 2, type 6") << 2 << QList<int>{2, 6, 0} << "CAS OUT D-SUB";
        QTest::newRow("slot 3, machine 2, type 5") << 2 << QList<int>{2, 5, 1} << "----";
        QTest::newRow("slot 4, machine 3, type 6") << 3 << QList<int>{3, 6, 1} << "----";
    }

    // Slots 1 and 2 take their name from a card number of their own, slots 3 and 4 from three
    // settings that are not stored per slot. The number of values in the row tells which of the
    // two is tested.
    void namesTheSlots()
    {
        QFETCH(int, slot);
        QFETCH(QList<int>, setting);
        QFETCH(QString, name);
        WindowFixture f;
        f.open();
        SlotAtt *panel = f.panel(slot);
        QCOMPARE(panel->slotNameLabelWidget()->text(), QStringLiteral("SLOT %1").arg(slot + 1));
        QCOMPARE(panel->cardNameLabelWidget()->text(), QStringLiteral("----"));
        if (setting.size() == 1) {
            // An empty slot is reached by way of card 5, so the dashes have to be written again
            // and are not just left over from opening the window.
            QVERIFY(SUCCEEDED(f.fromConsole(kSlotCard, 0, slot, setting[0] ? setting[0] : 5)));
            QVERIFY(SUCCEEDED(f.fromConsole(kSlotCard, 0, slot, setting[0])));
        } else {
            // Each change is reported; the name follows the last.
            f.fromConsole(354, 8, 0, setting[2]);
            f.fromConsole(197, 7, 0, setting[1]);
            // The machine is first set to a different value, 1 for machine 0 and otherwise 0, so
            // the write after it is a real change and the name is worked out with all three
            // settings in place.
            f.fromConsole(197, 8, 0, setting[0] == 0 ? 1 : 0);
            f.fromConsole(197, 8, 0, setting[0]);
        }
        QCOMPARE(panel->cardNameLabelWidget()->text(), name);
        // The other panels of the same kind are not touched by a slot's card.
        if (setting.size() == 1 && slot == 0)
            QCOMPARE(f.panel(1)->cardNameLabelWidget()->text(), QStringLiteral("----"));
    }

    // The window bound to the simulated console through the protocol, as in the host.
    void screenshotBoundToTheConsole()
    {
        // Here the model is filled over the link to a simulated console, where the other tests
        // write into the model directly. The link is declared first so that it outlives the
        // plug-in object and the window bound to its model.
        ConsoleLink link;
        CSimulatedConsole_orbix &console = link.console;
        const int sources[] = {5, 100, 0, 149, 25, 120, 33, 0, 3, 37, 191, 0, 7, 8, 140, 0, 24, 60, 0, 1, 2, 0, 180, 0};
        for (int i = 0; i < 24; ++i) {
            // The console is filled directly, so the test itself must choose the element by the
            // kind of source: 100 goes to 127, 5 to 135.
            if (sources[i])
                console.setValue(NSOutputPatchPairs::isInputChannelSource(sources[i]) ? 127 : 135, 0, i, sources[i]);
            console.setValue(kPhase, 0, 0x09 + i, i % 5 == 1);
            // The remainder keeps the levels within 0 to -9, the range of the sliders, while still
            // giving neighbouring ports different values.
            console.setValue(kLevel, 0, 0x09 + i, -(i % 10));
        }
        for (int s = 0; s < 4; ++s) {
            for (int c = 0; c < 16; ++c) {
                // Mixes the three cases over the 64 outputs, with n = s * 16 + c. n = 2 leaves
                // remainder 2 and stays unpatched; n = 19 is odd and gets input 37 + 19 = 56; n =
                // 18 is even and gets 1 + 2 = 3, another source.
                const int source = (s * 16 + c) % 3 == 2 ? 0 : ((s * 16 + c) % 2 ? 37 + s * 16 + c : 1 + c);
                if (source)
                    console.setValue(NSOutputPatchPairs::isInputChannelSource(source) ? 128 : 136, c, s, source);
                console.setValue(kPhase, 0, 0x29 + s * 16 + c, c % 4 == 3);
                console.setValue(kLevel, 0, 0x29 + s * 16 + c, -((s + c) % 10));
            }
        }
        console.setName(kInputNames, 0, 7, QStringLiteral("VOX"));
        console.setName(kMixNames, 0, 4, QStringLiteral("FOH L"));
        console.setValue(kSlotCard, 0, 0, 12);
        console.setValue(kSlotCard, 0, 1, 4);
        console.setValue(197, 8, 0, 1);
        console.setValue(197, 7, 0, 4);
        // Drops what the writes above have queued for the model, so the values it shows later have
        // to come from the synchronisation requested next.
        link.toModel.clear();
        QCOMPARE(link.model.hostSyncRequest(0, true, 0, 0, 0), S_OK);
        link.pump();
        // Checked before the window exists, so a failed synchronisation is not mistaken for a
        // fault in the window.
        QCOMPARE(link.model.getValue(135, 0, 0, 0, 0), 5);

        AddOn addOn;
        QPointer<OutputPortAtt> window = qobject_cast<OutputPortAtt *>(addOn.object->createEditor(1, nullptr));
        QVERIFY(window);
        QFont font = window->font();
        font.setPointSize(NS_Utilities::adjustFontSizeForMac(8));
        window->setFont(font);
        QCOMPARE(addOn.object->getEditorExtensions(window, nullptr)->setMemAPI(&link.model), S_OK);
        window->show();
        QCOMPARE(window->omniPatchPopup(1)->currentRawSelection(), 100);
        QCOMPARE(window->omniNameLabel(1)->text(), QStringLiteral("VOX"));
        // OMNI 1 is patched to source 5, the mix whose name is at index 4, and OMNI 2 to source
        // 100, the input whose name is at index 7. Both labels must show the console's names and
        // not the default ones.
        QCOMPARE(window->omniNameLabel(0)->text(), QStringLiteral("FOH L"));
        QCOMPARE(window->slotPanel(0)->cardNameLabelWidget()->text(), QStringLiteral("CARD-12"));
        // Machine 1 with type 4, as set on the console above.
        QCOMPARE(window->slotPanel(3)->cardNameLabelWidget()->text(), QStringLiteral("CAS OUT D-SUB"));

        // An edit in the window reaches the console.
        window->mixPatchPopupRawSelectionChanged(26, window->omniPatchPopup(2));
        // OMNI 3 had no source, and 26 is not an input, so it belongs in element 135 at index 2.
        // The value must have reached the console before the link is pumped again.
        QCOMPARE(console.value(135, 0, 2), 26);
        link.pump();

        const QString keep = qEnvironmentVariable("ORBIX_OUTPUTPORT_PNG");
        const auto grab = [&](const char *mode) {
            const QPixmap picture = window->grab();
            QCOMPARE(picture.size(), QSize(941, 436));
            if (!keep.isEmpty()) {
                QString name = keep;
                // The mode goes in before the extension: ports.png becomes ports-output.png and
                // ports-slot.png. The file name must contain .png for the two pictures to get
                // different names.
                name.replace(QLatin1String(".png"), QStringLiteral("-%1.png").arg(QLatin1String(mode)));
                QVERIFY(picture.save(name));
            }
        };
        grab("output");
        QTest::mouseClick(window->findChild<COnOffButton_orbix *>(QStringLiteral("displayModeSlot")), Qt::LeftButton);
        grab("slot");
        // The window has no parent to delete it, and it must go while the plug-in object and the
        // model it is bound to still exist.
        delete window.data();
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(tst_OutputPortAtt)
#include "tst_outputportatt.moc"

// The control widgets against the real console model: what a user's click, drag, key or
// pick writes and in which order, what a console change shows, and that the slots the
// forms connect by name are reached.
#include "widgettestsupport.h"

#include <scriptedpromptprovider.h>

#include <conoffbutton_orbix.h>
#include <consolememapi.h>
#include <cpopup_orbix.h>
#include <ctextslider_orbix.h>
#include <cthtabwidget_orbix.h>
#include <cvaluerangeproxy.h>

#include <QButtonGroup>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace WidgetTest;

namespace {

// These ids are initialised at namespace scope, so moduleId must work before main has created a
// QApplication or a model.
const int kInputFade = moduleId(u"kInputFadeTime");
const int kMixFade = moduleId(u"kMixFadeTime");
const int kSceneFade = moduleId(u"kSceneFadeTimeEnable");
const int kAttLevel = moduleId(u"kSetupOutPortAttLevel");
const int kPairMode = moduleId(u"kSetupPairMode");
constexpr int kPatchInOmni = 127;
// Given as a number, yet it must mean the same module as kPatchOutOMNIOutSrc in the address
// strings: the popup tests bind by address and then read the model with this id, for example
// {kPatchOutOmni, 0, 2} for the address starting with 02.
constexpr int kPatchOutOmni = 135;
// Parameter numbers count within a module and form the second field of a TParameterKey, between
// the module id and the element index. An address spells the same parameter by name after the
// slash.
constexpr int kFadeLevelOn = 0;
constexpr int kFadeTime = 1;
constexpr int kFadePanMode = 2;
// The table whose texts the popups list. The expected numbers in the popup tests rest on its
// content: 195 entries with raw values 0 to 194, entry 0 shown as "----", then MIX1 to MIX24 from
// raw value 1.
constexpr int kPatchSources = 17;

// A strip of three states in three plain colours, each w x h.
QPixmap threeStates(int w, int h)
{
    // A new QPixmap has undefined content. The three fills together cover 3 * h rows, so no pixel
    // is left to chance.
    QPixmap strip(w, h * 3);
    QPainter painter(&strip);
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(0, h, w, h, Qt::green);
    painter.fillRect(0, 2 * h, w, h, Qt::blue);
    return strip;
}

// grab() renders the widget through its paint event without the window being shown, so this checks
// what is painted and not just the stored state.
QColor centreColour(QWidget *widget)
{
    return widget->grab().toImage().pixelColor(widget->width() / 2, widget->height() / 2);
}

// Positive pixels drag upwards, since y falls towards the top of the screen. The way is cut into
// five moves: 50 pixels give offsets of 10, 20, 30, 40 and 50, so the widget sees a real series of
// changes and not one jump.
void dragBy(QWidget *widget, int pixels, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint start(widget->width() / 2, widget->height() / 2);
    QTest::mousePress(widget, Qt::LeftButton, modifiers, start);
    for (int step = 1; step <= 5; ++step) {
        const QPoint at = start - QPoint(0, pixels * step / 5);
        // The move is built by hand because QTest::mouseMove takes no modifiers. For a move event
        // button() is NoButton, while buttons() must hold the left button for the widget to see a
        // drag. Sent straight to the widget, the event arrives even when the point lies far
        // outside its rectangle.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(widget, &move);
    }
    // The release is at the same point as the fifth move, so letting go adds no further distance
    // to the drag.
    QTest::mouseRelease(widget, Qt::LeftButton, modifiers, start - QPoint(0, pixels));
}

// The delta is given as the vertical angle delta, where 120 is one notch of a common mouse wheel
// and a positive value turns away from the user. The pixel delta stays empty, as with a plain
// wheel.
void wheel(QWidget *widget, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// A slider over address as the forms set one up, bound to the model.
std::unique_ptr<CTextSlider_orbix> boundSlider(IMemAPI &model, const QString &address, int minimum, int maximum,
                                               int divisor)
{
    // The range and divisor are in place before the binding. The divisor maps raw values to shown
    // ones: with 10, raw 40 shows as 4.0. The callers declare the model before they take the
    // slider, so at the end of a test the slider goes first and the model it was bound to after
    // it.
    auto slider = std::make_unique<CTextSlider_orbix>();
    slider->resize(35, 13);
    slider->setMinValue(minimum);
    slider->setMaxValue(maximum);
    slider->setRangeDiv(divisor);
    slider->setEditable(true);
    slider->setNamedAddress(address);
    model.bindProxy(slider.get(), 0);
    return slider;
}

// Searches depth first through the submenus and gives the first entry whose data equals value, or
// null when there is none. Submenu titles themselves are not compared, only what lies in them.
QAction *findEntry(QMenu *menu, int value)
{
    for (QAction *action : menu->actions()) {
        if (action->menu()) {
            // A submenu without the value must not end the search, so only a hit returns here and
            // the loop goes on otherwise.
            if (QAction *inner = findEntry(action->menu(), value))
                return inner;
        } else if (action->data().toInt() == value && !action->isSeparator()) {
            // The separator test matters for value 0: an action without data also converts to 0,
            // so a separator could otherwise be taken for the entry with raw value 0.
            return action;
        }
    }
    return nullptr;
}

} // namespace

// The slots the forms connect by name; each notes what the model held when it ran.
// Answers as told and notes what the parameter held when asked.
class ButtonConfirm : public COnOffButton_orbix::COnOffConfirm
{
public:
    // Counts its own destruction, which lets buttonOwnsItsConfirmation see when the button deletes
    // it. It touches nothing but the counter, because the list behind m_asked may already be gone:
    // in buttonConfirmation the list is declared after the button and so dies before it.
    ~ButtonConfirm() override
    {
        if (deaths)
            ++*deaths;
    }
    // Optional; left null where ownership is not under test. The counter must outlive the button
    // that holds this object.
    int *deaths = nullptr;
    ButtonConfirm(bool answer, QList<int> *asked, IMemAPI *model, TParameterKey key)
        : m_answer(answer)
        , m_asked(asked)
        , m_model(model)
        , m_key(key)
    { }
    bool confirm(COnOffButton_orbix *) override
    {
        // Reading the parameter at the moment of the question records two things at once: the
        // length of the list tells how often the button asked, and the values tell whether it had
        // written already.
        m_asked->append(valueOf(*m_model, m_key));
        return m_answer;
    }

private:
    bool m_answer;
    QList<int> *m_asked;
    IMemAPI *m_model;
    TParameterKey m_key;
};

// The classes of the forms connect by signature strings, so this needs Q_OBJECT, and the slot
// names and parameter types must match those strings. A mistake there shows only when connect
// returns false at run time, which is why the tests wrap most of these calls in QVERIFY.
class Receiver : public QObject
{
    Q_OBJECT

public:
    // May stay null for tests that look only at the order of calls; note() then records 0 as the
    // value.
    IMemAPI *model = nullptr;
    TParameterKey watched;
    QStringList calls;
    QList<int> modelValues;
    CPopup *lastPopup = nullptr;

    // Appends to both lists, so calls[i] and modelValues[i] belong to the same call. The model is
    // read while the signal is still being delivered, which shows whether the write came before or
    // after it.
    void note(const QString &call)
    {
        calls << call;
        modelValues << (model ? valueOf(*model, watched) : 0);
    }

signals:
    // The form's own signal, which the scene form connects to changeTab.
    void tabChanged(int page);

public slots:
    // Takes no argument, as the slot of a command button that only starts something; it is
    // connected to clicked().
    void setAllInput() { note(QStringLiteral("setAllInput")); }
    // A bool given to arg() is formatted as a number, so the entries read "toggled 1" and "toggled
    // 0". The expected lists are built the same way.
    void toggled(bool on) { note(QStringLiteral("toggled %1").arg(on)); }
    // Both parameters are part of the signature that connect looks up, and the second has to be
    // the base type CPopup, as the signal declares it, not CPopup_orbix.
    void patchPopupRawSelectionChanged(int value, CPopup *popup)
    {
        lastPopup = popup;
        note(QStringLiteral("picked %1").arg(value));
    }
    void slotTabChanged(int page) { note(QStringLiteral("tabChanged %1").arg(page)); }
    void slotAboutToShow(int page) { note(QStringLiteral("aboutToShow %1").arg(page)); }
};

// Qt Test runs the private slots as tests, and a slot named like a test with _data added fills the
// rows for it. The class has no fields: a test that needs a model makes its own, so nothing
// written in one row is left for the next.
class tst_Widgets : public QObject
{
    Q_OBJECT

private slots:
    void buttonClick_data();
    void buttonClick();
    void clipValueChoice();
    void buttonConsoleChange();
    void buttonWithoutAddress();
    void buttonSetValueMakesNoUndoStep();
    void buttonRefusedWrite();
    void buttonKeys_data();
    void buttonKeys();
    void buttonStatePictures();
    void buttonGroupHearsClicks_data();
    void buttonGroupHearsClicks();
    void buttonConfirmation_data();
    void buttonConfirmation();
    void buttonOffState_data();
    void buttonOffState();
    void buttonSelectionObject();
    void buttonPressedBeforeWriteWithoutOwnUndo();
    void buttonOwnsItsConfirmation();

    void sliderShows_data();
    void sliderShows();
    void sliderTypedEntry_data();
    void sliderTypedEntry();
    void sliderEntryOpensWithItsValueSelected_data();
    void sliderEntryOpensWithItsValueSelected();
    void sliderEscapeCancels();
    void sliderDragIsOneUndoStep_data();
    void sliderDragIsOneUndoStep();
    void sliderKeysAndWheel_data();
    void sliderKeysAndWheel();
    void sliderConsoleChangeAndNoAddress();

    void popupEntries_data();
    void popupEntries();
    void popupPickThroughMenu();
    void popupPickWithAddress();
    void popupRefusal();
    void popupKeysSkipRemovedEntries();
    void popupDeletedWhileAsking();
    void popupLearnsTextsFromTree();
    void popupPositionsAgainstRawValues_data();
    void popupPositionsAgainstRawValues();
    void popupColumnsAndGroupMatch();
    void popupListRecreation();
    void sliderAnnouncesItsText();

    void tabChangeOutOfRange_data();
    void tabChangeOutOfRange();
    void tabConnectionsOfTheForm();
    void tabMouseAndKeys();
    void tabWithAddress();
};

// --- on/off button ---------------------------------------------------------------------

void tst_Widgets::buttonClick_data()
{
    // A clip of -1 means none: the click toggles between 0 and 1. Otherwise the button stands for
    // that one value. With inverted logic raw 0 is on, so a start of 1 is off and the click writes
    // 0. The trigger goes to setOnStateTrigger: 1 lets an on button toggle off, 0 makes it a
    // choice that keeps its value.
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("clip");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("trigger");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("written");
    QTest::addColumn<bool>("on");

    // An address starts with the element index as two hexadecimal digits, followed by the module
    // and, after the slash, the parameter. 05 is element 5, and the 2F used further down is 0x2F.
    const QString fade = QStringLiteral("05kInputFadeTime/kFadeLevelOn");
    const QString panMode = QStringLiteral("00kSceneFadeTimeEnable/kFadePanMode");
    QTest::newRow("toggles on") << fade << -1 << false << 1 << 0 << 1 << true;
    QTest::newRow("toggles off") << fade << -1 << false << 1 << 1 << 0 << false;
    QTest::newRow("inverted: on is 0") << fade << -1 << true << 1 << 1 << 0 << true;
    QTest::newRow("clip selects its value") << panMode << 2 << false << 0 << 1 << 2 << true;
    QTest::newRow("clip held already") << panMode << 1 << false << 0 << 1 << 1 << true;
}

void tst_Widgets::buttonClick()
{
    QFETCH(QString, address);
    QFETCH(int, clip);
    QFETCH(bool, inverted);
    QFETCH(int, trigger);
    QFETCH(int, start);
    QFETCH(int, written);
    QFETCH(bool, on);

    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *button = new COnOffButton_orbix(&window, "button");
    button->resize(37, 11);
    button->setNamedAddress(address);
    button->setBoolClipValue(clip);
    button->setInvertedLogic(inverted);
    button->setOnStateTrigger(trigger);
    QCOMPARE(model.bindWidgetTree(&window, 0), S_OK);
    const TParameterKey key = button->parameterKey();
    // Brings the parameter to the start value as the console would. If this were refused, the
    // click would act on the model's initial value and the row would test another case than its
    // name says.
    QCOMPARE(fromConsole(model, key, start) >= 0, true);

    // Connected only after the start value has arrived, so the recorded calls come from the click
    // alone and not from the button following the console.
    Receiver receiver;
    receiver.model = &model;
    receiver.watched = key;
    QVERIFY(connect(button, SIGNAL(toggled(bool)), &receiver, SLOT(toggled(bool))));
    QVERIFY(connect(button, SIGNAL(clicked()), &receiver, SLOT(setAllInput())));
    const bool before = button->isOn();

    QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(valueOf(model, key), written);
    QCOMPARE(button->isOn(), on);
    // The signals come after the write: their slots see the new value.
    QStringList expected;
    // In the row "clip held already" the button is on before and after, so toggled must stay
    // silent while clicked is still emitted: the list then holds just setAllInput.
    if (on != before)
        expected << QStringLiteral("toggled %1").arg(on);
    expected << QStringLiteral("setAllInput");
    QCOMPARE(receiver.calls, expected);
    for (int seen : std::as_const(receiver.modelValues))
        QCOMPARE(seen, written);
    // One undo step when the value changed, none when it did not.
    QCOMPARE(model.undoRedo(true), written != start ? S_OK : S_FALSE);
    QCOMPARE(valueOf(model, key), start);
}

// Two buttons for the two values of one parameter: each is on only while the parameter
// holds its value, and pressing one writes its value.
void tst_Widgets::clipValueChoice()
{
    // With an on trigger of 0 and a clip value the two buttons work as a choice. Neither knows the
    // other; they stay exclusive because both follow the same parameter in the model.
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *all = new COnOffButton_orbix(&window, "allinput_Button");
    auto *same = new COnOffButton_orbix(&window, "allinput_Button_2");
    for (COnOffButton_orbix *button : {all, same}) {
        button->resize(81, 11);
        button->setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadePanMode"));
        button->setOnStateTrigger(0);
    }
    all->setBoolClipValue(2);
    same->setInvertedLogic(false);
    same->setBoolClipValue(1);
    model.bindWidgetTree(&window, 0);
    const TParameterKey key{kSceneFade, kFadePanMode, 0};

    // No console message has come yet, so this is the initial value of the parameter. The binding
    // alone must have turned on the button that stands for 1.
    QCOMPARE(valueOf(model, key), 1);
    QVERIFY(!all->isOn());
    QVERIFY(same->isOn());

    QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(valueOf(model, key), 2);
    QVERIFY(all->isOn());
    QVERIFY(!same->isOn());

    // Pressing the button that is on changes nothing.
    QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(valueOf(model, key), 2);
    QVERIFY(all->isOn());

    QTest::mouseClick(same, Qt::LeftButton);
    QCOMPARE(valueOf(model, key), 1);
    QVERIFY(!all->isOn());
    QVERIFY(same->isOn());

    // The same switch without a click: a change from the console has to move both buttons, one off
    // and the other on.
    fromConsole(model, key, 2);
    QVERIFY(all->isOn());
    QVERIFY(!same->isOn());
}

// A change from the console must be announced by toggled, so that what depends on the state
// follows, but never by clicked, which stands for an act of the user.
void tst_Widgets::buttonConsoleChange()
{
    CConsoleMemAPI_orbix model;
    COnOffButton_orbix button;
    button.setNamedAddress(QStringLiteral("2FkInputFadeTime/kFadeLevelOn"));
    model.bindProxy(&button, 0);
    QSignalSpy toggled(&button, &COnOffButton_orbix::toggled);
    QSignalSpy clicked(&button, &COnOffButton_orbix::clicked);

    fromConsole(model, {kInputFade, kFadeLevelOn, 0x2F}, 1);
    QVERIFY(button.isOn());
    // The neighbouring element, 0x2E against 0x2F. The toggled count staying at 1 shows that the
    // button filters by its element index and not just by module and parameter.
    fromConsole(model, {kInputFade, kFadeLevelOn, 0x2E}, 1);
    QCOMPARE(toggled.size(), 1);
    QCOMPARE(toggled[0][0].toBool(), true);
    QCOMPARE(clicked.size(), 0);
}

// A button without address is a plain button, even with its binding's fields pointed at
// a parameter: it neither writes nor follows it.
void tst_Widgets::buttonWithoutAddress()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    // With an on trigger of 0, no clip value and no address there is no state to go to: a click
    // emits clicked and the button is off again. The second button keeps the default trigger and
    // therefore latches by itself.
    auto *command = new COnOffButton_orbix(&window, "setAll_Input");
    command->setOnStateTrigger(0);
    auto *mode = new COnOffButton_orbix(&window, "displayModeOutput");
    for (COnOffButton_orbix *button : {command, mode}) {
        button->resize(51, 11);
        button->setElementId(kInputFade);
        button->setElementIndex(3);
    }
    model.bindWidgetTree(&window, 0);
    // The same module and index the two buttons were given, so a write or an update that wrongly
    // went through the binding's fields would show in this parameter.
    const TParameterKey key{kInputFade, kFadeLevelOn, 3};
    QSignalSpy clicked(command, &COnOffButton_orbix::clicked);

    QTest::mouseClick(command, Qt::LeftButton);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(!command->isOn());
    QTest::mouseClick(mode, Qt::LeftButton);
    QVERIFY(mode->isOn());
    mode->setValue(0);
    QVERIFY(!mode->isOn());
    QCOMPARE(valueOf(model, key), 0);

    // The other direction: the parameter goes to 1 while both buttons are off, and both must stay
    // off.
    fromConsole(model, key, 1);
    QVERIFY(!command->isOn());
    QVERIFY(!mode->isOn());
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// setValue writes like a click but leaves undo to the caller, which records one step for
// a whole group of buttons.
void tst_Widgets::buttonSetValueMakesNoUndoStep()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    QList<COnOffButton_orbix *> buttons;
    for (int i = 0; i < 4; ++i) {
        auto *button = new COnOffButton_orbix(&window);
        // Two hexadecimal digits with a leading zero, the form an address needs: i = 3 gives
        // 03kMixFadeTime/kFadeLevelOn.
        button->setNamedAddress(QStringLiteral("%1kMixFadeTime/kFadeLevelOn").arg(i, 2, 16, QLatin1Char('0')));
        buttons << button;
    }
    model.bindWidgetTree(&window, 0);

    // The order is what makes the undo work: the record must be filled while the model still holds
    // the old values, the buttons are set next, and the record is pushed last. Filled after the
    // writes, it would restore the new values.
    QIODevice *record = model.createUndoRecord();
    {
        // The extra scope ends the stream before the record is given back to the model, so no
        // stream is left on a device that the model then holds.
        QDataStream stream(record);
        for (COnOffButton_orbix *button : std::as_const(buttons))
            button->writeUndo(stream);
    }
    for (COnOffButton_orbix *button : std::as_const(buttons))
        button->setValue(1);
    // One record now stands for four writes. The test does not delete it after the push.
    QCOMPARE(model.pushUndoRecord(record), S_OK);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(buttons[i]->isOn());
        QCOMPARE(valueOf(model, {kMixFade, kFadeLevelOn, i}), 1);
    }
    QCOMPARE(model.undoRedo(true), S_OK);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!buttons[i]->isOn());
        QCOMPARE(valueOf(model, {kMixFade, kFadeLevelOn, i}), 0);
    }
    // A second undo finds nothing. Had setValue recorded steps of its own, they would still be
    // lying here.
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// The model refuses a value outside the parameter's range: the button stays as the
// model is, and no undo step is made.
void tst_Widgets::buttonRefusedWrite()
{
    CConsoleMemAPI_orbix model;
    COnOffButton_orbix button;
    button.resize(37, 11);
    button.setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadePanMode"));
    // The click tries to write 5 to a parameter that refuses it. The value after the click is
    // still the initial 1, which is not the clip value, so the button has to be off.
    button.setBoolClipValue(5);
    button.setOnStateTrigger(0);
    model.bindProxy(&button, 0);
    QSignalSpy toggled(&button, &COnOffButton_orbix::toggled);

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(valueOf(model, {kSceneFade, kFadePanMode, 0}), 1);
    QVERIFY(!button.isOn());
    QCOMPARE(toggled.size(), 0);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// The three keys that act as a click on the focused button.
void tst_Widgets::buttonKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
}

void tst_Widgets::buttonKeys()
{
    QFETCH(int, key);
    CConsoleMemAPI_orbix model;
    COnOffButton_orbix button;
    button.setNamedAddress(QStringLiteral("69kSetupOutPortPhase/kPhase"));
    model.bindProxy(&button, 0);
    QSignalSpy clicked(&button, &COnOffButton_orbix::clicked);

    // The parameter starts at 0, so one key press must do the full work of a click: the signal,
    // the state and the write.
    QTest::keyClick(&button, Qt::Key(key));
    QCOMPARE(clicked.size(), 1);
    QVERIFY(button.isOn());
    QCOMPARE(valueOf(model, button.parameterKey()), 1);
    // Other keys do nothing.
    QTest::keyClick(&button, Qt::Key_A);
    QCOMPARE(clicked.size(), 1);
}

// Three ways to the same result, because a click by key and a click by mouse can take separate
// paths through the button's code and each has to tell the group.
void tst_Widgets::buttonGroupHearsClicks_data()
{
    QTest::addColumn<int>("key"); // 0: the mouse
    QTest::newRow("mouse") << 0;
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
}

// As with Qt's own buttons, a click reaches the group, after the button did its work.
void tst_Widgets::buttonGroupHearsClicks()
{
    QFETCH(int, key);
    CConsoleMemAPI_orbix model;
    QWidget window;
    QButtonGroup group;
    // A QButtonGroup is exclusive by default and would then keep just one of its checkable buttons
    // checked. The two phase parameters are independent of each other, so that must not interfere.
    group.setExclusive(false);
    COnOffButton_orbix *buttons[2];
    for (int i = 0; i < 2; ++i) {
        buttons[i] = new COnOffButton_orbix(&window);
        buttons[i]->resize(37, 11);
        // Gives elements 0x68 and 0x69. The group ids are 10 and 11, so id - 10 leads back to the
        // index in buttons.
        buttons[i]->setNamedAddress(QStringLiteral("%1kSetupOutPortPhase/kPhase").arg(0x68 + i, 2, 16, QChar('0')));
        group.addButton(buttons[i], 10 + i);
    }
    model.bindWidgetTree(&window, 0);
    QList<int> ids;
    QList<bool> onWhenHeard;
    // Reads the button's state inside the handler. Checking it after the click would not show
    // whether the group was told before or after the state changed.
    connect(&group, &QButtonGroup::idClicked, this, [&](int id) {
        ids.append(id);
        onWhenHeard.append(buttons[id - 10]->isOn());
    });
    QSignalSpy buttonClicked(&group, &QButtonGroup::buttonClicked);

    COnOffButton_orbix *second = buttons[1];
    if (key)
        QTest::keyClick(second, Qt::Key(key));
    else
        QTest::mouseClick(second, Qt::LeftButton);
    // One click, one id: an answer of {11, 11} would mean that the button and its base class both
    // told the group.
    QCOMPARE(ids, QList<int>{11});
    QCOMPARE(onWhenHeard, QList<bool>{true});
    QCOMPARE(buttonClicked.size(), 1);
    QCOMPARE(buttonClicked[0][0].value<QAbstractButton *>(), second);
    // A console change and setOn are no clicks.
    fromConsole(model, second->parameterKey(), 0);
    buttons[0]->setOn(true);
    QCOMPARE(ids.size(), 1);
}

// The picture holds the states stacked: off on top, on in the middle, pressed below.
void tst_Widgets::buttonStatePictures()
{
    COnOffButton_orbix button;
    // The strip is 20 x 30. With three sub-images one state is 30 / 3 = 10 pixels high, which is
    // the size hint expected below.
    button.setCombinedImage(threeStates(20, 10));
    // Set by property name, the way a form loaded from a description sets it, so the name itself
    // is under test; the setter is called directly further down.
    button.setProperty("nSubImages", 3);
    QCOMPARE(button.sizeHint(), QSize(20, 10));
    // At its hinted size the button shows one state of the strip unscaled, so the centre pixel
    // belongs to exactly one colour.
    button.resize(button.sizeHint());
    QCOMPARE(centreColour(&button), QColor(Qt::red));
    button.setOn(true);
    QCOMPARE(centreColour(&button), QColor(Qt::green));
    // Down wins over on: the button is still on here but has to show the pressed picture.
    button.setDown(true);
    QCOMPARE(centreColour(&button), QColor(Qt::blue));
    button.setDown(false);

    // Two states of 15 pixels from the same strip.
    button.setnSubImages(2);
    QCOMPARE(button.sizeHint(), QSize(20, 15));
    button.resize(button.sizeHint());
    button.setOn(false);
    // Off is now the upper half of the strip, rows 0 to 14. Rows 0 to 9 are red and 10 to 14
    // green, so green at row 12 proves that the half is 15 rows high and not 10.
    QCOMPARE(button.grab().toImage().pixelColor(10, 12), QColor(Qt::green));
}

// --- text slider -----------------------------------------------------------------------

void tst_Widgets::buttonConfirmation_data()
{
    // The key column holds 0 for a mouse click. An unbound row makes a command button, which has
    // nothing to write, so agreement shows there only in the clicked signal.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("key");
    QTest::newRow("refused, bound, mouse") << false << true << 0;
    QTest::newRow("refused, command button, space") << false << false << int(Qt::Key_Space);
    QTest::newRow("refused, return") << false << true << int(Qt::Key_Return);
    QTest::newRow("agreed, bound, mouse") << true << true << 0;
    QTest::newRow("agreed, command button, return") << true << false << int(Qt::Key_Return);
}

// A refused confirmation changes nothing: no write, no undo step, no signal.
void tst_Widgets::buttonConfirmation()
{
    QFETCH(bool, answer);
    QFETCH(bool, bound);
    QFETCH(int, key);

    CConsoleMemAPI_orbix model;
    COnOffButton_orbix button;
    button.resize(63, 16);
    const TParameterKey watched{kInputFade, kFadeLevelOn, 3};
    if (bound)
        button.setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeLevelOn"));
    else
        button.setLatching(false);
    model.bindProxy(&button, 0);
    QList<int> asked;
    // The button takes the object over and deletes it later, so it is created with new and not
    // deleted here.
    button.setOnOffConfirm(new ButtonConfirm(answer, &asked, &model, watched));
    QSignalSpy clicked(&button, &COnOffButton_orbix::clicked);
    QSignalSpy toggled(&button, &COnOffButton_orbix::toggled);

    if (key)
        QTest::keyClick(&button, Qt::Key(key));
    else
        QTest::mouseClick(&button, Qt::LeftButton);

    // Asked before anything was written.
    QCOMPARE(asked, QList<int>{0});
    // A refusal must also release the button; otherwise it would go on showing its pressed
    // picture.
    QVERIFY(!button.isDown());
    QCOMPARE(clicked.size(), answer ? 1 : 0);
    // A write needs both the agreement and an address. This one flag then decides the model's
    // value, toggled, the button's state and the undo step together, while clicked depends on the
    // answer alone.
    const bool written = answer && bound;
    QCOMPARE(valueOf(model, watched), written ? 1 : 0);
    QCOMPARE(toggled.size(), written ? 1 : 0);
    QCOMPARE(button.isOn(), written);
    QCOMPARE(model.undoRedo(true), written ? S_OK : S_FALSE);
}

void tst_Widgets::buttonOffState_data()
{
    // How a button that is on treats another click. A toggle writes 0 unless its off trigger is 0.
    // A choice, with on trigger 0 and clip value 1, stays chosen, but with an off state the second
    // click leaves it and writes 0.
    QTest::addColumn<int>("onTrigger");
    QTest::addColumn<int>("offTrigger");
    QTest::addColumn<bool>("hasOffState");
    QTest::addColumn<int>("clip");
    QTest::addColumn<int>("written");

    // The parameter holds 1 (the button is on) before the click.
    QTest::newRow("toggle turns off") << 1 << 1 << false << -1 << 0;
    QTest::newRow("off trigger none keeps on") << 1 << 0 << false << -1 << 1;
    QTest::newRow("choice stays chosen") << 0 << 1 << false << 1 << 1;
    QTest::newRow("choice with off state is left") << 0 << 1 << true << 1 << 0;
}

void tst_Widgets::buttonOffState()
{
    QFETCH(int, onTrigger);
    QFETCH(int, offTrigger);
    QFETCH(bool, hasOffState);
    QFETCH(int, clip);
    QFETCH(int, written);

    CConsoleMemAPI_orbix model;
    COnOffButton_orbix button;
    button.resize(15, 14);
    button.setNamedAddress(QStringLiteral("07kInputFadeTime/kFadeLevelOn"));
    button.setOnStateTrigger(onTrigger);
    button.setOffStateTrigger(offTrigger);
    button.setHasOffState(hasOffState);
    button.setBoolClipValue(clip);
    const TParameterKey key{kInputFade, kFadeLevelOn, 7};
    // The value is set before the button is bound, so the button can learn it only from the
    // binding itself. The check that it is on depends on that.
    fromConsole(model, key, 1);
    model.bindProxy(&button, 0);
    QVERIFY(button.isOn());

    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(valueOf(model, key), written);
    QCOMPARE(button.isOn(), written == 1);
    // Without a change there must be no undo step, or the user's next undo would seem to do
    // nothing.
    QCOMPARE(model.undoRedo(true), written == 1 ? S_FALSE : S_OK);
}

// Unit buttons coupled with a selector: one is on, the one the selector holds; a click
// selects through the window's connection, a click on the selected one changes nothing.
void tst_Widgets::buttonSelectionObject()
{
    CValueRangeProxy_orbix selector;
    // The range has to contain the values that the four unit buttons can send, 0 to 3.
    selector.setRange(0, 19);
    selector.setValue(2);
    QWidget window;
    QList<COnOffButton_orbix *> units;
    for (int unit = 0; unit < 4; ++unit) {
        auto *button = new COnOffButton_orbix(&window);
        button->setGeometry(19 * unit, 0, 16, 16);
        button->setBoolClipValue(unit);
        // The two connections form a circle: a click makes the button send its number, the
        // selector takes it and reports it to the four buttons. It ends there only because
        // setNonBoolValue does not emit valueChanged again.
        QVERIFY(connect(&selector, SIGNAL(valueChanged(int)), button, SLOT(setNonBoolValue(int))));
        QVERIFY(connect(button, SIGNAL(valueChanged(int)), &selector, SLOT(setValue(int))));
        // The selector already holds 2 when the buttons are coupled, and it emits nothing now.
        // Button 2 must be on afterwards, so the coupling has to read the current value.
        button->setSelectionObject(&selector);
        units << button;
    }
    QCOMPARE(units[2]->isOn(), true);
    QCOMPARE(units[1]->isOn(), false);
    QSignalSpy values(units[1], &COnOffButton_orbix::valueChanged);
    QSignalSpy clicked(units[1], &COnOffButton_orbix::clicked);

    QTest::mouseClick(units[1], Qt::LeftButton);
    QCOMPARE(selector.value(), 1);
    // Exactly one signal, though the selector sends the value back to this button as well. A
    // second one would mean that the answer was passed on as a new choice.
    QCOMPARE(values.size(), 1);
    QCOMPARE(values.at(0).at(0).toInt(), 1);
    QCOMPARE(clicked.size(), 1);
    QVERIFY(units[1]->isOn());
    QVERIFY(!units[2]->isOn());

    QTest::mouseClick(units[1], Qt::LeftButton);
    QCOMPARE(values.size(), 1);
    QVERIFY(units[1]->isOn());

    // The selector moved elsewhere: the button follows and passes nothing back.
    selector.setValue(3);
    QVERIFY(!units[1]->isOn());
    QVERIFY(units[3]->isOn());
    QCOMPARE(values.size(), 1);
}

// A limit button: its window records undo of several parameters when it goes down; the
// button's own write adds no step of its own.
void tst_Widgets::buttonPressedBeforeWriteWithoutOwnUndo()
{
    CConsoleMemAPI_orbix model;
    COnOffButton_orbix button;
    button.resize(37, 11);
    button.setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadePanMode"));
    button.setBoolClipValue(2);
    button.setOnStateTrigger(0);
    button.setRecordsUndo(false);
    model.bindProxy(&button, 0);
    const TParameterKey key{kSceneFade, kFadePanMode, 0};
    QList<int> seen;
    // Reads the parameter while pressed is being delivered, the moment at which a window would
    // store the old values for its own undo record.
    QObject::connect(&button, &COnOffButton_orbix::pressed, &button, [&] { seen << valueOf(model, key); });

    for (int k : {0, int(Qt::Key_Return)}) {
        // Back to 1 before each round. Otherwise the second round would start from 2 and could not
        // tell a value read before the write from one read after it.
        fromConsole(model, key, 1);
        if (k)
            QTest::keyClick(&button, Qt::Key(k));
        else
            QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(valueOf(model, key), 2);
    }
    // Both rounds saw the old value, so pressed comes before the write for the mouse and for the
    // key alike.
    QCOMPARE(seen, QList<int>({1, 1}));
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// The button owns its confirmation: it deletes the old one when another is set and the last one in
// its own destructor. The counter and the model are declared outside the inner block because they
// must still exist when the button dies.
void tst_Widgets::buttonOwnsItsConfirmation()
{
    int deaths = 0;
    QList<int> asked;
    CConsoleMemAPI_orbix model;
    {
        COnOffButton_orbix button;
        auto *first = new ButtonConfirm(true, &asked, &model, {});
        first->deaths = &deaths;
        button.setOnOffConfirm(first);
        // Setting the same object again must not delete it. Deleting the old one without comparing
        // would leave the button with a dangling pointer.
        button.setOnOffConfirm(first);
        QCOMPARE(deaths, 0);
        auto *second = new ButtonConfirm(true, &asked, &model, {});
        second->deaths = &deaths;
        // Replacing deletes the first object at once, not only when the button goes: the count is
        // 1 while the button is still alive.
        button.setOnOffConfirm(second);
        QCOMPARE(deaths, 1);
        QCOMPARE(button.onOffConfirm(), second);
    }
    QCOMPARE(deaths, 2);
}

void tst_Widgets::sliderShows_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("shown");

    const QString fade = QStringLiteral("00kMixFadeTime/kFadeTime");
    const QString level = QStringLiteral("20kSetupOutPortAttLevel/kOutPortLevel");
    QTest::newRow("tenths by default") << fade << 0 << 6000 << 10 << QString() << QString() << 1234 << "123.4";
    QTest::newRow("format label") << fade << 0 << 6000 << 10 << "%0.1f" << QString() << 5 << "0.5";
    QTest::newRow("whole numbers") << level << -9 << 0 << 1 << "%0.0f" << QString() << -3 << "-3";
    QTest::newRow("value label") << level << -9 << 0 << 1 << "%0.0f"
                                 << " dB" << -9 << "-9 dB";
    QTest::newRow("format with more") << fade << 0 << 6000 << 10 << "%5.2f s" << QString() << 25 << " 2.50 s";
    // A format printf would read another argument from is refused: the default stays.
    QTest::newRow("string format refused") << fade << 0 << 600 << 10 << "%s" << QString() << 55 << "5.5";
    QTest::newRow("two conversions refused") << fade << 0 << 600 << 10 << "%f%f" << QString() << 55 << "5.5";
    QTest::newRow("integer format refused") << fade << 0 << 600 << 10 << "%d" << QString() << 55 << "5.5";
    QTest::newRow("outside the range") << fade << 0 << 600 << 10 << QString() << QString() << 1000 << "----";
}

void tst_Widgets::sliderShows()
{
    QFETCH(QString, address);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, divisor);
    QFETCH(QString, format);
    QFETCH(QString, unit);
    QFETCH(int, value);
    QFETCH(QString, shown);

    CConsoleMemAPI_orbix model;
    CTextSlider_orbix slider;
    slider.setMinValue(minimum);
    slider.setMaxValue(maximum);
    slider.setRangeDiv(divisor);
    // The use of a table is switched on but the id is -1, and the rows still expect formatted
    // numbers: -1 has to count as no table.
    slider.setTableId(-1);
    slider.setUseTableId(true);
    slider.setMatchLabel(QStringLiteral("----"));
    slider.setFormatLabel(format);
    slider.setValueLabel(unit);
    slider.setNamedAddress(address);
    // Nothing to show before the model reports.
    QCOMPARE(slider.displayText(), QStringLiteral("----"));
    model.bindProxy(&slider, 0);
    // The value comes in after the binding, so each row also checks that a console change
    // refreshes the text.
    fromConsole(model, slider.parameterKey(), value);
    QCOMPARE(slider.displayText(), shown);
}

// Typed text is in shown units and is multiplied by the divisor: 12.34 becomes 123.4 and lands on
// 123, 700 becomes 7000 and is held at 6000. The huge number does not fit an int, so it has to be
// limited before it is converted. "1x" must be refused as a whole, not read as 1, and the value
// stays at 40.
void tst_Widgets::sliderTypedEntry_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("told"); // that it could not be read

    const QString fade = QStringLiteral("00kMixFadeTime/kFadeTime");
    const QString level = QStringLiteral("20kSetupOutPortAttLevel/kOutPortLevel");
    QTest::newRow("in range") << fade << 0 << 6000 << 10 << "12.3" << 123 << false;
    QTest::newRow("rounded to a raw step") << fade << 0 << 6000 << 10 << "12.34" << 123 << false;
    QTest::newRow("above the maximum") << fade << 0 << 6000 << 10 << "700" << 6000 << false;
    QTest::newRow("below the minimum") << fade << 0 << 6000 << 10 << "-5" << 0 << false;
    QTest::newRow("huge") << fade << 0 << 6000 << 10 << "99999999999999999999" << 6000 << false;
    QTest::newRow("not a number") << fade << 0 << 6000 << 10 << "1x" << 40 << true;
    QTest::newRow("level") << level << -9 << 0 << 1 << "-4" << -4 << false;
    QTest::newRow("level below") << level << -9 << 0 << 1 << "-20" << -9 << false;
    QTest::newRow("level above") << level << -9 << 0 << 1 << "3" << 0 << false;
}

// Typing: the first digit opens the entry in place, Return applies; the value lands
// clamped to the range, as one undo step.
void tst_Widgets::sliderTypedEntry()
{
    QFETCH(QString, address);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, divisor);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    QFETCH(bool, told);

    CConsoleMemAPI_orbix model;
    // Collects the messages that would otherwise appear as dialogs and wait for the user. It is
    // not handed to the slider; creating it before the typing starts is enough.
    ScriptedPromptProvider prompts;
    const auto owned = boundSlider(model, address, minimum, maximum, divisor);
    CTextSlider_orbix &slider = *owned;
    const TParameterKey key = slider.parameterKey();
    // 40 lies within the fade time's range, but for the level range of -9 to 0 this gives 0. The
    // row "level above" therefore ends where it started: 3 is limited to 0, and neither a signal
    // nor an undo step is expected.
    const int start = std::clamp(40, minimum, maximum);
    fromConsole(model, key, start);
    QSignalSpy changed(&slider, &CTextSlider_orbix::valueChanged);

    // The first character goes to the slider itself, which opens the entry with it. The rest has
    // to go to the line edit, because from then on that is the widget being typed into. For "-20"
    // the minus sign alone opens the entry.
    QTest::keyClick(&slider, typed.at(0).toLatin1());
    QVERIFY(slider.isEditing());
    auto *editor = slider.findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, typed.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // The entry closes even when the text could not be read, so a wrong input does not hold the
    // user in it.
    QVERIFY(!slider.isEditing());

    QCOMPARE(valueOf(model, key), expected);
    QCOMPARE(slider.value(), expected);
    QCOMPARE(changed.size(), expected != start ? 1 : 0);
    QCOMPARE(model.undoRedo(true), expected != start ? S_OK : S_FALSE);
    // Holds for both outcomes: the undo brought the start value back, or there was nothing to undo
    // and it had never changed.
    QCOMPARE(valueOf(model, key), start);

    // What cannot be read is not dropped without a word.
    QTRY_COMPARE(prompts.messages().size(), told ? 1 : 0);
    if (told) {
        QCOMPARE(prompts.messages().first().icon, ScriptedPromptProvider::Warning);
        QCOMPARE(prompts.messages().first().text,
                 QStringLiteral("\"%1\" is not a number. The value stays as it was.").arg(typed));
    }
}

// If the old text were not selected, typing would extend it: "4.0" and "2.5" would make "4.02.5",
// and "0" and "-5" would make "0-5", neither of them a number. The expected raw values, 25 and -5,
// come out only when the old text is replaced.
void tst_Widgets::sliderEntryOpensWithItsValueSelected_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected");

    const QString fade = QStringLiteral("03kMixFadeTime/kFadeTime");
    const QString level = QStringLiteral("21kSetupOutPortAttLevel/kOutPortLevel");
    QTest::newRow("fade time, double-click") << fade << 0 << 6000 << 10 << 40 << false << "2.5" << 25;
    QTest::newRow("fade time, Return") << fade << 0 << 6000 << 10 << 40 << true << "2.5" << 25;
    // One character: "0" is replaced too, not followed by what is typed.
    QTest::newRow("attenuation 0, double-click") << level << -9 << 0 << 1 << 0 << false << "-5" << -5;
    QTest::newRow("attenuation 0, Return") << level << -9 << 0 << 1 << 0 << true << "-5" << -5;
    QTest::newRow("attenuation -3, double-click") << level << -9 << 0 << 1 << -3 << false << "-7" << -7;
}

// Opening the entry on the value shows the value selected: what is typed replaces it.
void tst_Widgets::sliderEntryOpensWithItsValueSelected()
{
    QFETCH(QString, address);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, divisor);
    QFETCH(int, start);
    QFETCH(bool, byKey);
    QFETCH(QString, typed);
    QFETCH(int, expected);

    CConsoleMemAPI_orbix model;
    ScriptedPromptProvider prompts;
    const auto owned = boundSlider(model, address, minimum, maximum, divisor);
    CTextSlider_orbix &slider = *owned;
    fromConsole(model, slider.parameterKey(), start);
    // Both ways open the entry on the present value, unlike a digit, which opens it with that
    // digit as its text.
    if (byKey)
        QTest::keyClick(&slider, Qt::Key_Return);
    else
        QTest::mouseDClick(&slider, Qt::LeftButton);
    auto *editor = slider.findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), slider.displayText());
    QCOMPARE(editor->selectedText(), editor->text());
    QTest::keyClicks(editor, typed);
    // Compared before Return, so that a wrongly joined text is seen here and not only through the
    // value it leads to.
    QCOMPARE(editor->text(), typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(valueOf(model, slider.parameterKey()), expected);
    QTRY_COMPARE(prompts.messages().size(), 0);
}

// Escape has to drop the typed text: the parameter keeps its 0 although the line edit held
// something else.
void tst_Widgets::sliderEscapeCancels()
{
    CConsoleMemAPI_orbix model;
    const auto owned = boundSlider(model, QStringLiteral("01kMixFadeTime/kFadeTime"), 0, 6000, 10);
    CTextSlider_orbix &slider = *owned;

    QTest::keyClick(&slider, Qt::Key_Return);
    auto *editor = slider.findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("0.0"));
    QTest::keyClicks(editor, QStringLiteral("55"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!slider.isEditing());
    QCOMPARE(valueOf(model, slider.parameterKey()), 0);

    // Not editable: typing opens nothing.
    slider.setEditable(false);
    // The digit would open the entry on an editable slider. Here the key has to pass without
    // effect.
    QTest::keyClick(&slider, '5');
    QVERIFY(!slider.isEditing());
}

// The range is 6000 raw steps over 150 pixels, so 40 steps a pixel: 50 pixels give 2000, and 400
// pixels would give 16000 and stop at 6000. With Shift 40 pixels give 40 / 4 = 10. Dragging down
// from 0 changes nothing and so must leave no undo step.
void tst_Widgets::sliderDragIsOneUndoStep_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("expected");
    // A drag of 150 pixels sweeps the whole range; with Shift, four pixels a raw step.
    QTest::newRow("coarse up") << int(Qt::NoModifier) << 50 << 2000;
    QTest::newRow("fine up") << int(Qt::ShiftModifier) << 40 << 10;
    QTest::newRow("past the top") << int(Qt::NoModifier) << 400 << 6000;
    QTest::newRow("down from zero") << int(Qt::NoModifier) << -30 << 0;
}

void tst_Widgets::sliderDragIsOneUndoStep()
{
    QFETCH(int, modifiers);
    QFETCH(int, pixels);
    QFETCH(int, expected);
    CConsoleMemAPI_orbix model;
    const auto owned = boundSlider(model, QStringLiteral("02kMixFadeTime/kFadeTime"), 0, 6000, 10);
    CTextSlider_orbix &slider = *owned;
    const TParameterKey key = slider.parameterKey();

    // The slider starts at 0, the parameter's initial value, so the expected results are at the
    // same time the distances moved.
    dragBy(&slider, pixels, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(valueOf(model, key), expected);
    // The drag reached the slider as five moves. One undo has to go all the way back to 0, and the
    // second one below has to find nothing left.
    QCOMPARE(model.undoRedo(true), expected != 0 ? S_OK : S_FALSE);
    QCOMPARE(valueOf(model, key), 0);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// Arrows and one wheel notch move by one shown unit, 10 raw steps, and Shift reduces that to one
// raw step. A page is 600, a tenth of the range: 3000 becomes 3600 or 2400. Two notches down give
// 3000 - 20 = 2980.
void tst_Widgets::sliderKeysAndWheel_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("expected");
    // From 3000 in tenths: a shown unit is 10 raw steps.
    QTest::newRow("up") << "Up" << 3010;
    QTest::newRow("right") << "Right" << 3010;
    QTest::newRow("down") << "Down" << 2990;
    QTest::newRow("shift up") << "Shift+Up" << 3001;
    QTest::newRow("page up") << "PgUp" << 3600;
    QTest::newRow("page down") << "PgDown" << 2400;
    QTest::newRow("home") << "Home" << 0;
    QTest::newRow("end") << "End" << 6000;
    QTest::newRow("wheel up") << "wheel+" << 3010;
    QTest::newRow("wheel down twice") << "wheel--" << 2980;
    QTest::newRow("shift wheel") << "Shift+wheel+" << 3001;
}

void tst_Widgets::sliderKeysAndWheel()
{
    QFETCH(QString, input);
    QFETCH(int, expected);
    CConsoleMemAPI_orbix model;
    const auto owned = boundSlider(model, QStringLiteral("03kMixFadeTime/kFadeTime"), 0, 6000, 10);
    CTextSlider_orbix &slider = *owned;
    const TParameterKey key = slider.parameterKey();
    // A change from the console leaves no undo step, so the one undo at the end can only belong to
    // the key or the wheel and must lead back to 3000.
    fromConsole(model, key, 3000);

    if (input.contains(QLatin1String("wheel"))) {
        const Qt::KeyboardModifiers modifiers
            = input.startsWith(QLatin1String("Shift")) ? Qt::ShiftModifier : Qt::NoModifier;
        // The end of the string decides the turn: "--" stands for two notches down in a single
        // event, -240, and the other wheel rows are one notch up, 120.
        const int delta = input.endsWith(QLatin1String("--")) ? -240 : 120;
        wheel(&slider, delta, modifiers);
    } else {
        const QKeySequence sequence(input);
        // Takes the first key of the parsed sequence with its modifiers, so that "Shift+Up"
        // arrives as the Up key with Shift held.
        const QKeyCombination combination = sequence[0];
        QTest::keyClick(&slider, combination.key(), combination.keyboardModifiers());
    }
    QCOMPARE(valueOf(model, key), expected);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, key), 3000);
}

void tst_Widgets::sliderConsoleChangeAndNoAddress()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *bound = new CTextSlider_orbix(&window, "bound");
    bound->setMaxValue(600);
    bound->setRangeDiv(10);
    bound->setNamedAddress(QStringLiteral("05kMatrixFadeTime/kFadeTime"));
    auto *loose = new CTextSlider_orbix(&window, "loose");
    loose->setMaxValue(600);
    loose->setRangeDiv(10);
    loose->setEditable(true);
    loose->setElementId(bound->elementId());
    model.bindWidgetTree(&window, 0);
    // After this the loose slider's fields name the same parameter as the address of the bound
    // one, module, number and index 5. Only the missing address keeps it from writing, and a write
    // would show in the value that is compared below.
    loose->setElementId(moduleId(u"kMatrixFadeTime"));
    loose->setParameterNumber(kFadeTime);
    loose->setElementIndex(5);
    QSignalSpy changed(bound, &CTextSlider_orbix::valueChanged);

    // The raw 321 over the divisor 10 shows as 32.1, while valueChanged carries the raw value.
    fromConsole(model, bound->parameterKey(), 321);
    QCOMPARE(bound->displayText(), QStringLiteral("32.1"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toInt(), 321);

    // Without address: shows what it is given and writes nothing.
    loose->resize(35, 13);
    // The digit 9 is taken in shown units, so the slider's own raw value becomes 90 while the
    // parameter keeps its 321.
    QTest::keyClick(loose, '9');
    QTest::keyClick(loose->findChild<QLineEdit *>(), Qt::Key_Return);
    QVERIFY(!loose->isEditing());
    QCOMPARE(loose->value(), 90);
    QCOMPARE(valueOf(model, bound->parameterKey()), 321);
    loose->setValue(100);
    QCOMPARE(valueOf(model, bound->parameterKey()), 321);
    QCOMPARE(loose->displayText(), QStringLiteral("10.0"));
}

// --- popup -----------------------------------------------------------------------------

void tst_Widgets::popupEntries_data()
{
    // The removed list holds pairs of first and last raw value, both included. Of 195 entries, 185
    // to 190 take 6 and 37 to 92 take 56, which leaves 133. The group sizes add up to the same
    // number, 1 + 24 + 8 + 4 + 48 + 8 + 24 + 8 + 4 + 2 + 2, and the menu has one top-level item
    // for each of the 11 groups.
    QTest::addColumn<QList<int>>("removed");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("topLevel");
    QTest::addColumn<int>("last");

    QTest::newRow("OMNI outputs") << QList<int>{185, 190, 37, 92} << "1;24;8;4;48;8;24;8;4;2;2" << 133 << 11 << 194;
    QTest::newRow("slot outputs") << QList<int>{185, 190} << "1;24;8;4;48;8;48;8;24;8;4;2;2" << 189 << 13 << 194;
    QTest::newRow("2TR outputs") << QList<int>{} << QString() << 195 << 195 << 194;
    // A size that is not a positive number spoils the override: no groups at all.
    QTest::newRow("bad override") << QList<int>{185, 194} << "1;x;8" << 185 << 185 << 184;
}

void tst_Widgets::popupEntries()
{
    QFETCH(QList<int>, removed);
    QFETCH(QString, groups);
    QFETCH(int, entries);
    QFETCH(int, topLevel);
    QFETCH(int, last);

    CConsoleMemAPI_orbix model;
    CPopup_orbix popup(nullptr, "patch1");
    popup.setTableId(kPatchSources);
    popup.setLabelSize(QSize(48, 16));
    // Steps through the pairs. The size is signed and the test is i + 1 < size, so the empty list
    // of the 2TR row runs the loop not at all.
    for (qsizetype i = 0; i + 1 < removed.size(); i += 2)
        popup.removeMenuRange(removed[i], removed[i + 1]);
    popup.setGroupOverride(groups);
    QVERIFY(popup.entries().isEmpty()); // no model yet: no texts
    model.bindProxy(&popup, 0);

    const QList<QPair<int, QString>> list = popup.entries();
    QCOMPARE(list.size(), entries);
    QCOMPARE(list.first().first, 0);
    QCOMPARE(list.last().first, last);
    popup.resize(58, 11);
    // Returns while the list is still open, so the test can look into the menu and has to close it
    // itself.
    popup.showMenu();
    QMenu *menu = popup.openMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), topLevel);
    menu->close();
}

// A pick from the list: the confirmation is asked with the old and the new value, then
// the slot the form connected by name runs. Without address the popup writes nothing.
void tst_Widgets::popupPickThroughMenu()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *popup = new CPopup_orbix(&window, "mix3Patch");
    popup->resize(58, 11);
    popup->setTableId(kPatchSources);
    popup->removeMenuRange(185, 190);
    popup->removeMenuRange(37, 92);
    popup->setGroupOverride(QStringLiteral("1;24;8;4;48;8;24;8;4;2;2"));
    model.bindWidgetTree(&window, 0);
    // Set after the binding and without an address: the fields now name output 2, and a write that
    // wrongly followed them would be seen in the check of that parameter at the end.
    popup->setElementId(kPatchOutOmni);
    popup->setElementIndex(2);
    ScriptedConfirm confirm;
    popup->setUserConfirmAction(&confirm);
    Receiver receiver;
    // The leading 2 and 1 are what the SIGNAL and SLOT macros put before a signature. Written out
    // with uneven spaces, the strings also show that connect normalises them before it looks for
    // the methods.
    QVERIFY(connect(popup, "2rawSelectionChanged( int, CPopup *)", &receiver,
                    "1patchPopupRawSelectionChanged( int, CPopup *)"));

    QTest::mouseClick(popup, Qt::LeftButton);
    QMenu *menu = popup->openMenu();
    QVERIFY(menu);
    QAction *mix5 = findEntry(menu, 5);
    QVERIFY(mix5);
    QCOMPARE(mix5->text(), QStringLiteral("MIX5"));
    QVERIFY(!findEntry(menu, 40)); // removed
    // Triggering the action is what a click on the entry does, without the test having to find the
    // entry's place on the screen.
    mix5->trigger();

    QCOMPARE(confirm.questions.size(), 1);
    QCOMPARE(confirm.questions[0].sender, popup);
    QCOMPARE(confirm.questions[0].oldValue, 0);
    QCOMPARE(confirm.questions[0].newValue, 5);
    QCOMPARE(receiver.calls, QStringList{QStringLiteral("picked 5")});
    QCOMPARE(receiver.lastPopup, popup);
    // The popup keeps the pick for itself: it shows 5 while the parameter its fields point to is
    // still 0.
    QCOMPARE(popup->currentRawSelection(), 5);
    QCOMPARE(valueOf(model, {kPatchOutOmni, 0, 2}), 0);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// With an address: the question while the model still holds the old value, then the
// undo record and the write, then the signal, whose slot sees the new value.
void tst_Widgets::popupPickWithAddress()
{
    CConsoleMemAPI_orbix model;
    CPopup_orbix popup;
    popup.setTableId(kPatchSources);
    popup.setNamedAddress(QStringLiteral("02kPatchOutOMNIOutSrc/kPatchOut"));
    model.bindProxy(&popup, 0);
    const TParameterKey key{kPatchOutOmni, 0, 2};
    fromConsole(model, key, 7);
    QCOMPARE(popup.currentRawSelection(), 7);
    ScriptedConfirm confirm;
    // With a model and a key the confirmation also notes the parameter's value at the moment of
    // the question, which is compared as modelValue below.
    confirm.model = &model;
    confirm.watched = key;
    popup.setUserConfirmAction(&confirm);
    Receiver receiver;
    receiver.model = &model;
    receiver.watched = key;
    QVERIFY(connect(&popup, SIGNAL(rawSelectionChanged(int, CPopup *)), &receiver,
                    SLOT(patchPopupRawSelectionChanged(int, CPopup *))));

    popup.showMenu();
    QAction *entry = findEntry(popup.openMenu(), 9);
    QVERIFY(entry);
    entry->trigger();

    QCOMPARE(confirm.questions.size(), 1);
    QCOMPARE(confirm.questions[0].oldValue, 7);
    // The old value passed to the question and the one in the model are both 7, so the question
    // came before the write. The slot's 9 then shows that the signal came after it.
    QCOMPARE(confirm.questions[0].modelValue, 7);
    QCOMPARE(receiver.calls, QStringList{QStringLiteral("picked 9")});
    QCOMPARE(receiver.modelValues, QList<int>{9});
    QCOMPARE(valueOf(model, key), 9);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, key), 7);
    // The undo changes the model, and the popup has to follow it back without a new pick.
    QCOMPARE(popup.currentRawSelection(), 7);
}

// A refused question leaves the display and the model as they were, and nothing is
// announced.
void tst_Widgets::popupRefusal()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *bound = new CPopup_orbix(&window, "bound");
    bound->setNamedAddress(QStringLiteral("04kPatchOutOMNIOutSrc/kPatchOut"));
    auto *loose = new CPopup_orbix(&window, "loose");
    model.bindWidgetTree(&window, 0);
    // One object on the stack serves both popups, so a popup must not delete the confirmation it
    // is given, unlike the button, which owns its own.
    ScriptedConfirm confirm;
    confirm.answer = E_FAIL;
    for (CPopup_orbix *popup : {bound, loose}) {
        popup->resize(58, 11);
        popup->setTableId(kPatchSources);
        popup->setUserConfirmAction(&confirm);
        popup->setRawSelection(3);
    }
    // The loop above only set what the popups show. The bound one also needs 3 in the model, so
    // that the old value agrees on both sides before the picks.
    fromConsole(model, bound->parameterKey(), 3);
    QSignalSpy boundPicked(bound, qOverload<int, CPopup *>(&CPopup_orbix::rawSelectionChanged));
    QSignalSpy loosePicked(loose, qOverload<int, CPopup *>(&CPopup_orbix::rawSelectionChanged));

    for (CPopup_orbix *popup : {bound, loose}) {
        // The picture is compared as well as the selection, so a popup that painted the refused
        // entry would be found even if its stored value were right.
        const QImage before = popup->grab().toImage();
        popup->showMenu();
        findEntry(popup->openMenu(), 100)->trigger();
        QCOMPARE(popup->currentRawSelection(), 3);
        QCOMPARE(popup->grab().toImage(), before);
        // The second way to pick, with its own question. Two popups with two attempts each make
        // the four questions counted below.
        QTest::keyClick(popup, Qt::Key_Down);
        QCOMPARE(popup->currentRawSelection(), 3);
    }
    QCOMPARE(confirm.questions.size(), 4);
    QCOMPARE(valueOf(model, bound->parameterKey()), 3);
    QCOMPARE(boundPicked.size(), 0);
    QCOMPARE(loosePicked.size(), 0);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// Up and Down pick the neighbouring entry of the list, across the removed ones; a value
// shown without a pick (setRawSelection) asks nothing and announces nothing.
void tst_Widgets::popupKeysSkipRemovedEntries()
{
    CConsoleMemAPI_orbix model;
    CPopup_orbix popup;
    popup.setTableId(kPatchSources);
    popup.removeMenuRange(185, 190);
    popup.removeMenuRange(37, 92);
    model.bindProxy(&popup, 0);
    ScriptedConfirm confirm;
    popup.setUserConfirmAction(&confirm);
    QSignalSpy picked(&popup, qOverload<int, CPopup *>(&CPopup_orbix::rawSelectionChanged));

    popup.setRawSelection(36);
    QCOMPARE(confirm.questions.size(), 0);
    QCOMPARE(picked.size(), 0);
    // The entry after 36 is 93 because 37 to 92 are left out. Up goes back the same way, and from
    // 184 the next entry is 191.
    QTest::keyClick(&popup, Qt::Key_Down);
    QCOMPARE(popup.currentRawSelection(), 93);
    QTest::keyClick(&popup, Qt::Key_Up);
    QCOMPARE(popup.currentRawSelection(), 36);
    popup.setRawSelection(184);
    QTest::keyClick(&popup, Qt::Key_Down);
    QCOMPARE(popup.currentRawSelection(), 191);
    popup.setRawSelection(194);
    QTest::keyClick(&popup, Qt::Key_Down); // the end of the list
    QCOMPARE(popup.currentRawSelection(), 194);
    // The picks were 93, 36 and 191. The key press at the last entry, 194, is no pick, so it
    // neither asks nor announces, and the questions number three as well.
    QCOMPARE(picked.size(), 3);
    QCOMPARE(picked[0][0].toInt(), 93);
    QCOMPARE(picked[0][1].value<CPopup *>(), &popup);
    QCOMPARE(confirm.questions.size(), 3);

    // Space opens the list.
    QTest::keyClick(&popup, Qt::Key_Space);
    QVERIFY(popup.openMenu());
    popup.openMenu()->close();
}

// The window closes while the question is open: the answer reaches a popup that is
// gone, and nothing more happens.
void tst_Widgets::popupDeletedWhileAsking()
{
    CConsoleMemAPI_orbix model;
    auto *window = new QWidget;
    auto *popup = new CPopup_orbix(window);
    popup->setTableId(kPatchSources);
    popup->setNamedAddress(QStringLiteral("00kPatchOutOMNIOutSrc/kPatchOut"));
    model.bindWidgetTree(window, 0);
    ScriptedConfirm confirm;
    // Deletes the window, and the popup as its child, from inside the question. When the question
    // returns, the popup's code runs on for a deleted object and must notice that before it
    // touches a member. The pointer is captured by reference, so setting it to null tells the test
    // that this ran.
    confirm.during = [&window] {
        delete window;
        window = nullptr;
    };
    popup->setUserConfirmAction(&confirm);
    Receiver receiver;
    connect(popup, SIGNAL(rawSelectionChanged(int, CPopup *)), &receiver,
            SLOT(patchPopupRawSelectionChanged(int, CPopup *)));

    QTest::keyClick(popup, Qt::Key_Down);
    QVERIFY(!window);
    QCOMPARE(receiver.calls.size(), 0);
    // From entry 0 the Down key would have picked 1. The parameter still being 0 shows that
    // nothing was written after the deletion.
    QCOMPARE(valueOf(model, {kPatchOutOmni, 0, 0}), 0);
}

// Bound with its window's tree, a popup without address takes its texts from the model.
void tst_Widgets::popupLearnsTextsFromTree()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *popup = new CPopup_orbix(&window);
    popup->setTableId(kPatchSources);
    popup->setRawSelection(100);
    // Without a model there are no texts, so the raw value itself is shown as a number. The same
    // holds after the binding for a value that the table lacks, such as 9999.
    QCOMPARE(popup->entryText(100), QStringLiteral("100"));
    model.bindWidgetTree(&window, 0);
    QCOMPARE(popup->entryText(100), QStringLiteral("CH8'"));
    QCOMPARE(popup->entryText(5), QStringLiteral("MIX5"));
    QCOMPARE(popup->entryText(9999), QStringLiteral("9999"));
}

// --- tab widget ------------------------------------------------------------------------

void tst_Widgets::popupPositionsAgainstRawValues_data()
{
    // A position counts the entries left in the list, a raw value is the number in the table. With
    // 3 to 9 removed, seven entries are missing: position 3 is raw 10 and position 20 is raw 27.
    // Where no entry exists the answer is -1.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("raw");
    // Entries 3 to 9 left out: positions past them lie 7 below the raw values.
    QTest::newRow("before the gap") << 2 << 2;
    QTest::newRow("right after the gap") << 3 << 10;
    QTest::newRow("far after") << 20 << 27;
    QTest::newRow("off the list") << 500 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void tst_Widgets::popupPositionsAgainstRawValues()
{
    QFETCH(int, position);
    QFETCH(int, raw);

    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *popup = new CPopup_orbix(&window, "channel_select_popup");
    popup->setTableId(kPatchSources);
    popup->removeMenuRange(3, 9);
    model.bindWidgetTree(&window, 0);
    popup->setRawSelection(1);
    QSignalSpy positions(popup, &CPopup_orbix::selectionChanged);
    QSignalSpy raws(popup, qOverload<int>(&CPopup_orbix::rawSelectionChanged));

    QCOMPARE(popup->valueAt(position), raw);
    // An invalid position must leave the selection at 1, and a valid one moves it without a
    // signal, since only a pick is announced.
    popup->setSelection(position);
    QCOMPARE(popup->currentRawSelection(), raw >= 0 ? raw : 1);
    QCOMPARE(positions.size(), 0);
    // The rows without an entry end here: there is no raw value to convert back, and the part with
    // the keys does not depend on the row.
    if (raw < 0)
        return;
    QCOMPARE(popup->positionOf(raw), position);
    QCOMPARE(popup->currentSelection(), position);

    // A pick reports both, and the forms' one-argument connection is there.
    Receiver receiver;
    QVERIFY(connect(popup, SIGNAL(rawSelectionChanged(int)), &receiver, SLOT(slotTabChanged(int))));
    popup->setRawSelection(0);
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(popup->currentRawSelection(), 1);
    QCOMPARE(positions.last().at(0).toInt(), 1);
    QCOMPARE(raws.last().at(0).toInt(), 1);
    QCOMPARE(receiver.calls, QStringList{QStringLiteral("tabChanged 1")});
    // Two more steps down go from 1 to 2 and then over the gap to 10, which is position 3. Here
    // the two signals carry different numbers.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QCOMPARE(raws.last().at(0).toInt(), 10);
    QCOMPARE(positions.last().at(0).toInt(), 3);
}

void tst_Widgets::popupColumnsAndGroupMatch()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *popup = new CPopup_orbix(&window, "insert");
    popup->resize(83, 15);
    popup->setTableId(kPatchSources);
    popup->setProperty("groupMatchCnt", 5);
    // Leaves the raw values 0 to 36, 37 entries: "----", 24 MIX, 8 MTRX and the four stereo
    // outputs. These are the seven titles expected below.
    popup->removeMenuRange(37, 194);
    model.bindWidgetTree(&window, 0);

    // Grouped by the letters before the number: MIX, MTRX; "----" and the stereo
    // outputs stand alone.
    popup->showMenu();
    QMenu *menu = popup->openMenu();
    QVERIFY(menu);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles << action->text();
    QCOMPARE(titles, QStringList({"----", "MIX1 - MIX24", "MTRX1 - MTRX8", "ST A L", "ST A R", "ST B L", "ST B R"}));
    menu->close();
    // The menu goes away only after control returns to the event loop. Waiting for it makes sure
    // that the next showMenu builds a new list and the old one is not examined again.
    QTRY_VERIFY(!popup->openMenu());

    // In columns: one button per entry, down the columns; a click picks.
    popup->setColumnsCount(8);
    popup->showMenu();
    menu = popup->openMenu();
    QVERIFY(menu);
    const QList<QToolButton *> entries = menu->findChildren<QToolButton *>();
    QCOMPARE(entries.size(), 37);
    QSignalSpy picked(popup, &CPopup_orbix::selectionChanged);
    for (QToolButton *entry : entries) {
        // The buttons carry their raw value as a property, which finds the entry without relying
        // on the order of findChildren or on its text.
        if (entry->property("rawValue").toInt() == 30)
            entry->click();
    }
    QCOMPARE(popup->currentRawSelection(), 30);
    QCOMPARE(picked.size(), 1);
    QTRY_VERIFY(!popup->openMenu());

    // The keys: 37 entries in 8 columns of 5. From 30, Right is 35, Up 34; Return picks.
    popup->showMenu();
    menu = popup->openMenu();
    QToolButton *at = nullptr;
    for (QToolButton *entry : menu->findChildren<QToolButton *>()) {
        if (entry->property("rawValue").toInt() == 30)
            at = entry;
    }
    QVERIFY(at);
    // Columns are filled downwards with five entries each, so 30 is at the top of its column and
    // Right leads to 30 + 5 = 35. That is again at the top, and Up goes on to the entry before it,
    // 34, at the foot of the previous column.
    QTest::keyClick(at, Qt::Key_Right);
    // The focus moves from button to button, so the next key has to go to the one that has it now.
    QWidget *focused = menu->focusWidget();
    QVERIFY(focused);
    QCOMPARE(focused->property("rawValue").toInt(), 35);
    QTest::keyClick(focused, Qt::Key_Up);
    focused = menu->focusWidget();
    QCOMPARE(focused->property("rawValue").toInt(), 34);
    QTest::keyClick(focused, Qt::Key_Return);
    QCOMPARE(popup->currentRawSelection(), 34);
}

// A new list forgets the left-out ranges; the window leaves its ranges out again from
// dynamicListCreated. The flags reach the value table.
void tst_Widgets::popupListRecreation()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *popup = new CPopup_orbix(&window, "channel_select_popup");
    popup->setTableId(kPatchSources);
    // Removes 100 of the 195 entries, so 95 are left. The recreation must bring them back before
    // the signal is sent.
    popup->removeMenuRange(1, 100);
    model.bindWidgetTree(&window, 0);
    QCOMPARE(popup->entries().size(), 95);
    int created = 0;
    // Inside the handler the list is full again with 195 entries, and removing 190 to 194 leaves
    // 190. The counter is raised first because a failing QCOMPARE leaves only the lambda, not the
    // test around it.
    connect(popup, &CPopup_orbix::dynamicListCreated, popup, [&](CPopup *list) {
        ++created;
        QCOMPARE(list, popup);
        QCOMPARE(list->entries().size(), 195);
        list->removeMenuRange(190, 194);
    });
    // A second connection by string, just to prove that the signal can be found under this
    // signature.
    QVERIFY(connect(popup, SIGNAL(dynamicListCreated(CPopup *)), popup, SLOT(update())));
    popup->forceDynamicListRecreation(1);
    QCOMPARE(created, 1);
    QCOMPARE(popup->entries().size(), 190);

    // Shown without announcing.
    QSignalSpy raws(popup, qOverload<int>(&CPopup_orbix::rawSelectionChanged));
    // The second argument decides whether the selection is announced: false changes only what is
    // shown, true also emits rawSelectionChanged.
    popup->setSelectText(12, false);
    QCOMPARE(popup->currentRawSelection(), 12);
    QCOMPARE(raws.size(), 0);
    popup->setSelectText(13, true);
    QCOMPARE(raws.size(), 1);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// The signal belongs to the text and not to the value. The same 125 again or an empty label leaves
// "12.5" as it is and must be silent, while the label " s" changes the text although the value
// stays.
void tst_Widgets::sliderAnnouncesItsText()
{
    CConsoleMemAPI_orbix model;
    auto slider = boundSlider(model, QStringLiteral("02kInputFadeTime/kFadeTime"), 0, 6000, 10);
    QSignalSpy texts(slider.get(), &CTextSlider_orbix::textualValueChange);
    fromConsole(model, {kInputFade, kFadeTime, 2}, 125);
    QCOMPARE(texts.last().at(0).toString(), QStringLiteral("12.5"));
    const qsizetype before = texts.size();
    fromConsole(model, {kInputFade, kFadeTime, 2}, 125);
    slider->setValueLabel(QString());
    QCOMPARE(texts.size(), before);
    slider->setValueLabel(QStringLiteral(" s"));
    QCOMPARE(texts.last().at(0).toString(), QStringLiteral("12.5 s"));
}

// Four titles make the indexes 0 to 3 valid, so 4, the count, is the first one too high.
void tst_Widgets::tabChangeOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("count") << 4;
    QTest::newRow("far") << 1000;
}

void tst_Widgets::tabChangeOutOfRange()
{
    QFETCH(int, index);
    CTHTabWidget_orbix tabs(nullptr, "SceneTab");
    tabs.setTitleString(QStringLiteral("SCENE MEMORY;SELECTIVE RECALL;RECALL SAFE;FADE TIME"));
    // Starts from a tab other than the first, so an index wrongly forced to 0 or to the last tab
    // would show. The spies are made after this change and therefore count only the attempt that
    // follows.
    tabs.changeTab(2);
    QSignalSpy changed(&tabs, &CTHTabWidget_orbix::tabChanged);
    QSignalSpy shown(&tabs, &CTHTabWidget_orbix::aboutToShow);
    tabs.changeTab(index);
    QCOMPARE(tabs.currentTab(), 2);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(shown.size(), 0);
}

// Wired as the scene form wires it: the form's own tabChanged turns the tabs, and the
// tabs raise the page and call the form's slots.
void tst_Widgets::tabConnectionsOfTheForm()
{
    QWidget form;
    auto *tabs = new CTHTabWidget_orbix(&form, "SceneTab");
    tabs->setTitleString(QStringLiteral("SCENE MEMORY;SELECTIVE RECALL;RECALL SAFE;FADE TIME"));
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->titleString(), QStringLiteral("SCENE MEMORY;SELECTIVE RECALL;RECALL SAFE;FADE TIME"));
    auto *stack = new QStackedWidget(tabs);
    for (int i = 0; i < 4; ++i)
        stack->addWidget(new QWidget);
    Receiver receiver;
    // Connected before the form's slot. Qt calls direct connections in the order they were made,
    // so the page has already been switched when slotTabChanged runs.
    QVERIFY(connect(tabs, SIGNAL(tabChanged(int)), stack, SLOT(setCurrentIndex(int))));
    QVERIFY(connect(&receiver, SIGNAL(tabChanged(int)), tabs, SLOT(changeTab(int))));
    QVERIFY(connect(tabs, SIGNAL(tabChanged(int)), &receiver, SLOT(slotTabChanged(int))));
    QVERIFY(connect(tabs, SIGNAL(aboutToShow(int)), &receiver, SLOT(slotAboutToShow(int))));

    // The signal goes from the form to changeTab, and the tabs answer with aboutToShow before
    // tabChanged, which lets the form prepare a page before it is raised.
    emit receiver.tabChanged(3);
    QCOMPARE(stack->currentIndex(), 3);
    QCOMPARE(tabs->currentTab(), 3);
    QCOMPARE(receiver.calls, (QStringList{QStringLiteral("aboutToShow 3"), QStringLiteral("tabChanged 3")}));
    // The current tab again: still announced, so that a restored page is set up.
    emit receiver.tabChanged(3);
    // Two calls for each announcement, so four after the second one.
    QCOMPARE(receiver.calls.size(), 4);
}

void tst_Widgets::tabMouseAndKeys()
{
    CTHTabWidget_orbix tabs;
    tabs.setTitleString(QStringLiteral("A;BB;CCC"));
    tabs.resize(300, 100);
    QSignalSpy changed(&tabs, &CTHTabWidget_orbix::tabChanged);

    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(2).center());
    QCOMPARE(tabs.currentTab(), 2);
    // A press below the row of tabs lies inside the widget but on no tab, and must not change the
    // selection.
    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, QPoint(5, 80)); // the page area
    QCOMPARE(tabs.currentTab(), 2);
    QTest::keyClick(&tabs, Qt::Key_Left);
    QCOMPARE(tabs.currentTab(), 1);
    QTest::keyClick(&tabs, Qt::Key_Home);
    QCOMPARE(tabs.currentTab(), 0);
    QTest::keyClick(&tabs, Qt::Key_Left); // no tab before the first
    QCOMPARE(tabs.currentTab(), 0);
    QTest::keyClick(&tabs, Qt::Key_End);
    QCOMPARE(tabs.currentTab(), 2);
    // The four changes are the click, Left, Home and End. The click on the page area and Left at
    // the first tab are not among them.
    QCOMPARE(changed.size(), 4);
}

// With an address the tabs follow the parameter, and the user's change writes it.
void tst_Widgets::tabWithAddress()
{
    CConsoleMemAPI_orbix model;
    CTHTabWidget_orbix tabs;
    tabs.resize(300, 100);
    tabs.setTitleString(QStringLiteral("HORIZONTAL;VERTICAL"));
    tabs.setNamedAddress(QStringLiteral("00kSetupPairMode/kPairMode"));
    model.bindProxy(&tabs, 0);
    const TParameterKey key{kPairMode, 0, 0};
    QSignalSpy changed(&tabs, &CTHTabWidget_orbix::tabChanged);

    // A change from the console is announced by tabChanged too, so that the page connected to the
    // tabs follows it.
    fromConsole(model, key, 1);
    QCOMPARE(tabs.currentTab(), 1);
    QCOMPARE(changed.size(), 1);

    QTest::mouseClick(&tabs, Qt::LeftButton, Qt::NoModifier, tabs.tabRect(0).center());
    QCOMPARE(valueOf(model, key), 0);
    QCOMPARE(tabs.currentTab(), 0);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(model.undoRedo(true), S_OK);
    // The undo puts the parameter back to 1, and the tabs have to return with it.
    QCOMPARE(tabs.currentTab(), 1);
}

// Creates main with a QApplication, which widgets need. The moc file is included after it because
// the Q_OBJECT classes are defined in this source file and not in a header, so the generated code
// has to see them here.
QTEST_MAIN(tst_Widgets)
#include "tst_widgets.moc"

// The settings the effect, meter and strip forms give the plain controls: the button's
// state signal, push operation and picture categories, the dial's categories, the
// label's unit-less texts and borrowed display, the name editor's accept and abort, the
// tab widget's tab width.
#include "widgettestsupport.h"

#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <consolememapi.h>
#include <cthtabwidget_orbix.h>
#include <cvaluecontrol_orbix.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace WidgetTest;

namespace {

const int kInputFade = moduleId(u"kInputFadeTime");

// count sub-images stacked, categories side by side: sub-image i of category c is the
// grey 20 + 30 * c + 5 * i.
QPixmap categoryPicture(QSize part, int count, int categories)
{
    // Categories lie 30 apart and the images of one differ by at most 15 in a picture of four, so
    // every part has a grey of its own and a pixel tells which part was drawn.
    QPixmap pixmap(part.width() * categories, part.height() * count);
    QPainter painter(&pixmap);
    for (int c = 0; c < categories; ++c) {
        for (int i = 0; i < count; ++i) {
            const int grey = 20 + 30 * c + 5 * i;
            painter.fillRect(QRect(QPoint(c * part.width(), i * part.height()), part), QColor(grey, grey, grey));
        }
    }
    return pixmap;
}

// Grabbing renders the widget by itself, so it need not be shown.
QColor centre(QWidget *widget)
{
    return widget->grab().toImage().pixelColor(widget->rect().center());
}

} // namespace

class tst_ControlSettings : public QObject
{
    Q_OBJECT

private slots:
    void buttonStateFromEverySource();
    void pushButtonOnlyCommands();
    void releasedOffTheButton();
    void pictureCategories_data();
    void pictureCategories();
    void labelTexts_data();
    void labelTexts();
    void labelBorrowedDisplay();
    void nameEditorAcceptAndAbort();
    void tabWidth();
};

// stateChanged(0 or 2) follows the shown state whoever changes it.
void tst_ControlSettings::buttonStateFromEverySource()
{
    // Declared before the button and so destroyed after it, which keeps the model alive as long as
    // the button bound to it.
    CConsoleMemAPI_orbix model;
    COnOffButton_orbix button;
    QSignalSpy states(&button, &COnOffButton_orbix::stateChanged);
    button.setOn(true);
    button.setOn(false);
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.at(0).at(0).toInt(), 2);
    QCOMPARE(states.at(1).at(0).toInt(), 0);

    button.setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeLevelOn"));
    model.bindWidgetTree(&button, 0);
    // Three sources in turn, the program, the console and a click, give on, off, on. With the two
    // signals from above that makes 5, so binding the button sent none.
    button.setValue(1);
    fromConsole(model, {kInputFade, 0, 3}, 0);
    button.click();
    QCOMPARE(states.size(), 5);
    QCOMPARE(states.at(2).at(0).toInt(), 2);
    QCOMPARE(states.at(3).at(0).toInt(), 0);
    QCOMPARE(states.at(4).at(0).toInt(), 2);
}

// "Push": clicked() for the window, no latch, no write; the on picture while held.
void tst_ControlSettings::pushButtonOnlyCommands()
{
    CConsoleMemAPI_orbix model;
    COnOffButton_orbix button;
    button.setnSubImages(2);
    button.setCombinedImage(categoryPicture(QSize(20, 10), 2, 1));
    button.resize(20, 10);
    button.setProperty("operation", QStringLiteral("Push"));
    // setProperty accepts any name without complaint, so this makes sure that the text reached the
    // button.
    QVERIFY(button.isPushButton());
    button.setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeLevelOn"));
    model.bindWidgetTree(&button, 0);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);

    button.click();
    QCOMPARE(clicked.size(), 1);
    QVERIFY(!button.isOn());
    QCOMPARE(valueOf(model, {kInputFade, 0, 3}), 0);
    // S_FALSE says there was no step to take: the click left nothing in the undo history.
    QCOMPARE(model.undoRedo(true), S_FALSE);
    // The value does not reach the button from the other side either: a 1 from the console leaves
    // it off.
    fromConsole(model, {kInputFade, 0, 3}, 1);
    QVERIFY(!button.isOn());

    // Sub-image 0 has the grey 20 and sub-image 1 the grey 25, so holding the button down shows
    // the second picture.
    QCOMPARE(centre(&button), QColor(20, 20, 20));
    button.setDown(true);
    QCOMPARE(centre(&button), QColor(25, 25, 25));
}

// Let go off the button: released() all the same, and no click.
void tst_ControlSettings::releasedOffTheButton()
{
    QWidget window;
    window.resize(100, 40);
    auto *button = new COnOffButton_orbix(&window);
    button->setGeometry(0, 0, 40, 12);
    button->setProperty("operation", QStringLiteral("Push"));
    QSignalSpy pressed(button, &QAbstractButton::pressed);
    QSignalSpy released(button, &QAbstractButton::released);
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The button covers 40 by 12 pixels, so this point, counted from its corner, lies outside it
    // but still inside the window.
    QTest::mouseMove(button, QPoint(80, 30));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(80, 30));
    QCOMPARE(pressed.size(), 1);
    // Qt can send released() as soon as the held pointer leaves the button, so the exact number is
    // left open.
    QVERIFY(released.size() >= 1);
    QCOMPARE(clicked.size(), 0);
}

// A grey of -1 stands for nothing drawn.
void tst_ControlSettings::pictureCategories_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("grey");

    // A dial of 4 positions at its highest value; a button of 2 pictures, off.
    QTest::newRow("dial first") << "dial" << 0 << 20 + 5 * 3;
    // Category 3 adds 90 and the fourth image 15 to the base of 20, which makes 125.
    QTest::newRow("dial America 70") << "dial" << 3 << 20 + 90 + 5 * 3;
    QTest::newRow("dial past the picture") << "dial" << 4 << -1;
    // Category 2 adds 60, and the button is off, so its first picture adds nothing: 80.
    QTest::newRow("button Swiss 85") << "button" << 2 << 20 + 60;
    QTest::newRow("button negative") << "button" << -1 << -1;
}

void tst_ControlSettings::pictureCategories()
{
    QFETCH(QString, kind);
    QFETCH(int, category);
    QFETCH(int, grey);

    // The red background shows wherever the control draws nothing, and no grey can be mistaken for
    // it.
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette red = window.palette();
    red.setColor(QPalette::Window, Qt::red);
    window.setPalette(red);
    QWidget *control = nullptr;
    if (kind == QLatin1String("dial")) {
        auto *dial = new CDial_orbix(&window);
        dial->setnSubImages(4);
        dial->setnImageCategories(4);
        dial->setCombinedImage(categoryPicture(QSize(12, 12), 4, 4));
        // Four values for four images, so the value 3 selects the last image.
        dial->setRange(0, 3);
        dial->acceptNum(3);
        dial->setCurrentImage(category);
        // The category is kept as given, even 4, which is past the last one; only the drawing
        // leaves it out.
        QCOMPARE(dial->currentImage(), category);
        control = dial;
    } else {
        auto *button = new COnOffButton_orbix(&window);
        button->setnSubImages(2);
        button->setProperty("nImageCategories", 4);
        button->setCombinedImage(categoryPicture(QSize(12, 12), 2, 4));
        button->setCurrentImage(category);
        control = button;
    }
    control->setGeometry(0, 0, 12, 12);
    window.resize(20, 20);
    // The window is grabbed instead of the control, so that its background is in the picture where
    // the control stays empty.
    const QColor shown = window.grab(QRect(0, 0, 12, 12)).toImage().pixelColor(6, 6);
    QCOMPARE(shown, grey < 0 ? QColor(Qt::red) : QColor(grey, grey, grey));
}

void tst_ControlSettings::labelTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("unit") << "2.5 kHz"
                          << "2.5";
    // The cut comes where the number ends, not at a blank, and the sign counts as part of the
    // number.
    QTest::newRow("unit without blank") << "-12dB"
                                        << "-12";
    // A text without a number is no unit and stays whole.
    QTest::newRow("no digits") << "OFF"
                               << "OFF";
    QTest::newRow("number alone") << "100"
                                  << "100";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_ControlSettings::labelTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    CLabelDisplay_orbix label;
    label.setTextNoUnit(text);
    QCOMPARE(label.text(), shown);
}

// Between begin and end another control's texts take the label; the end puts its own
// text back.
void tst_ControlSettings::labelBorrowedDisplay()
{
    CLabelDisplay_orbix label;
    label.setText(QStringLiteral("L12"));
    label.altDisplayBegin();
    label.setText(QStringLiteral("-6.0"));
    QCOMPARE(label.text(), QStringLiteral("-6.0"));
    // A second begin does not save the borrowed "-6.0" as the label's own text, and the calls are
    // not counted: one end is enough to bring "L12" back.
    label.altDisplayBegin();
    label.altDisplayEnd();
    QCOMPARE(label.text(), QStringLiteral("L12"));
    // An end without a begin changes nothing.
    label.altDisplayEnd();
    QCOMPARE(label.text(), QStringLiteral("L12"));
}

void tst_ControlSettings::nameEditorAcceptAndAbort()
{
    QWidget window;
    auto *editor = new CNameEditor_orbix(&window);
    // Gives the focus somewhere to go, as leaving the editor is what accepts an edit.
    auto *other = new QLineEdit(&window);
    other->move(0, 30);
    editor->setText(QStringLiteral("CH1"));
    QSignalSpy accepted(editor, &CNameEditor_orbix::acceptEdit);
    QSignalSpy aborted(editor, &CNameEditor_orbix::abortEdit);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("VOX12"));
    // The editor takes four characters, so the fifth key is dropped.
    QCOMPARE(editor->text(), QStringLiteral("VOX1"));
    // Escape drops the edit and brings back the text from before it.
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(aborted.size(), 1);
    QCOMPARE(editor->text(), QStringLiteral("CH1"));

    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("KICK"));
    other->setFocus();
    QTRY_COMPARE(accepted.size(), 1);
    // Left unchanged: nothing to accept.
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(accepted.size(), 1);

    editor->setReadOnly(true);
    editor->setFocus();
    // The keys are sent straight to the editor, so it is the read-only state that keeps the text.
    QTest::keyClicks(editor, QStringLiteral("X"));
    QCOMPARE(editor->text(), QStringLiteral("KICK"));
}

void tst_ControlSettings::tabWidth()
{
    CTHTabWidget_orbix tabs;
    tabs.setTitleString(QStringLiteral("INPUT METER;OUT"));
    // The width depends on the font, so it is measured before a width is set and used as the
    // reference.
    const int natural = tabs.tabRect(1).width();
    tabs.setTabWidth(116);
    // The width set is a minimum: a title that needs more than 116 pixels keeps its own width.
    QCOMPARE(tabs.tabRect(1).width(), std::max(116, natural));
    // QRect's right() is the last pixel inside, so 1 leads to the edge and the other 2 are the gap
    // between the tabs.
    QCOMPARE(tabs.tabRect(1).left(), tabs.tabRect(0).right() + 1 + 2);
    // Zero takes the minimum away again.
    tabs.setTabWidth(0);
    QCOMPARE(tabs.tabRect(1).width(), natural);
}

// Widgets need a full QApplication, unlike the tests that run without a GUI.
QTEST_MAIN(tst_ControlSettings)
#include "tst_controlsettings.moc"

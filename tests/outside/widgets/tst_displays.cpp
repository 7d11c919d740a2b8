// The display controls: the value label's typed entry and its text preprocessor, the
// short-name editor, and the picture-per-state displays.
#include "widgettestsupport.h"

#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <consolememapi.h>
#include <cpixmapswitcher_orbix.h>
#include <scriptedpromptprovider.h>
#include <statedisplaywidget_orbix.h>

#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace WidgetTest;

namespace {

// "1.2kHz" is read as 1200.
class KiloHertz : public CLabelDisplay_orbix::CEditTextPreprocessor
{
public:
    // The counter belongs to the test and is merely pointed to, so it has to outlive this object.
    // The destructor adds one to it, which is how the test sees when the label deletes its
    // preprocessor.
    explicit KiloHertz(int *deaths)
        : m_deaths(deaths)
    { }
    ~KiloHertz() override { ++*m_deaths; }
    void preprocess(QString &text, QString &format) override
    {
        // In "1.2kHz" the unit is found at 3, so "1.2" is multiplied by 1000 and the text becomes
        // "1200". Text without the unit, such as "-12" or "abc", leaves with both arguments
        // untouched.
        const qsizetype at = text.indexOf(QLatin1String("kHz"));
        if (at < 0)
            return;
        text = QString::number(text.left(at).toDouble() * 1000);
        format = QStringLiteral("%.0f");
    }

private:
    int *m_deaths;
};

// n stripes of 4 x 4, stripe k grey level 10 + 20 k.
QPixmap stripes(int n)
{
    // The stripes cover the whole pixmap, which matters because a new QPixmap starts with
    // undefined content. Two stripes make a 4 x 8 picture, grey 10 in rows 0-3 and grey 30 in rows
    // 4-7.
    QPixmap strip(4, 4 * n);
    QPainter painter(&strip);
    for (int k = 0; k < n; ++k)
        painter.fillRect(0, 4 * k, 4, 4, QColor(10 + 20 * k, 10 + 20 * k, 10 + 20 * k));
    return strip;
}

// Types text character by character, as a keyboard with those keys would.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // QLineEdit inserts the event's text, so Key_unknown is enough and characters outside
        // Latin-1, such as the euro sign, can be sent the same way.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// Renders the widget over a transparent image and reads one pixel inside its 4 x 4 area.
// DrawChildren alone leaves out the window background, so a widget that paints no picture yields
// alpha 0 instead of the palette's colour.
QColor shown(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(1, 1);
}

} // namespace

class tst_Displays : public QObject
{
    Q_OBJECT

private slots:
    void labelTypedEntry_data();
    void labelTypedEntry();
    void labelShowsNumbersInItsFormat();
    void nameEditorCommitsAndRestores();
    void stateDisplays();
};

void tst_Displays::labelTypedEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("closeKey");
    QTest::addColumn<bool>("emitted");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("told"); // that it could not be read

    QTest::newRow("number") << "2.5" << int(Qt::Key_Return) << true << 2.5 << false;
    QTest::newRow("kilohertz") << "1.2kHz" << int(Qt::Key_Return) << true << 1200.0 << false;
    QTest::newRow("negative") << "-12" << int(Qt::Key_Enter) << true << -12.0 << false;
    QTest::newRow("not a number") << "abc" << int(Qt::Key_Return) << false << 0.0 << true;
    QTest::newRow("escape cancels") << "7" << int(Qt::Key_Escape) << false << 0.0 << false;
    // The same "abc" brings up a message on Return. Escape has to drop the entry before it is
    // read, so here there is neither a value nor a message.
    QTest::newRow("escape cancels what cannot be read") << "abc" << int(Qt::Key_Escape) << false << 0.0 << false;
}

void tst_Displays::labelTypedEntry()
{
    QFETCH(QString, typed);
    QFETCH(int, closeKey);
    QFETCH(bool, emitted);
    QFETCH(double, value);
    QFETCH(bool, told);

    // Declared outside the inner scope, so that the prompts are still there while the label lives
    // and the death count can be compared after the label is gone.
    ScriptedPromptProvider prompts;
    int deaths = 0;
    {
        CLabelDisplay_orbix label;
        label.resize(37, 9);
        label.setEditable(true);
        label.setEditTextPreprocessor(new KiloHertz(&deaths));
        label.setText(QStringLiteral("1.00"));
        QSignalSpy changed(&label, &CLabelDisplay_orbix::valueChanged);

        QTest::keyClick(&label, Qt::Key_F2);
        auto *editor = label.findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("1.00"));
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key(closeKey));
        QVERIFY(!label.isEditing());
        QCOMPARE(changed.size(), emitted ? 1 : 0);
        if (emitted)
            QCOMPARE(changed.at(0).at(0).toDouble(), value);
        // The label shows what its control sends back, not what was typed.
        QCOMPARE(label.text(), QStringLiteral("1.00"));
        // The message may come after the key event has returned, so the comparison is retried
        // while events are processed.
        QTRY_COMPARE(prompts.messages().size(), told ? 1 : 0);
        if (told)
            QCOMPARE(prompts.messages().first().text,
                     QStringLiteral("\"%1\" is not a number. The value stays as it was.").arg(typed));
    }
    // The label owns the preprocessor and deletes it exactly once, whichever way the entry was
    // closed.
    QCOMPARE(deaths, 1);
}

void tst_Displays::labelShowsNumbersInItsFormat()
{
    CLabelDisplay_orbix label;
    label.setDisplayFormat(QStringLiteral("%.2f"));
    label.setText(QStringLiteral("0.7"));
    QCOMPARE(label.text(), QStringLiteral("0.70"));
    label.setText(QStringLiteral("OFF"));
    QCOMPARE(label.text(), QStringLiteral("OFF"));
    // A format printf would read another argument from is refused.
    label.setDisplayFormat(QStringLiteral("%s"));
    // The first conversion would be acceptable alone. The "%n" after it makes printf write through
    // a pointer nobody passes, so the whole string has to be examined, not just its start.
    label.setDisplayFormat(QStringLiteral("%.1f%n"));
    QCOMPARE(label.displayFormat(), QStringLiteral("%.2f"));

    // A digit opens the entry with that digit.
    label.setEditable(true);
    // The label reads "OFF" at this point. The typed digit replaces that text in the entry instead
    // of being appended to it.
    QTest::keyClick(&label, '4');
    auto *editor = label.findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("4"));
}

void tst_Displays::nameEditorCommitsAndRestores()
{
    QWidget window;
    auto *editor = new CNameEditor_orbix(&window, "name_edit_1");
    auto *other = new QLineEdit(&window);
    editor->setText(QStringLiteral("CH1"));
    window.show();
    // Committing on leave depends on real focus changes, so the window has to be on screen before
    // focus is asked for.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy committed(editor, &CNameEditor_orbix::nameCommitted);

    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    editor->selectAll();
    type(editor, QStringLiteral("Vocal"));
    // A name holds four characters, so the fifth, "l", is not taken.
    QCOMPARE(editor->text(), QStringLiteral("Voca"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCOMPARE(editor->text(), QStringLiteral("CH1"));
    QCOMPARE(committed.size(), 0);

    editor->selectAll();
    type(editor, QStringLiteral("Gt\u00e9\u20ac"));
    // The text has four characters and would fit, so the length limit cannot be what drops the
    // euro sign. The accented letter, which Latin-1 contains, stays.
    QCOMPARE(editor->text(), QStringLiteral("Gt\u00e9"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(committed.size(), 1);
    QCOMPARE(committed.at(0).at(0).toString(), QStringLiteral("Gt\u00e9"));

    // Leaving commits a changed name, and only a changed one.
    QTest::keyClick(editor, Qt::Key_Backspace);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(committed.size(), 2);
    // Return made the accented name the committed one. Backspace then shortens it to "Gt", which
    // differs, so losing focus commits again.
    QCOMPARE(committed.at(1).at(0).toString(), QStringLiteral("Gt"));
    editor->setFocus();
    QTRY_VERIFY(editor->hasFocus());
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(committed.size(), 2);
}

void tst_Displays::stateDisplays()
{
    // Bound: the state is the value minus the range's minimum (kFadePanMode runs 1-2).
    CConsoleMemAPI_orbix model;
    StateDisplayWidget_orbix display;
    display.resize(4, 4);
    display.setCombinedImage(stripes(2));
    display.setnSubImages(2);
    display.setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadePanMode"));
    model.bindProxy(&display, 0);
    QCOMPARE(display.value(), 0);
    QCOMPARE(shown(&display), QColor(10, 10, 10));
    // With the minimum at 1, a console value of 2 gives state 2 - 1 = 1 and therefore the second
    // stripe, grey 10 + 20 * 1 = 30.
    fromConsole(model, {moduleId(u"kSceneFadeTimeEnable"), 2, 0}, 2);
    QCOMPARE(display.value(), 1);
    QCOMPARE(shown(&display), QColor(30, 30, 30));
    // A state outside the strip shows no picture at all.
    display.setValue(2);
    // Two pictures allow the states 0 and 1. Both 2, just past the end, and -1 below must paint
    // nothing rather than keep the previous picture or fall back to the nearest one.
    QCOMPARE(shown(&display).alpha(), 0);
    display.setValue(-1);
    QCOMPARE(shown(&display).alpha(), 0);

    CPixmapSwitcher_orbix lamp;
    lamp.resize(4, 4);
    lamp.setCombinedImage(stripes(2));
    lamp.setnSubImages(2);
    QCOMPARE(shown(&lamp), QColor(10, 10, 10));
    lamp.setCurrentImage(1);
    QCOMPARE(shown(&lamp), QColor(30, 30, 30));
    lamp.setCurrentImage(5);
    QCOMPARE(shown(&lamp).alpha(), 0);
}

QTEST_MAIN(tst_Displays)
#include "tst_displays.moc"

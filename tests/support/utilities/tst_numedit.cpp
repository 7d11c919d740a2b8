// The in-place numeric entry as a window uses it: what doEdit shows, Return and leaving
// the field, all under a locale that writes numbers with a comma.
#include <cnumedit_orbix.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

using NS_Utilities::CNumEdit_orbix;

namespace {

// Every signal of an entry, in the order they came.
class SignalLog : public QObject
{
public:
    // The log is the context object of the three connections, so they end with it. Tests declare
    // it after the entry, so it is gone before the entry is destroyed. arg(v) keeps six
    // significant digits and writes a point whatever the default locale: 123456 stays whole, while
    // 1234567 would become 1.23457e+06.
    explicit SignalLog(CNumEdit_orbix &edit)
    {
        connect(&edit, &CNumEdit_orbix::numberProposed, this,
                [this](double v) { entries.append(QStringLiteral("proposed %1").arg(v)); });
        connect(&edit, &CNumEdit_orbix::inputAccepted, this,
                [this](double v) { entries.append(QStringLiteral("accepted %1").arg(v)); });
        connect(&edit, &CNumEdit_orbix::inputAborted, this,
                [this](double v) { entries.append(QStringLiteral("aborted %1").arg(v)); });
    }
    QStringList entries;
};

// A window with a value display to edit and another field to move to.
struct EditWindow
{
    // The layout gives both fields to the window, which deletes them with itself. The raw pointers
    // own nothing and must not be used once a test has deleted the field they point to.
    EditWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        value = new QLabel(QStringLiteral("12.5 dB"));
        value->setFixedSize(60, 18);
        // A label takes no focus by default. leavingAborts expects this one to hold the focus once
        // the edit has ended.
        value->setFocusPolicy(Qt::ClickFocus);
        other = new QLineEdit;
        layout->addWidget(value);
        layout->addWidget(other);
    }
    // Keyboard focus is given only inside an active window, so tests that wait for the box's focus
    // call this first. It answers false when the window system does not activate the window in
    // time.
    bool showActive()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
    QWidget window;
    QLabel *value = nullptr;
    QLineEdit *other = nullptr;
};

} // namespace

class tst_NumEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void editBox();
    void doEditShows_data();
    void doEditShows();
    void returnAccepts_data();
    void returnAccepts();
    void leavingAborts();
    void popupDoesNotAbort();
    void receiverDeletesTheWidget();
    void withoutWidget();
};

// Runs once before the other slots, and the default stays for the whole process. It gives the
// comma rows below their meaning: a reader using the default locale would take "1,5" for 1.5.
void tst_NumEdit::initTestCase()
{
    // Numbers must still be read and written with a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void tst_NumEdit::editBox()
{
    QLabel value;
    // Sized before the entry exists, so the box's geometry can be compared with known numbers.
    value.resize(48, 16);
    CNumEdit_orbix edit(&value, "edit");
    QLineEdit *box = edit.editBox();
    QVERIFY(box);
    QCOMPARE(edit.editBox(), box);
    QCOMPARE(box->objectName(), QString::fromLatin1(CNumEdit_orbix::kEditBoxName));
    QCOMPARE(box->parentWidget(), &value);
    QCOMPARE(box->geometry(), QRect(0, 0, 48, 16));
    // The label itself is never shown, so isVisible would be false either way; isHidden tells
    // whether the box was hidden on purpose.
    QVERIFY(box->isHidden());
    QVERIFY(!box->hasFrame());
    // A second entry on the same widget shares the box.
    CNumEdit_orbix second(&value, nullptr);
    QCOMPARE(second.editBox(), box);
}

// The number at the start of the text is printed with the format. Text without one counts as 0,
// and a format that is not a single double conversion leaves the text as it came.
void tst_NumEdit::doEditShows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unit falls away") << "12.5 dB" << QByteArray("%.1f") << "12.5";
    QTest::newRow("starts with a letter") << "Off" << QByteArray("%.1f") << "0.0";
    QTest::newRow("empty") << "" << QByteArray("%.2f") << "0.00";
    // Read as 1, not as 1000: the number ends before the letter e.
    QTest::newRow("exponent letter ends it") << "1e3 Hz" << QByteArray("%.1f") << "1.0";
    // -3.00 has five characters, so the width of 6 puts one space in front.
    QTest::newRow("sign and width") << "-3" << QByteArray("%+6.2f") << " -3.00";
    QTest::newRow("scientific") << "-0.25" << QByteArray("%.3e") << "-2.500e-01";
    // Expected 0.0 rather than 1.0: a comma does not end the number as the letter e does, it makes
    // the text no number.
    QTest::newRow("comma is no decimal point") << "1,5" << QByteArray("%.1f") << "0.0";
    // The eleven characters must appear whole, although typing stops at six.
    QTest::newRow("longer than typing allows") << "-999999.9" << QByteArray("%.3f") << "-999999.900";
    QTest::newRow("euro sign kept as it is")
        << QString::fromUtf8("\u20AC 12,50") << QByteArray("%.1f") << QString::fromUtf8("\u20AC 12,50");
    // From here to the long double row, printf would read an argument of another type, or a second
    // one, where a single double is passed; that is undefined, so the text must come back
    // unchanged.
    QTest::newRow("text conversion refused") << "5.5" << QByteArray("%s") << "5.5";
    QTest::newRow("integer conversion refused") << "5" << QByteArray("%d") << "5";
    QTest::newRow("two conversions refused") << "2.5" << QByteArray("%f %f") << "2.5";
    QTest::newRow("width argument refused") << "2.5" << QByteArray("%*f") << "2.5";
    QTest::newRow("long double refused") << "2.5" << QByteArray("%Lf") << "2.5";
    QTest::newRow("no format") << "0.125" << QByteArray() << "0.125";
}

void tst_NumEdit::doEditShows()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, format);
    QFETCH(QString, shown);
    EditWindow w;
    CNumEdit_orbix edit(w.value, nullptr);
    // constData() of a null array points to an empty string, so "no format" has to be turned into
    // a null pointer here.
    QLineEdit *box = edit.doEdit(text, format.isNull() ? nullptr : format.constData());
    QVERIFY(box);
    QCOMPARE(box->text(), shown);
    // The whole text is selected, so the first key typed replaces it. The typing tests rely on
    // this.
    QCOMPARE(box->selectedText(), shown);
    QVERIFY(!box->isHidden());
}

void tst_NumEdit::returnAccepts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("editing");
    QTest::newRow("number") << "-4.25" << QStringList{"proposed -4.25", "accepted -4.25"} << false;
    QTest::newRow("typing stops at six characters")
        << "1234567" << QStringList{"proposed 123456", "accepted 123456"} << false;
    // The validator holds Return back until the text is a number.
    QTest::newRow("not yet a number") << "-" << QStringList() << true;
    // The comma key is dropped while the digits around it are kept, so 1,5 ends up as 15.
    QTest::newRow("comma refused") << "1,5" << QStringList{"proposed 15", "accepted 15"} << false;
}

void tst_NumEdit::returnAccepts()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, log);
    QFETCH(bool, editing);
    EditWindow w;
    QVERIFY(w.showActive());
    CNumEdit_orbix edit(w.value, nullptr);
    SignalLog signalLog(edit);
    // The box opens with "12.5" selected; the typed text takes its place instead of being added to
    // it.
    QLineEdit *box = edit.doEdit(w.value->text(), "%.1f");
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
    // Compared as a list, so the order counts too: the proposal comes before the acceptance.
    QCOMPARE(signalLog.entries, log);
    QCOMPARE(box->isVisible(), editing);
    if (editing)
        return;
    // The focus the hidden box gave up is no abort.
    QTRY_VERIFY(!box->hasFocus());
    // Gives an abort that was merely queued the chance to arrive before the log is compared again.
    QCoreApplication::processEvents();
    QCOMPARE(signalLog.entries, log);
}

void tst_NumEdit::leavingAborts()
{
    EditWindow w;
    QVERIFY(w.showActive());
    CNumEdit_orbix edit(w.value, nullptr);
    SignalLog signalLog(edit);
    QLineEdit *box = edit.doEdit(QStringLiteral("3 dB"), "%.1f");
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("7.5"));
    QTest::mouseClick(w.other, Qt::LeftButton);
    // The abort carries the number typed so far, 7.5, not the 3 the edit began with.
    QTRY_COMPARE(signalLog.entries, QStringList{"aborted 7.5"});
    QVERIFY(box->isHidden());
    // The focus goes back to the edited display, not to the field that was clicked.
    QVERIFY(w.value->hasFocus());
}

// The label is never shown, so the focus events are made by hand and sent directly. Losing focus
// to a popup, such as a context menu, keeps the edit open; losing it to another window aborts with
// the number shown.
void tst_NumEdit::popupDoesNotAbort()
{
    QLabel value;
    CNumEdit_orbix edit(&value, nullptr);
    SignalLog signalLog(edit);
    QLineEdit *box = edit.doEdit(QStringLiteral("3"), "%.1f");
    QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(box, &toPopup);
    QVERIFY(signalLog.entries.isEmpty());
    QFocusEvent toOtherWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(box, &toOtherWindow);
    QCOMPARE(signalLog.entries, QStringList{"aborted 3"});
}

void tst_NumEdit::receiverDeletesTheWidget()
{
    EditWindow w;
    QVERIFY(w.showActive());
    auto *edit = new CNumEdit_orbix(w.value, nullptr);
    // Turns null when the label dies, while w.value would go on holding the old address.
    QPointer<QLabel> value = w.value;
    QObject::connect(edit, &CNumEdit_orbix::numberProposed, w.value, [&value] { delete value.data(); });
    QLineEdit *box = edit->doEdit(QStringLiteral("1"), "%.1f");
    QTRY_VERIFY(box->hasFocus());
    // The label is deleted inside this key press, in the middle of the entry's signals. The box is
    // its child and goes with it, so neither may be touched afterwards.
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(!value);
}

// Without a widget there is no box and accepting reports nothing, yet aborting still sends its
// signal, with 0 as the number.
void tst_NumEdit::withoutWidget()
{
    CNumEdit_orbix edit(nullptr, nullptr);
    SignalLog signalLog(edit);
    QVERIFY(!edit.editBox());
    QVERIFY(!edit.doEdit(QStringLiteral("1"), "%.1f"));
    edit.acceptInput();
    QVERIFY(signalLog.entries.isEmpty());
    edit.abortInput();
    QCOMPARE(signalLog.entries, QStringList{"aborted 0"});
}

QTEST_MAIN(tst_NumEdit)
#include "tst_numedit.moc"

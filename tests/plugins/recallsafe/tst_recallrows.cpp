// The rows of the recall-style windows: output channel numbering and labels, head-amp
// rows and elements, the row rule; and the block write of safe buttons as one undo step.
#include "consolelink.h"

#include <fakememapi.h>

#include <conoffbutton_orbix.h>
#include <recallrows.h>
#include <safebuttons.h>

#include <QTest>

using namespace NSRecallRows;

namespace {

// A model that has no undo record to give.
class NoUndoModel : public TestLib::FakeMemAPI
{
public:
    // The count goes up before the base class is called, so a call that fails is counted too.
    HRESULT pushUndoRecord(QIODevice *record) override
    {
        ++pushed;
        return FakeMemAPI::pushUndoRecord(record);
    }
    int pushed = 0;
};

} // namespace

class tst_RecallRows : public QObject
{
    Q_OBJECT

private slots:
    void outputChannelLabel_data();
    void outputChannelLabel();
    void outputModules_data();
    void outputModules();
    void headAmpRows_data();
    void headAmpRows();
    void headAmpElements_data();
    void headAmpElements();
    void rowRule_data();
    void rowRule();
    void channelLabelFromTheModel();

    void safeButtonsOneUndoStep();
    void safeButtonsWithoutUndoRecord();
    void safeButtonsWithoutModel();
};

// The 36 rows run mixes, matrices, stereo: 0 to 23, 24 to 31, 32 to 35. Labels count from 1 within
// their group, and MIX pads a single digit with a space: row 0 gives "MIX 1", row 9 "MIX10". A row
// outside gives an empty string, not an error.
void tst_RecallRows::outputChannelLabel_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::newRow("first mix") << 0 << "MIX 1";
    QTest::newRow("mix 10") << 9 << "MIX10";
    QTest::newRow("last mix") << 23 << "MIX24";
    QTest::newRow("first matrix") << 24 << "MTRX1";
    QTest::newRow("first stereo") << 32 << "ST AL";
    QTest::newRow("last stereo") << 35 << "ST BR";
    QTest::newRow("past the outputs") << 36 << "";
    QTest::newRow("before the outputs") << -1 << "";
}

void tst_RecallRows::outputChannelLabel()
{
    QFETCH(int, row);
    QFETCH(QString, label);
    QCOMPARE(NSRecallRows::outputChannelLabel(row), label);
}

// Each row feeds two separate inputs: module goes to outputModuleRange, index to outputModuleOf
// and outputIndexInModule.
void tst_RecallRows::outputModules_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("moduleOfIndex");
    QTest::addColumn<int>("indexInModule");
    QTest::newRow("mix") << 0 << 0 << 23 << 3 << 0 << 3;
    QTest::newRow("matrix") << 1 << 24 << 31 << 24 << 1 << 0;
    QTest::newRow("stereo") << 2 << 32 << 35 << 35 << 2 << 3;
    // A module that does not exist has the range -1 to -1. Index 36 comes back as its own module
    // number, and its index in the module fits that range: 36 - (-1) = 37. In the next row -1 -
    // (-1) gives 0.
    QTest::newRow("no such module") << 3 << -1 << -1 << 36 << 36 << 37;
    QTest::newRow("negative") << -1 << -1 << -1 << -1 << -1 << 0;
}

void tst_RecallRows::outputModules()
{
    QFETCH(int, module);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, index);
    QFETCH(int, moduleOfIndex);
    QFETCH(int, indexInModule);
    // Both start at 0, so the rows that expect -1 show that the range is written even for a module
    // that does not exist.
    int gotFirst = 0;
    int gotLast = 0;
    outputModuleRange(module, &gotFirst, &gotLast);
    QCOMPARE(gotFirst, first);
    QCOMPARE(gotLast, last);
    QCOMPARE(outputModuleOf(index), moduleOfIndex);
    QCOMPARE(outputIndexInModule(index), indexInModule);
}

// Behind the 64 channels, which get no label here, come 48 A/D inputs (64 to 111), four stereo
// pairs (112 to 119) and eight units of eight ports (120 to 183). Row 183 is 120 + 7 * 8 + 7, so
// unit 8, port 8.
void tst_RecallRows::headAmpRows_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::newRow("last channel") << 63 << "";
    QTest::newRow("A/D 1") << 64 << "AD 1";
    QTest::newRow("A/D 48") << 111 << "AD48";
    QTest::newRow("stereo A/D 1 left") << 112 << "AD1L";
    QTest::newRow("stereo A/D 1 right") << 113 << "AD1R";
    QTest::newRow("stereo A/D 4 right") << 119 << "AD4R";
    QTest::newRow("first external") << 120 << "ExtHA1-1";
    QTest::newRow("unit 1 port 8") << 127 << "ExtHA1-8";
    QTest::newRow("last external") << 183 << "ExtHA8-8";
    QTest::newRow("past the rows") << 184 << "";
    QTest::newRow("above the rows") << -1 << "";
}

void tst_RecallRows::headAmpRows()
{
    QFETCH(int, row);
    QFETCH(QString, label);
    QCOMPARE(headAmpRowLabel(row), label);
}

// The elements do not follow the order of the rows. A/D rows count up from 0x48: row 119 gives
// 0x48 + 55 = 0x7F. The external rows behind them start again at 0: row 130 gives 10 = 0x0A, row
// 183 gives 63 = 0x3F.
void tst_RecallRows::headAmpElements_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("element");
    QTest::newRow("channel") << 63 << -1;
    QTest::newRow("A/D 1") << 64 << 0x48;
    QTest::newRow("stereo A/D 4 right") << 119 << 0x7F;
    QTest::newRow("unit 1 port 1") << 120 << 0x00;
    QTest::newRow("unit 2 port 3") << 130 << 0x0A;
    QTest::newRow("unit 8 port 8") << 183 << 0x3F;
    QTest::newRow("past the rows") << 184 << -1;
}

void tst_RecallRows::headAmpElements()
{
    QFETCH(int, row);
    QFETCH(int, element);
    QCOMPARE(headAmpElementOfRow(row), element);
    if (element >= 0)
        QVERIFY(isHeadAmpElement(element));
    // Slot 8 has no head amps; nor has anything past the stereo A/D inputs.
    for (int none : {-1, 0x40, 0x47, 0x80})
        QVERIFY(!isHeadAmpElement(none));
}

// A row is 15 pixels high, each full group of four adds 2, and the first starts at 1: y = 15 * row
// + 2 * (row / 4) + 1 in whole numbers. Row 3 gives 45 + 0 + 1 = 46, row 4 gives 60 + 2 + 1 = 63.
void tst_RecallRows::rowRule_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("y");
    QTest::newRow("first") << 0 << 1;
    QTest::newRow("last of a group") << 3 << 46;
    QTest::newRow("first after a group") << 4 << 63;
    QTest::newRow("last head amp") << 183 << 15 * 183 + 2 * 45 + 1;
}

void tst_RecallRows::rowRule()
{
    QFETCH(int, row);
    QFETCH(int, y);
    QCOMPARE(rowY(row), y);
}

void tst_RecallRows::channelLabelFromTheModel()
{
    CConsoleMemAPI_orbix model;
    for (bool pairMode : {false, true}) {
        QString expected;
        // The expected text is asked of the model with the same channel and pair flag, so the test
        // holds the label to the model's own wording and not to a fixed string.
        model.valueText(0, 23, &expected, 0, 63, pairMode ? 1 : 0, 0, 0);
        QCOMPARE(inputChannelLabel(&model, 63, pairMode), expected);
    }
    QCOMPARE(inputChannelLabel(nullptr, 0, false), QString());
    QCOMPARE(inputChannelLabel(&model, 64, false), QString());
    QCOMPARE(inputChannelLabel(&model, -1, false), QString());
}

void tst_RecallRows::safeButtonsOneUndoStep()
{
    ConsoleLink link;
    link.connect();
    COnOffButton_orbix on;
    COnOffButton_orbix off;
    // Has neither an address nor a model. It stands in the list to show that such a button does
    // not stop the others from being written.
    COnOffButton_orbix unbound;
    on.setNamedAddress(QStringLiteral("03kSetupRecallSafeIn/kRecallSafeOn"));
    off.setNamedAddress(QStringLiteral("04kSetupRecallSafeIn/kRecallSafeOn"));
    link.model.bindProxy(&on, 0);
    link.model.bindProxy(&off, 0);
    const int module = moduleOf("kSetupRecallSafeIn");
    link.model.setValue(module, 0, 4, 1, 1, 0);
    // The preset of element 4 must leave no undo step, or the step counts below would be off by
    // one.
    QVERIFY(!link.model.canUndo());

    setSafeButtons(&link.model, {&on, &off, &unbound}, 1);
    QCOMPARE(link.model.getValue(module, 0, 3, 0, 0), 1);
    QCOMPARE(link.model.getValue(module, 0, 4, 0, 0), 1);
    QVERIFY(link.model.canUndo());

    setSafeButtons(&link.model, {&on, &off, &unbound}, 0);
    QCOMPARE(link.model.getValue(module, 0, 3, 0, 0), 0);
    QCOMPARE(link.model.getValue(module, 0, 4, 0, 0), 0);
    // One step back restores both buttons of the clear.
    QCOMPARE(link.model.undoRedo(true), S_OK);
    QCOMPARE(link.model.getValue(module, 0, 3, 0, 0), 1);
    QCOMPARE(link.model.getValue(module, 0, 4, 0, 0), 1);
    // The second step takes back the set. Element 3 returns to 0, but element 4 was on before the
    // set and so stays 1: undo restores old values, it does not just clear.
    QCOMPARE(link.model.undoRedo(true), S_OK);
    QCOMPARE(link.model.getValue(module, 0, 3, 0, 0), 0);
    QCOMPARE(link.model.getValue(module, 0, 4, 0, 0), 1);
    QVERIFY(!link.model.canUndo());
}

void tst_RecallRows::safeButtonsWithoutUndoRecord()
{
    // The buttons write to the model they are bound to; the model given has no record.
    ConsoleLink link;
    link.connect();
    COnOffButton_orbix button;
    button.setNamedAddress(QStringLiteral("05kSetupRecallSafeIn/kRecallSafeOn"));
    link.model.bindProxy(&button, 0);
    NoUndoModel noUndo;
    setSafeButtons(&noUndo, {&button}, 1);
    QCOMPARE(link.model.getValue(moduleOf("kSetupRecallSafeIn"), 0, 5, 0, 0), 1);
    // Nothing is pushed to the model passed in, and the bound model gets no step either, yet the
    // button's value was written: a missing undo record does not hold back the write.
    QCOMPARE(noUndo.pushed, 0);
    QVERIFY(!link.model.canUndo());
}

void tst_RecallRows::safeButtonsWithoutModel()
{
    ConsoleLink link;
    COnOffButton_orbix button;
    button.setNamedAddress(QStringLiteral("06kSetupRecallSafeIn/kRecallSafeOn"));
    link.model.bindProxy(&button, 0);
    // Without a model nothing is written at all, even though the button itself is bound. This
    // differs from a model that merely lacks an undo record.
    setSafeButtons(nullptr, {&button}, 1);
    QCOMPARE(link.model.getValue(moduleOf("kSetupRecallSafeIn"), 0, 6, 0, 0), 0);
}

QTEST_MAIN(tst_RecallRows)
#include "tst_recallrows.moc"

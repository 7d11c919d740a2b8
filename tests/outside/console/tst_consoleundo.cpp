// Undo: a record is one step however many controls it holds, undo and redo replay it,
// and nothing but a pushed record makes a step.
#include "consoletestdoubles.h"

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <undorecord.h>

#include <QBuffer>
#include <QDataStream>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// The module numbers are looked up by block name at start-up, so the tests do not depend on how
// the catalogue numbers these blocks.
const int kInputFade = moduleOf("kInputFadeTime");
const int kMixName = moduleOf("kNameMixModule");
constexpr int kFadeLevelOn = 0;
constexpr int kFadeTime = 1;
// These two blocks compete for the same outputs: a source written to an element of one clears the
// same element of the other, which is what the partner test relies on.
constexpr int kPatchIn = 127;
constexpr int kPatchOut = 135;

// A device of the caller that yields any number of zero bytes, counting them where the
// test can read the count after the model deleted the device.
class LongDevice : public QIODevice
{
public:
    // The device opens itself, so it can be handed to the model as it is. The counter belongs to
    // the test and must outlive the device, which the model deletes.
    LongDevice(qint64 size, qint64 &served) : m_left(size), m_served(served) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // A sequential device has to add the bytes QIODevice already holds in its own buffer, or they
    // would be missing from the count.
    qint64 bytesAvailable() const override { return m_left + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Once nothing is left, n is 0. The counter grows by what was really handed out, which
        // includes what QIODevice reads ahead of its caller.
        const qint64 n = std::min(maxSize, m_left);
        std::fill_n(data, n, '\0');
        m_left -= n;
        m_served += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_left;
    qint64 &m_served;
};

// The control's undo record of one parameter, as the widgets write it before a write.
QIODevice *recordOf(IMemAPI &model, const TParameterKey &key)
{
    // The record comes from the model already open for writing. The caller owns it until it goes
    // to pushUndoRecord.
    QIODevice *record = model.createUndoRecord();
    QDataStream stream(record);
    // The entry holds the value as it is now, so this has to run before the write it is meant to
    // undo. The stream does not own the device, so the record outlives it.
    CUndoRecord_orbix::writeValue(stream, key, model.getValue(key.moduleId, key.parameter, key.index, 0, 0));
    return record;
}

} // namespace

// Each test builds its own model and follows the widgets' order: write the old values into a
// record, make the changes, then push the record. The results are read back through getValue,
// name, canUndo and canRedo.
class tst_ConsoleUndo : public QObject
{
    Q_OBJECT

private slots:
    void bulkRecordIsOneStep();
    void closedBufferOfTheCaller();
    void sameParameterTwice();
    void namesAreUndone();
    void emptyRecordMakesNoStep();
    void unreadableRecords_data();
    void unreadableRecords();
    void recordIsReadOnlyUpToItsLimit();
    void undoRestoresTheClearedPartner();
    void programmaticWriteRecordsNothing();
    void newStepDropsRedo();
    void depthIsBounded();
};

void tst_ConsoleUndo::bulkRecordIsOneStep()
{
    // As the fade page's "set all" on the input side: 64 switches in one record.
    CConsoleMemAPI_orbix model;
    QObject window;
    QList<TestProxy *> switches;
    for (int e = 0; e < 64; ++e) {
        switches.append(new TestProxy(&window, QString::asprintf("%02XkInputFadeTime/kFadeLevelOn", e)));
        // Every third switch is already on (0, 3, ... 63), so the record holds a mix of old values
        // and "set all" really changes only the other 42.
        if (e % 3 == 0)
            model.setValue(kInputFade, kFadeLevelOn, e, 1, IMemAPI::editToken(0), 1);
    }
    model.bindWidgetTree(&window, 0);

    std::unique_ptr<QIODevice> record(model.createUndoRecord());
    QVERIFY(record && record->isOpen());
    {
        QDataStream stream(record.get());
        // All old values go into the record before the first switch is written.
        for (TestProxy *control : switches)
            control->writeUndo(stream);
    }
    for (TestProxy *control : switches)
        control->writeValue(1);
    // The writes alone make no step; only the push does.
    QVERIFY(!model.canUndo());
    // The model takes the record over here, so the smart pointer has to let go of it.
    QCOMPARE(model.pushUndoRecord(record.release()), S_OK);
    QVERIFY(model.canUndo());
    QVERIFY(!model.canRedo());

    // Forget the reports of binding and of "set all", so that only those of the undo are left to
    // compare.
    for (TestProxy *control : switches)
        control->values.clear();
    QCOMPARE(model.undoRedo(true), S_OK);
    for (int e = 0; e < 64; ++e) {
        // Switch 0 was on before and stays 1 without a report; switch 1 goes back to 0 and reports
        // that once.
        QCOMPARE(model.getValue(kInputFade, kFadeLevelOn, e, 0, 0), e % 3 == 0 ? 1 : 0);
        // Only what changed is reported, once.
        QCOMPARE(switches[e]->values, e % 3 == 0 ? QList<int>{} : QList<int>{0});
    }
    QVERIFY(!model.canUndo());
    QVERIFY(model.canRedo());

    QCOMPARE(model.undoRedo(false), S_OK);
    for (int e = 0; e < 64; ++e)
        QCOMPARE(model.getValue(kInputFade, kFadeLevelOn, e, 0, 0), 1);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(model.getValue(kInputFade, kFadeLevelOn, 1, 0, 0), 0);
    // With its only step undone, a further undo answers S_FALSE, which is no error but says that
    // nothing was done.
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

void tst_ConsoleUndo::closedBufferOfTheCaller()
{
    // The bulk commands fill a QBuffer of their own and hand it over closed.
    CConsoleMemAPI_orbix model;
    auto *buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    {
        QDataStream stream(buffer);
        CUndoRecord_orbix::writeValue(stream, {kInputFade, kFadeTime, 7}, 0);
    }
    // The model gets a closed device and has to open it for reading itself.
    buffer->close();
    model.setValue(kInputFade, kFadeTime, 7, 250, IMemAPI::editToken(0), 1);
    QCOMPARE(model.pushUndoRecord(buffer), S_OK);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 7, 0, 0), 0);
}

void tst_ConsoleUndo::sameParameterTwice()
{
    CConsoleMemAPI_orbix model;
    QIODevice *record = model.createUndoRecord();
    {
        QDataStream stream(record);
        // The test never sets 10 in the model, so getting it back after the undo shows that the
        // value came from the record.
        CUndoRecord_orbix::writeValue(stream, {kInputFade, kFadeTime, 0}, 10);
        model.setValue(kInputFade, kFadeTime, 0, 20, IMemAPI::editToken(0), 1);
        CUndoRecord_orbix::writeValue(stream, {kInputFade, kFadeTime, 0}, 20);
        model.setValue(kInputFade, kFadeTime, 0, 30, IMemAPI::editToken(0), 1);
    }
    QCOMPARE(model.pushUndoRecord(record), S_OK);
    QCOMPARE(model.undoRedo(true), S_OK);
    // With two entries for one parameter the first one wins: 10 is the state before the whole
    // step, 20 only a state in its middle.
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 0, 0, 0), 10);
    QCOMPARE(model.undoRedo(false), S_OK);
    // No entry contains 30. Redo has to bring back what the model held when the step was complete.
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 0, 0, 0), 30);
}

void tst_ConsoleUndo::namesAreUndone()
{
    CConsoleMemAPI_orbix model;
    QIODevice *record = model.createUndoRecord();
    {
        QDataStream stream(record);
        CUndoRecord_orbix::writeName(stream, {kMixName, 0, 2}, model.name(kMixName, 0, 2));
    }
    model.setName(kMixName, 0, 2, QStringLiteral("Horns"), IMemAPI::editToken(0), 1);
    QCOMPARE(model.pushUndoRecord(record), S_OK);
    QCOMPARE(model.undoRedo(true), S_OK);
    // Elements count from zero and default names from one, so element 2 is MIX3.
    QCOMPARE(model.name(kMixName, 0, 2), QStringLiteral("MIX3"));
    QCOMPARE(model.undoRedo(false), S_OK);
    QCOMPARE(model.name(kMixName, 0, 2), QStringLiteral("Horns"));
}

void tst_ConsoleUndo::emptyRecordMakesNoStep()
{
    CConsoleMemAPI_orbix model;
    // An open record without entries is accepted but makes no step (S_FALSE), while a null record
    // is a wrong argument.
    QCOMPARE(model.pushUndoRecord(model.createUndoRecord()), S_FALSE);
    QVERIFY(!model.canUndo());
    QCOMPARE(model.pushUndoRecord(nullptr), E_INVALIDARG);
}

void tst_ConsoleUndo::unreadableRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const auto entry = [](const TParameterKey &key, int value) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        CUndoRecord_orbix::writeValue(stream, key, value);
        return bytes;
    };
    // Most rows put this valid entry in front, so one bad entry behind it must make the whole
    // record fail.
    const QByteArray good = entry({kInputFade, kFadeTime, 0}, 5);
    QTest::newRow("garbage") << QByteArray("\x01\x02\x03", 3);
    QTest::newRow("cut short") << good + good.left(good.size() - 1);
    // The first byte of an entry is its tag; here a valid entry has only that byte replaced.
    QTest::newRow("unknown entry tag") << good + QByteArray(1, 'X') + good.mid(1);
    QTest::newRow("unknown parameter") << good + entry({999, 0, 0}, 1);
    QTest::newRow("value out of range") << good + entry({kInputFade, kFadeTime, 0}, 6001);
    // The block has elements 0 to 63, so 64 is the first one past its end.
    QTest::newRow("element beyond block") << good + entry({kInputFade, kFadeTime, 64}, 1);
    QByteArray longName;
    {
        QDataStream stream(&longName, QIODevice::WriteOnly);
        // A name entry's head written by hand: tag, module, parameter, element and a length of 40,
        // with no characters behind it.
        stream << quint8('N') << quint16(kMixName) << quint16(0) << quint16(0) << quint16(40);
    }
    QTest::newRow("name too long") << good + longName;
}

void tst_ConsoleUndo::unreadableRecords()
{
    QFETCH(QByteArray, bytes);
    CConsoleMemAPI_orbix model;
    auto *buffer = new QBuffer;
    buffer->setData(bytes);
    // The warning has to be announced before the push. QTest also fails the test if it never
    // comes, so a silent refusal would not pass.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("undo record .*no step made"));
    QCOMPARE(model.pushUndoRecord(buffer), E_FAIL);
    QVERIFY(!model.canUndo());
}

void tst_ConsoleUndo::recordIsReadOnlyUpToItsLimit()
{
    // What a caller's device claims to hold is read only as far as a record can reach.
    CConsoleMemAPI_orbix model;
    const qint64 limit = CUndoRecord_orbix::maxBytes();
    qint64 served = 0;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("undo record .*no step made"));
    QCOMPARE(model.pushUndoRecord(new LongDevice(8 * limit, served)), E_FAIL);
    // The reader has to go past the limit to tell a record that is too long from one that just
    // fits.
    QVERIFY(served > limit);
    // The margin leaves room for reading in blocks; reading all of the device would serve eight
    // times the limit.
    QVERIFY2(served <= limit + 65536, qPrintable(QString::number(served)));
    QVERIFY(!model.canUndo());
}

void tst_ConsoleUndo::undoRestoresTheClearedPartner()
{
    // Patching input 100 to output 2 clears the mix patched there: undo brings it back,
    // redo clears it again.
    CConsoleMemAPI_orbix model;
    const TParameterKey out{kPatchOut, 0, 2};
    const TParameterKey in{kPatchIn, 0, 2};
    QCOMPARE(model.setValue(out.moduleId, 0, 2, 7, IMemAPI::editToken(0), 1), S_OK);
    // Only the input patch is recorded. The mix that the next write clears is not in the record,
    // so undo has to know about it by other means.
    QIODevice *record = recordOf(model, in);
    QCOMPARE(model.setValue(in.moduleId, 0, 2, 100, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(model.getValue(out.moduleId, 0, 2, 0, 0), 0);
    QCOMPARE(model.pushUndoRecord(record), S_OK);

    const auto state = [&] {
        return QPair<int, int>(model.getValue(in.moduleId, 0, 2, 0, 0), model.getValue(out.moduleId, 0, 2, 0, 0));
    };
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(state(), (QPair<int, int>(0, 7)));
    QCOMPARE(model.undoRedo(false), S_OK);
    QCOMPARE(state(), (QPair<int, int>(100, 0)));
    // A second undo shows that the redo left the step whole, with the cleared partner still in it.
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(state(), (QPair<int, int>(0, 7)));
}

void tst_ConsoleUndo::programmaticWriteRecordsNothing()
{
    CConsoleMemAPI_orbix model;
    // Even writes with the editor's token make no step unless a record is pushed.
    model.setValue(kInputFade, kFadeTime, 0, 5, IMemAPI::editToken(0), 1);
    model.setName(kMixName, 0, 0, QStringLiteral("A"), IMemAPI::editToken(0), 1);
    QVERIFY(!model.canUndo());
    QCOMPARE(model.undoRedo(true), S_FALSE);
    QCOMPARE(model.undoRedo(false), S_FALSE);
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 0, 0, 0), 5);
}

void tst_ConsoleUndo::newStepDropsRedo()
{
    CConsoleMemAPI_orbix model;
    for (int step = 0; step < 2; ++step) {
        QIODevice *record = model.createUndoRecord();
        QDataStream stream(record);
        CUndoRecord_orbix::writeValue(stream, {kInputFade, kFadeTime, step}, 0);
        model.setValue(kInputFade, kFadeTime, step, 9, IMemAPI::editToken(0), 1);
        QCOMPARE(model.pushUndoRecord(record), S_OK);
        // The first step is undone so that there is something to redo; pushing the second one must
        // then drop it.
        if (step == 0) {
            QCOMPARE(model.undoRedo(true), S_OK);
            QVERIFY(model.canRedo());
        }
    }
    QVERIFY(!model.canRedo());
}

void tst_ConsoleUndo::depthIsBounded()
{
    CConsoleMemAPI_orbix model;
    for (int step = 1; step <= 101; ++step) {
        QIODevice *record = model.createUndoRecord();
        QDataStream stream(record);
        // Step n records n - 1 and sets n, so the value left at the end tells which steps were
        // kept.
        CUndoRecord_orbix::writeValue(stream, {kInputFade, kFadeTime, 0}, step - 1);
        model.setValue(kInputFade, kFadeTime, 0, step, IMemAPI::editToken(0), 1);
        model.pushUndoRecord(record);
    }
    int undone = 0;
    // Undo answers S_FALSE when no step is left, which ends the loop.
    while (model.undoRedo(true) == S_OK)
        ++undone;
    QCOMPARE(undone, 100);
    // Steps 101 down to 2 are undone, and step 2 restores 1. Had step 1 been kept, the value would
    // be 0.
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 0, 0, 0), 1); // the oldest step is gone
}

QTEST_GUILESS_MAIN(tst_ConsoleUndo)
#include "tst_consoleundo.moc"

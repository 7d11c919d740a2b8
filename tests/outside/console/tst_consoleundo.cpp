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

#include <memory>

namespace {

const int kInputFade = moduleOf("kInputFadeTime");
const int kMixName = moduleOf("kNameMixModule");
constexpr int kFadeLevelOn = 0;
constexpr int kFadeTime = 1;

} // namespace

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
        if (e % 3 == 0)
            model.setValue(kInputFade, kFadeLevelOn, e, 1, IMemAPI::editToken(0), 1);
    }
    model.bindWidgetTree(&window, 0);

    std::unique_ptr<QIODevice> record(model.createUndoRecord());
    QVERIFY(record && record->isOpen());
    {
        QDataStream stream(record.get());
        for (TestProxy *control : switches)
            control->writeUndo(stream);
    }
    for (TestProxy *control : switches)
        control->writeValue(1);
    QVERIFY(!model.canUndo());
    QCOMPARE(model.pushUndoRecord(record.release()), S_OK);
    QVERIFY(model.canUndo());
    QVERIFY(!model.canRedo());

    for (TestProxy *control : switches)
        control->values.clear();
    QCOMPARE(model.undoRedo(true), S_OK);
    for (int e = 0; e < 64; ++e) {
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
        CUndoRecord_orbix::writeValue(stream, {kInputFade, kFadeTime, 0}, 10);
        model.setValue(kInputFade, kFadeTime, 0, 20, IMemAPI::editToken(0), 1);
        CUndoRecord_orbix::writeValue(stream, {kInputFade, kFadeTime, 0}, 20);
        model.setValue(kInputFade, kFadeTime, 0, 30, IMemAPI::editToken(0), 1);
    }
    QCOMPARE(model.pushUndoRecord(record), S_OK);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 0, 0, 0), 10);
    QCOMPARE(model.undoRedo(false), S_OK);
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
    QCOMPARE(model.name(kMixName, 0, 2), QStringLiteral("MIX3"));
    QCOMPARE(model.undoRedo(false), S_OK);
    QCOMPARE(model.name(kMixName, 0, 2), QStringLiteral("Horns"));
}

void tst_ConsoleUndo::emptyRecordMakesNoStep()
{
    CConsoleMemAPI_orbix model;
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
    const QByteArray good = entry({kInputFade, kFadeTime, 0}, 5);
    QTest::newRow("garbage") << QByteArray("\x01\x02\x03", 3);
    QTest::newRow("cut short") << good + good.left(good.size() - 1);
    QTest::newRow("unknown entry tag") << good + QByteArray(1, 'X') + good.mid(1);
    QTest::newRow("unknown parameter") << good + entry({999, 0, 0}, 1);
    QTest::newRow("value out of range") << good + entry({kInputFade, kFadeTime, 0}, 6001);
    QTest::newRow("element beyond block") << good + entry({kInputFade, kFadeTime, 64}, 1);
    QByteArray longName;
    {
        QDataStream stream(&longName, QIODevice::WriteOnly);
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
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("undo record .*no step made"));
    QCOMPARE(model.pushUndoRecord(buffer), E_FAIL);
    QVERIFY(!model.canUndo());
}

void tst_ConsoleUndo::programmaticWriteRecordsNothing()
{
    CConsoleMemAPI_orbix model;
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
        CUndoRecord_orbix::writeValue(stream, {kInputFade, kFadeTime, 0}, step - 1);
        model.setValue(kInputFade, kFadeTime, 0, step, IMemAPI::editToken(0), 1);
        model.pushUndoRecord(record);
    }
    int undone = 0;
    while (model.undoRedo(true) == S_OK)
        ++undone;
    QCOMPARE(undone, 100);
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 0, 0, 0), 1); // the oldest step is gone
}

QTEST_GUILESS_MAIN(tst_ConsoleUndo)
#include "tst_consoleundo.moc"

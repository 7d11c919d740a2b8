// The model's operations for the windows: names to numbers, head amps, channel pairs,
// copy, paste and move, undo of whole commands, online state and the model's signals.
#include "consoletestdoubles.h"

#include <consolememapi.h>
#include <consolesysex.h>
#include <sessiondocument.h>

#include <QDataStream>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <functional>
#include <thread>

namespace {

// The block numbers come from moduleOf by name, so the tests compare against the catalogue instead
// of repeating numbers.
const int kInputFade = moduleOf("kInputFadeTime");
const int kInputMute = moduleOf("kInputMute");
const int kInputPair = moduleOf("kInputPair");
const int kInputName = moduleOf("kNameInputChannel");
const int kPatchIn = moduleOf("kPatchInInput");
const int kHeadAmps = moduleOf("kSetupRecallSafeHA");
const int kConverters = moduleOf("kSetupRX812");
constexpr int kFadeTime = 1;
constexpr int kEdit = IMemAPI::editToken(0);

// Sets the pair flag on both channels and copies no settings: channels holding 102 and 103 still
// differ after it. Only writes made afterwards are mirrored.
void pair(CConsoleMemAPI_orbix &model, int left)
{
    model.setValue(kInputPair, 0, left, 1, kEdit, 1);
    model.setValue(kInputPair, 0, left + 1, 1, kEdit, 1);
}

int fade(CConsoleMemAPI_orbix &model, int channel)
{
    return model.getValue(kInputFade, kFadeTime, channel, 0, 0);
}

// Receives the model's signals and notes the thread they arrived on.
class SignalReceiver : public QObject
{
    Q_OBJECT

public:
    // Holds the states in order of arrival, so comparing the whole list also catches a missing or
    // an extra announcement.
    QList<bool> online;
    int editMenu = 0;
    // Null until the first onlineChanged, then the thread of the latest one.
    QThread *arrivedOn = nullptr;

public slots:
    void onlineChanged(bool state)
    {
        online.append(state);
        arrivedOn = QThread::currentThread();
    }
    void editMenuChanged() { ++editMenu; }
};

} // namespace

// Each test builds its own model and puts it into the state it needs, so the tests can run alone
// or in any order. A function ending in _data supplies the rows for the test of the same name.
class tst_ConsoleOperations : public QObject
{
    Q_OBJECT

private slots:
    void resolveNames_data();
    void resolveNames();
    void catalogueAnswers();
    void headAmpSource_data();
    void headAmpSource();
    void checkChannelMove_data();
    void checkChannelMove();
    void moveShiftsTheChannelsBetween_data();
    void moveShiftsTheChannelsBetween();
    void copyAndPaste();
    void pairCopiesAndMirrors();
    void geqLinkCopiesAndMirrors();
    void oneUndoRestoresPartnerAndMirror();
    void proxyUndo();
    void statusTexts();
    void connectSignalOnce();
    void onlineChangedOnReceiverThread();
    void offlineNothingSentOrApplied();
    void newAndOpenSwitchToOfflineEditing();
    void editMenuChangedAfterEveryStep();
};

// An unresolved name is expected to give kUnresolved in both numbers, even when its block is
// known.
void tst_ConsoleOperations::resolveNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("moduleId");
    QTest::addColumn<int>("parameterId");
    const int none = TParamNameEntry::kUnresolved;
    QTest::newRow("block and parameter") << QByteArray("kInputFadeTime/kFadeTime") << kInputFade << 1;
    QTest::newRow("by number") << QByteArray("kBackupKeySelect/kKeySelectIn") << 287 << 15;
    // Without a slash the name stands for parameter 0 of the block. A slash with nothing after it,
    // as in the last row, is unresolved instead.
    QTest::newRow("block alone") << QByteArray("kNameInputChannel") << kInputName << 0;
    QTest::newRow("unknown block") << QByteArray("kNoSuchBlock/kPair") << none << none;
    QTest::newRow("unknown parameter") << QByteArray("kInputPair/kNoSuch") << none << none;
    QTest::newRow("empty parameter") << QByteArray("kInputPair/") << none << none;
}

void tst_ConsoleOperations::resolveNames()
{
    QFETCH(QByteArray, name);
    QFETCH(int, moduleId);
    QFETCH(int, parameterId);
    CConsoleMemAPI_orbix model;
    // The row under test between two known ones: one unknown name spoils no other row.
    TParamNameEntry table[] = {{"kSetupPairMode/kPairMode", 0xFFFF, 0xFFFF},
                               {name.constData(), 0xFFFF, 0xFFFF},
                               {"kInputPair/kPair", 0xFFFF, 0xFFFF},
                               {nullptr, 0, 0}};
    // The entry with a null name ends the table. One unresolved row turns the result into S_FALSE,
    // but the rows after it are still filled in, which the check of table[2] proves.
    const HRESULT result = model.resolveNames(table);
    QCOMPARE(result, moduleId == TParamNameEntry::kUnresolved ? S_FALSE : S_OK);
    QCOMPARE(int(table[0].moduleId), moduleOf("kSetupPairMode"));
    QCOMPARE(int(table[1].moduleId), moduleId);
    QCOMPARE(int(table[1].parameterId), parameterId);
    QCOMPARE(int(table[2].moduleId), kInputPair);
    QCOMPARE(model.resolveNames(nullptr), E_INVALIDARG);
}

void tst_ConsoleOperations::catalogueAnswers()
{
    CConsoleMemAPI_orbix model;
    QCOMPARE(model.elementCount(kHeadAmps, 0), short(128));
    QCOMPARE(model.elementCount(kConverters, 0), short(8));
    // An unknown block has no elements; it is answered with 0, not with an error.
    QCOMPARE(model.elementCount(0x7FFF, 0), short(0));
    QCOMPARE(model.getDefaultValue(302, 1, 0, 0, 0), -1); // no scene recalled yet
    // An unknown parameter answers 0, so a default of 0 does not tell whether the parameter
    // exists.
    QCOMPARE(model.getDefaultValue(302, 99, 0, 0, 0), 0);
}

// Patches 1 to 56 run on from element 0x48: patch 48 gives 0x48 + 47 = 0x77 and patch 56 gives
// 0x7F. Slot inputs from patch 57 count in eights by converter unit, (unit - 1) * 8 + (patch -
// 57), so unit 2 with patch 59 gives 8 + 2 = 0x0A.
void tst_ConsoleOperations::headAmpSource_data()
{
    QTest::addColumn<int>("patch");
    QTest::addColumn<int>("unitOnGroup1"); // converter unit (1-8) on slot inputs 1-8; 0 none
    QTest::addColumn<bool>("noHeadAmp");
    QTest::addColumn<int>("element");
    QTest::newRow("no source") << 0 << 0 << true << 0;
    QTest::newRow("A/D 1") << 1 << 0 << false << 0x48;
    QTest::newRow("A/D 48") << 48 << 0 << false << 0x77;
    QTest::newRow("stereo A/D 1 L") << 49 << 0 << false << 0x78;
    QTest::newRow("stereo A/D 4 R") << 56 << 0 << false << 0x7F;
    QTest::newRow("slot input without unit") << 57 << 0 << true << 0;
    QTest::newRow("unit 1 port 1") << 57 << 1 << false << 0x00;
    QTest::newRow("unit 2 port 3") << 59 << 2 << false << 0x0A;
    QTest::newRow("unit 8 port 8") << 64 << 8 << false << 0x3F;
    // Patch 65 is the ninth slot input and so lies outside the group of eight the unit is set to;
    // the unit must not be taken as its source.
    QTest::newRow("slot input of another group") << 65 << 2 << true << 0;
    QTest::newRow("effect return") << 121 << 0 << true << 0;
    QTest::newRow("GEQ unit") << 137 << 0 << true << 0;
}

void tst_ConsoleOperations::headAmpSource()
{
    QFETCH(int, patch);
    QFETCH(int, unitOnGroup1);
    QFETCH(bool, noHeadAmp);
    QFETCH(int, element);
    CConsoleMemAPI_orbix model;
    const int channel = 5;
    // Writing patch 0 to a new model answers S_FALSE, where the other patches answer S_OK.
    QCOMPARE(model.setValue(kPatchIn, 0, channel, patch, kEdit, 1), patch ? S_OK : S_FALSE);
    // Units count from 1 and elements from 0, so unit 8 is element 7. The value 1 puts the unit on
    // the first group of slot inputs.
    if (unitOnGroup1)
        model.setValue(kConverters, 0, unitOnGroup1 - 1, 1, kEdit, 1);
    // Starts as the opposite of the expected answer, so a call that leaves it untouched fails the
    // test.
    bool none = !noHeadAmp;
    unsigned short source[3] = {0xFFFF, 0xFFFF, 0xFFFF};
    QCOMPARE(model.headAmpSource(kHeadAmps, 0, channel, &none, source, 0), S_OK);
    QCOMPARE(none, noHeadAmp);
    // The element is split into a group of eight and a place in it; 0x0A is 1 and 2. Without a
    // head amp the call still succeeds, and the contents of source are not checked.
    if (!noHeadAmp)
        QCOMPARE(source[1] * 8 + source[2], element);
    QCOMPARE(model.headAmpSource(kHeadAmps, 0, 64, &none, source, 0), E_INVALIDARG);
    QCOMPARE(model.headAmpSource(kInputFade, 0, channel, &none, source, 0), E_INVALIDARG);
}

// The results are 1 for a single channel that may move, 2 for a pair that may move, 0 when only
// the even channels should be tried, and 3 for a move that is refused.
void tst_ConsoleOperations::checkChannelMove_data()
{
    QTest::addColumn<int>("pairedLeft"); // -1: no pair
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<int>("result");
    QTest::newRow("single") << -1 << 3 << 10 << 1;
    // Channel 3 is the right half of the pair 2/3. A pair is moved by its left, even channel.
    QTest::newRow("odd channel of a pair: try the evens") << 2 << 3 << 10 << 0;
    QTest::newRow("even channel of a pair") << 2 << 2 << 10 << 2;
    QTest::newRow("pair to an odd place: try the evens") << 2 << 2 << 11 << 0;
    // Destination 3 lies inside the pair being moved, so this is a refusal and not a case of
    // trying the evens.
    QTest::newRow("pair onto itself") << 2 << 2 << 3 << 3;
    // Moving one channel from 3 to 10 shifts those between by one, which would put the pair 6/7 on
    // 5/6, starting at an odd channel.
    QTest::newRow("single across a pair") << 6 << 3 << 10 << 3;
    // The shift would take channel 10 to 9 and leave its partner 11 behind.
    QTest::newRow("single into a pair") << 10 << 3 << 10 << 3;
    QTest::newRow("same channel") << -1 << 4 << 4 << 3;
    // The mono channels are 0 to 47, so 48 is the first one refused.
    QTest::newRow("beyond the mono channels") << -1 << 48 << 2 << 3;
    QTest::newRow("negative") << -1 << -1 << 2 << 3;
}

void tst_ConsoleOperations::checkChannelMove()
{
    QFETCH(int, pairedLeft);
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(int, result);
    CConsoleMemAPI_orbix model;
    if (pairedLeft >= 0)
        pair(model, pairedLeft);
    QCOMPARE(model.checkChannelMove(source, destination), result);
}

// In each list the position is the channel and the entry is the channel its settings came from. A
// single channel shifts those it passes by one, a pair by two: with 2/3 moved to 8, channels 4 to
// 9 go to 2 to 7 and the pair lands on 8/9.
void tst_ConsoleOperations::moveShiftsTheChannelsBetween_data()
{
    QTest::addColumn<int>("pairedLeft");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("destination");
    QTest::addColumn<QList<int>>("channelsAfter"); // whose settings channels 0-11 hold after
    QTest::newRow("single up") << -1 << 2 << 6 << QList<int>{0, 1, 3, 4, 5, 6, 2, 7, 8, 9, 10, 11};
    QTest::newRow("single down") << -1 << 6 << 2 << QList<int>{0, 1, 6, 2, 3, 4, 5, 7, 8, 9, 10, 11};
    QTest::newRow("pair up") << 2 << 2 << 8 << QList<int>{0, 1, 4, 5, 6, 7, 8, 9, 2, 3, 10, 11};
    QTest::newRow("pair down") << 8 << 8 << 0 << QList<int>{8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 10, 11};
}

void tst_ConsoleOperations::moveShiftsTheChannelsBetween()
{
    QFETCH(int, pairedLeft);
    QFETCH(int, source);
    QFETCH(int, destination);
    QFETCH(QList<int>, channelsAfter);
    CConsoleMemAPI_orbix model;
    // Each channel's settings tell where they came from; a pair shares its settings.
    for (int channel = 0; channel < 12; ++channel) {
        // These writes must come before the pairing. On paired channels each would be mirrored,
        // and 103 for channel 3 would overwrite the 102 of channel 2.
        model.setValue(kInputFade, kFadeTime, channel, 100 + channel, kEdit, 1);
        model.setName(kInputName, 0, channel, QStringLiteral("N%1").arg(channel), kEdit, 1);
    }
    if (pairedLeft >= 0)
        pair(model, pairedLeft);
    // Empties the history so that the move is its only step; the canUndo check after the single
    // undo relies on this.
    model.clearUndoHistory();

    QCOMPARE(model.moveChannel(source, destination), S_OK);
    for (int channel = 0; channel < 12; ++channel) {
        const int from = channelsAfter[channel];
        QCOMPARE(fade(model, channel), 100 + from);
        QCOMPARE(model.name(kInputName, 0, channel), QStringLiteral("N%1").arg(from));
        // The pair flag travels with the settings. Clearing the lowest bit gives the left channel,
        // so origins 2 and 3 both give 2; after the pair moves up, channels 8 and 9 hold 1 and
        // channels 2 and 3 hold 0.
        QCOMPARE(model.getValue(kInputPair, 0, channel, 0, 0), pairedLeft >= 0 && (from & ~1) == pairedLeft ? 1 : 0);
    }

    // One step gives every channel back.
    QCOMPARE(model.undoRedo(true), S_OK);
    QVERIFY(!model.canUndo());
    // In the pair rows the two halves get different values back, 102 and 103, so the undo must not
    // mirror one half onto the other.
    for (int channel = 0; channel < 12; ++channel) {
        QCOMPARE(fade(model, channel), 100 + channel);
        QCOMPARE(model.name(kInputName, 0, channel), QStringLiteral("N%1").arg(channel));
    }
    // Source and destination being equal is a refused move, in line with result 3 of
    // checkChannelMove.
    QCOMPARE(model.moveChannel(source, source), E_FAIL);
}

void tst_ConsoleOperations::copyAndPaste()
{
    CConsoleMemAPI_orbix model;
    // Before the first copy there is nothing to paste: the query answers 0 and the paste itself
    // fails.
    QCOMPARE(model.canPasteChannel(4), 0);
    QCOMPARE(model.pasteChannel(4), E_FAIL);
    model.setValue(kInputFade, kFadeTime, 1, 250, kEdit, 1);
    model.setValue(kInputMute, 0, 1, 7, kEdit, 1);
    model.clearUndoHistory();
    QCOMPARE(model.copyChannel(1), S_OK);
    // The clipboard holds the copy, not the channel: later edits of it are not pasted.
    model.setValue(kInputFade, kFadeTime, 1, 10, kEdit, 1);
    // Leaves the paste as the only step, so one undo must bring back both the fade time and the
    // mute.
    model.clearUndoHistory();

    // Only the low byte is compared; the test makes no demand on the higher bits.
    QCOMPARE(model.canPasteChannel(4) & 0xFF, 1);
    QCOMPARE(model.pasteChannel(4), S_OK);
    QCOMPARE(fade(model, 4), 250);
    QCOMPARE(model.getValue(kInputMute, 0, 4, 0, 0), 7);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(fade(model, 4), 0);
    QCOMPARE(model.getValue(kInputMute, 0, 4, 0, 0), 0);
    QVERIFY(!model.canUndo());
    QCOMPARE(model.copyChannel(64), E_INVALIDARG);
}

void tst_ConsoleOperations::pairCopiesAndMirrors()
{
    CConsoleMemAPI_orbix model;
    model.setValue(kInputFade, kFadeTime, 5, 300, kEdit, 1);
    model.setValue(kInputFade, kFadeTime, 4, 20, kEdit, 1);
    // Right to left: channel 5's settings go to channel 4.
    QCOMPARE(model.makePair(short(kInputPair), 5, 4, false), S_OK);
    // The first channel given to makePair is the source and the second the destination, whichever
    // is on the left: 300 replaces the 20 of channel 4.
    QCOMPARE(fade(model, 4), 300);
    QCOMPARE(fade(model, 5), 300);
    // Sets the flag on both channels; the mirroring checked next depends on it.
    pair(model, 4);
    // Paired: either channel's setting is the pair's.
    model.setValue(kInputFade, kFadeTime, 5, 420, kEdit, 1);
    QCOMPARE(fade(model, 4), 420);
    QCOMPARE(model.breakPair(short(kInputPair), 4, 5), S_OK);
    QCOMPARE(model.getValue(kInputPair, 0, 4, 0, 0), 0);
    model.setValue(kInputFade, kFadeTime, 5, 10, kEdit, 1);
    // After breakPair the channels part: channel 5 goes to 10 while channel 4 keeps the 420 it got
    // from the mirror.
    QCOMPARE(fade(model, 4), 420);

    // Reset both.
    QCOMPARE(model.makePair(short(kInputPair), 4, 5, true), S_OK);
    // With the last argument true nothing is copied; the 420 and the 10 both return to the default
    // 0.
    QCOMPARE(fade(model, 4), 0);
    QCOMPARE(fade(model, 5), 0);

    // Not neighbours, not a pair block, beyond the mono channels: refused.
    QCOMPARE(model.makePair(short(kInputPair), 4, 6, false), E_INVALIDARG);
    QCOMPARE(model.makePair(short(kInputFade), 4, 5, false), E_INVALIDARG);
    QCOMPARE(model.makePair(short(kInputPair), 48, 49, false), E_INVALIDARG);
}

void tst_ConsoleOperations::geqLinkCopiesAndMirrors()
{
    CConsoleMemAPI_orbix model;
    const int geq = moduleOf("kGEQ");
    // Parameter numbers inside the GEQ block, and the value a gain takes when the unit is set
    // flat.
    constexpr int kFlat = 1, kGain1 = 4, kLink = 35, kCentre = 48;
    model.setValue(geq, kGain1, 3, 70, kEdit, 1);
    model.setValue(geq, kGain1, 2, 10, kEdit, 1);
    // Right to left: unit 3's settings go to unit 2; the link number is not one of them.
    model.setValue(geq, kLink, 3, 4, kEdit, 1);
    QCOMPARE(model.makePair(short(geq), 3, 2, false), S_OK);
    QCOMPARE(model.getValue(geq, kGain1, 2, 0, 0), 70);
    // Had the link number been copied along with the gains, unit 2 would now hold 4.
    QCOMPARE(model.getValue(geq, kLink, 2, 0, 0), 0);
    // Units are linked by holding the same link number: unit 3 already has 4, so this write joins
    // unit 2 to it.
    model.setValue(geq, kLink, 2, 4, kEdit, 1);

    // Linked: a gain, and a flat with the gains it resets, are both units'.
    model.setValue(geq, kGain1 + 1, 2, 60, kEdit, 1);
    QCOMPARE(model.getValue(geq, kGain1 + 1, 3, 0, 0), 60);
    model.clearUndoHistory();
    // The two digits in front of the name choose the element, here unit 2.
    TestProxy flat(nullptr, QStringLiteral("02kGEQ/kGEQFlat"));
    QCOMPARE(model.bindProxy(&flat, 0), S_OK);
    // The record must be made before the write, because it keeps the value the undo gives back.
    QCOMPARE(model.recordProxyUndo(&flat), S_OK);
    QCOMPARE(flat.writeValue(1), S_OK);
    QCOMPARE(model.getValue(geq, kFlat, 3, 0, 0), 1);
    // The write went to unit 2, so this shows that the gains reset by flat reach the partner as
    // well: 70 becomes 48.
    QCOMPARE(model.getValue(geq, kGain1, 3, 0, 0), kCentre);
    QCOMPARE(model.undoRedo(true), S_OK);
    // One undo must restore the gains on both units, although only the flat parameter of unit 2
    // was recorded.
    for (int unit : {2, 3}) {
        QCOMPARE(model.getValue(geq, kGain1, unit, 0, 0), 70);
        QCOMPARE(model.getValue(geq, kGain1 + 1, unit, 0, 0), 60);
    }

    QCOMPARE(model.breakPair(short(geq), 2, 3), S_OK);
    // The break is given both units and clears the link number on the partner too.
    QCOMPARE(model.getValue(geq, kLink, 3, 0, 0), 0);
    model.setValue(geq, kGain1, 2, 20, kEdit, 1);
    QCOMPARE(model.getValue(geq, kGain1, 3, 0, 0), 70);
    QCOMPARE(model.makePair(short(geq), 19, 20, false), E_INVALIDARG);
}

void tst_ConsoleOperations::oneUndoRestoresPartnerAndMirror()
{
    CConsoleMemAPI_orbix model;
    // The mirror: one undo gives both channels of a pair their value back.
    pair(model, 2);
    // Written after the pairing, so channels 2 and 3 both start from 50.
    model.setValue(kInputFade, kFadeTime, 2, 50, kEdit, 1);
    model.clearUndoHistory();
    TestProxy control(nullptr, QStringLiteral("03kInputFadeTime/kFadeTime"));
    QCOMPARE(model.bindProxy(&control, 0), S_OK);
    QCOMPARE(model.recordProxyUndo(&control), S_OK);
    // Writes through channel 3, the right half; the mirror carries 80 to channel 2.
    control.writeValue(80);
    QCOMPARE(fade(model, 2), 80);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(fade(model, 3), 50);
    QCOMPARE(fade(model, 2), 50);

    // A command over both channels of a pair is one step too.
    model.clearUndoHistory();
    // Resets both channels to the default, so the 50 found on each after one undo can only come
    // from the history.
    QCOMPARE(model.makePair(short(kInputPair), 2, 3, true), S_OK);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(fade(model, 2), 50);
    QCOMPARE(fade(model, 3), 50);
}

void tst_ConsoleOperations::proxyUndo()
{
    CConsoleMemAPI_orbix model;
    TestProxy unbound(nullptr, QStringLiteral("00kInputFadeTime/kFadeTime"));
    // An unbound proxy has no value to record. The call answers S_FALSE and leaves no step behind,
    // unlike a null proxy, which is an error.
    QCOMPARE(model.recordProxyUndo(&unbound), S_FALSE);
    QCOMPARE(model.recordProxyUndo(nullptr), E_INVALIDARG);
    QVERIFY(!model.canUndo());

    // An unbound proxy adds nothing to a record: the others in it still make a step.
    TestProxy bound(nullptr, QStringLiteral("00kInputFadeTime/kFadeTime"));
    model.bindProxy(&bound, 0);
    // The record is filled first and pushed afterwards. The inner block ends the stream before the
    // push, so nothing refers to the record through it once the model has taken it.
    QIODevice *record = model.createUndoRecord();
    {
        QDataStream stream(record);
        unbound.writeUndo(stream);
        bound.writeUndo(stream);
    }
    QCOMPARE(model.pushUndoRecord(record), S_OK);
    QVERIFY(model.canUndo());
    QCOMPARE(model.clearUndoHistory(), S_OK);
    QVERIFY(!model.canUndo());
}

void tst_ConsoleOperations::statusTexts()
{
    CConsoleMemAPI_orbix model;
    QSet<QString> seen;
    // Every one of these codes needs a text of its own; the set catches two codes that share one.
    for (int status : {int(S_OK), int(E_FAIL), -666, -665, -664, -600, -601, -602, 1223, -620, -621, -622, -623}) {
        QString text;
        QCOMPARE(model.statusText(status, &text), S_OK);
        QVERIFY2(!text.isEmpty() && !seen.contains(text), qPrintable(text));
        seen.insert(text);
    }
    QString unknown;
    // An unknown code still gets a text, which names the number, and S_FALSE tells it from a known
    // one.
    QCOMPARE(model.statusText(4711, &unknown), S_FALSE);
    QVERIFY(unknown.contains(QStringLiteral("4711")));
    QCOMPARE(model.statusText(0, nullptr), E_INVALIDARG);
}

void tst_ConsoleOperations::connectSignalOnce()
{
    CConsoleMemAPI_orbix model;
    SignalReceiver receiver;
    QVERIFY(model.connectSignal(SIGNAL(editMenuChanged()), &receiver, SLOT(editMenuChanged()), true));
    // Connecting a second time reports success but must not add a second delivery.
    QVERIFY(model.connectSignal(SIGNAL(editMenuChanged()), &receiver, SLOT(editMenuChanged()), true));
    model.copyChannel(0);
    QTRY_COMPARE(receiver.editMenu, 1);
    // Gives a duplicate signal still waiting in the event queue the chance to arrive before the
    // count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(receiver.editMenu, 1);

    // The last argument false takes the connection away again.
    QVERIFY(model.connectSignal(SIGNAL(editMenuChanged()), &receiver, SLOT(editMenuChanged()), false));
    model.copyChannel(0);
    QCoreApplication::processEvents();
    QCOMPARE(receiver.editMenu, 1);

    QVERIFY(!model.connectSignal(SIGNAL(noSuchSignal()), &receiver, SLOT(editMenuChanged()), true));
    QVERIFY(!model.connectSignal(SIGNAL(editMenuChanged()), &receiver, SLOT(noSuchSlot()), true));
    // SIGNAL() puts a code character before the signature; the bare text lacks it and is refused.
    QVERIFY(!model.connectSignal("editMenuChanged()", &receiver, SLOT(editMenuChanged()), true));
    QVERIFY(!model.connectSignal(SIGNAL(editMenuChanged()), nullptr, SLOT(editMenuChanged()), true));
}

void tst_ConsoleOperations::onlineChangedOnReceiverThread()
{
    CConsoleMemAPI_orbix model;
    FakePort port;
    model.registerMidiPort(&port, nullptr, 0, nullptr);
    SignalReceiver receiver;
    QVERIFY(model.connectSignal(SIGNAL(onlineChanged(bool)), &receiver, SLOT(onlineChanged(bool)), true));

    // The console's first answer arrives on another thread and takes the model online.
    TSysexMessage identity;
    identity.command = TSysexMessage::Identity;
    // midiInput is given the message without its first byte, so mid(1) drops it from what encode
    // returns.
    const QByteArray bytes = CConsoleSysex_orbix::encode(identity).mid(1);
    // The join keeps the captured references valid for the life of the thread. It also means the
    // model has taken in the message before the next line reads its state.
    std::thread([&] { model.midiInput(0, bytes.constData(), int(bytes.size()), true, false); }).join();
    // State 3 is both bits: bit 0 says that editing is online, and bit 1 stays set when it goes
    // offline.
    QCOMPARE(model.onlineState(), 3);
    QTRY_COMPARE(receiver.online, QList<bool>{true});
    // The message came in on the other thread, yet the slot has to run on the receiver's own
    // thread, where windows may be touched.
    QCOMPARE(receiver.arrivedOn, QThread::currentThread());

    // Offline editing keeps bit 1; a state without a change announces nothing.
    QCOMPARE(model.setOnlineState(model.onlineState() ^ 1), S_OK);
    QCOMPARE(model.onlineState(), 2);
    // Repeats the state already held. Another announcement would add a second false to the list.
    model.setOnlineState(2);
    QTRY_COMPARE(receiver.online, (QList<bool>{true, false}));
    // Without a port both bits go, unlike offline editing, which keeps bit 1. The port is declared
    // after the model and so destroyed first, which is why it is taken out here.
    model.registerMidiPort(nullptr, nullptr, 0, nullptr);
    QCOMPARE(model.onlineState(), 0);
}

void tst_ConsoleOperations::offlineNothingSentOrApplied()
{
    CConsoleMemAPI_orbix model;
    FakePort port;
    model.registerMidiPort(&port, nullptr, 0, nullptr);
    TSysexMessage identity;
    identity.command = TSysexMessage::Identity;
    QByteArray bytes = CConsoleSysex_orbix::encode(identity).mid(1);
    model.midiInput(0, bytes.constData(), int(bytes.size()), true, false);
    model.setOnlineState(2);
    // Throws away whatever was sent so far, so that the next check sees the edit alone.
    port.takeSent();

    model.setValue(kInputFade, kFadeTime, 0, 30, kEdit, 1);
    QVERIFY(port.takeSent().isEmpty());
    TSysexMessage change;
    change.command = TSysexMessage::ValueChange;
    change.key = {kInputFade, kFadeTime, 1};
    change.value = 99;
    bytes = CConsoleSysex_orbix::encode(change).mid(1);
    // Offline, a change from the console is answered with S_FALSE and dropped; channel 1 keeps its
    // 0.
    QCOMPARE(model.midiInput(0, bytes.constData(), int(bytes.size()), true, false), S_FALSE);
    QCOMPARE(fade(model, 1), 0);

    model.setOnlineState(3);
    model.setValue(kInputFade, kFadeTime, 0, 31, kEdit, 1);
    // Exactly one message is expected: the edit made offline with value 30 is not sent later.
    QCOMPARE(port.takeSent().size(), 1);
    // The same bytes as before are now accepted, so only the online state made the difference.
    QCOMPARE(model.midiInput(0, bytes.constData(), int(bytes.size()), true, false), S_OK);
    QCOMPARE(fade(model, 1), 99);
    model.registerMidiPort(nullptr, nullptr, 0, nullptr);
}

namespace {

// Gives the model's whole document as bytes, which the tests read back in full or cut short.
QByteArray sessionOf(CConsoleMemAPI_orbix &model)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    model.writeDocument(stream);
    return bytes;
}

} // namespace

void tst_ConsoleOperations::newAndOpenSwitchToOfflineEditing()
{
    CConsoleMemAPI_orbix model;
    FakePort port;
    model.registerMidiPort(&port, nullptr, 0, nullptr);
    SignalReceiver receiver;
    QVERIFY(model.connectSignal(SIGNAL(onlineChanged(bool)), &receiver, SLOT(onlineChanged(bool)), true));
    TSysexMessage identity;
    identity.command = TSysexMessage::Identity;
    const QByteArray bytes = CConsoleSysex_orbix::encode(identity).mid(1);
    model.midiInput(0, bytes.constData(), int(bytes.size()), true, false);
    QCOMPARE(model.onlineState(), 3);
    QTRY_COMPARE(receiver.online, QList<bool>{true});
    // Taken before the new document is made, so the later open has a complete session to read.
    const QByteArray session = sessionOf(model);
    CSessionDocument_orbix *document = model.document();

    // New: the editor holds other settings than the console until the user synchronises.
    document->DSL_newDocument();
    // A new document clears bit 0 only: 3 becomes 2, so the console still counts as present.
    QCOMPARE(model.onlineState(), 2);
    QTRY_COMPARE(receiver.online, (QList<bool>{true, false}));
    model.setValue(kInputFade, kFadeTime, 0, 30, kEdit, 1);
    QVERIFY(port.takeSent().isEmpty());

    // Open, once online again.
    model.setOnlineState(1);
    QTRY_COMPARE(receiver.online, (QList<bool>{true, false, true}));
    QDataStream in(session);
    QCOMPARE(document->DSL_readDocument(in, 0), S_OK);
    QCOMPARE(model.onlineState(), 2);
    QTRY_COMPARE(receiver.online, (QList<bool>{true, false, true, false}));

    // A document that cannot be read changes nothing, the online state included.
    model.setOnlineState(1);
    // Eight bytes are too few for a document, so the read must stop with kDocumentTruncated.
    QByteArray cut = session.left(8);
    QDataStream cutIn(cut);
    // Has to be set before the read. It accepts the expected warning and fails the test if the
    // warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("session document not read"));
    QCOMPARE(document->DSL_readDocument(cutIn, 0), HRESULT(IConsoleMemAPI::kDocumentTruncated));
    QCOMPARE(model.onlineState(), 3);

    // Without a console there is no online editing to leave: nothing is announced.
    CConsoleMemAPI_orbix alone;
    SignalReceiver quiet;
    QVERIFY(alone.connectSignal(SIGNAL(onlineChanged(bool)), &quiet, SLOT(onlineChanged(bool)), true));
    alone.document()->DSL_newDocument();
    // Lets a signal that was sent by mistake arrive, so the empty list means something.
    QCoreApplication::processEvents();
    QCOMPARE(alone.onlineState(), 0);
    QVERIFY(quiet.online.isEmpty());
}

void tst_ConsoleOperations::editMenuChangedAfterEveryStep()
{
    CConsoleMemAPI_orbix model;
    SignalReceiver receiver;
    QVERIFY(model.connectSignal(SIGNAL(editMenuChanged()), &receiver, SLOT(editMenuChanged()), true));
    const QByteArray session = sessionOf(model);
    // This local name hides the helper function fade for the rest of the test.
    TestProxy fade(nullptr, QStringLiteral("00kInputFadeTime/kFadeTime"));
    QCOMPARE(model.bindProxy(&fade, 0), S_OK);

    // The order matters: undo needs the step that push leaves, and redo needs the undone one.
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"push", [&] { QCOMPARE(model.recordProxyUndo(&fade), S_OK); }},
        {"undo", [&] { QCOMPARE(model.undoRedo(true), S_OK); }},
        {"redo", [&] { QCOMPARE(model.undoRedo(false), S_OK); }},
        {"new", [&] { model.document()->DSL_newDocument(); }},
        {"open",
         [&] {
             QDataStream in(session);
             QCOMPARE(model.document()->DSL_readDocument(in, 0), S_OK);
         }},
    };
    int expected = 0;
    for (const auto &[name, step] : steps) {
        // A failed check inside a lambda returns from the lambda only; the failure is recorded and
        // the loop goes on.
        step();
        ++expected;
        // The signal may arrive later through the event loop, so the count is waited for. Each
        // step must add exactly one.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.editMenu, expected, 5000);
        QVERIFY2(receiver.editMenu == expected, name);
    }
}

// Creates the application object whose event loop delivers the queued signals. The moc include
// below is needed because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(tst_ConsoleOperations)
#include "tst_consoleoperations.moc"

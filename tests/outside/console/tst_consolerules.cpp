// What the windows read and write beside plain values: value tables by value, short
// names packed, composite addresses as rows, the memory's rules and one undo step for
// all a write changes, documents of earlier numbering, and the watchers' writes.
#include "consolelink.h"
#include "consoletestdoubles.h"

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <consolesysex.h>
#include <csimplenotifier.h>
#include <cvaluerangeproxy.h>
#include <packednames.h>
#include <parametermemory.h>
#include <sessiondocumentformat.h>
#include <tnameobserver.h>

#include <QAction>
#include <QBuffer>
#include <QDataStream>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Initialised at namespace scope, so moduleOf may run before QTEST_MAIN has created the
// application object. It must not depend on one.
const int kGeq = moduleOf("kGEQ");
const int kInputFade = moduleOf("kInputFadeTime");
const int kInputPair = moduleOf("kInputPair");
const int kInputName = moduleOf("kNameInputChannel");
constexpr int kPeq = 116;
constexpr int kEdit = IMemAPI::editToken(0);
// Numbers inside one GEQ unit. Band b is parameter kFirstGain + b - 1, so the 31 bands take 4 to
// 34 and the link follows at 35. Gains count half decibels from kCentre: 48 is 0 dB, 0 is -24 dB
// and 96 is +24 dB.
constexpr int kFlat = 1, kLimit = 2, kFirstGain = 4, kCentre = 48, kLink = 35;
constexpr int kKeySelect = 287, kSelectedInput = 15, kSelectedChannel = 17;
// Four blocks joined by semicolons into one run of 100 rows: 64 inputs, 24 mixes, 8 matrices and 4
// stereo outputs. Row 67 is therefore mix index 67 - 64 = 3, and row 88 is matrix index 0.
constexpr const char *kChannelNames = "FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;"
                                      "08FEkNameMatrixModule/kNameShort;04FEkNameStereoOutModule/kNameShort";

// Every value and name that differs from the defaults.
QByteArray snapshot(CConsoleMemAPI_orbix &model)
{
    // Two states of a model are compared by the bytes of their documents, so a value some rule
    // changed on the side shows up without being named in the test. This relies on writeDocument
    // giving the same bytes for the same state.
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    model.writeDocument(stream);
    return bytes;
}

// Bands count from 1 and units from 0: band 1 reads parameter 4, band 31 reads parameter 34.
int gain(CConsoleMemAPI_orbix &model, int unit, int band)
{
    return model.getValue(kGeq, kFirstGain + band - 1, unit, 0, 0);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows its namesake
// runs with, once per row. The tests build their model as a local, so nothing carries over from
// one row to the next. Some use the model alone; those about both sides use ConsoleLink, where a
// write made on the console needs pump() before the model is read.
class tst_ConsoleRules : public QObject
{
    Q_OBJECT

private slots:
    void valueTexts_data();
    void valueTexts();
    void effectValueTexts_data();
    void effectValueTexts();
    void packedNames_data();
    void packedNames();
    void compositeRows_data();
    void compositeRows();
    void geqRules();
    void geqGainsStayWithinTheLimit_data();
    void geqGainsStayWithinTheLimit();
    void oneUndoRestoresAllAWriteChanged_data();
    void oneUndoRestoresAllAWriteChanged();
    void insertHoldersFollowTheGeqPatch();
    void monitorInsertPoints_data();
    void monitorInsertPoints();
    void selectingAChannelIsOneAct_data();
    void selectingAChannelIsOneAct();
    void aLinkedUnitKeepsItsOwnLimit();
    void aDumpKeepsGainsWithinTheLimit();
    void makingALinkCopiesTheSourceUnit_data();
    void makingALinkCopiesTheSourceUnit();
    void undoOnALinkedPairRestoresEachUnit_data();
    void undoOnALinkedPairRestoresEachUnit();
    void earlierDocumentsLoad();
    void factorySettingsOfSingleElements();
    void nameObserverStoresTheCommittedName();
    void aTypedNameIsOneUndoStep();
    void refusedRangeWriteChangesNothing();
};

// Each row gives a table, a value in it, the flags and the expected text. A default-made QString
// is null and stands for a value with no entry, which is not the same as an empty text, so misses
// must be written as QString() and not as "".
void tst_ConsoleRules::valueTexts_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("text"); // null: no entry
    QTest::newRow("surround mode") << 1 << 2 << 0 << "5.1";
    QTest::newRow("LFE off") << 3 << 0 << 0 << "-INF";
    // This table reads 0.00 at 60, +4.00 at 64 and +10.00 at 70, and 71 has no entry. The rows
    // further down check that upper end.
    QTest::newRow("LFE full") << 3 << 60 << 0 << "0.00";
    QTest::newRow("Q widest") << 9 << 40 << 0 << "0.10";
    QTest::newRow("frequency lowest") << 10 << 0 << 0 << "20.0";
    QTest::newRow("frequency highest") << 10 << 120 << 0 << "20.48k";
    QTest::newRow("input source none") << 15 << 0 << 0 << "----";
    QTest::newRow("input source A/D 1") << 15 << 1 << 0 << "AD1";
    QTest::newRow("input source stereo A/D") << 15 << 49 << 0 << "ST AD1L";
    QTest::newRow("input source slot") << 15 << 57 << 0 << "SL1-1";
    // GEQ units stand in the source table from 137 on, one entry each: unit index 0 is 137 and
    // index 19 is 156. The insert tests below build their expected source as 137 + unit from the
    // same numbering.
    QTest::newRow("input source GEQ 1") << 15 << 137 << 0 << "GEQ1";
    QTest::newRow("input source GEQ 20") << 15 << 156 << 0 << "GEQ20";
    QTest::newRow("input source last") << 15 << 166 << 0 << "MON R";
    QTest::newRow("input source beyond") << 15 << 167 << 0 << QString();
    // Insert points run through the inputs up to 56, then 36 outputs from 57 (MIX1) to 92 (ST BR),
    // then the cue and monitor points 93 to 95. An output's index is therefore its point less 57.
    QTest::newRow("insert point input 56") << 18 << 56 << 0 << "ST4R";
    QTest::newRow("insert point mix 1") << 18 << 57 << 0 << "MIX1";
    QTest::newRow("insert point last output") << 18 << 92 << 0 << "ST BR";
    QTest::newRow("insert point 95") << 18 << 95 << 0 << "MON ST";
    QTest::newRow("channel label") << 23 << 0 << 0 << "CH1";
    QTest::newRow("channel label of an output") << 23 << 67 << 0 << "MIX4";
    // Flag 1 asks for the stored name where flag 0 asks for the fixed label. Channel 2 is given a
    // name by the test; channel 67 is not, so its name reads the same as its label.
    QTest::newRow("channel name of an input") << 23 << 2 << 1 << "Vox";
    QTest::newRow("channel name of an output") << 23 << 67 << 1 << "MIX4";
    QTest::newRow("channel beyond") << 23 << 100 << 1 << QString();
    QTest::newRow("move entry") << 123 << 99 << 0 << "ST BR";
    // Half-decibel steps: (0 - 48) / 2 gives -24.0 and 48 gives 0.0.
    QTest::newRow("GEQ gain centre") << -7 << 48 << 0 << "0.0";
    QTest::newRow("GEQ gain lowest") << -7 << 0 << 0 << "-24.0";
    QTest::newRow("PEQ gain highest") << -5 << 360 << 0 << "+18.0";
    // Levels: faders, sends and the LFE share one table.
    QTest::newRow("level 64") << 3 << 64 << 0 << "+4.00";
    QTest::newRow("level top") << 3 << 70 << 0 << "+10.00";
    QTest::newRow("level beyond") << 3 << 71 << 0 << QString();
    QTest::newRow("input source 64") << 15 << 64 << 0 << "SL1-8";
    QTest::newRow("channel 64 is mix 1") << 23 << 64 << 0 << "MIX1";
    // Pan values are signed, so a lookup that treats the value as a position counted from 0 would
    // lose the left half. 64 is one past the right end.
    QTest::newRow("pan left") << 2 << -63 << 0 << "L63";
    QTest::newRow("pan centre") << 2 << 0 << 0 << "C";
    QTest::newRow("pan right") << 2 << 63 << 0 << "R63";
    QTest::newRow("pan beyond") << 2 << 64 << 0 << QString();
    // One step is 1 dB from -62 up: -62 + 72 = +10.
    QTest::newRow("head amp lowest") << -3 << 0 << 0 << "-62";
    QTest::newRow("head amp highest") << -3 << 72 << 0 << "+10";
    QTest::newRow("compressor threshold") << 6 << 40 << 0 << "-14";
    QTest::newRow("insert out to FX 1 L") << 14 << 65 << 0 << "FX1L";
    QTest::newRow("insert out to GEQ 12") << 14 << 92 << 0 << "GEQ12";
    QTest::newRow("insert out last") << 14 << 98 << 0 << "2TR D3R";
    QTest::newRow("effect input as patch source") << 16 << 1 << 0 << "MIX1";
    QTest::newRow("direct out to slot 2 output 5") << 24 << 21 << 0 << "SL2-5";
    QTest::newRow("direct out last") << 24 << 70 << 0 << "2TR D3R";
    QTest::newRow("output to OMNI 24") << 25 << 24 << 0 << "OMNI24";
    QTest::newRow("output to FX 8 R") << 25 << 104 << 0 << "FX8R";
    QTest::newRow("output last") << 25 << 110 << 0 << "2TR D3R";
    QTest::newRow("insert in from GEQ 4") << 151 << 140 << 0 << "GEQ4";
    QTest::newRow("VU adjust centre") << -10 << 20 << 0 << "0.0";
    QTest::newRow("effect dial") << -113 << 127 << 0 << "127";
    // The effect tables used in the next test go down to -126. The id just below must be a miss
    // and must not fall into their range.
    QTest::newRow("no effect table past them") << -127 << 0 << 0 << QString();
    QTest::newRow("no such table") << 4711 << 0 << 0 << QString();
}

// The out text starts with a marker so that a miss can be told from an entry that happens to be
// empty: on a miss the model must leave the caller's string as it was.
void tst_ConsoleRules::valueTexts()
{
    QFETCH(int, table);
    QFETCH(int, value);
    QFETCH(int, flags);
    QFETCH(QString, text);
    CConsoleMemAPI_orbix model;
    // Read back by the row for channel 2 with flag 1. The index counts from 0, as the table's
    // value does.
    model.setName(kInputName, 0, 2, QStringLiteral("Vox"), kEdit, 1);
    QString out = QStringLiteral("untouched");
    // The entry comes from the value; the index is a row or 0, as the windows pass it.
    const HRESULT result = model.valueText(0, table, &out, 0, value, flags, 0, 0);
    // S_FALSE is a success code, so SUCCEEDED would not tell a miss from a hit. The exact result
    // is compared.
    QCOMPARE(result, text.isNull() ? S_FALSE : S_OK);
    QCOMPARE(out, text.isNull() ? QStringLiteral("untouched") : text);
}

// The add-on effects share their tables' ids; the parameter that asks gives the meaning,
// with its unit. Parameter n of an effect unit is 11 + n of block 118.
void tst_ConsoleRules::effectValueTexts_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("EQ frequency lowest") << -118 << 2 << 0 << "20.0 Hz";
    // The three frequency rows fit a logarithmic scale from 20 Hz to 20 kHz over 0 to 127: 20 x
    // 1000^(72 / 127) is about 1004 Hz, shown as 1.00 kHz.
    QTest::newRow("EQ frequency 1 kHz") << -102 << 6 << 72 << "1.00 kHz";
    QTest::newRow("EQ frequency highest") << -122 << 22 << 127 << "20.0 kHz";
    QTest::newRow("EQ gain flat") << -119 << 3 << 64 << "0.0 dB";
    QTest::newRow("EQ gain lowest") << -123 << 23 << 0 << "-18.0 dB";
    // Gains centre on 64 and span 18 dB below it: (100 - 64) / 64 x 18 = 10.125, shown as +10.1
    // dB.
    QTest::newRow("EQ gain up") << -103 << 7 << 100 << "+10.1 dB";
    QTest::newRow("EQ Q") << -101 << 5 << 25 << "Q 0.99";
    QTest::newRow("EQ output") << -126 << 26 << 64 << "0.0 dB";
    // The same table id as the Q row above but another parameter: n = 5 reads as a Q, n = 1 as a
    // level. An answer picked by table id alone would fail one of the two.
    QTest::newRow("compressor input, the EQ's Q table") << -101 << 1 << 64 << "0.0 dB";
    QTest::newRow("compressor attack") << -104 << 3 << 85 << "10.2 ms";
    QTest::newRow("compressor release") << -105 << 4 << 68 << "202 ms";
    QTest::newRow("tape deck bias") << -113 << 4 << 64 << "50 %";
    QTest::newRow("tape deck level") << -105 << 2 << 0 << "-18.0 dB";
    // With no meaning known for the pair of table and parameter, the bare number is the text. It
    // is still an entry, so the result is S_OK.
    QTest::newRow("a parameter the table has no meaning for") << -113 << 20 << 5 << "5";
    QTest::newRow("beyond the settings") << -118 << 2 << 128 << QString();
}

// The call names block 118 and parameter 11 + n, so n = 5 asks as parameter 16 and n = 1 as
// parameter 12. Without these two arguments the model could not tell apart effects that share a
// table id.
void tst_ConsoleRules::effectValueTexts()
{
    QFETCH(int, table);
    QFETCH(int, n);
    QFETCH(int, value);
    QFETCH(QString, text);
    CConsoleMemAPI_orbix model;
    QString out = QStringLiteral("untouched");
    // As a dial asks: its value, the table, its block and parameter.
    const HRESULT result = model.valueText(short(value), table, &out, 0, value, 0, 118, 11 + n);
    QCOMPARE(result, text.isNull() ? S_FALSE : S_OK);
    QCOMPARE(out, text.isNull() ? QStringLiteral("untouched") : text);
}

// A packed name holds its first four characters in one integer, the first in the highest byte:
// "Bass" is 0x42617373. A shorter name leaves the low bytes zero, so "AB" is 0x41420000, and 0 is
// the empty name.
void tst_ConsoleRules::packedNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("after");
    QTest::addColumn<HRESULT>("result");
    QTest::newRow("as read") << "MIX1" << 0x4D495831 << "MIX1" << S_FALSE;
    // The packed value stands for "Voca" alone. Writing it back must not cut the stored "Vocals"
    // to four characters, so a value equal to the packed form of the current name changes nothing
    // and returns S_FALSE.
    QTest::newRow("a longer name read and written back") << "Vocals" << 0x566F6361 << "Vocals" << S_FALSE;
    QTest::newRow("a new name") << "MIX1" << 0x42617373 << "Bass" << S_OK;
    QTest::newRow("a short new name") << "Vocals" << 0x41420000 << "AB" << S_OK;
    QTest::newRow("empty") << "MIX1" << 0 << "" << S_OK;
}

void tst_ConsoleRules::packedNames()
{
    QFETCH(QString, stored);
    QFETCH(int, written);
    QFETCH(QString, after);
    QFETCH(HRESULT, result);
    CConsoleMemAPI_orbix model;
    const int mixNames = moduleOf("kNameMixModule");
    model.setName(mixNames, 0, 0, stored, kEdit, 1);
    // Reading a name parameter as a value gives its packed form, whatever the length of the stored
    // name.
    QCOMPARE(model.getValue(mixNames, 0, 0, 0, 0), CPackedName_orbix::pack(stored));
    QCOMPARE(model.setValue(mixNames, 0, 0, written, kEdit, 1), result);
    QCOMPARE(model.name(mixNames, 0, 0), after);
    // Packing keeps at most four characters, so the round trip gives back left(4): "Vocals"
    // returns as "Voca".
    QCOMPARE(CPackedName_orbix::unpack(CPackedName_orbix::pack(after)), after.left(4));
}

// Rows are counted through the four blocks in order. Row 99 is 64 + 24 + 8 + 3, the fourth stereo
// output; 100 and -1 lie just outside either end and are refused.
void tst_ConsoleRules::compositeRows_data()
{
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("block"); // empty: refused
    QTest::addColumn<int>("index");
    QTest::newRow("first input") << 0 << "kNameInputChannel" << 0;
    QTest::newRow("last input") << 63 << "kNameInputChannel" << 63;
    QTest::newRow("mix 4") << 67 << "kNameMixModule" << 3;
    QTest::newRow("matrix 1") << 88 << "kNameMatrixModule" << 0;
    QTest::newRow("last stereo") << 99 << "kNameStereoOutModule" << 3;
    QTest::newRow("beyond the rows") << 100 << "" << 0;
    QTest::newRow("negative") << -1 << "" << 0;
}

void tst_ConsoleRules::compositeRows()
{
    QFETCH(int, element);
    QFETCH(QString, block);
    QFETCH(int, index);
    CConsoleMemAPI_orbix model;
    // Declared after the model and so destroyed before it, while the model it was bound to still
    // exists. The other tests keep the same order.
    TestProxy proxy(nullptr, QString::fromLatin1(kChannelNames));
    const HRESULT result = model.bindProxy(&proxy, element);
    // A refused row must also leave the proxy unbound, without a model set halfway.
    if (block.isEmpty()) {
        QCOMPARE(result, E_INVALIDARG);
        QVERIFY(!proxy.memAPI());
        return;
    }
    QCOMPARE(result, S_OK);
    QCOMPARE(proxy.parameterKey(), (TParameterKey{moduleOf(block.toLatin1()), 0, index}));
    // Only its row reaches it.
    proxy.names.clear();
    // One name is written in row 67 (mix index 3) and one in row 0. A proxy bound to either of
    // these must hear exactly one of the two writes, and a proxy on another row neither.
    model.setName(moduleOf("kNameMixModule"), 0, 3, QStringLiteral("Keys"), kEdit, 1);
    model.setName(kInputName, 0, 0, QStringLiteral("Kick"), kEdit, 1);
    QCOMPARE(proxy.names.size(), element == 67 || element == 0 ? 1 : 0);
}

void tst_ConsoleRules::geqRules()
{
    CConsoleMemAPI_orbix model;
    const int unit = 3;
    // The two end bands ask for +21 dB and, at 2, -23 dB. Both lie beyond the 6 dB limit set next,
    // so that limit has something to clamp at the top and at the bottom: 60 and 36.
    model.setValue(kGeq, kFirstGain, unit, 90, kEdit, 1);
    model.setValue(kGeq, kFirstGain + 30, unit, 2, kEdit, 1);
    QCOMPARE(model.getValue(kGeq, kFlat, unit, 0, 0), 0);
    // A narrower limit clamps the gains into it: +-6 dB is 12 half-decibel steps.
    QCOMPARE(model.setValue(kGeq, kLimit, unit, 2, kEdit, 1), S_OK);
    QCOMPARE(gain(model, unit, 1), kCentre + 12);
    QCOMPARE(gain(model, unit, 31), kCentre - 12);
    // Flat resets them; a gain moved afterwards ends the flat state.
    QCOMPARE(model.setValue(kGeq, kFlat, unit, 1, kEdit, 1), S_OK);
    QCOMPARE(gain(model, unit, 1), kCentre);
    QCOMPARE(gain(model, unit, 31), kCentre);
    // Half a decibel on a single band is enough to end the flat state.
    model.setValue(kGeq, kFirstGain + 5, unit, kCentre + 1, kEdit, 1);
    QCOMPARE(model.getValue(kGeq, kFlat, unit, 0, 0), 0);
    QCOMPARE(gain(model, unit + 1, 1), kCentre); // another unit untouched

    // The PEQ flat resets the PEQ gains (parameters 3 x band + 1) to their default.
    model.setValue(kPeq, 4, unit, 300, kEdit, 1);
    // Parameters 4 and 25 are 3 x 1 + 1 and 3 x 8 + 1, two bands well apart, so a reset that
    // stopped after the first band would be caught.
    model.setValue(kPeq, 25, unit, 10, kEdit, 1);
    QCOMPARE(model.setValue(kPeq, 0, unit, 1, kEdit, 1), S_OK);
    QCOMPARE(model.getValue(kPeq, 4, unit, 0, 0), model.getDefaultValue(kPeq, 4, unit, 0, 0));
    QCOMPARE(model.getValue(kPeq, 25, unit, 0, 0), model.getDefaultValue(kPeq, 25, unit, 0, 0));
}

// Limit types 0, 1 and 2 allow 15, 12 and 6 dB either way, which is 30, 24 and 12 steps around 48.
// Type 3 is one-sided: it allows cuts down to 0 and turns a boost into 48.
void tst_ConsoleRules::geqGainsStayWithinTheLimit_data()
{
    QTest::addColumn<int>("limitType");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("kept");
    QTest::newRow("15 dB, +24 dB") << 0 << 96 << kCentre + 30;
    QTest::newRow("15 dB, -24 dB") << 0 << 0 << kCentre - 30;
    // Inside the limit the gain must be kept as written: 22 steps of the 30 allowed.
    QTest::newRow("15 dB, +11 dB") << 0 << kCentre + 22 << kCentre + 22;
    QTest::newRow("12 dB, +24 dB") << 1 << 96 << kCentre + 24;
    QTest::newRow("6 dB, -10 dB") << 2 << kCentre - 20 << kCentre - 12;
    QTest::newRow("-24 dB, a boost") << 3 << kCentre + 10 << kCentre;
    QTest::newRow("-24 dB, -24 dB") << 3 << 0 << 0;
}

// A gain written (by the editor, or mirrored to its linked unit) stays within the unit's
// limit, as the limit's change clamped the gains already there.
void tst_ConsoleRules::geqGainsStayWithinTheLimit()
{
    QFETCH(int, limitType);
    QFETCH(int, written);
    QFETCH(int, kept);
    CConsoleMemAPI_orbix model;
    const int unit = 4;
    constexpr int kLink = 35;
    // Both units get the same limit and then the link before the gain is written, so one expected
    // number holds for the written unit and for the one it is mirrored to. Units 4 and 5 form a
    // pair, an even unit with the odd one after it.
    model.setValue(kGeq, kLimit, unit, limitType, kEdit, 1);
    model.setValue(kGeq, kLimit, unit + 1, limitType, kEdit, 1);
    model.setValue(kGeq, kLink, unit, 1, kEdit, 1);
    model.setValue(kGeq, kLink, unit + 1, 1, kEdit, 1);
    // Only success is required of the write itself. Whether the gain was clamped is judged from
    // the stored values that follow.
    QVERIFY(SUCCEEDED(model.setValue(kGeq, kFirstGain + 9, unit, written, kEdit, 1)));
    QCOMPARE(gain(model, unit, 10), kept);
    QCOMPARE(gain(model, unit + 1, 10), kept);
}

// Each row is one write that makes a rule change something else as well. The two digits in front
// of the address choose the element, so 03kGEQ is unit 3 and 05kInputFadeTime is channel index 5,
// whose pair partner is 4.
void tst_ConsoleRules::oneUndoRestoresAllAWriteChanged_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("value");
    QTest::newRow("patch partner") << "02kPatchInOMNIOutSrc/kPatchOut" << 9;
    QTest::newRow("paired channel") << "05kInputFadeTime/kFadeTime" << 400;
    QTest::newRow("GEQ flat") << "03kGEQ/kGEQFlat" << 1;
    QTest::newRow("GEQ limit") << "03kGEQ/kGEQLimitType" << 2;
    // Point 60 is mix 4 (57 + 3). Patching the unit there must drop its input patch 7 set below,
    // and undo must bring that patch back.
    QTest::newRow("GEQ patch") << "03kPatchOutGEQSrc/kGEQIn" << 60;
}

void tst_ConsoleRules::oneUndoRestoresAllAWriteChanged()
{
    QFETCH(QString, address);
    QFETCH(int, value);
    CConsoleMemAPI_orbix model;
    // Everything the rules could touch holds something of its own.
    model.setValue(135, 0, 2, 30, kEdit, 1); // the patch partner's source
    // Channel indices 4 and 5 are marked as a pair before the fade time is set, so a later write
    // to 5 has a partner to reach.
    model.setValue(kInputPair, 0, 4, 1, kEdit, 1);
    model.setValue(kInputPair, 0, 5, 1, kEdit, 1);
    model.setValue(kInputFade, 1, 4, 250, kEdit, 1);
    // Each band asks for a gain of its own: 3 for band 1, 48 for band 16, 93 for band 31, with the
    // outer ones held at the unit's limit. Undo of FLAT or of a narrower limit then has to restore
    // each band, not one common value.
    for (int band = 1; band <= 31; ++band)
        model.setValue(kGeq, kFirstGain + band - 1, 3, band * 3, kEdit, 1);
    model.setValue(moduleOf("kPatchInGEQSrc"), 0, 3, 7, kEdit, 1);
    // The writes above may have left undo steps. Clearing them makes the single undo below answer
    // for the control's write alone.
    model.clearUndoHistory();
    const QByteArray before = snapshot(model);

    // As a window does it: the control's record, then the write.
    TestProxy control(nullptr, address);
    QCOMPARE(model.bindProxy(&control, 0), S_OK);
    // The record is taken before the write, because it has to hold the values as they were.
    QCOMPARE(model.recordProxyUndo(&control), S_OK);
    QCOMPARE(control.writeValue(value), S_OK);
    // Without this check a write that changed nothing would pass the comparison after the undo.
    QVERIFY(snapshot(model) != before);

    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(snapshot(model), before);
}

// A patch names the place from the unit's side, a holder names the unit from the place's side, and
// both must stay in step. Each move must set the new holder and clear the old one, since a unit is
// inserted in one place at a time.
void tst_ConsoleRules::insertHoldersFollowTheGeqPatch()
{
    CConsoleMemAPI_orbix model;
    const int in = moduleOf("kPatchInGEQSrc"), out = moduleOf("kPatchOutGEQSrc");
    const int unit = 2, source = 137 + unit;
    // The input patch counts channels from 1, with 0 for none, so channel 5 is holder index 4. The
    // holder stores 137 + 2 = 139.
    QCOMPARE(model.setValue(in, 0, unit, 5, kEdit, 1), S_OK); // into input channel 5
    QCOMPARE(model.getValue(126, 0, 4, 0, 0), source);
    QCOMPARE(model.setValue(out, 0, unit, 60, kEdit, 1), S_OK); // into mix 4: the input insert goes
    QCOMPARE(model.getValue(in, 0, unit, 0, 0), 0);
    QCOMPARE(model.getValue(126, 0, 4, 0, 0), 0);
    QCOMPARE(model.getValue(133, 0, 3, 0, 0), source);
    // Point 86 less 57 is holder 29: 24 mixes and then the sixth matrix. In the same way point 92
    // is holder 35.
    QCOMPARE(model.setValue(out, 0, unit, 86, kEdit, 1), S_OK); // matrix 6, after the 24 mix buses
    QCOMPARE(model.getValue(133, 0, 3, 0, 0), 0);
    QCOMPARE(model.getValue(133, 0, 29, 0, 0), source);
    QCOMPARE(model.setValue(out, 0, unit, 92, kEdit, 1), S_OK); // ST B R, the last output
    QCOMPARE(model.getValue(133, 0, 29, 0, 0), 0);
    QCOMPARE(model.getValue(133, 0, 35, 0, 0), source);
    // The cue and monitor inserts hold another unit: a patch of this one leaves it.
    QCOMPARE(model.setValue(134, 0, 2, source + 1, kEdit, 1), S_OK);
    QCOMPARE(model.setValue(in, 0, unit, 3, kEdit, 1), S_OK); // back to an input: the output goes
    QCOMPARE(model.getValue(out, 0, unit, 0, 0), 0);
    QCOMPARE(model.getValue(133, 0, 35, 0, 0), 0);
    QCOMPARE(model.getValue(134, 0, 2, 0, 0), source + 1);
    QCOMPARE(model.getValue(126, 0, 2, 0, 0), source);
    // Writing 0 takes the unit out, and its last holder must read 0 again.
    QCOMPARE(model.setValue(in, 0, unit, 0, kEdit, 1), S_OK);
    QCOMPARE(model.getValue(126, 0, 2, 0, 0), 0);
}

// The cue and monitor inserts are insert points like the others: the editor's write and
// the console's are taken by both sides, and the holder names the unit.
void tst_ConsoleRules::monitorInsertPoints_data()
{
    QTest::addColumn<int>("point");
    QTest::addColumn<bool>("byConsole");
    QTest::newRow("CUE, by the editor") << 93 << false;
    QTest::newRow("MON, by the editor") << 94 << false;
    QTest::newRow("MON ST, by the editor") << 95 << false;
    QTest::newRow("MON ST, by the console") << 95 << true;
}

void tst_ConsoleRules::monitorInsertPoints()
{
    QFETCH(int, point);
    QFETCH(bool, byConsole);
    ConsoleLink link;
    link.connect();
    const int out = moduleOf("kPatchOutGEQSrc"), monitors = moduleOf("kInsertMonitor");
    // Points 93, 94 and 95 are holders 0, 1 and 2. Unit index 6 appears in them as 137 + 6 = 143.
    const int unit = 6, holder = point - 93;
    // The unit starts out in mix 4 so that the move has an output holder to release; the last two
    // checks look at it.
    link.model.setValue(out, 0, unit, 60, kEdit, 1);
    if (byConsole) {
        QCOMPARE(link.console.setValue(out, 0, unit, point), S_OK);
        // Carries the console's change over to the model. The editor's write needs no such step
        // before the console is read.
        link.pump();
    } else {
        QCOMPARE(link.model.setValue(out, 0, unit, point, kEdit, 1), S_OK);
    }
    QCOMPARE(link.model.getValue(out, 0, unit, 0, 0), point);
    QCOMPARE(link.console.value(out, 0, unit), point);
    QCOMPARE(link.model.getValue(monitors, 0, holder, 0, 0), 137 + unit);
    QCOMPARE(link.console.value(monitors, 0, holder), 137 + unit);
    QCOMPARE(link.model.getValue(moduleOf("kInsertOutput"), 0, 3, 0, 0), 0); // mix 4 let go
    QCOMPARE(link.console.value(moduleOf("kInsertOutput"), 0, 3), 0);
}

// The select buttons' channel and the selected input channel that the channel commands
// and the surround window use are one selection, on the console as in the model.
void tst_ConsoleRules::selectingAChannelIsOneAct_data()
{
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("element");
    QTest::addColumn<bool>("byConsole");
    QTest::addColumn<int>("channel");
    // Channels count from 0, so CH51 is written as 50.
    QTest::newRow("SEL of CH51 in a strip window") << kSelectedChannel << 3 << false << 50;
    QTest::newRow("the surround window's channel") << kSelectedInput << 0 << false << 7;
    QTest::newRow("SEL on the console") << kSelectedChannel << 6 << true << 49;
    QTest::newRow("a channel chosen on the console") << kSelectedInput << 0 << true << 12;
}

void tst_ConsoleRules::selectingAChannelIsOneAct()
{
    QFETCH(int, parameter);
    QFETCH(int, element);
    QFETCH(bool, byConsole);
    QFETCH(int, channel);
    ConsoleLink link;
    link.connect();
    if (byConsole) {
        QCOMPARE(link.console.setValue(kKeySelect, parameter, element, channel), S_OK);
        link.pump();
    } else {
        QCOMPARE(link.model.setValue(kKeySelect, parameter, element, channel, kEdit, 1), S_OK);
    }
    // Whichever parameter and element took the write, both parameters must hold the channel in
    // each of the eight elements, on both sides. That is 32 reads for one write.
    for (const int selection : {kSelectedInput, kSelectedChannel}) {
        for (int e = 0; e < 8; ++e) {
            QCOMPARE(link.model.getValue(kKeySelect, selection, e, 0, 0), channel);
            QCOMPARE(link.console.value(kKeySelect, selection, e), channel);
        }
    }
}

// A pair linked with two limits (a document or dump may hold them): what one unit takes
// reaches the other within the other's own limit.
void tst_ConsoleRules::aLinkedUnitKeepsItsOwnLimit()
{
    // Works on the parameter memory directly. Writes with false as the third argument store the
    // value without applying the rules, which is how two different limits can stand in one linked
    // pair; the writes with true apply them.
    CParameterMemory_orbix memory;
    const int unit = 8;
    memory.setValue({kGeq, kLimit, unit}, 0, false, nullptr); // 15 dB
    memory.setValue({kGeq, kLimit, unit + 1}, 3, false, nullptr); // -24 dB: cuts only
    memory.setValue({kGeq, kLink, unit}, 5, false, nullptr);
    memory.setValue({kGeq, kLink, unit + 1}, 5, false, nullptr);
    QCOMPARE(memory.setValue({kGeq, kFirstGain + 2, unit}, kCentre + 20, true, nullptr), S_OK); // +10 dB
    QCOMPARE(memory.value({kGeq, kFirstGain + 2, unit}), kCentre + 20);
    // Unit 8 may hold +10 dB under its 15 dB limit, but its partner allows cuts only, so the
    // mirrored 68 is stored there as 48.
    QCOMPARE(memory.value({kGeq, kFirstGain + 2, unit + 1}), kCentre);
    // A cut of 5 dB fits both limits and reaches the partner unchanged.
    QCOMPARE(memory.setValue({kGeq, kFirstGain + 2, unit}, kCentre - 10, true, nullptr), S_OK);
    QCOMPARE(memory.value({kGeq, kFirstGain + 2, unit + 1}), kCentre - 10);
    QCOMPARE(memory.value({kGeq, kFlat, unit + 1}), 0);
}

// A block dump the console takes holds gains beyond their unit's limit: the console keeps
// them at the limit and tells the editor, so that both hold the same.
void tst_ConsoleRules::aDumpKeepsGainsWithinTheLimit()
{
    ConsoleLink link;
    link.connect();
    const int unit = 2;
    TSysexMessage dump;
    dump.command = TSysexMessage::BlockDump;
    dump.key.moduleId = kGeq;
    // A scratch memory used to build the dump. Written without the rules, it can hold +13 dB in a
    // unit that allows cuts only, which the model's own writes would clamp.
    CParameterMemory_orbix memory;
    memory.setValue({kGeq, kLimit, unit}, 3, false, nullptr);
    memory.setValue({kGeq, kFirstGain, unit}, kCentre + 26, false, nullptr); // +13 dB
    memory.setValue({kGeq, kFirstGain + 1, unit}, kCentre - 8, false, nullptr);
    memory.setValue({kGeq, kLimit, unit + 1}, 2, false, nullptr);
    memory.setValue({kGeq, kFirstGain, unit + 1}, 0, false, nullptr); // -24 dB, 6 dB limit
    dump.entries = memory.blockContents(kGeq);
    QCOMPARE(link.console.receive(CConsoleSysex_orbix::encode(dump)), S_OK);
    link.pump();
    // Bands count from 1. The +13 dB in unit 2 becomes 48, its cut of 4 dB stays, and the -24 dB
    // in unit 3 is raised to 48 - 12 = 36.
    const struct
    {
        int unit, band, kept;
        bool limited;
    } expected[] = {{unit, 1, kCentre, true}, {unit, 2, kCentre - 8, false}, {unit + 1, 1, kCentre - 12, true}};
    for (const auto &gain : expected) {
        QCOMPARE(link.console.value(kGeq, kFirstGain + gain.band - 1, gain.unit), gain.kept);
        // The gain that needed no correction is checked on the console alone, as the dump was
        // given to the console and not to the model.
        if (gain.limited)
            QCOMPARE(link.model.getValue(kGeq, kFirstGain + gain.band - 1, gain.unit, 0, 0), gain.kept);
    }
}

// The link dialog writes the link of the source unit first: the unit whose link makes the
// pair takes the other's settings, as the console does, so that the pair has one curve.
void tst_ConsoleRules::makingALinkCopiesTheSourceUnit_data()
{
    QTest::addColumn<int>("source");
    QTest::newRow("GEQ1 -> GEQ2") << 0;
    QTest::newRow("GEQ2 -> GEQ1") << 1;
}

void tst_ConsoleRules::makingALinkCopiesTheSourceUnit()
{
    QFETCH(int, source);
    // Flipping the lowest bit gives the partner: 0 and 1 belong together, as do 2 and 3.
    const int destination = source ^ 1;
    ConsoleLink link;
    link.connect();
    const auto set = [&](int unit, int parameter, int value) {
        QCOMPARE(link.model.setValue(kGeq, parameter, unit, value, kEdit, 1), S_OK);
    };
    set(0, kFirstGain, kCentre + 26); // GEQ1: +13 dB at 20 Hz, limits of 15 dB
    set(0, kFirstGain + 30, kCentre - 6);
    set(1, kLimit, 1); // GEQ2: 12 dB, another curve, on
    set(1, kFirstGain + 4, kCentre + 10);
    set(1, 0, 1);
    // The source's settings are noted before the links are written, because linking may overwrite
    // one of the units. The link parameter is left out, as it is what the test changes.
    QList<std::pair<int, int>> sourceSettings; // parameter, value
    for (const TCatalogueParameter &parameter : CConsoleCatalogue_orbix::instance().block(kGeq)->parameters) {
        if (parameter.number != kLink)
            sourceSettings.append({parameter.number, link.model.getValue(kGeq, parameter.number, source, 0, 0)});
    }
    link.model.setValue(kGeq, kLink, source, 1, kEdit, 1);
    // The order of these two writes decides the direction. The second one completes the pair, and
    // the unit it is written to takes over the other's settings; swapped, the source would lose
    // its curve.
    link.model.setValue(kGeq, kLink, destination, 1, kEdit, 1);
    for (const auto &[parameter, value] : std::as_const(sourceSettings)) {
        // The destination must have taken the curve and the source must have kept it.
        for (const int unit : {destination, source}) {
            QCOMPARE(link.model.getValue(kGeq, parameter, unit, 0, 0), value);
            QCOMPARE(link.console.value(kGeq, parameter, unit), value);
        }
    }
    // Linked, a FLAT reaches both.
    link.model.setValue(kGeq, kFlat, source, 1, kEdit, 1);
    // In the row from GEQ1 to GEQ2, band 31 stood at 42 in both units before FLAT, so reading 48
    // here shows that the command crossed the link.
    QCOMPARE(link.console.value(kGeq, kFirstGain + 30, destination), kCentre);
}

// A pair linked while its units held two curves (a session of an earlier version): undo of
// a command on it gives each unit its own values back.
void tst_ConsoleRules::undoOnALinkedPairRestoresEachUnit_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("FLAT") << "flat";
    QTest::newRow("a fader moved") << "fader";
    QTest::newRow("a fader moved twice, each recorded first") << "recorded first";
    QTest::newRow("a fader dragged, recorded at the drag's start") << "drag";
}

void tst_ConsoleRules::undoOnALinkedPairRestoresEachUnit()
{
    QFETCH(QString, command);
    CConsoleMemAPI_orbix model;
    {
        // The starting state has to come from a document. Linking by ordinary writes would copy
        // one unit to the other, and the pair could not hold two curves.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        QCOMPARE(CSessionDocumentFormat_orbix::write(out,
                                                     {{{kGeq, kLink, 0}, false, 1, {}},
                                                      {{kGeq, kLink, 1}, false, 1, {}},
                                                      {{kGeq, kFirstGain, 0}, false, kCentre + 26, {}},
                                                      {{kGeq, kFirstGain, 1}, false, kCentre - 8, {}},
                                                      {{kGeq, kFlat, 1}, false, 0, {}}}),
                 S_OK);
        QDataStream in(bytes);
        QCOMPARE(model.readDocument(in), S_OK);
    }
    const QByteArray before = snapshot(model);
    // Bound to unit 0 alone. What unit 1 loses through the link must still come back on undo,
    // though no control here records it.
    TestProxy band1(nullptr, QStringLiteral("FEkGEQ/kGEQGain1"));
    QCOMPARE(model.bindProxy(&band1, 0), S_OK);
    if (command == QLatin1String("flat")) {
        // As the window does it: the unit's gains recorded, then FLAT.
        std::vector<std::unique_ptr<TestProxy>> faders;
        QIODevice *record = model.createUndoRecord();
        {
            // The stream lives in a scope of its own so that it is gone before the record is
            // closed.
            QDataStream stream(record);
            for (int band = 1; band <= 31; ++band) {
                faders.push_back(std::make_unique<TestProxy>(nullptr, QStringLiteral("FEkGEQ/kGEQGain%1").arg(band)));
                model.bindProxy(faders.back().get(), 0);
                faders.back()->writeUndo(stream);
            }
        }
        record->close();
        QCOMPARE(model.pushUndoRecord(record), S_OK);
        // FLAT on unit 0 also resets unit 1, taking its band 1 from 40 to 48. That is the change
        // the recorded gains of unit 0 do not cover by themselves.
        QCOMPARE(model.setValue(kGeq, kFlat, 0, 1, kEdit, 1), S_OK);
        QCOMPARE(gain(model, 1, 1), kCentre);
    } else if (command == QLatin1String("fader") || command == QLatin1String("drag")) {
        // As a bound control does it: its record taken, the writes, then the record kept.
        QIODevice *record = model.createUndoRecord();
        {
            QDataStream stream(record);
            band1.writeUndo(stream);
        }
        record->close();
        // A drag writes 58, 55 and 52 under one record, a single move just 52. In both cases the
        // record was filled before the first write and is pushed after the last, so one step has
        // to reach back to the values before the drag.
        for (const int step : command == QLatin1String("drag") ? QList<int>{10, 7, 4} : QList<int>{4})
            QCOMPARE(band1.writeValue(kCentre + step), S_OK);
        QCOMPARE(model.pushUndoRecord(record), S_OK);
        QCOMPARE(gain(model, 1, 1), kCentre + 4);
    } else {
        QCOMPARE(model.recordProxyUndo(&band1), S_OK);
        QCOMPARE(band1.writeValue(kCentre + 4), S_OK);
        QCOMPARE(model.undoRedo(true), S_OK);
        QCOMPARE(snapshot(model), before);
        // Redo puts the first move back, so that the second is recorded on top of it. The next
        // undo must then stop at the first move's 52 in both units and not go back to the two old
        // curves.
        QCOMPARE(model.undoRedo(false), S_OK);
        QCOMPARE(model.recordProxyUndo(&band1), S_OK);
        QCOMPARE(band1.writeValue(kCentre + 6), S_OK);
        QCOMPARE(model.undoRedo(true), S_OK);
        QCOMPARE(gain(model, 0, 1), kCentre + 4);
        QCOMPARE(gain(model, 1, 1), kCentre + 4);
    }
    // The branches leave different numbers of steps behind, so the history is undone until it is
    // empty. At that point unit 0 must be back at 74 and unit 1 at 40.
    while (model.canUndo())
        QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(gain(model, 0, 1), kCentre + 26);
    QCOMPARE(gain(model, 1, 1), kCentre - 8);
    QCOMPARE(snapshot(model), before);
}

void tst_ConsoleRules::earlierDocumentsLoad()
{
    // Blocks this model first numbered itself now carry the console's numbers.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QDataStream stream(&buffer);
        QCOMPARE(CSessionDocumentFormat_orbix::write(stream,
                                                     {{{0x40A, 0, 2}, true, 0, QStringLiteral("Brass")},
                                                      {{0x40E, 0, 5}, false, 3, {}},
                                                      {{0x411, 0, 7}, false, 1, {}}}),
                 S_OK);
    }
    buffer.close();
    // Opening the buffer again puts it at its start, so the document is read from its first byte.
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    CConsoleMemAPI_orbix model;
    QCOMPARE(model.readDocument(stream), S_OK);
    QCOMPARE(model.name(140, 0, 2), QStringLiteral("Brass"));
    // The parameter is renumbered here along with the block: 0x40E parameter 0 becomes 252
    // parameter 1. In all three entries the element index stays as it was.
    QCOMPARE(model.getValue(252, 1, 5, 0, 0), 3);
    QCOMPARE(model.getValue(251, 0, 7, 0, 0), 1);
}

// The elements a console from the factory holds apart from their parameter's default:
// a new model holds them, their neighbours keep the default, and none is a difference.
void tst_ConsoleRules::factorySettingsOfSingleElements()
{
    CConsoleMemAPI_orbix model;
    const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
    const auto table = CConsoleCatalogue_orbix::elementDefaults();
    // An empty table would let the loop below pass without checking anything.
    QVERIFY(!table.empty());
    // A neighbour may have an entry of its own. It then does not hold the parameter's default and
    // has to be skipped below.
    const auto listed = [&](int module, int parameter, int index) {
        return std::any_of(table.begin(), table.end(), [&](const TElementDefault &entry) {
            return entry.moduleId == module && entry.parameter == parameter && entry.index == index;
        });
    };
    for (const TElementDefault &entry : table) {
        const TCatalogueBlock *block = catalogue.block(entry.moduleId);
        QVERIFY(block);
        const TCatalogueParameter *parameter = CConsoleCatalogue_orbix::parameter(*block, entry.parameter);
        QVERIFY(parameter);
        QCOMPARE(model.getValue(entry.moduleId, entry.parameter, entry.index, 0, 0), entry.value);
        QCOMPARE(CConsoleCatalogue_orbix::defaultValue(entry.moduleId, *parameter, entry.index), entry.value);
        // The elements on either side show that the special value applies to its own index and
        // does not spill over. Indices outside the block are skipped.
        for (const int other : {entry.index - 1, entry.index + 1}) {
            if (other < 0 || other >= block->elementCount || listed(entry.moduleId, entry.parameter, other))
                continue;
            QCOMPARE(model.getValue(entry.moduleId, entry.parameter, other, 0, 0), parameter->defaultValue);
        }
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    QCOMPARE(model.writeDocument(stream), S_OK);
    // 18 bytes is the size of a document with nothing in it. If the model compared its values with
    // the parameter's default instead of the element's, each listed element would be written as a
    // difference and make it longer.
    QCOMPARE(buffer.data().size(), 4 + 2 + 4 + 4 + 4); // no value, no name, no layout
}

void tst_ConsoleRules::nameObserverStoresTheCommittedName()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *editor = new QLineEdit(&window);
    TNameObserver_orbix::CreateAndConnect(editor, QStringLiteral("FEkNameInputChannel/kNameShort"), false);
    QCOMPARE(model.bindWidgetTree(&window, 6), S_OK);
    // Binding alone fills the field, here with the default name of channel index 6.
    QCOMPARE(editor->text(), QStringLiteral("CH7"));

    editor->setText(QStringLiteral("Lead vocal microphone"));
    // setText does not emit editingFinished, so the commit is signalled by hand. The 21 characters
    // are cut to 16 when they are stored.
    emit editor->editingFinished();
    QCOMPARE(model.name(kInputName, 0, 6), QStringLiteral("Lead vocal micro")); // sixteen characters
}

// A name typed is one undo step, from the Edit menu or from the name field's own Undo
// key; the step before it is the next one undone.
void tst_ConsoleRules::aTypedNameIsOneUndoStep()
{
    const int names = moduleOf("kDCAName"), assignments = moduleOf("kInputDCA");
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *editor = new QLineEdit(&window);
    // The field itself refuses a fifth character, so typing DRUMS leaves DRUM.
    editor->setMaxLength(4);
    TNameObserver_orbix::CreateAndConnect(editor, QStringLiteral("00kDCAName/kNameShort"), false);
    // A child of the window, so that bindWidgetTree reaches it and Qt deletes it along with the
    // window.
    auto *assign = new TestProxy(&window, QStringLiteral("00kInputDCA/kDCAAssign"));
    auto *undo = new QAction(&window);
    // The window's action and the line edit both answer to the same key. With both present the
    // test covers the real contest between the field's own undo and the window's.
    undo->setShortcut(QKeySequence::Undo);
    window.addAction(undo);
    connect(undo, &QAction::triggered, &window, [&model] { model.undoRedo(true); });
    QCOMPARE(model.bindWidgetTree(&window, 0), S_OK);
    // An unrelated step made before the name. It shows where one undo ends: undoing the name must
    // leave this assignment alone.
    QCOMPARE(model.recordProxyUndo(assign), S_OK);
    QCOMPARE(assign->writeValue(1), S_OK); // CH1 to DCA 1
    window.show();
    // Keyboard focus and shortcuts need an active window, so the test waits for it before it sends
    // keys.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    editor->selectAll();

    QTest::keyClicks(editor, QStringLiteral("DRUMS"));
    // Return ends the editing and commits the name. Up to here the text is only in the field.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(model.name(names, 0, 0), QStringLiteral("DRUM"));
    QVERIFY(model.canUndo());
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(model.name(names, 0, 0), QStringLiteral("DCA1"));
    QCOMPARE(editor->text(), QStringLiteral("DCA1"));
    QCOMPARE(model.getValue(assignments, 0, 0, 0, 0), 1);
    // After redo the field must follow the model although nobody typed.
    QCOMPARE(model.undoRedo(false), S_OK);
    QCOMPARE(editor->text(), QStringLiteral("DRUM"));

    // In the field: the name, then the step before it.
    QVERIFY(editor->hasFocus());
    // The key goes to the focused field, which has no uncommitted typing now. The undo must
    // therefore act on the model: the name first, and on the second press the DCA assignment.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model.name(names, 0, 0), QStringLiteral("DCA1"));
    QCOMPARE(model.getValue(assignments, 0, 0, 0, 0), 1);
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(model.getValue(assignments, 0, 0, 0, 0), 0);
    // While typing, the field's own undo takes the typing back.
    editor->selectAll();
    // No Return follows, so the X never reaches the model. The undo key must restore the field's
    // text and leave the model's history alone.
    QTest::keyClicks(editor, QStringLiteral("X"));
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->text(), QStringLiteral("DCA1"));
    QCOMPARE(model.name(names, 0, 0), QStringLiteral("DCA1"));
}

void tst_ConsoleRules::refusedRangeWriteChangesNothing()
{
    CConsoleMemAPI_orbix model;
    QObject window;
    auto *selection = new CValueRangeProxy_orbix(&window);
    selection->setNamedAddress(QStringLiteral("00kBackupKeySelect/kKeySelectIn"));
    // The proxy's own range lets 80 through, so the refusal has to come from the model, whose
    // range ends at 63.
    selection->setRange(0, 100); // wider than the console's 0-63
    QCOMPARE(model.bindProxy(selection, 0), S_OK);
    selection->setValue(20);
    QCOMPARE(selection->value(), 20);
    selection->setValue(80);
    // After the refusal the proxy must show the last accepted value again; otherwise the window
    // would display a selection the model does not hold.
    QCOMPARE(selection->value(), 20);
    QCOMPARE(model.getValue(287, 15, 0, 0, 0), 20);
}

// Supplies main with the application object that the widget tests need. The moc output is included
// after it because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_ConsoleRules)
#include "tst_consolerules.moc"

// The console protocol: every message survives its round trip with 7-bit bodies,
// malformed messages change nothing on either side, and the model and the simulated
// console keep each other's memory in step through the port proxy.
#include "consolelink.h"
#include "consoletestdoubles.h"

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <consolesysex.h>
#include <csimulatedconsole.h>
#include <sessiondocument.h>
#include <undorecord.h>

#include <QDataStream>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include <climits>

// Drives the sysex codec, the memory model and the simulated console, first apart and then joined
// by a ConsoleLink. Table rows go through encode and decode, and broken or unacceptable ones go on
// to a receiver that must refuse them and keep its values. In the link, what the model sends
// reaches the console at once, while the console's output waits in toModel until pump() hands it
// to the model. The synchronisation tests use that gap to place edits and session reads ahead of
// late answers. takeSent() returns what the model has sent and empties the list, so where it is
// called decides what a later count covers.
Q_DECLARE_METATYPE(TSysexMessage)

namespace {

const int kInputFade = moduleOf("kInputFadeTime");
const int kMixName = moduleOf("kNameMixModule");
const int kAttLevel = moduleOf("kSetupOutPortAttLevel");
constexpr int kFadeTime = 1;
// The two patch blocks form a pair: setting an element to a source in one clears the same element
// in the other. The tests count on this both for edits in the model and for changes made at the
// console.
constexpr int kPatchIn = 127;
constexpr int kPatchOut = 135;

// Fields without an argument here, such as deviceId, version, text, packed and entries, keep the
// defaults of TSysexMessage. Rows that need them set them afterwards.
TSysexMessage message(TSysexMessage::Command command, TParameterKey key = {}, int value = 0,
                      const QString &name = QString())
{
    TSysexMessage m;
    m.command = command;
    m.key = key;
    m.value = value;
    m.name = name;
    return m;
}

// Compares field by field, so a field added to TSysexMessage has to be added here too, or the
// round trip tests will not notice when the codec loses it.
bool sameMessage(const TSysexMessage &a, const TSysexMessage &b)
{
    // The entry counts are compared before the loop, which then indexes b.entries with a's size
    // and stays within range.
    if (a.command != b.command || a.deviceId != b.deviceId || !(a.key == b.key) || a.value != b.value
        || a.name != b.name || a.version != b.version || a.text != b.text || a.packed != b.packed
        || a.entries.size() != b.entries.size())
        return false;
    for (qsizetype i = 0; i < a.entries.size(); ++i) {
        const TParameterChange &x = a.entries[i], &y = b.entries[i];
        if (!(x.key == y.key) || x.isName != y.isName || x.value != y.value || x.name != y.name)
            return false;
    }
    return true;
}

// Turns a whole message into the form midiInput() is given, without the leading F0. An empty array
// stays empty.
QByteArray behindF0(const QByteArray &whole)
{
    return whole.mid(1);
}

using Link = ConsoleLink;

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name without that ending. Each test builds its own model, console or link, so no
// state passes from one to the next.
class tst_ConsoleSysex : public QObject
{
    Q_OBJECT

private slots:
    void codecRoundTrip_data();
    void codecRoundTrip();
    void malformed_data();
    void malformed();
    void wellFormedButInvalid_data();
    void wellFormedButInvalid();
    void partialDumpChangesOnlyWhatItHolds();
    void synchronisationBringsTheConsoleOver();
    void editsGoOutOnlyWhileOnline();
    void editsDuringSynchronisationSurviveTheDump();
    void editsBeforeTheFirstAnswerAreKeptAndSent();
    void sessionReadBeforeTheAnswersKeepsItsValues_data();
    void sessionReadBeforeTheAnswersKeepsItsValues();
    void consoleChangesComeInWithoutEcho();
    void namesBothWays();
    void undoGoesToTheConsole();
    void consoleAnswersRequests();
    void deviceIds();
    void sceneEditedFollowsTheConsole();
};

void tst_ConsoleSysex::codecRoundTrip_data()
{
    QTest::addColumn<TSysexMessage>("sent");

    QTest::newRow("value") << message(TSysexMessage::ValueChange, {kInputFade, 1, 0x3E}, 6000);
    QTest::newRow("negative value") << message(TSysexMessage::ValueChange, {kAttLevel, 0, 0x6E}, -9);
    // The extremes show that the sign and all 32 bits survive. A value travels as five groups of
    // seven bits, 35 in all, of which the top group may use four.
    QTest::newRow("smallest value") << message(TSysexMessage::ValueChange, {1, 2, 3}, INT_MIN);
    QTest::newRow("largest value") << message(TSysexMessage::ValueChange, {1, 2, 3}, INT_MAX);
    // 0xFFFF is the widest number a key can hold and goes out in three groups as 03 7F 7F: 3 *
    // 16384 + 127 * 128 + 127 = 65535.
    QTest::newRow("16-bit numbers") << message(TSysexMessage::ValueChange, {0xFFFF, 0xFFFF, 0xFFFF}, -1);
    QTest::newRow("request") << message(TSysexMessage::Request, {128, 15, 3});
    QTest::newRow("dump request") << message(TSysexMessage::DumpRequest, {0x401, 0, 0});
    // Names travel as 16-bit units. The last character lies above U+FFFF and takes two of them, so
    // this name of seven characters is eight units long, and a codec that counted characters would
    // cut it short.
    QTest::newRow("name") << message(TSysexMessage::NameChange, {kMixName, 0, 23}, 0,
                                     QStringLiteral("Ch\u00f6r \u4e2d\U0001F3B5"));
    QTest::newRow("empty name") << message(TSysexMessage::NameChange, {kMixName, 0, 0});
    QTest::newRow("identity request") << message(TSysexMessage::IdentityRequest);
    TSysexMessage identity = message(TSysexMessage::Identity);
    identity.deviceId = 7;
    identity.version = 1;
    identity.text = QStringLiteral("ORBIX simulated console");
    QTest::newRow("identity") << identity;
    // Mixes name and value entries in one dump, since an entry's kind decides how its remaining
    // bytes are read. The last entry has the highest parameter and element and a name without
    // units, so a length of zero is tested at the very end of the payload.
    TSysexMessage dump = message(TSysexMessage::BlockDump, {kMixName, 0, 0});
    dump.entries = {{{kMixName, 0, 0}, true, 0, QStringLiteral("Vox")},
                    {{kMixName, 0, 1}, false, -123456, {}},
                    {{kMixName, 0xFFFF, 0xFFFF}, true, 0, QString()}};
    QTest::newRow("block dump") << dump;
    QTest::newRow("empty block dump") << message(TSysexMessage::BlockDump, {kMixName, 0, 0});
    // Twenty-four entries with nothing in their names: reading must move on correctly from one to
    // the next although none of them has any characters behind its length.
    TSysexMessage cleared = message(TSysexMessage::BlockDump, {kMixName, 0, 0});
    for (int i = 0; i < 24; ++i)
        cleared.entries.append({{kMixName, 0, i}, true, 0, QString()});
    QTest::newRow("dump of empty names") << cleared;
    // The class id is 16 raw bytes, some with their top bit set, so they cannot go out as they
    // are. The row for the effect unit leaves packed empty, which is how the two forms of the
    // request differ.
    TSysexMessage window = message(TSysexMessage::WindowRequest, {}, 23);
    window.packed = QByteArray::fromHex("ecbc421ca96b47a8860fc6db13313140");
    QTest::newRow("window request by class id") << window;
    QTest::newRow("window request by effect unit") << message(TSysexMessage::WindowRequest, {}, 8);
}

void tst_ConsoleSysex::codecRoundTrip()
{
    QFETCH(TSysexMessage, sent);
    const QByteArray bytes = CConsoleSysex_orbix::encode(sent);
    QCOMPARE(quint8(bytes.front()), quint8(0xF0));
    QCOMPARE(quint8(bytes[1]), quint8(0x7D));
    QCOMPARE(quint8(bytes.back()), quint8(0xF7));
    // Leaves out the F0 and the F7, the two bytes that must have the top bit set. Any other byte
    // from 0x80 upwards would be taken for a MIDI status byte and break up the message.
    for (qsizetype i = 1; i + 1 < bytes.size(); ++i)
        QVERIFY2(quint8(bytes[i]) < 0x80, qPrintable(QStringLiteral("byte %1 of %2").arg(i).arg(bytes.toHex())));

    // A fresh message, so each field that matches the sent one was either set by decode() or is a
    // default on both sides.
    TSysexMessage received;
    QString error;
    QVERIFY2(CConsoleSysex_orbix::decode(bytes, &received, &error), qPrintable(error));
    QVERIFY(sameMessage(received, sent));
    // As the MIDI input hands it over, behind the F0.
    QVERIFY(CConsoleSysex_orbix::decode(behindF0(bytes), &received));
    QVERIFY(sameMessage(received, sent));
}

void tst_ConsoleSysex::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");

    // The valid message that many rows damage. It would set element 5 of the fade times to 77, the
    // same element that malformed() watches, so a damaged copy that slipped through would show
    // there.
    const QByteArray good = CConsoleSysex_orbix::encode(message(TSysexMessage::ValueChange, {kInputFade, 1, 5}, 77));
    // Frames a body with a correct checksum, the low seven bits of the sum of its bytes. Without
    // it a damaged payload would already fail at the checksum and the check the row is meant for
    // would not be reached. The test does not compare error texts, so it would not notice the
    // difference.
    const auto withChecksum = [](QByteArray body) {
        // body: from the device byte to the last payload byte
        int sum = 0;
        for (char c : body)
            sum += quint8(c);
        // The length is given for arrays like this one because a literal with a zero byte in it
        // would otherwise end at that byte.
        return QByteArray("\xF0\x7D", 2) + body + char(sum & 0x7F) + '\xF7';
    };
    // Cuts off F0 and 7D in front and the checksum and F7 behind. What is left is the device byte
    // at 0, the command at 1, the block at 2 to 4, the parameter at 5 to 7, the element at 8 to 10
    // and the value at 11 to 15.
    const QByteArray payload = good.mid(2, good.size() - 4);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("F0 alone") << QByteArray("\xF0", 1);
    QTest::newRow("too short") << QByteArray("\xF0\x7D\x00\xF7", 4);
    QTest::newRow("no F7") << good.left(good.size() - 1);
    QTest::newRow("other manufacturer") << QByteArray("\xF0\x43", 2) + good.mid(2);
    // Adds one to the right checksum and masks it, so 7F becomes 00 and the byte stays within
    // seven bits. The checksum is then the one thing wrong with the message.
    QTest::newRow("checksum") << good.left(good.size() - 2) + char((good[good.size() - 2] + 1) & 0x7F) + '\xF7';
    // Sets the top bit of a byte inside the block number: index 6 of the whole message is index 4
    // of the payload. The checksum is left as it was.
    QByteArray highBit = good;
    highBit[6] = char(0x85);
    QTest::newRow("high bit inside") << highBit;
    QTest::newRow("cut short") << withChecksum(payload.left(payload.size() - 1));
    // A payload has to be used up exactly. The extra zero does not change the sum, so the checksum
    // alone could not give it away.
    QTest::newRow("byte left over") << withChecksum(payload + '\x00');
    QTest::newRow("unknown command") << withChecksum(QByteArray("\x00\x42", 2));
    // Three groups could carry 21 bits. A top group of 4 would mean 4 * 16384 = 65536, one more
    // than 16 bits can hold, and has to be refused rather than cut down to another block number.
    QByteArray wide = payload;
    wide[2] = '\x04'; // the top group of a 16-bit number holds two bits
    QTest::newRow("16-bit number too wide") << withChecksum(wide);
    // Five groups could carry 35 bits. A top group of 0x10 stands for bit 32, which would be lost
    // without notice if the value were simply narrowed to an int.
    QByteArray wideValue = payload;
    wideValue[11] = '\x10'; // the top group of a 32-bit value holds four bits
    QTest::newRow("32-bit number too wide") << withChecksum(wideValue);
    // name of length 5 with only one unit behind it
    QTest::newRow("name longer than its bytes") << withChecksum(QByteArray("\x00\x05"
                                                                           "\x00\x08\x0A"
                                                                           "\x00\x00\x00"
                                                                           "\x00\x00\x00"
                                                                           "\x00\x00\x05"
                                                                           "\x00\x00\x41",
                                                                           17));
    // dump of 3 entries with none behind the count
    QTest::newRow("dump shorter than its count") << withChecksum(QByteArray("\x00\x04"
                                                                            "\x00\x08\x0A"
                                                                            "\x00\x00\x03",
                                                                            8));
    // The entry has its full length, with parameter, element and value behind the kind byte 09, so
    // the kind is what has to be refused and not a lack of bytes.
    QTest::newRow("dump entry of no kind") << withChecksum(QByteArray("\x00\x04"
                                                                      "\x00\x08\x0A"
                                                                      "\x00\x00\x01"
                                                                      "\x09"
                                                                      "\x00\x00\x00"
                                                                      "\x00\x00\x00"
                                                                      "\x00\x00\x00\x00\x00",
                                                                      20));
    // Meter blocks that decode to readings the console never sends that way: encoding what
    // they decode to gives other bytes.
    QTest::newRow("meter block of no parameters with an element") << withChecksum(QByteArray("\x00\x0C"
                                                                                             "\x00\x00\x05"
                                                                                             "\x00\x00\x00"
                                                                                             "\x00\x00\x01"
                                                                                             "\x00\x00\x00",
                                                                                             14));
    // Behind the block, 5, come a count of parameters, 1, the parameter itself, 2, a count of
    // elements, 0, and the first element, 0. A parameter without any readings adds nothing, so
    // encoding the result would not give these bytes again.
    QTest::newRow("meter block of a parameter without elements") << withChecksum(QByteArray("\x00\x0C"
                                                                                            "\x00\x00\x05"
                                                                                            "\x00\x00\x01"
                                                                                            "\x00\x00\x02"
                                                                                            "\x00\x00\x00"
                                                                                            "\x00\x00\x00",
                                                                                            17));
    // With no parameters and no elements, the first element, 3, has nothing to refer to. Encoding
    // the empty reading would not bring the 3 back.
    QTest::newRow("empty meter block from element 3") << withChecksum(QByteArray("\x00\x0C"
                                                                                 "\x00\x00\x05"
                                                                                 "\x00\x00\x00"
                                                                                 "\x00\x00\x00"
                                                                                 "\x00\x00\x03",
                                                                                 14));
    // elements 0xFFFF and 0x10000
    QTest::newRow("meter block past the last element") << withChecksum(QByteArray("\x00\x0C"
                                                                                  "\x00\x00\x05"
                                                                                  "\x00\x00\x01"
                                                                                  "\x00\x00\x02"
                                                                                  "\x00\x00\x02"
                                                                                  "\x03\x7F\x7F"
                                                                                  "\x00\x01\x00\x02",
                                                                                  21));
    // The byte behind the command tells the kind of window request, and 2 is none of the known
    // ones.
    QTest::newRow("window request of no kind") << withChecksum(QByteArray("\x00\x0D\x02\x00\x00\x01", 6));
    // a class id of one byte
    QTest::newRow("window request with a short class id")
        << withChecksum(QByteArray("\x00\x0D\x00\x00\x00\x01\x00\x11", 8));
}

void tst_ConsoleSysex::malformed()
{
    // Each row goes to the codec, the model and the console in turn, as each must refuse it by
    // itself: the model gets the bytes without the F0, the console the whole message.
    QFETCH(QByteArray, bytes);
    TSysexMessage decoded;
    QString error;
    QVERIFY(!CConsoleSysex_orbix::decode(bytes, &decoded, &error));
    QVERIFY(!error.isEmpty());

    CConsoleMemAPI_orbix model;
    // The two digits in front of the path are the element in hexadecimal, here 5, the one the rows
    // address.
    TestProxy watcher(nullptr, QStringLiteral("05kInputFadeTime/kFadeTime"));
    model.bindProxy(&watcher, 0);
    // Takes off the first byte only if it is F0, so the empty row stays empty.
    const QByteArray body = bytes.startsWith('\xF0') ? bytes.mid(1) : bytes;
    // The rows "empty" and "F0 alone" leave nothing behind the F0. The model still returns E_FAIL
    // for them but logs no warning, and an expected warning that does not come would fail the
    // test.
    if (!body.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("malformed message from the console ignored"));
    QCOMPARE(model.midiInput(0, body.constData(), int(body.size()), true, false), E_FAIL);
    // Binding delivers the current value once, which is the 0. Any further entry would mean that
    // the message had changed something.
    QCOMPARE(watcher.values, QList<int>{0});
    QCOMPARE(model.onlineState(), 0);

    CSimulatedConsole_orbix console;
    QList<QByteArray> answers;
    console.setOutput([&](const QByteArray &answer) { answers.append(answer); });
    QCOMPARE(console.receive(bytes), E_FAIL);
    QCOMPARE(console.value(kInputFade, kFadeTime, 5), 0);
    QVERIFY(answers.isEmpty());
    // A refused message is counted but not answered, so the count is the trace it leaves on the
    // console.
    QCOMPARE(console.refusedCount(), 1);
}

void tst_ConsoleSysex::wellFormedButInvalid_data()
{
    QTest::addColumn<TSysexMessage>("sent");
    // One above 6000. The codec carries any 32-bit value, so range, block, parameter, element and
    // name length are for the model to check.
    QTest::newRow("value out of range") << message(TSysexMessage::ValueChange, {kInputFade, kFadeTime, 5}, 6001);
    QTest::newRow("unknown block") << message(TSysexMessage::ValueChange, {999, 0, 5}, 1);
    QTest::newRow("unknown parameter") << message(TSysexMessage::ValueChange, {kInputFade, 77, 5}, 1);
    QTest::newRow("element beyond the block") << message(TSysexMessage::ValueChange, {kInputFade, kFadeTime, 64}, 1);
    QTest::newRow("name for a value") << message(TSysexMessage::NameChange, {kInputFade, kFadeTime, 5}, 0,
                                                 QStringLiteral("Vox"));
    QTest::newRow("name too long") << message(TSysexMessage::NameChange, {kMixName, 0, 2}, 0, QString(40, 'x'));
    // A dump is taken whole or not at all: one bad entry refuses the good ones with it.
    TSysexMessage dump = message(TSysexMessage::BlockDump, {kInputFade, 0, 0});
    // The good entry comes first on purpose. A model that applied entries while still checking
    // them would have set element 5 to 100 before it met 99999, and the watcher would show it.
    dump.entries = {{{kInputFade, kFadeTime, 5}, false, 100, {}}, {{kInputFade, kFadeTime, 6}, false, 99999, {}}};
    QTest::newRow("dump with a bad entry") << dump;
    TSysexMessage foreign = message(TSysexMessage::BlockDump, {kInputFade, 0, 0});
    foreign.entries = {{{kInputFade, kFadeTime, 5}, false, 100, {}}, {{kMixName, 0, 2}, true, 0, QStringLiteral("A")}};
    QTest::newRow("dump with an entry of another block") << foreign;
}

void tst_ConsoleSysex::wellFormedButInvalid()
{
    // The codec passes them; the model refuses them and changes nothing.
    QFETCH(TSysexMessage, sent);
    const QByteArray bytes = CConsoleSysex_orbix::encode(sent);
    TSysexMessage decoded;
    QString error;
    QVERIFY2(CConsoleSysex_orbix::decode(bytes, &decoded, &error), qPrintable(error));

    CConsoleMemAPI_orbix model;
    TestProxy watcher(nullptr, QStringLiteral("05kInputFadeTime/kFadeTime"));
    model.bindProxy(&watcher, 0);
    // Read before the message comes in, so the test does not depend on which name a new model
    // gives this mix. The row with the long name is aimed at the same element.
    const QString nameBefore = model.name(kMixName, 0, 2);
    const QByteArray body = behindF0(bytes);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("console (message|block dump)"));
    QCOMPARE(model.midiInput(0, body.constData(), int(body.size()), true, false), E_FAIL);
    QCOMPARE(watcher.values, QList<int>{0});
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 6, 0, 0), 0);
    QCOMPARE(model.name(kMixName, 0, 2), nameBefore);
}

void tst_ConsoleSysex::partialDumpChangesOnlyWhatItHolds()
{
    CConsoleMemAPI_orbix model;
    // The 0 at the end keeps the edit from being sent. It puts a value other than the default into
    // an element the dump leaves out, so that a dump which cleared the rest of its block would be
    // noticed.
    model.setValue(kInputFade, kFadeTime, 6, 250, IMemAPI::editToken(0), 0);
    TestProxy watcher(nullptr, QStringLiteral("05kInputFadeTime/kFadeTime"));
    model.bindProxy(&watcher, 0);
    TSysexMessage dump = message(TSysexMessage::BlockDump, {kInputFade, 0, 0});
    dump.entries = {{{kInputFade, kFadeTime, 5}, false, 120, {}}};
    const QByteArray body = behindF0(CConsoleSysex_orbix::encode(dump));
    QCOMPARE(model.midiInput(0, body.constData(), int(body.size()), true, false), S_OK);
    QCOMPARE(watcher.values, (QList<int>{0, 120}));
    // What the dump does not hold keeps its value.
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 6, 0, 0), 250);
    QCOMPARE(model.getValue(kInputFade, kFadeTime, 4, 0, 0), 0);
}

void tst_ConsoleSysex::synchronisationBringsTheConsoleOver()
{
    Link link;
    // Each of these values differs from what a new model holds, so finding it in the model later
    // proves that it came over in a dump. The changes the console reports while being set up are
    // thrown away below, or they would bring the values over by themselves.
    link.console.setValue(kInputFade, kFadeTime, 0x3A, 450);
    link.console.setValue(kAttLevel, 0, 0x69, -4);
    link.console.setValue(kPatchOut, 0, 7, 30);
    link.console.setName(kMixName, 0, 2, QStringLiteral("Brass"));
    link.toModel.clear(); // the model was not listening yet

    TestProxy watcher(nullptr, QStringLiteral("69kSetupOutPortAttLevel/kOutPortLevel"));
    link.model.bindProxy(&watcher, 0);
    QCOMPARE(link.model.isConnected(), 0);
    QCOMPARE(link.model.hostSyncRequest(0, true, 0, 0, 0), S_OK);
    const auto all = CConsoleCatalogue_orbix::instance().blocks();
    // Meters are streamed, never dumped.
    const int blocks = int(std::count_if(all.begin(), all.end(), [](const TCatalogueBlock &block) {
        return !CConsoleCatalogue_orbix::isMeterBlock(block);
    }));
    // takeSent() also empties the list here, so the check for echoes further down sees just what
    // the model sends while it takes in the answers.
    QCOMPARE(link.port.takeSent().size(), 1 + blocks); // identity, then one dump request per block
    // One identity and one dump for each block asked for: the console answers every request with a
    // single message.
    QCOMPARE(link.pump(), 1 + blocks);

    QCOMPARE(link.model.isConnected(), 1);
    QCOMPARE(link.model.onlineState() & 1, 1);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 0x3A, 0, 0), 450);
    QCOMPARE(link.model.getValue(kPatchOut, 0, 7, 0, 0), 30);
    QCOMPARE(link.model.name(kMixName, 0, 2), QStringLiteral("Brass"));
    // The bound value is told once, when the dump changes it from 0 to -4.
    QCOMPARE(watcher.values, (QList<int>{0, -4}));
    QVERIFY(link.port.takeSent().isEmpty()); // nothing echoed

    // Without a port the request fails.
    link.model.registerMidiPort(nullptr, nullptr, 0, nullptr);
    QCOMPARE(link.model.hostSyncRequest(0, true, 0, 0, 0), E_FAIL);
}

void tst_ConsoleSysex::editsGoOutOnlyWhileOnline()
{
    Link link;
    link.model.setValue(kInputFade, kFadeTime, 1, 100, IMemAPI::editToken(0), 1);
    QVERIFY(link.port.takeSent().isEmpty()); // offline
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 1), 0);

    link.connect();
    // The edit was made before any synchronisation was asked for, so the dump replaces it. An edit
    // made after the request is kept instead, as editsBeforeTheFirstAnswerAreKeptAndSent() shows.
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 1, 0, 0), 0); // the console's state won
    link.model.setValue(kInputFade, kFadeTime, 1, 100, IMemAPI::editToken(0), 1);
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 1), 100);
    // One message in all: connect() leaves none of its own requests in the list.
    QCOMPARE(link.port.takeSent().size(), 1);

    // Unchanged, not to be sent, or not the editor's: nothing goes out.
    link.model.setValue(kInputFade, kFadeTime, 1, 100, IMemAPI::editToken(0), 1);
    // The last argument decides whether an edit is sent, and the one before it says whose edit it
    // is. This line holds back the first, the next line gives another source than the editor's.
    link.model.setValue(kInputFade, kFadeTime, 2, 5, IMemAPI::editToken(0), 0);
    link.model.setValue(kInputFade, kFadeTime, 3, 5, 1, 1);
    QVERIFY(link.port.takeSent().isEmpty());

    // A patch pair: the console clears the partner by the same rule.
    link.model.setValue(kPatchOut, 0, 2, 7, IMemAPI::editToken(0), 1);
    link.model.setValue(kPatchIn, 0, 2, 100, IMemAPI::editToken(0), 1);
    // Two messages for three changed values. The model clears its own output patch when the input
    // patch is set but does not send that, as the console does the same for itself.
    QCOMPARE(link.port.takeSent().size(), 2);
    QCOMPARE(link.console.value(kPatchIn, 0, 2), 100);
    QCOMPARE(link.console.value(kPatchOut, 0, 2), 0);

    // Unregistering the port takes the model offline.
    link.model.registerMidiPort(nullptr, nullptr, 0, nullptr);
    QCOMPARE(link.model.isConnected(), 0);
}

void tst_ConsoleSysex::editsBeforeTheFirstAnswerAreKeptAndSent()
{
    Link link;
    link.console.setValue(kInputFade, kFadeTime, 4, 300);
    link.console.setValue(kInputFade, kFadeTime, 5, 42);
    link.toModel.clear();
    QCOMPARE(link.model.hostSyncRequest(0, true, 0, 0, 0), S_OK);
    // Drops the requests from the list, so that the checks below count edits alone.
    link.port.takeSent();
    // The console has answered, but nothing of it has reached the model when the user
    // edits twice: offline, nothing goes out yet.
    link.model.setValue(kInputFade, kFadeTime, 5, 98, IMemAPI::editToken(0), 1);
    link.model.setValue(kInputFade, kFadeTime, 5, 99, IMemAPI::editToken(0), 1);
    QVERIFY(link.port.takeSent().isEmpty());
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 5), 42);
    link.pump();
    // The edit outlived the older dump and went out once, with its last value.
    QCOMPARE(link.model.isConnected(), 1);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 5, 0, 0), 99);
    // Element 4 was not edited, so the same dump that must not touch element 5 does apply here.
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 4, 0, 0), 300);
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 5), 99);
    // The kept edit is sent once, not again for each answer that comes in.
    QCOMPARE(link.port.takeSent().size(), 1);
}

void tst_ConsoleSysex::sessionReadBeforeTheAnswersKeepsItsValues_data()
{
    QTest::addColumn<bool>("asDocument");
    QTest::addColumn<bool>("goesOnlineFirst");
    // The host's stream (readDocument) and File > Open (the document's reader); the user
    // may go online again before the console's answers to the older request are in.
    QTest::newRow("host's stream") << false << false;
    QTest::newRow("opened document") << true << false;
    QTest::newRow("host's stream, then online") << false << true;
    QTest::newRow("opened document, then online") << true << true;
}

void tst_ConsoleSysex::sessionReadBeforeTheAnswersKeepsItsValues()
{
    QFETCH(bool, asDocument);
    QFETCH(bool, goesOnlineFirst);
    QByteArray session;
    {
        CConsoleMemAPI_orbix source;
        // Element 5 is 77 in the session and 42 in the console, while element 4 is 0 in the
        // session and 300 in the console. After the read, each value tells which side it came
        // from.
        source.setValue(kInputFade, kFadeTime, 5, 77, 0, 0);
        QDataStream out(&session, QIODevice::WriteOnly);
        QCOMPARE(source.writeDocument(out), S_OK);
    }
    Link link;
    link.console.setValue(kInputFade, kFadeTime, 4, 300);
    link.console.setValue(kInputFade, kFadeTime, 5, 42);
    link.toModel.clear();
    // Connected and asked for the console's state, as the host does at start; the
    // session is read before the console's answers are in.
    QCOMPARE(link.model.hostSyncRequest(0, true, 0, 0, 0), S_OK);
    QDataStream in(session);
    // Both ways of reading have to make the model disregard the answers still on their way, as the
    // request they belong to is older than the session.
    QCOMPARE(asDocument ? link.model.document()->DSL_readDocument(in, 0) : link.model.readDocument(in), S_OK);
    if (goesOnlineFirst)
        link.model.setOnlineState(1);
    link.pump();
    // What the editor shows is the session: the console is there, and what it holds
    // reaches the editor only when the user synchronises.
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 5, 0, 0), 77);
    // The 0 matters as much as the 77: the late dumps are left out as a whole, also for elements
    // that the session holds at their default.
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 4, 0, 0), 0);
    QCOMPARE(link.model.isConnected(), 1);
    // Bit 2 is set once the console has answered, bit 1 while the model is online. Reading a
    // session leaves the model connected but offline, 2, unless the user has gone online again,
    // which makes it 3.
    QCOMPARE(link.model.onlineState(), goesOnlineFirst ? 3 : 2);
    // The console's later changes apply while online, as before.
    link.model.setOnlineState(1);
    link.console.setValue(kInputFade, kFadeTime, 4, 301);
    link.pump();
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 4, 0, 0), 301);
}

void tst_ConsoleSysex::editsDuringSynchronisationSurviveTheDump()
{
    Link link;
    link.console.setValue(kInputFade, kFadeTime, 4, 300);
    link.toModel.clear();
    QCOMPARE(link.model.hostSyncRequest(0, true, 0, 0, 0), S_OK);
    // The identity has come in, the dumps not yet, when the user edits.
    const QByteArray identity = behindF0(link.toModel.takeFirst());
    QCOMPARE(link.model.midiInput(0, identity.constData(), int(identity.size()), true, false), S_OK);
    link.model.setValue(kInputFade, kFadeTime, 5, 99, IMemAPI::editToken(0), 1);
    // No pump() is needed: the model is online and the edit goes straight out. The dump still
    // waiting was made before that and holds the old 0 for this element.
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 5), 99);
    link.pump();
    // The console answered the dump request before it took the edit: the dump is older.
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 5, 0, 0), 99);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 4, 0, 0), 300);
    // Once the dump is in, the console's later dumps apply in full again.
    link.console.setValue(kInputFade, kFadeTime, 5, 98);
    link.pump();
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 5, 0, 0), 98);
}

void tst_ConsoleSysex::consoleChangesComeInWithoutEcho()
{
    Link link;
    link.connect();
    TestProxy in(nullptr, QStringLiteral("04kPatchInOMNIOutSrc/kPatchOut"));
    TestProxy out(nullptr, QStringLiteral("04kPatchOutOMNIOutSrc/kPatchOut"));
    link.model.bindProxy(&in, 0);
    link.model.bindProxy(&out, 0);

    link.console.setValue(kPatchOut, 0, 4, 9);
    link.console.setValue(kPatchIn, 0, 4, 40);
    // The console reports the two edits but not that the output patch was cleared by the second
    // one. The model has to work that out by the same rule.
    QCOMPARE(link.pump(), 3); // two changes, and the scene is now edited
    QCOMPARE(link.model.getValue(kPatchIn, 0, 4, 0, 0), 40);
    QCOMPARE(link.model.getValue(kPatchOut, 0, 4, 0, 0), 0);
    QCOMPARE(in.values, (QList<int>{0, 40}));
    // The 0 at the start comes from binding, the 9 from the console, and the last 0 from the model
    // clearing the partner when the input patch became 40.
    QCOMPARE(out.values, (QList<int>{0, 9, 0}));
    QVERIFY(link.port.takeSent().isEmpty());
}

void tst_ConsoleSysex::namesBothWays()
{
    Link link;
    link.connect();
    // A name set in the model is at the console as soon as the call returns, while one set at the
    // console needs pump() to come over.
    link.model.setName(kMixName, 0, 5, QStringLiteral("Strings"), IMemAPI::editToken(0), 1);
    QCOMPARE(link.console.name(kMixName, 0, 5), QStringLiteral("Strings"));
    link.console.setName(kMixName, 0, 6, QStringLiteral("\u00c9glise"));
    link.pump();
    QCOMPARE(link.model.name(kMixName, 0, 6), QStringLiteral("\u00c9glise"));
}

void tst_ConsoleSysex::undoGoesToTheConsole()
{
    Link link;
    link.connect();
    QIODevice *record = link.model.createUndoRecord();
    {
        QDataStream stream(record);
        // The record holds the value from before the edit, so it is written first. The edit
        // follows, and the record is pushed once the edit is done.
        CUndoRecord_orbix::writeValue(stream, {kAttLevel, 0, 0x10}, 0);
    }
    link.model.setValue(kAttLevel, 0, 0x10, -7, IMemAPI::editToken(0), 1);
    link.model.pushUndoRecord(record);
    QCOMPARE(link.console.value(kAttLevel, 0, 0x10), -7);
    link.model.undoRedo(true);
    QCOMPARE(link.console.value(kAttLevel, 0, 0x10), 0);
    // The record was written with the old 0 alone. For redo to bring back -7, the model has to
    // have noted the current value when it undid the edit.
    link.model.undoRedo(false);
    QCOMPARE(link.console.value(kAttLevel, 0, 0x10), -7);
}

void tst_ConsoleSysex::consoleAnswersRequests()
{
    CSimulatedConsole_orbix console;
    QList<TSysexMessage> answers;
    // Answers that do not decode are left out, which would show below as a count under four.
    console.setOutput([&](const QByteArray &bytes) {
        TSysexMessage m;
        if (CConsoleSysex_orbix::decode(bytes, &m))
            answers.append(m);
    });
    console.setValue(kAttLevel, 0, 3, -2);
    // Setting the value makes the console report it. The list is emptied so that it holds answers
    // to requests and nothing else.
    answers.clear();

    QCOMPARE(console.receive(CConsoleSysex_orbix::encode(message(TSysexMessage::Request, {kAttLevel, 0, 3}))), S_OK);
    QCOMPARE(console.receive(CConsoleSysex_orbix::encode(message(TSysexMessage::Request, {kMixName, 0, 3}))), S_OK);
    QCOMPARE(console.receive(CConsoleSysex_orbix::encode(message(TSysexMessage::Request, {999, 0, 0}))), E_FAIL);
    QCOMPARE(console.receive(CConsoleSysex_orbix::encode(message(TSysexMessage::DumpRequest, {kMixName, 0, 0}))), S_OK);
    QCOMPARE(console.receive(CConsoleSysex_orbix::encode(message(TSysexMessage::DumpRequest, {999, 0, 0}))), E_FAIL);
    QCOMPARE(console.receive(CConsoleSysex_orbix::encode(message(TSysexMessage::IdentityRequest))), S_OK);
    // An identity is an answer and not a request, so the console ignores it with S_FALSE instead
    // of refusing it as an error.
    QCOMPARE(console.receive(CConsoleSysex_orbix::encode(message(TSysexMessage::Identity))), S_FALSE);
    QCOMPARE(console.receive(CConsoleSysex_orbix::encode(message(TSysexMessage::ValueChange, {kAttLevel, 0, 3}, 5))),
             E_INVALIDARG); // out of range

    // Eight messages went in and four are answered: the value, the name, the dump and the
    // identity. The two for unknown blocks, the stray identity and the value out of range get no
    // reply.
    QCOMPARE(answers.size(), 4);
    QCOMPARE(answers[0].command, TSysexMessage::ValueChange);
    QCOMPARE(answers[0].value, -2);
    QCOMPARE(answers[1].command, TSysexMessage::NameChange);
    // Elements count from 0 and the default names from 1, so element 3 is MIX4.
    QCOMPARE(answers[1].name, QStringLiteral("MIX4"));
    QCOMPARE(answers[2].command, TSysexMessage::BlockDump);
    QCOMPARE(answers[2].entries.size(), 24);
    QCOMPARE(answers[3].command, TSysexMessage::Identity);
    QCOMPARE(answers[3].text, QLatin1StringView(CSimulatedConsole_orbix::kIdentityText));
    QCOMPARE(console.value(kAttLevel, 0, 3), -2);
}

void tst_ConsoleSysex::deviceIds()
{
    // The console answers only its own id; the model speaks with the id of its
    // preferences and listens only to it.
    Link link(3);
    // The request succeeds although no console with this id will answer. S_OK means that it was
    // sent, and isConnected() tells whether anyone replied.
    QCOMPARE(link.model.hostSyncRequest(0, true, 0, 0, 0), S_OK);
    QCOMPARE(link.pump(), 0);
    QCOMPARE(link.model.isConnected(), 0);

    // The model reads its device id from here. With both sides on 3, the same request is now
    // answered.
    link.preferences.values[0] = 3;
    link.connect();
    QCOMPARE(link.model.isConnected(), 1);
    link.model.setValue(kAttLevel, 0, 1, -1, IMemAPI::editToken(0), 1);
    QCOMPARE(link.console.value(kAttLevel, 0, 1), -1);

    TSysexMessage other = message(TSysexMessage::ValueChange, {kAttLevel, 0, 1}, -5);
    other.deviceId = 0;
    const QByteArray bytes = behindF0(CConsoleSysex_orbix::encode(other));
    // A message for another id is well formed, so it is passed over with S_FALSE and not with
    // E_FAIL. Number 1 as the first argument is an error of the caller and gives E_INVALIDARG.
    QCOMPARE(link.model.midiInput(0, bytes.constData(), int(bytes.size()), true, false), S_FALSE);
    QCOMPARE(link.model.getValue(kAttLevel, 0, 1, 0, 0), -1);
    QCOMPARE(link.model.midiInput(1, bytes.constData(), int(bytes.size()), true, false), E_INVALIDARG);
}

void tst_ConsoleSysex::sceneEditedFollowsTheConsole()
{
    Link link;
    link.connect();
    QVERIFY(!link.model.isSceneEdited(0, 0));
    link.model.setValue(kInputFade, kFadeTime, 0, 12, IMemAPI::editToken(0), 1);
    // The one message is the console's report that its scene is now edited. The value itself does
    // not come back, as the model already has it.
    QCOMPARE(link.pump(), 1);
    QVERIFY(link.model.isSceneEdited(0, 0));
}

// Runs the tests without a GUI application. The class with Q_OBJECT is declared in a source file
// and not in a header, so its moc output has to be included at the end.
QTEST_GUILESS_MAIN(tst_ConsoleSysex)
#include "tst_consolesysex.moc"

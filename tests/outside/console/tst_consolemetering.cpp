// The console's meters: the protocol's meter messages, the stream the model asks for
// while online, readings that reach bound meters and nothing else of the session, and
// the simulated console's readings following its settings.
#include "consoletestdoubles.h"

#include <consolememapi.h>
#include <consolesysex.h>
#include <csimulatedconsole.h>
#include <sessiondocument.h>

#include <QBuffer>
#include <QDataStream>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <mutex>

namespace {

// The key under which MeterLink stores the user's choice in the fake preferences. The model reads
// it to decide whether to ask for meters.
constexpr int kLevelMeterPreference = 22;
// Parameters of the input meter block: the reading behind the fader and the one behind the on
// switch. A fader moves both, the switch only the second.
constexpr int kPostFader = 3;
constexpr int kPostOn = 4;
constexpr int kEdit = IMemAPI::editToken(0);

// The model on a port, and a console whose frames the test hands over itself.
struct MeterLink
{
    explicit MeterLink(QVariant preference = 1)
    {
        // An invalid QVariant leaves the key unset, which is another case than a stored 0.
        if (preference.isValid())
            preferences.values[kLevelMeterPreference] = preference;
        console.setOutput([this](const QByteArray &bytes) {
            std::lock_guard guard(lock);
            fromConsole.append(bytes);
        });
        model.registerMidiPort(&port, &preferences, 0, nullptr);
    }
    // The callback writes to fromConsole under lock, and both are declared last and so destroyed
    // before the console. The output therefore has to be removed here.
    ~MeterLink()
    {
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);
        console.setOutput(nullptr);
    }

    // What the console said, handed to the model: the results.
    QList<HRESULT> deliver()
    {
        QList<QByteArray> messages;
        {
            // The lock is held only for the swap. The messages are worked off outside it, and
            // anything the console says in the meantime goes into the emptied list for the next
            // call.
            std::lock_guard guard(lock);
            messages.swap(fromConsole);
        }
        QList<HRESULT> results;
        // midiInput takes a message without its leading F0, so pointer and length both move by
        // one. The closing F7 stays in.
        for (const QByteArray &bytes : messages)
            results.append(model.midiInput(0, bytes.constData() + 1, int(bytes.size()) - 1, true, false));
        return results;
    }
    // The test asks the console who it is in the model's place. The console's answer, delivered to
    // the model, is what brings it online.
    void goOnline()
    {
        TSysexMessage identity;
        identity.command = TSysexMessage::IdentityRequest;
        console.receive(CConsoleSysex_orbix::encode(identity));
        deliver();
    }
    // The meter switches the model sent, in order.
    QList<int> switches()
    {
        QList<int> out;
        // takeSent empties the port, so each call tells only what was sent since the last one.
        // Messages of other kinds are dropped with it, and some tests call it just to clear the
        // port.
        for (const QByteArray &bytes : port.takeSent()) {
            TSysexMessage message;
            if (CConsoleSysex_orbix::decode(bytes, &message) && message.command == TSysexMessage::MeterControl)
                out.append(message.value);
        }
        return out;
    }

    FakePreferences preferences;
    FakePort port;
    CSimulatedConsole_orbix console;
    CConsoleMemAPI_orbix model;
    std::mutex lock;
    QList<QByteArray> fromConsole;
};

QByteArray sessionOf(CConsoleMemAPI_orbix &model)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // With the stream version fixed, two sessions can be compared byte by byte.
    stream.setVersion(QDataStream::Qt_6_4);
    model.writeDocument(stream);
    return bytes;
}

// Readings of one frame by meter: (module, parameter, element) -> reading.
QMap<std::tuple<int, int, int>, int> readings(CSimulatedConsole_orbix &console)
{
    // One call makes exactly one frame. The console's output is replaced for it and left unset
    // afterwards, because the callback refers to a local list; a caller with an output of its own
    // would lose it.
    QList<QByteArray> messages;
    console.setOutput([&messages](const QByteArray &bytes) { messages.append(bytes); });
    console.meterFrame();
    console.setOutput(nullptr);
    QMap<std::tuple<int, int, int>, int> out;
    for (const QByteArray &bytes : std::as_const(messages)) {
        TSysexMessage message;
        if (CConsoleSysex_orbix::decode(bytes, &message)) {
            for (const TParameterChange &entry : std::as_const(message.entries))
                out.insert({entry.key.moduleId, entry.key.parameter, entry.key.index}, entry.value);
        }
    }
    return out;
}

} // namespace

class tst_ConsoleMetering : public QObject
{
    Q_OBJECT

private slots:
    void meterMessagesRoundTrip();
    void malformedMeterMessagesRefused_data();
    void malformedMeterMessagesRefused();
    void streamAskedForOnline_data();
    void streamAskedForOnline();
    void framesReachMetersAndNothingElse();
    void stoppedStreamReadsZeroOnce_data();
    void stoppedStreamReadsZeroOnce();
    void framesOfBlocksWithoutMetersRefused();
    void deviceSettingsMoveTheirMeters_data();
    void deviceSettingsMoveTheirMeters();
    void everyMeterMovesEveryFrame();
    void newSessionAndConsoleHoldTheAddOnEffects();
};

// The console's own frames serve as samples. Each decoded message must name a meter block, hold a
// reading for every element of every parameter, and encode to the same bytes again.
void tst_ConsoleMetering::meterMessagesRoundTrip()
{
    CSimulatedConsole_orbix console;
    QList<QByteArray> messages;
    console.setOutput([&messages](const QByteArray &bytes) { messages.append(bytes); });
    QCOMPARE(console.meterFrame(), 7); // one message per meter block
    QCOMPARE(messages.size(), 7);
    int meters = 0;
    for (const QByteArray &bytes : std::as_const(messages)) {
        TSysexMessage message;
        QString error;
        QVERIFY2(CConsoleSysex_orbix::decode(bytes, &message, &error), qPrintable(error));
        QCOMPARE(message.command, TSysexMessage::MeterBlock);
        const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(message.key.moduleId);
        QVERIFY(block && CConsoleCatalogue_orbix::isMeterBlock(*block));
        QCOMPARE(message.entries.size(), qsizetype(block->elementCount * block->parameters.size()));
        QCOMPARE(CConsoleSysex_orbix::encode(message), bytes);
        meters += int(message.entries.size());
    }
    // Guards against a catalogue with nearly empty meter blocks, for which the checks above would
    // pass just as well.
    QVERIFY(meters > 800);

    TSysexMessage on;
    on.command = TSysexMessage::MeterControl;
    on.value = 1;
    TSysexMessage back;
    QVERIFY(CConsoleSysex_orbix::decode(CConsoleSysex_orbix::encode(on), &back));
    QCOMPARE(back.command, TSysexMessage::MeterControl);
    QCOMPARE(back.value, 1);
}

void tst_ConsoleMetering::malformedMeterMessagesRefused_data()
{
    // Hand-made payloads behind device and command; the checksum is made right.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("why");
    // The first byte is the command. The module follows in seven-bit bytes: 08 times 128 is 0x400,
    // and 0x60 makes it 0x460. Lengths are given throughout because the texts contain zero bytes,
    // which would otherwise end them.
    const QByteArray module("\x0C\x00\x08\x60", 4); // a meter block of 0x460
    // Says that one parameter follows and that it is number 3, each as three seven-bit bytes. What
    // the rows append begins with the element count.
    const QByteArray oneParameter = module + QByteArray("\x00\x00\x01\x00\x00\x03", 6);
    const QString counts = QStringLiteral("of another size");
    QTest::newRow("switch neither on nor off") << QByteArray("\x0B\x02", 2) << "neither on nor off";
    QTest::newRow("switch missing") << QByteArray("\x0B", 1) << "cut short";
    // The count of 7F 7F is 16383 parameters, of which not one follows. It has to be checked
    // against the length before anything is read.
    QTest::newRow("parameter count beyond the message")
        << module + QByteArray("\x00\x7F\x7F", 3) << "shorter than its parameter count";
    // The element count says two, but only one reading of two bytes follows. The next row is the
    // reverse, with one element and two readings.
    QTest::newRow("readings short of the counts")
        << oneParameter + QByteArray("\x00\x00\x02\x00\x00\x00", 6) + QByteArray("\x00\x01", 2) << counts;
    QTest::newRow("readings beyond the counts")
        << oneParameter + QByteArray("\x00\x00\x01\x00\x00\x00", 6) + QByteArray("\x00\x01\x00\x02", 4) << counts;
    QTest::newRow("element count cut") << oneParameter + QByteArray("\x00\x00", 2) << counts;
}

void tst_ConsoleMetering::malformedMeterMessagesRefused()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, why);
    QByteArray body = QByteArray(1, '\0') + payload; // device 0
    // The checksum is the sum of device and payload in seven bits. For the payload 0B 02 that is 0
    // + 11 + 2 = 13, so the message reads F0 7D 00 0B 02 0D F7. With a wrong sum the decoder could
    // refuse it for that reason and never reach the fault meant.
    int sum = 0;
    for (char c : std::as_const(body))
        sum += static_cast<unsigned char>(c);
    const QByteArray bytes = QByteArray("\xF0\x7D", 2) + body + char(sum & 0x7F) + char(0xF7);
    TSysexMessage message;
    QString error;
    QVERIFY(!CConsoleSysex_orbix::decode(bytes, &message, &error));
    QVERIFY2(error.contains(why), qPrintable(error));

    // The model takes none of it.
    MeterLink link;
    link.goOnline();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("malformed message"));
    QCOMPARE(link.model.midiInput(0, bytes.constData() + 1, int(bytes.size()) - 1, true, false), E_FAIL);
}

// An explicit setMetering wins over the stored preference in both directions. A preference kept as
// text counts like a number, and without one the meters stay off.
void tst_ConsoleMetering::streamAskedForOnline_data()
{
    QTest::addColumn<QVariant>("preference");
    QTest::addColumn<int>("switched"); // -1: setMetering not called
    QTest::addColumn<bool>("streams");
    QTest::newRow("preference on") << QVariant(1) << -1 << true;
    QTest::newRow("preference off") << QVariant(0) << -1 << false;
    QTest::newRow("preference as text") << QVariant(QStringLiteral("1")) << -1 << true;
    QTest::newRow("no preference") << QVariant() << -1 << false;
    QTest::newRow("switched on against the preference") << QVariant(0) << 1 << true;
    QTest::newRow("switched off against the preference") << QVariant(1) << 0 << false;
}

void tst_ConsoleMetering::streamAskedForOnline()
{
    QFETCH(QVariant, preference);
    QFETCH(int, switched);
    QFETCH(bool, streams);
    MeterLink link(preference);
    if (switched >= 0)
        QCOMPARE(link.model.setMetering(switched != 0), S_OK);
    QVERIFY(link.switches().isEmpty()); // nobody to ask while offline
    link.goOnline();
    QCOMPARE(link.model.isMetering(), streams);
    // With the meters off nothing is sent at all, not even a switch with 0. The same holds when
    // going offline below: only a running stream is stopped.
    QCOMPARE(link.switches(), streams ? QList<int>{1} : QList<int>{});

    // Offline editing stops it; going online again asks again.
    link.model.setOnlineState(0);
    QCOMPARE(link.switches(), streams ? QList<int>{0} : QList<int>{});
    link.model.setOnlineState(1);
    QCOMPARE(link.switches(), streams ? QList<int>{1} : QList<int>{});
}

// Readings share the path to the proxies with settings, but must leave no trace in the session.
// The test takes a picture of session, edit mark and port before a frame and compares all of them
// after it.
void tst_ConsoleMetering::framesReachMetersAndNothingElse()
{
    MeterLink link;
    link.goOnline();
    TestProxy postFader(nullptr, QStringLiteral("FEkMeterInputRaw/kMeterInPostFader"));
    // An address of a whole block reports every point of one element, hence seven values on
    // binding. The keys further down show that this is element 0x30.
    TestProxy strip(nullptr, QStringLiteral("FCkMeterInputRaw")); // the block: every point
    link.model.bindProxy(&postFader, 5);
    link.model.bindProxy(&strip, 0);
    QCOMPARE(postFader.values, QList<int>{0});
    QCOMPARE(strip.values.size(), 7);
    // Both faders are raised so that the meters behind them have something to show, one for each
    // proxy. The changes are delivered before the session is saved, as they do belong in it.
    link.console.setValue(moduleOf("kInputFader"), 0, 5, 60);
    link.console.setValue(moduleOf("kInputFader"), 0, 0x30, 60);
    link.deliver();
    const QByteArray session = sessionOf(link.model);
    // Recorded and compared later, because the fader changes before it may already count as an
    // edit.
    const bool edited = link.model.isSceneEdited(0, 0);
    link.port.takeSent();
    postFader.values.clear();
    strip.values.clear();
    strip.keys.clear();

    link.console.meterFrame();
    QCOMPARE(link.deliver(), QList<HRESULT>(7, S_OK));
    QCOMPARE(postFader.values.size(), 1);
    QVERIFY(postFader.values[0] > 0);
    QCOMPARE(postFader.values[0], link.model.getValue(moduleOf("kMeterInputRaw"), kPostFader, 5, 0, 0));
    // A point is reported only if its reading differs from the one before, so fewer than seven are
    // allowed.
    QVERIFY(strip.values.size() >= 5); // the points that moved, one report each
    for (const TParameterKey &key : std::as_const(strip.keys))
        QCOMPARE(key.index, 0x30);

    // Readings are no settings: no undo, no session change, no edit, nothing to send.
    QVERIFY(!link.model.canUndo());
    QVERIFY(!link.model.document()->DSL_documentDirty());
    QCOMPARE(link.model.isSceneEdited(0, 0), edited);
    QCOMPARE(sessionOf(link.model), session);
    QVERIFY(link.port.takeSent().isEmpty());
}

void tst_ConsoleMetering::stoppedStreamReadsZeroOnce_data()
{
    QTest::addColumn<bool>("goOffline"); // else the editor switches the meters off
    QTest::newRow("switched off") << false;
    QTest::newRow("offline editing") << true;
}

// When the stream stops, the meters would freeze at their last reading, so the model sets them to
// 0 itself and reports that once. The meter so hears three values: 0 on binding, a reading and the
// final 0.
void tst_ConsoleMetering::stoppedStreamReadsZeroOnce()
{
    QFETCH(bool, goOffline);
    MeterLink link;
    link.goOnline();
    link.console.setValue(moduleOf("kInputFader"), 0, 2, 60);
    link.deliver();
    TestProxy meter(nullptr, QStringLiteral("02kMeterInputRaw/kMeterInPostOn"));
    link.model.bindProxy(&meter, 0);
    link.console.meterFrame();
    link.deliver();
    QCOMPARE(meter.values.size(), 2);
    QVERIFY(meter.values.last() > 0);
    // Takes the switch sent on going online out of the port, so that the next call sees only the
    // stop.
    link.switches();

    if (goOffline)
        link.model.setOnlineState(0);
    else
        link.model.setMetering(false);
    QCOMPARE(link.switches(), QList<int>{0});
    QCOMPARE(meter.values.size(), 3);
    QCOMPARE(meter.values.last(), 0);
    // A frame still under way changes nothing.
    link.console.meterFrame();
    for (HRESULT result : link.deliver())
        QCOMPARE(result, S_FALSE);
    QCOMPARE(meter.values.size(), 3);
    QCOMPARE(link.model.getValue(moduleOf("kMeterInputRaw"), kPostOn, 2, 0, 0), 0);
}

// A meter message may write only to points that are meters. Otherwise it could change settings
// without undo or edit mark. The message is well formed each time, so the refusal comes from the
// model and not from the decoder.
void tst_ConsoleMetering::framesOfBlocksWithoutMetersRefused()
{
    MeterLink link;
    link.goOnline();
    TSysexMessage message;
    message.command = TSysexMessage::MeterBlock;
    message.key.moduleId = moduleOf("kInputFader"); // settings, no meters
    message.entries.append({{message.key.moduleId, 0, 0}, false, 60, {}});
    const QByteArray bytes = CConsoleSysex_orbix::encode(message);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no meters"));
    QCOMPARE(link.model.midiInput(0, bytes.constData() + 1, int(bytes.size()) - 1, true, false), E_FAIL);
    // Still 0, so the 60 in the message was not written before the refusal.
    QCOMPARE(link.model.getValue(message.key.moduleId, 0, 0, 0, 0), 0);

    message.key.moduleId = moduleOf("kMeterCueRaw");
    message.entries = {{{message.key.moduleId, 0, 5}, false, 100, {}}}; // cue 6 is none
    const QByteArray beyond = CConsoleSysex_orbix::encode(message);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not have"));
    QCOMPARE(link.model.midiInput(0, beyond.constData() + 1, int(beyond.size()) - 1, true, false), E_FAIL);
}

void tst_ConsoleMetering::deviceSettingsMoveTheirMeters_data()
{
    // Two consoles in step, every input fader at 0 dB; one of them changes a setting:
    // exactly these meters read differently.
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("meters");
    QTest::addColumn<QList<int>>("points"); // the meters' parameters that move, at index
    QTest::newRow("fader down") << "kInputFader" << 0 << 5 << 50 << "kMeterInputRaw" << QList<int>{kPostFader, kPostOn};
    // The switch sits behind the fader, so the reading at the fader stays and only the one after
    // the switch moves.
    QTest::newRow("channel off") << "kInputOn" << 0 << 5 << 0 << "kMeterInputRaw" << QList<int>{kPostOn};
    QTest::newRow("compressor on") << "kInputComp" << 0 << 2 << 1 << "kMeterInputRaw" << QList<int>{2, 3, 4, 6};
    // The setting belongs to an input but the reading that moves is the mix's. This is why the
    // test does not take the meter's element from the row here.
    QTest::newRow("send to mix 1") << "kInputToMix" << 0 << 0 << 1 << "kMeterMixRaw" << QList<int>{0, 1};
    QTest::newRow("utility of unit 2 off")
        << "kEffect" << 11 << 1 << 0 << "kMeterEffectRaw" << QList<int>{0, 1, 2, 3, 4, 5};
}

// Both consoles get the same preparation and one of them the row's setting on top. As both then
// make their first frame, any difference between the readings comes from that one setting.
void tst_ConsoleMetering::deviceSettingsMoveTheirMeters()
{
    QFETCH(QString, block);
    QFETCH(int, parameter);
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(QString, meters);
    QFETCH(QList<int>, points);
    CSimulatedConsole_orbix before;
    CSimulatedConsole_orbix after;
    for (CSimulatedConsole_orbix *console : {&before, &after}) {
        // In the factory mode every meter moves by itself, and readings would say nothing about a
        // setting.
        console->setMeterReadings(CSimulatedConsole_orbix::MeterReadings::FollowSettings);
        for (int channel = 0; channel < 64; ++channel) {
            console->setValue(moduleOf("kInputFader"), 0, channel, 60);
            console->setValue(moduleOf("kInputComp"), 1, channel, 0); // -54 dB: reduces once on
        }
    }
    // A send at 0 dB, off until the row switches it on.
    before.setValue(moduleOf("kInputToMix"), 24, 0, 60);
    after.setValue(moduleOf("kInputToMix"), 24, 0, 60);
    const int module = CConsoleCatalogue_orbix::instance().block(block)->moduleId;
    QCOMPARE(after.setValue(module, parameter, index, value), S_OK);

    const auto a = readings(before);
    const auto b = readings(after);
    QCOMPARE(a.size(), b.size());
    const int meterModule = CConsoleCatalogue_orbix::instance().block(meters)->moduleId;
    const int element = meters == u"kMeterMixRaw" ? 0 : index;
    QSet<int> moved;
    // Every meter of the console is compared, not just those expected. A change in another block
    // or element fails at once, and the set at the end finds points that moved too many as well as
    // too few.
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (b.value(it.key()) == it.value())
            continue;
        const auto [m, p, e] = it.key();
        QVERIFY2(m == meterModule && e == element, qPrintable(QStringLiteral("%1/%2/%3 moved").arg(m).arg(p).arg(e)));
        moved.insert(p);
    }
    QCOMPARE(moved, QSet<int>(points.cbegin(), points.cend()));
}

void tst_ConsoleMetering::everyMeterMovesEveryFrame()
{
    // From the factory, whatever the settings: every meter of every block reads another
    // value each frame, by more than a pixel of the tallest meter (121 pixels for 4096
    // readings); clip lamps go on and off.
    CSimulatedConsole_orbix console;
    const int clips = moduleOf("kMeterSigmaClip");
    auto previous = readings(console);
    int meters = 0;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        if (CConsoleCatalogue_orbix::isMeterBlock(block))
            meters += block.elementCount * int(block.parameters.size());
    }
    // Compared with the count from the catalogue, so no meter is left out of the frame and of the
    // loop below.
    QCOMPARE(previous.size(), meters);
    for (int frame = 1; frame < 60; ++frame) {
        const auto next = readings(console);
        QCOMPARE(next.size(), previous.size());
        for (auto it = next.cbegin(); it != next.cend(); ++it) {
            const auto [module, parameter, element] = it.key();
            const int before = previous.value(it.key());
            const QString meter = QStringLiteral("%1/%2/%3 in frame %4: %5 after %6")
                                      .arg(module).arg(parameter).arg(element).arg(frame).arg(it.value()).arg(before);
            // In whole numbers 4096 / 121 is 33, so a meter has to move by at least 34 to shift by
            // more than one pixel.
            QVERIFY2(std::abs(it.value() - before) > 4096 / 121, qPrintable(meter));
            // One of two neighbouring frames must read 0, and the check above rules out that both
            // do. Together they make the lamp alternate.
            if (module == clips)
                QVERIFY2(it.value() == 0 || before == 0, qPrintable(meter));
        }
        previous = next;
    }

    // The other way follows the settings: an input's post-on meter of a channel switched off reads nothing.
    console.setMeterReadings(CSimulatedConsole_orbix::MeterReadings::FollowSettings);
    console.setValue(moduleOf("kInputOn"), 0, 3, 0);
    QCOMPARE(readings(console).value({moduleOf("kMeterInputRaw"), kPostOn, 3}), 0);
}

// Parameter 10 of the effect block holds 49, 52 and 53 for the first three units, and the enable
// block is indexed by the same numbers. Those three have to read 1 there, while 50, which no
// listed unit holds, reads 0.
void tst_ConsoleMetering::newSessionAndConsoleHoldTheAddOnEffects()
{
    // A console from the factory and a new session agree: nothing to synchronise.
    CSimulatedConsole_orbix console;
    CConsoleMemAPI_orbix model;
    const int effect = moduleOf("kEffect");
    const int enable = moduleOf("kEffectAddOnEnable");
    const QList<std::tuple<int, int, int, int>> expected{{effect, 10, 0, 49}, {effect, 10, 1, 52},
                                                         {effect, 10, 2, 53}, {effect, 10, 3, 0},
                                                         {effect, 11, 0, 1},  {enable, 0, 49, 1},
                                                         {enable, 0, 52, 1},  {enable, 0, 53, 1},
                                                         {enable, 0, 50, 0},  {moduleOf("kNumActiveFx"), 0, 0, 8}};
    // Three sources must agree: the console, the model's current value and its default. If one of
    // them is changed, the others have to follow, or a first connection would find differences.
    for (const auto &[module, parameter, index, value] : expected) {
        QCOMPARE(console.value(module, parameter, index), value);
        QCOMPARE(model.getValue(module, parameter, index, 0, 0), value);
        QCOMPARE(model.getDefaultValue(module, parameter, index, 0, 0), value);
    }
}

// Each of the two test files brings its own main function, so they have to be built as separate
// programs.
QTEST_MAIN(tst_ConsoleMetering)
#include "tst_consolemetering.moc"

// The MIDI port proxy against a scripted host: what it sends, which host calls its
// selections make, its port lists and plug maps, and what it hands to the model.
#include <fakememapi.h>
#include <scriptedmidihost.h>

#include <editorclassids.h>
#include <guiduuid.h>
#include <tinputoutput_orbix.h>

#include <QSet>
#include <QTest>

#include <cstdlib>
#include <thread>

using namespace TestLib;
using Call = CHostObject_orbix::ConnectionCall;

namespace {

// Selections report this class id to the host with each connection call. It is converted to a
// QUuid once, so that the expected calls can be compared with what the host recorded.
const QUuid kComponentClass = uuidFromGuid(CLSID_OrbixEditorComponent);

// Stands in for the console model where a test must see what read passes on. Each call is recorded
// before the chosen result is returned, so a call that the model refuses still counts in calls.
class RecordingModel : public FakeMemAPI
{
public:
    HRESULT midiInput(int port, const void *data, int length, bool first, bool second) override
    {
        // The QByteArray copies length bytes, so the record stays valid after the caller's buffer
        // is gone, and a zero byte does not cut it short.
        calls.append({port, QByteArray(static_cast<const char *>(data), length), first, second});
        return result;
    }
    struct Input
    {
        int port;
        QByteArray bytes;
        bool first;
        bool second;
    };
    QList<Input> calls;
    // A test changes this between calls to play a model that refuses the bytes.
    HRESULT result = S_OK;
};

// A host that offers only some of its interfaces.
class PartialHost : public CHostObject_orbix
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        // The refused interface leaves a null pointer as well as the error code. Other interface
        // ids fall through to the full host, so one flag takes away exactly one interface.
        if ((iid == IID_IMPPortList_orbix && !offerPortList)
            || (iid == IID_IMPPortConnection_orbix && !offerConnection)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return CHostObject_orbix::QueryInterface(iid, out);
    }
    // Static, so that a test can set the flags before ScriptedMidiHost has a host to set them on.
    // They outlive the host, so a test that clears them must set them again.
    static bool offerPortList;
    static bool offerConnection;
};
bool PartialHost::offerPortList = true;
bool PartialHost::offerConnection = true;

// A host whose input list is inconsistent: a count without an array, or an array (with
// a named entry) under a count of 0.
class BrokenListHost : public CHostObject_orbix
{
public:
    HRESULT getPortList(bool outputs, MPPortList *list) override
    {
        // The output list stays correct. The test can then tell a dropped input list from a proxy
        // that has given up on both directions.
        if (outputs)
            return CHostObject_orbix::getPortList(outputs, list);
        // Both branches end in S_OK, so the result code gives no hint: the proxy has to compare
        // the count with the pointer.
        if (countWithoutArray) {
            *list = {3, nullptr};
        } else {
            // The host keeps no pointer to this array, so freeing it falls to the caller that
            // asked for the list, even though the count says there is nothing in it.
            auto *entries = static_cast<MPPortEntry *>(std::calloc(1, sizeof(MPPortEntry)));
            *list = {0, entries};
        }
        return S_OK;
    }
    static bool countWithoutArray;
};
bool BrokenListHost::countWithoutArray = true;

// Takes int values so that a test can write 0xF0 without a narrowing error in the braces. The cast
// keeps the low eight bits, so 0xF0 is stored as that byte even where char is signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

} // namespace

// Each test builds its own scripted host, so recorded calls and sent messages start empty. The
// sequence counter belongs to the proxy class and runs on from test to test, which is why numbers
// are compared with a starting value read first.
class tst_MidiPortProxy : public QObject
{
    Q_OBJECT

private slots:
    void writeSendsWholeMessagesOnly_data();
    void writeSendsWholeMessagesOnly();
    void writeNeedsModelOutputAndSelection();
    void selectionTellsTheHost();
    void destructorGivesThePortsBack();
    void hostWithoutInterfaces_data();
    void hostWithoutInterfaces();
    void inconsistentPortListIsDropped_data();
    void inconsistentPortListIsDropped();
    void plugMaps();
    void readHandsBytesToTheModel();
    void concurrentWritersGetDistinctSequences();
};

// A message is accepted when it starts with 0xF0, ends with 0xF7 and has no byte of 0x80 or above
// in between. The refused rows each break one part of that, for example 0x81 in the middle; the
// shortest accepted message is F0 F7.
void tst_MidiPortProxy::writeSendsWholeMessagesOnly_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("result");

    QTest::newRow("value change") << bytes({0xF0, 0x7D, 0x01, 0xF7}) << 1;
    QTest::newRow("lone end") << bytes({0xF0, 0xF7}) << 1;
    QTest::newRow("note on") << bytes({0x90, 0x40, 0x7F}) << 0;
    QTest::newRow("no end") << bytes({0xF0, 0x7D, 0x01}) << 0;
    QTest::newRow("status byte inside") << bytes({0xF0, 0x7D, 0x81, 0xF7}) << 0;
    QTest::newRow("start only") << bytes({0xF0}) << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void tst_MidiPortProxy::writeSendsWholeMessagesOnly()
{
    QFETCH(QByteArray, message);
    QFETCH(int, result);
    ScriptedMidiHost<> midi;
    FakeMemAPI model;
    TInputOutput_orbix *proxy = midi.addProxy(&model);
    const QUuid ports[2] = {kInA, kOutB};
    proxy->selectPorts(ports, 0);

    // Reading the next number does not use it up: the first message sent below carries this same
    // value.
    const std::uint64_t sequence = TInputOutput_orbix::nextSequence();
    // An empty message is tried with a null pointer here and with a valid pointer in the next
    // line; both must give 0. The other rows simply write the same message twice.
    QCOMPARE(proxy->write(int(message.size()), message.isEmpty() ? nullptr : message.constData()), result);
    QCOMPARE(proxy->write(int(message.size()), message.constData()), result);

    const QList<CHostAsyncOutput_orbix::Message> sent = midi.sent();
    if (!result) {
        QVERIFY(sent.isEmpty());
        // A refused message takes no number, so the numbers of the sent messages have no gaps.
        QCOMPARE(TInputOutput_orbix::nextSequence(), sequence);
        return;
    }
    QCOMPARE(sent.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(sent[i].port, kOutBRef);
        // The host's output gets the message without its leading 0xF0: F0 7D 01 F7 arrives as 7D
        // 01 F7. The closing 0xF7 stays in the body.
        QCOMPARE(sent[i].body, message.mid(1));
        QCOMPARE(sent[i].sequence, sequence + std::uint64_t(i));
    }
}

// Takes away one condition at a time: the model, the output, then the selected port. The first two
// proxies do have ports selected, so the missing selection cannot be what stops them.
void tst_MidiPortProxy::writeNeedsModelOutputAndSelection()
{
    const QByteArray message = bytes({0xF0, 0x7D, 0x01, 0xF7});
    const QUuid ports[2] = {kInA, kOutA};
    ScriptedMidiHost<> midi;
    FakeMemAPI model;

    TInputOutput_orbix *unconnected = midi.addProxy(nullptr);
    unconnected->selectPorts(ports, 0);
    QCOMPARE(unconnected->write(int(message.size()), message.constData()), 0);

    TInputOutput_orbix *withoutOutput = midi.addProxy(&model, false);
    withoutOutput->selectPorts(ports, 1);
    QCOMPARE(withoutOutput->write(int(message.size()), message.constData()), 0);

    TInputOutput_orbix *unselected = midi.addProxy(&model);
    QCOMPARE(unselected->write(int(message.size()), message.constData()), 0);
    // Selecting a port that the host does not list is allowed, but yields no reference to send to,
    // so write still gives 0.
    const QUuid elsewhere[2] = {kNowhere, kNowhere};
    unselected->selectPorts(elsewhere, 2);
    QCOMPARE(unselected->write(int(message.size()), message.constData()), 0);

    // A refresh forgets the references until the ports are selected again.
    unselected->selectPorts(ports, 2);
    QCOMPARE(unselected->write(int(message.size()), message.constData()), 1);
    unselected->updatePortInformation();
    // The refresh keeps the identity and drops only the reference. That is why selecting the same
    // ports again is enough to make write work.
    QCOMPARE(unselected->portIdentity(1), kOutA);
    QCOMPARE(unselected->write(int(message.size()), message.constData()), 0);
    unselected->selectPorts(ports, 2);
    QCOMPARE(unselected->write(int(message.size()), message.constData()), 1);

    // Two proxies never sent and the third sent twice, so the refused writes left nothing in the
    // host's output.
    QCOMPARE(midi.sent().size(), 2);
}

void tst_MidiPortProxy::selectionTellsTheHost()
{
    ScriptedMidiHost<> midi;
    FakeMemAPI model;
    // This proxy only takes number 0, so that the one under test is number 1 and a mix-up of port
    // numbers would show.
    midi.addProxy(&model);
    TInputOutput_orbix *proxy = midi.addProxy(&model);
    void *client = &midi.owner;
    // Console port 1: the host is told port number 0.
    const QUuid first[2] = {kInA, kOutA};
    proxy->selectPorts(first, 1);
    // The output is reported before the input. Mode 1 stands for a port that was not connected
    // before, and the number told is the console port less one, here 1 - 1 = 0.
    QCOMPARE(midi.host->connectionCalls(),
             (QList<Call>{{1, kOutA, kComponentClass, client, 0}, {1, kInA, kComponentClass, client, 0}}));
    QCOMPARE(proxy->selectedPortRef(0), kInARef);
    QCOMPARE(proxy->selectedPortRef(1), kOutARef);

    // The same ports again: no host call.
    midi.host->clearConnectionCalls();
    proxy->selectPorts(first, 1);
    QVERIFY(midi.host->connectionCalls().isEmpty());

    // Another listed output changes; an unlisted input is given back and has no reference.
    const QUuid second[2] = {kNowhere, kOutB};
    proxy->selectPorts(second, 1);
    // Mode 3 names the new output, kOutB, as one port replaces another. Mode 0 names the old
    // input, kInA, because the new one is not listed and only the old connection is left to end.
    QCOMPARE(midi.host->connectionCalls(),
             (QList<Call>{{3, kOutB, kComponentClass, client, 0}, {0, kInA, kComponentClass, client, 0}}));
    QCOMPARE(proxy->selectedPortRef(0), 0ul);
    QCOMPARE(proxy->portIdentity(0), kNowhere);
    QCOMPARE(proxy->selectedPortRef(1), kOutBRef);

    // Not connected and not listed: nothing to tell.
    midi.host->clearConnectionCalls();
    proxy->selectPorts(second, 1);
    QVERIFY(midi.host->connectionCalls().isEmpty());
}

void tst_MidiPortProxy::destructorGivesThePortsBack()
{
    ScriptedMidiHost<> midi;
    // Made directly and not through addProxy, so the test holds the reference and the Release
    // below runs the destructor.
    auto *proxy = new TInputOutput_orbix(&midi.owner, midi.output, 0);
    const QUuid ports[2] = {kInB, kOutA};
    proxy->selectPorts(ports, 0);
    midi.host->clearConnectionCalls();
    proxy->Release();
    void *client = &midi.owner;
    // Both ports go back with mode 0, the output first. The proxy is console port 0, so the number
    // told is 0 - 1 = -1.
    QCOMPARE(midi.host->connectionCalls(),
             (QList<Call>{{0, kOutA, kComponentClass, client, -1}, {0, kInB, kComponentClass, client, -1}}));
}

void tst_MidiPortProxy::hostWithoutInterfaces_data()
{
    QTest::addColumn<bool>("portList");
    QTest::addColumn<bool>("connection");
    QTest::newRow("no port list") << false << true;
    QTest::newRow("no port connection") << true << false;
    QTest::newRow("neither") << false << false;
}

void tst_MidiPortProxy::hostWithoutInterfaces()
{
    QFETCH(bool, portList);
    QFETCH(bool, connection);
    PartialHost::offerPortList = portList;
    PartialHost::offerConnection = connection;
    ScriptedMidiHost<PartialHost> midi;
    FakeMemAPI model;
    TInputOutput_orbix *proxy = midi.addProxy(&model);
    const QUuid ports[2] = {kInA, kOutA};
    proxy->selectPorts(ports, 0);
    // Set back before the first check, because a failing QCOMPARE leaves the function at once and
    // would pass the cleared flags on to later tests.
    PartialHost::offerPortList = PartialHost::offerConnection = true;

    QCOMPARE(proxy->numberOfPlugs(false), portList ? 2 : 0);
    QCOMPARE(proxy->selectedPortRef(1), portList ? kOutARef : 0ul);
    // The chosen identity is kept even when no list is there to resolve it.
    QCOMPARE(proxy->portIdentity(1), kOutA);
    // Telling the host takes both interfaces: without a port list no port counts as listed, so
    // there is nothing to connect. Sending, checked below, needs the list alone.
    QCOMPARE(midi.host->connectionCalls().size(), connection && portList ? 2 : 0);
    const QByteArray message = bytes({0xF0, 0x7D, 0x01, 0xF7});
    QCOMPARE(proxy->write(int(message.size()), message.constData()), portList ? 1 : 0);
}

void tst_MidiPortProxy::inconsistentPortListIsDropped_data()
{
    QTest::addColumn<bool>("countWithoutArray");
    QTest::newRow("count without array") << true;
    QTest::newRow("array without count") << false;
}

void tst_MidiPortProxy::inconsistentPortListIsDropped()
{
    QFETCH(bool, countWithoutArray);
    BrokenListHost::countWithoutArray = countWithoutArray;
    ScriptedMidiHost<BrokenListHost> midi;
    TInputOutput_orbix *proxy = midi.addProxy(nullptr);
    // The leak checker sees an array that is not freed; a freed one is not read again.
    proxy->updatePortInformation();
    QCOMPARE(proxy->numberOfPlugs(false), 0);
    // The output pointer may be null when only the answer matters.
    QVERIFY(!proxy->referPort(kInA, 0, nullptr));
    QCOMPARE(proxy->numberOfPlugs(true), 2);
}

void tst_MidiPortProxy::plugMaps()
{
    ScriptedMidiHost<> midi;
    TInputOutput_orbix *proxy = midi.addProxy(nullptr);
    // Each text is the host's reference, a semicolon and the port's name, so port 12 named In B
    // reads 12;In B. The proxy has no model here: the lists come from the host alone.
    QCOMPARE(proxy->plugs(false), (QMap<QUuid, QString>{{kInA, "11;In A"}, {kInB, "12;In B"}}));
    QCOMPARE(proxy->plugs(true), (QMap<QUuid, QString>{{kOutA, "21;Out A"}, {kOutB, "22;Out B"}}));
    QCOMPARE(proxy->numberOfPlugs(true), 2);
    QCOMPARE(proxy->portIdentity(QStringLiteral("12;In B"), false), kInB);
    // The lookup stays within one direction, so the text of an input gives a null id among the
    // outputs.
    QCOMPARE(proxy->portIdentity(QStringLiteral("12;In B"), true), QUuid());
    QCOMPARE(proxy->portName(kOutB), QStringLiteral("22;Out B"));
    QCOMPARE(proxy->portName(kNowhere), QStringLiteral("<unknown port name>"));
    // Index 0 is the input and 1 the output; an index beyond them gives a null id.
    QCOMPARE(proxy->portIdentity(2), QUuid());
    // Starts at a value that no port has, so both the found reference and the 0 written on failure
    // can be seen.
    unsigned long ref = 99;
    QVERIFY(proxy->referPort(kOutB, 1, &ref));
    QCOMPARE(ref, 22ul);
    QVERIFY(!proxy->referPort(kOutB, 0, &ref));
    QCOMPARE(ref, 0ul);

    // The system setup reaches the lists through the model's port.
    TMIDIProxyInOut_orbix *asModelSeesIt = proxy;
    auto *accessor = dynamic_cast<IMIDIPortAccessor_orbix *>(asModelSeesIt);
    QVERIFY(accessor);
    QCOMPARE(accessor->numberOfPlugs(false), 2);

    // New ports after a refresh.
    midi.host->setPorts(false, {{31, kInB, QStringLiteral("Renamed")}});
    proxy->updatePortInformation();
    // The refresh replaces the list as a whole: kInA is gone, and kInB has moved from reference 12
    // to 31 under its new name.
    QCOMPARE(proxy->plugs(false), (QMap<QUuid, QString>{{kInB, "31;Renamed"}}));
}

void tst_MidiPortProxy::readHandsBytesToTheModel()
{
    ScriptedMidiHost<> midi;
    RecordingModel model;
    midi.addProxy(nullptr);
    TInputOutput_orbix *proxy = midi.addProxy(&model);
    // Added last, so that the recording proxy keeps number 1, the port the model must be told.
    TInputOutput_orbix *unconnected = midi.addProxy(nullptr);
    const QByteArray body = bytes({0x7D, 0x01, 0xF7});

    QCOMPARE(proxy->read(int(body.size()), body.constData(), true, false), 3);
    QCOMPARE(model.calls.size(), 1);
    QCOMPARE(model.calls[0].port, 1);
    QCOMPARE(model.calls[0].bytes, body);
    QVERIFY(model.calls[0].first && !model.calls[0].second);

    model.result = E_FAIL;
    QCOMPARE(proxy->read(int(body.size()), body.constData(), true, false), 0);
    // S_FALSE is a success code, yet read gives 0 for it: only S_OK counts as bytes taken.
    model.result = S_FALSE;
    QCOMPARE(proxy->read(int(body.size()), body.constData(), true, false), 0);
    QCOMPARE(unconnected->read(int(body.size()), body.constData(), true, false), 0);
    QCOMPARE(proxy->read(0, body.constData(), true, false), 0);
    QCOMPARE(proxy->read(3, nullptr, true, false), 0);
    // One accepted call and two that the model refused. The proxy without a model, the zero length
    // and the null pointer never reached the model.
    QCOMPARE(model.calls.size(), 3);
}

// The proxies draw on one counter, so numbers must stay distinct between two proxies as well as
// between two threads on the same proxy.
void tst_MidiPortProxy::concurrentWritersGetDistinctSequences()
{
    constexpr int kThreads = 4;
    constexpr int kWrites = 500;
    ScriptedMidiHost<> midi;
    FakeMemAPI model;
    std::vector<TInputOutput_orbix *> proxies;
    const QUuid ports[2] = {kInA, kOutA};
    // Both proxies are in the vector and have their ports before a thread starts; the threads then
    // only read the vector.
    for (int i = 0; i < 2; ++i) {
        proxies.push_back(midi.addProxy(&model));
        proxies.back()->selectPorts(ports, i);
    }
    const QByteArray message = bytes({0xF0, 0x7D, 0x01, 0xF7});
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads run. With t % 2,
        // threads 0 and 2 share one proxy and threads 1 and 3 the other.
        writers.emplace_back([&, t] {
            for (int i = 0; i < kWrites; ++i)
                proxies[std::size_t(t % 2)]->write(int(message.size()), message.constData());
        });
    }
    // The joins must come before the sent messages are read, and before the locals that the
    // threads refer to go out of scope.
    for (std::thread &writer : writers)
        writer.join();

    QSet<std::uint64_t> sequences;
    for (const CHostAsyncOutput_orbix::Message &sent : midi.sent())
        sequences.insert(sent.sequence);
    // A set drops duplicates, so 4 * 500 = 2000 entries means that every write was sent and no
    // number was given twice. A lost message would lower the count too.
    QCOMPARE(sequences.size(), kThreads * kWrites);
}

// These tests open no windows, so a core application is enough.
QTEST_GUILESS_MAIN(tst_MidiPortProxy)
#include "tst_midiportproxy.moc"

// The whole MIDI path without hardware: the console model writes through the port proxy
// to the host's asynchronous output, the simulated console answers through the host's
// MIDI thread, and the event filter and its pusher bring the answer into the model.
#include <scriptedmidihost.h>

#include <chostconsolelink.h>
#include <chostmidithread.h>
#include <compimpeventfilter.h>
#include <consolecatalogue.h>
#include <csimulatedconsole.h>
#include <iconsolememapi.h>
#include <memapifactory.h>

#include <QTest>

using namespace TestLib;

namespace {

// The model, the port proxy, the host's output and MIDI thread, the event filter and
// the simulated console, joined as the editor joins them, and taken down as a
// disconnection does.
struct HostPath
{
    HostPath()
    {
        factory = MemAPI_Factory();
        void *found = nullptr;
        factory->QueryInterface(IID_IMemAPI_orbix, &found);
        model = static_cast<IMemAPI *>(found);
        midi.owner.model = model;
        link = new CHostConsoleLink_orbix(console, *midi.output, kOutARef, input, kInARef);
        proxy = midi.addProxy(model);
        const QUuid ports[2] = {kInA, kOutA};
        proxy->selectPorts(ports, 0);
        registered = model->registerMidiPort(proxy, nullptr, 0, nullptr);
        filter = new CompIMPEventFilter(&midi.owner);
        filter->resizePortProxies(1);
        filter->setPortProxy(0, proxy);
        filter->setEnabled(true);
        input.setFilter(filter);
    }
    ~HostPath()
    {
        input.setFilter(nullptr);
        filter->setEnabled(false);
        filter->clearPortProxies();
        model->registerMidiPort(nullptr, nullptr, 0, nullptr);
        delete link;
        filter->Release();
        factory->Release();
    }

    IUnknown *factory = nullptr;
    IMemAPI *model = nullptr;
    ScriptedMidiHost<> midi;
    CSimulatedConsole_orbix console;
    CHostMidiThread_orbix input;
    CHostConsoleLink_orbix *link = nullptr;
    TInputOutput_orbix *proxy = nullptr;
    CompIMPEventFilter *filter = nullptr;
    HRESULT registered = E_FAIL;
};

const int kMixFade = CConsoleCatalogue_orbix::instance().block(QStringLiteral("kMixFadeTime"))->moduleId;
constexpr int kFadeTime = 1;

} // namespace

class tst_MidiRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void modelAndConsoleTalkThroughTheHost();
    void synchronisationThroughTheHost();
};

void tst_MidiRoundTrip::modelAndConsoleTalkThroughTheHost()
{
    HostPath path;
    IMemAPI *model = path.model;
    QCOMPARE(path.registered, S_OK);

    // The console speaks once asked: the model is online and has the console's memory.
    QCOMPARE(path.console.setValue(kMixFade, kFadeTime, 4, 1234), S_OK);
    QCOMPARE(model->hostSyncRequest(0, true, 0, 0, 0), S_OK);
    QTRY_VERIFY(model->onlineState() & 1);
    QTRY_COMPARE(model->getValue(kMixFade, kFadeTime, 4, 0, 0), 1234);

    // An edit in the editor reaches the console; a change at the console reaches the model.
    QCOMPARE(model->setValue(kMixFade, kFadeTime, 5, 2222, IMemAPI::editToken(0), 1), S_OK);
    QTRY_COMPARE(path.console.value(kMixFade, kFadeTime, 5), 2222);
    QCOMPARE(path.console.setValue(kMixFade, kFadeTime, 6, 3333), S_OK);
    QTRY_COMPARE(model->getValue(kMixFade, kFadeTime, 6, 0, 0), 3333);
    QCOMPARE(path.filter->overflowCount(), 0u);
}

void tst_MidiRoundTrip::synchronisationThroughTheHost()
{
    HostPath path;
    IMemAPI *model = path.model;
    IConsoleMemAPI *console = model->consoleMemAPI(0);
    QVERIFY(console);
    QCOMPARE(model->hostSyncRequest(0, true, 0, 0, 0), S_OK);
    QTRY_COMPARE(model->onlineState(), 3);

    // Every block both ways, the console's answers coming in on the host's MIDI thread.
    QCOMPARE(path.console.setValue(kMixFade, kFadeTime, 7, 777), S_OK);
    int status = 0;
    QCOMPARE(console->runSynchronization(0, false, false, nullptr, &status, nullptr), S_OK);
    QCOMPARE(model->getValue(kMixFade, kFadeTime, 7, 0, 0), 777);
    model->setOnlineState(2);
    QCOMPARE(model->setValue(kMixFade, kFadeTime, 8, 888, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(path.console.value(kMixFade, kFadeTime, 8), 0); // offline: not sent
    QCOMPARE(console->runSynchronization(0, true, false, nullptr, &status, nullptr), S_OK);
    QCOMPARE(path.console.value(kMixFade, kFadeTime, 8), 888);
    QCOMPARE(model->onlineState(), 3);
    QCOMPARE(path.filter->overflowCount(), 0u);
}

QTEST_GUILESS_MAIN(tst_MidiRoundTrip)
#include "tst_midiroundtrip.moc"

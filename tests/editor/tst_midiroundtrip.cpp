// The whole MIDI path without hardware: the console model writes through the port proxy
// to the host's asynchronous output, the simulated console answers through the host's
// MIDI thread, and the event filter and its pusher bring the answer into the model.
#include <scriptedmidihost.h>

#include <chostconsolelink.h>
#include <chostmidithread.h>
#include <compimpeventfilter.h>
#include <consolecatalogue.h>
#include <csimulatedconsole.h>
#include <imemapi.h>
#include <memapifactory.h>

#include <QTest>

using namespace TestLib;

class tst_MidiRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void modelAndConsoleTalkThroughTheHost();
};

void tst_MidiRoundTrip::modelAndConsoleTalkThroughTheHost()
{
    const int fade = CConsoleCatalogue_orbix::instance().block(QStringLiteral("kMixFadeTime"))->moduleId;
    constexpr int kFadeTime = 1;

    IUnknown *factory = MemAPI_Factory();
    void *found = nullptr;
    QCOMPARE(factory->QueryInterface(IID_IMemAPI_orbix, &found), S_OK);
    IMemAPI *model = static_cast<IMemAPI *>(found);

    ScriptedMidiHost<> midi;
    midi.owner.model = model;
    CSimulatedConsole_orbix console;
    CHostMidiThread_orbix input;
    auto *link = new CHostConsoleLink_orbix(console, *midi.output, kOutARef, input, kInARef);

    TInputOutput_orbix *proxy = midi.addProxy(model);
    const QUuid ports[2] = {kInA, kOutA};
    proxy->selectPorts(ports, 0);
    QCOMPARE(model->registerMidiPort(proxy, nullptr, 0, nullptr), S_OK);
    auto *filter = new CompIMPEventFilter(&midi.owner);
    filter->resizePortProxies(1);
    filter->setPortProxy(0, proxy);
    filter->setEnabled(true);
    input.setFilter(filter);

    // The console speaks once asked: the model is online and has the console's memory.
    QCOMPARE(console.setValue(fade, kFadeTime, 4, 1234), S_OK);
    QCOMPARE(model->hostSyncRequest(0, true, 0, 0, 0), S_OK);
    QTRY_VERIFY(model->onlineState() & 1);
    QTRY_COMPARE(model->getValue(fade, kFadeTime, 4, 0, 0), 1234);

    // An edit in the editor reaches the console; a change at the console reaches the model.
    QCOMPARE(model->setValue(fade, kFadeTime, 5, 2222, IMemAPI::editToken(0), 1), S_OK);
    QTRY_COMPARE(console.value(fade, kFadeTime, 5), 2222);
    QCOMPARE(console.setValue(fade, kFadeTime, 6, 3333), S_OK);
    QTRY_COMPARE(model->getValue(fade, kFadeTime, 6, 0, 0), 3333);
    QCOMPARE(filter->overflowCount(), 0u);

    // Taken down as a disconnection does: no input, the filter off, the port unregistered.
    input.setFilter(nullptr);
    filter->setEnabled(false);
    filter->clearPortProxies();
    QCOMPARE(model->registerMidiPort(nullptr, nullptr, 0, nullptr), S_OK);
    delete link;
    filter->Release();
    factory->Release();
}

QTEST_GUILESS_MAIN(tst_MidiRoundTrip)
#include "tst_midiroundtrip.moc"

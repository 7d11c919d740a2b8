// The component connected to a host: the connection makes one port proxy per console
// port, selects the saved ports and switches the MIDI input on; the console answers
// through the component's event filter; a port change from the host's thread is handled
// on the GUI thread; the disconnection gives the ports back and takes the proxies down.
#include <scriptedmidihost.h>

#include <chostconsolelink.h>
#include <chostmidithread.h>
#include <compimpeventfilter.h>
#include <compimpinitialise.h>
#include <consolecatalogue.h>
#include <csimulatedconsole.h>
#include <imemapi.h>
#include <orbixsettings.h>

#include <appserver.h>

#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace TestLib;

class tst_MidiConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void connectedComponentTalksToTheConsole();
    void portsGoBackWhenTheApplicationEndsFirst();
};

// The simulated console's ports are the saved ones.
void tst_MidiConnection::init()
{
    QSettings settings(QSettings::UserScope, QString::fromLatin1(kOrbixSettingsOrganisation),
                       QString::fromLatin1(kOrbixSettingsProduct));
    settings.setValue(QStringLiteral("/preferences/enum8"), kInA.toString());
    settings.setValue(QStringLiteral("/preferences/enum9"), kOutA.toString());
}

void tst_MidiConnection::connectedComponentTalksToTheConsole()
{
    const int fade = CConsoleCatalogue_orbix::instance().block(QStringLiteral("kMixFadeTime"))->moduleId;
    constexpr int kFadeTime = 1;
    QTemporaryDir noPlugIns;
    auto *component = new CompIMPInitialise;
    component->initialise(noPlugIns.path());

    ScriptedMidiHost<> midi;
    CSimulatedConsole_orbix console;
    CHostMidiThread_orbix input;
    auto *link = new CHostConsoleLink_orbix(console, *midi.output, kOutARef, input, kInARef);

    unsigned int flags = 0x41;
    QCOMPARE(component->MPConnect(static_cast<IMPPortList *>(midi.host), midi.output, 0, 0, &flags), S_OK);
    QCOMPARE(flags, 0x40u);
    IMemAPI *model = component->consoleModel();
    QVERIFY(model);
    TInputOutput_orbix *proxy = component->portProxy(0);
    QVERIFY(proxy);
    QCOMPARE(model->midiPort(0), static_cast<TMIDIProxyInOut_orbix *>(proxy));
    QCOMPARE(proxy->selectedPortRef(0), kInARef);
    QCOMPARE(proxy->selectedPortRef(1), kOutARef);
    QVERIFY(component->eventFilter()->isEnabled());
    QCOMPARE(midi.host->adviseCount(), 1);

    void *found = nullptr;
    QCOMPARE(component->QueryInterface(IID_IMPEventFilter_orbix, &found), S_OK);
    input.setFilter(static_cast<IMPEventFilter *>(found));
    static_cast<IMPEventFilter *>(found)->Release();

    QCOMPARE(console.setValue(fade, kFadeTime, 2, 4321), S_OK);
    QCOMPARE(model->hostSyncRequest(0, true, 0, 0, 0), S_OK);
    QTRY_COMPARE(model->getValue(fade, kFadeTime, 2, 0, 0), 4321);
    QCOMPARE(model->setValue(fade, kFadeTime, 3, 1111, IMemAPI::editToken(0), 1), S_OK);
    QTRY_COMPARE(console.value(fade, kFadeTime, 3), 1111);

    // The host renumbers its ports and says so from its own thread: the refresh runs on
    // the GUI thread, and the console is reached on the new numbers.
    midi.host->setPorts(false, {{31, kInA, QStringLiteral("In A")}});
    midi.host->setPorts(true, {{32, kOutA, QStringLiteral("Out A")}});
    delete link;
    link = new CHostConsoleLink_orbix(console, *midi.output, 32, input, 31);
    QList<HRESULT> answers;
    std::thread host([&] { answers = midi.host->notifyPortsChanged(); });
    host.join();
    QCOMPARE(answers, QList<HRESULT>{S_FALSE});
    QTRY_COMPARE(proxy->selectedPortRef(0), 31ul);
    QCOMPARE(proxy->selectedPortRef(1), 32ul);
    QCOMPARE(console.setValue(fade, kFadeTime, 4, 777), S_OK);
    QTRY_COMPARE(model->getValue(fade, kFadeTime, 4, 0, 0), 777);

    // Disconnected: the ports are given back, the proxies are gone, the input is off.
    input.setFilter(nullptr);
    midi.host->clearConnectionCalls();
    QCOMPARE(component->MPDisconnect(), S_OK);
    QCOMPARE(component->portProxy(0), nullptr);
    QCOMPARE(model->midiPort(0), nullptr);
    QVERIFY(!component->eventFilter()->isEnabled());
    QCOMPARE(midi.host->adviseCount(), 0);
    // On the GUI thread the proxies go at the next tick.
    QTRY_COMPARE(midi.host->connectionCalls().size(), 2);
    const QList<CHostObject_orbix::ConnectionCall> calls = midi.host->connectionCalls();
    QCOMPARE(calls[0].mode, 0);
    QCOMPARE(calls[0].port, kOutA);
    QCOMPARE(calls[1].port, kInA);

    delete link;
    component->Release();
    // The disposal ends with the application-server use of the component.
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    QTRY_COMPARE(server->usageCount(), 1l);
    server->release();
}

// The host disconnects and releases the component on the GUI thread, and its last ticks
// run the disposal but no deferred delete posted outside the loop: an application that
// ends then drops them. The ports are given back all the same.
void tst_MidiConnection::portsGoBackWhenTheApplicationEndsFirst()
{
    QTemporaryDir noPlugIns;
    auto *component = new CompIMPInitialise;
    component->initialise(noPlugIns.path());
    ScriptedMidiHost<> midi;
    unsigned int flags = 0;
    QCOMPARE(component->MPConnect(static_cast<IMPPortList *>(midi.host), midi.output, 0, 0, &flags), S_OK);
    QCOMPARE(component->portProxy(0)->selectedPortRef(1), kOutARef);
    midi.host->clearConnectionCalls();
    QCOMPARE(component->MPDisconnect(), S_OK);
    component->Release();
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    const QDeadlineTimer deadline(10000);
    while (server->usageCount() > 1 && !deadline.hasExpired())
        QCoreApplication::processEvents();
    QCOMPARE(server->usageCount(), 1l);
    const QList<CHostObject_orbix::ConnectionCall> calls = midi.host->connectionCalls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls[0].port, kOutA);
    QCOMPARE(calls[1].port, kInA);
    server->release();
}

QTEST_MAIN(tst_MidiConnection)
#include "tst_midiconnection.moc"

// The component's connection to the host and the console model: the flags, the plug-ins'
// one initialisation, the interfaces the component answers, what a disconnection gives
// back, and MIDI through the simulated console before and after a reconnection.
#include <appserveruses.h>
#include <comcount.h>
#include <fixtureplugins.h>
#include <scriptedmidihost.h>

#include <chostconsolelink.h>
#include <chostmidithread.h>
#include <compimpeventfilter.h>
#include <compimpinitialise.h>
#include <consolecatalogue.h>
#include <csimulatedconsole.h>
#include <editoriprefsquery.h>
#include <imemapi.h>
#include <impeventfilter.h>
#include <impinitialise.h>
#include <impnotificationsink.h>
#include <impservices.h>
#include <memapifactory.h>
#include <taddonlist.h>

#include <appserver.h>
#include <tdocusaveload_orbix.h>

#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

using namespace TestLib;

namespace {

// IPersistStream and ISpecifyPropertyPages: their objects are not part of the component.
const V_GUID_orbix kIPersistStreamIid{0x00000109, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
const V_GUID_orbix kISpecifyPropertyPagesIid{0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00,
                                             0xAA,       0x00,   0x34,   0x1D, 0x07};

// Going through one fixed interface gives the same IUnknown pointer each time, so the tests count
// and connect the host through the same pointer.
IUnknown *hostUnknown(CHostObject_orbix *host)
{
    return static_cast<IConnectionPointContainer *>(host);
}

// The count is kept as a property of the application object, which code in a plug-in library and
// the test can both reach. An unset property reads as 0.
int initialisations()
{
    return qApp->property("fixtureEntriesInitialised").toInt();
}

// A component with the entries fixture; the model factory is the real one unless told.
class Component
{
public:
    // Without a model the component gets a null model factory, so it is complete except that a
    // connection cannot make a console model.
    explicit Component(bool withModel = true)
    {
        component = new CompIMPInitialise;
        const QString folder = fixturePluginPath(kFixtureEntriesFolder);
        if (withModel)
            component->initialise(folder);
        else
            component->initialise(folder, nullptr);
    }
    // Disconnects before releasing, and a disconnection without a connection is harmless, so a
    // test may leave at a failed check. The host must outlive this call: declare the component
    // after the host, as locals are destroyed in reverse order.
    ~Component()
    {
        component->MPDisconnect();
        component->Release();
    }
    CompIMPInitialise *operator->() const { return component; }

    // The component's creator reference, given back by the destructor. The tests use it directly
    // where they need the interface pointer.
    CompIMPInitialise *component;
};

// A host that, while it lists its ports, has another thread ask the component for the host
// (which takes the component's owner lock) and waits a bounded time for the answer. The
// askers are joined once the refresh has returned.
class ProbingHost : public CHostObject_orbix
{
public:
    // Behaves like the plain host until probed is set. The asking has to happen here, inside the
    // host call, because that is the moment when the component might still hold its lock.
    HRESULT getPortList(bool outputs, MPPortList *list) override
    {
        if (CompIMPInitialise *component = probed.load()) {
            // Shared with the asker because the wait below can end first. The thread may then set
            // its answer after this function has returned, when a local promise would be gone.
            auto answer = std::make_shared<std::promise<HRESULT>>();
            std::future<HRESULT> result = answer->get_future();
            askers.emplace_back([component, answer] {
                void *out = nullptr;
                // If the component held its owner lock around the port listing, this call would
                // wait until the listing ended, which in turn waits for the answer. The time limit
                // below breaks that circle.
                answer->set_value(component->prefsQueryHost(IID_IUnknown_orbix, &out));
                // A successful query hands over a reference to the host. Left unreleased, it would
                // keep the host's count up after the disconnection.
                if (out)
                    static_cast<IUnknown *>(out)->Release();
            });
            // The result is read only when it is ready, as reading it earlier would block without
            // limit. An answer in time that is not S_OK is counted as blocked too.
            if (result.wait_for(std::chrono::seconds(5)) == std::future_status::ready && result.get() == S_OK)
                ++answered;
            else
                ++blocked;
        }
        return CHostObject_orbix::getPortList(outputs, list);
    }

    // Must not be called from within the port listing: a blocked asker gets on only after the
    // refresh has let go of the lock. The join is required, since destroying a thread that is
    // still joinable ends the program.
    void joinAskers()
    {
        for (std::thread &asker : askers)
            asker.join();
        askers.clear();
    }

    std::atomic<CompIMPInitialise *> probed{nullptr};
    std::vector<std::thread> askers;
    int answered = 0;
    int blocked = 0;
};

} // namespace

class tst_EditorConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connectFlags_data();
    void connectFlags();
    void withoutModelNothingIsInitialised();
    void plugInsAreInitialisedOnce();
    void documentDirtyFollowsTheSession();
    void innerQuery_data();
    void innerQuery();
    void disconnectGivesEverythingBack();
    void midiRoundTripSurvivesReconnection();
    void portRefreshCallsTheHostWithoutTheOwnerLock();
};

// The application object outlives the single test, so the count would otherwise carry over from
// one test or data row to the next.
void tst_EditorConnection::init()
{
    qApp->setProperty("fixtureEntriesInitialised", 0);
}

// By now the test's local component has been released, but its deletion may still be waiting for
// the event loop, which this wait runs.
void tst_EditorConnection::cleanup()
{
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

void tst_EditorConnection::connectFlags_data()
{
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<bool>("withFlags");
    QTest::addColumn<unsigned int>("flags");
    QTest::addColumn<unsigned int>("flagsAfter");
    QTest::addColumn<HRESULT>("result");
    // The accepted rows fit a mask of 0x40: 0x41 & 0x40 = 0x40, 0x02 & 0x40 = 0, and all bits
    // leave 0x40.
    QTest::newRow("0x41 keeps 0x40") << true << true << 0x41u << 0x40u << S_OK;
    QTest::newRow("0x02 is cleared") << true << true << 0x02u << 0x00u << S_OK;
    QTest::newRow("all bits") << true << true << 0xFFFFFFFFu << 0x40u << S_OK;
    // A refused call must leave the caller's flags as they were, so 0x41 stays 0x41 and is not
    // reduced to 0x40.
    QTest::newRow("no host") << false << true << 0x41u << 0x41u << E_INVALIDARG;
    QTest::newRow("no flags") << true << false << 0u << 0u << E_INVALIDARG;
}

void tst_EditorConnection::connectFlags()
{
    QFETCH(bool, withHost);
    QFETCH(bool, withFlags);
    QFETCH(unsigned int, flags);
    QFETCH(unsigned int, flagsAfter);
    QFETCH(HRESULT, result);
    ScriptedMidiHost<> midi;
    Component component;
    // Taken after the component is made and before the connection, so a difference found later
    // comes from MPConnect.
    const long hostCount = TestLib::countOf(hostUnknown(midi.host));
    QCOMPARE(component->MPConnect(withHost ? hostUnknown(midi.host) : nullptr, midi.output, 0, 0,
                                  withFlags ? &flags : nullptr),
             result);
    QCOMPARE(flags, flagsAfter);
    QCOMPARE(component->consoleModel() != nullptr, result == S_OK);
    // Connected, the host is held and the sink advised; refused, nothing changed.
    QCOMPARE(TestLib::countOf(hostUnknown(midi.host)) > hostCount, result == S_OK);
    // A refusal is complete: no sink may stay advised on a host that the component does not hold.
    QCOMPARE(midi.host->adviseCount(), result == S_OK ? 1 : 0);
}

void tst_EditorConnection::withoutModelNothingIsInitialised()
{
    ScriptedMidiHost<> midi;
    Component component(false);
    unsigned int flags = 0;
    // The connection fails at the missing model, after the sink was advised. E_UNEXPECTED
    // therefore does not mean that nothing happened, unlike the E_INVALIDARG of a refused
    // argument.
    QCOMPARE(component->MPConnect(hostUnknown(midi.host), midi.output, 0, 0, &flags), E_UNEXPECTED);
    // The sink is advised anyway; no proxy, no input.
    QCOMPARE(midi.host->adviseCount(), 1);
    QCOMPARE(component->portProxy(0), nullptr);
    QVERIFY(!component->eventFilter()->isEnabled());
    QCOMPARE(initialisations(), 0);
    // The list must not be marked as done either, or the plug-ins would be skipped by a later
    // attempt that does have a model.
    QVERIFY(!component->plugInList()->initialised());
}

void tst_EditorConnection::plugInsAreInitialisedOnce()
{
    ScriptedMidiHost<> midi;
    Component component;
    // A menu build before the connection finds no model: nothing is done or marked done.
    QVERIFY(!component->initialisePlugIns(nullptr));
    QCOMPARE(initialisations(), 0);
    unsigned int flags = 0;
    QCOMPARE(component->MPConnect(hostUnknown(midi.host), midi.output, 0, 0, &flags), S_OK);
    // Shows that the early call without a model did not use up the one initialisation: the
    // connection still carries it out.
    QCOMPARE(initialisations(), 1);
    QCOMPARE(component->MPDisconnect(), S_OK);
    QCOMPARE(component->MPConnect(hostUnknown(midi.host), midi.output, 0, 0, &flags), S_OK);
    // True means that the plug-ins are initialised, not that this call did it. After two
    // connections and this call the count is still 1.
    QVERIFY(component->initialisePlugIns(nullptr));
    QCOMPARE(initialisations(), 1);
}

void tst_EditorConnection::documentDirtyFollowsTheSession()
{
    ScriptedMidiHost<> midi;
    Component component;
    // Before the connection there is no session to mark.
    component->setDocumentDirty(true);
    // The mark set before the connection is dropped, not kept for later: the flag is still false
    // right after MPConnect succeeds.
    QVERIFY(!component->documentDirty());
    unsigned int flags = 0;
    QCOMPARE(component->MPConnect(hostUnknown(midi.host), midi.output, 0, 0, &flags), S_OK);
    QVERIFY(!component->documentDirty());
    component->setDocumentDirty(true);
    QVERIFY(component->documentDirty());
    // The component's flag is the session document's own.
    auto *document = CompIMPInitialise::sessionDocument(component->consoleModel());
    QVERIFY(document);
    QVERIFY(document->DSL_documentDirty());
    // Cleared through the component and read on both sides, so the document must follow in this
    // direction as well.
    component->setDocumentDirty(false);
    QVERIFY(!document->DSL_documentDirty());
    QVERIFY(!component->documentDirty());
}

void tst_EditorConnection::innerQuery_data()
{
    QTest::addColumn<V_GUID_orbix>("iid");
    QTest::addColumn<bool>("answered");
    QTest::newRow("services") << IID_IMPServices_orbix << true;
    QTest::newRow("event filter") << IID_IMPEventFilter_orbix << true;
    QTest::newRow("notification sink") << IID_IMPNotificationSink_orbix << true;
    QTest::newRow("persist stream") << kIPersistStreamIid << true;
    QTest::newRow("page specifier") << kISpecifyPropertyPagesIid << true;
}

void tst_EditorConnection::innerQuery()
{
    QFETCH(V_GUID_orbix, iid);
    QFETCH(bool, answered);
    Component component;
    IMPInitialise *own = component.component;
    // Starts as the component's own pointer, so neither null nor an aggregated object can be found
    // here unless the query wrote it.
    void *out = own;
    QCOMPARE(own->QueryInterface(iid, &out), answered ? S_OK : E_NOINTERFACE);
    QCOMPARE(out != nullptr, answered);
    if (!answered)
        return;
    // An aggregated object is counted on the component.
    QVERIFY(out != static_cast<void *>(own));
    // The creator's reference and the one from the query, both on the component, although the
    // pointer returned is another object's.
    QCOMPARE(TestLib::countOf(own), 2L);
    auto *aggregated = static_cast<IUnknown *>(out);
    void *back = nullptr;
    // The way back must lead to the very pointer the query started from. It adds a reference of
    // its own, so the count is 3 until back is released and 2 until aggregated is.
    QCOMPARE(aggregated->QueryInterface(IID_IMPInitialise_orbix, &back), S_OK);
    QCOMPARE(back, static_cast<void *>(own));
    static_cast<IUnknown *>(back)->Release();
    aggregated->Release();
    QCOMPARE(TestLib::countOf(own), 1L);
}

void tst_EditorConnection::disconnectGivesEverythingBack()
{
    ScriptedMidiHost<> midi;
    Component component;
    QCOMPARE(component->MPDisconnect(), S_OK); // not connected: nothing to do
    // The baseline before connecting. At the end the host must be back at exactly this count.
    const long hostCount = TestLib::countOf(hostUnknown(midi.host));
    unsigned int flags = 0;
    QCOMPARE(component->MPConnect(hostUnknown(midi.host), midi.output, 0, 0, &flags), S_OK);
    IMemAPI *model = component->consoleModel();
    QVERIFY(model->midiPortCount() > 0);
    QVERIFY(component->portProxy(0));
    // The model's port has to be the component's own proxy. The cast converts to the type the
    // model uses, whose address may differ from that of the whole proxy.
    QCOMPARE(model->midiPort(0), static_cast<TMIDIProxyInOut_orbix *>(component->portProxy(0)));
    QVERIFY(component->eventFilter()->isEnabled());

    // Connecting again first disconnects: one sink, one set of proxies.
    QCOMPARE(component->MPConnect(hostUnknown(midi.host), midi.output, 0, 0, &flags), S_OK);
    // Would be 2 if the second connection had left the first sink in place.
    QCOMPARE(midi.host->adviseCount(), 1);
    // The model must have been given the new proxy. Still pointing to the first one, it would use
    // an object that is on its way to deletion.
    QCOMPARE(model->midiPort(0), static_cast<TMIDIProxyInOut_orbix *>(component->portProxy(0)));

    QCOMPARE(component->MPDisconnect(), S_OK);
    QCOMPARE(midi.host->adviseCount(), 0);
    QCOMPARE(component->portProxy(0), nullptr);
    // The model's port is cleared at once, while the proxy itself is deleted later, so the model
    // does not keep a pointer to it in between.
    QCOMPARE(model->midiPort(0), nullptr);
    QVERIFY(!component->eventFilter()->isEnabled());
    // On the GUI thread the proxies go at the outermost tick, and with them their hold on
    // the host.
    QVERIFY(TestLib::countOf(hostUnknown(midi.host)) > hostCount);
    // Deferred deletions normally wait for the event loop, which does not run in the middle of a
    // test function, so they are delivered here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(TestLib::countOf(hostUnknown(midi.host)), hostCount);
    // The model stays until the component goes.
    QCOMPARE(component->consoleModel(), model);
}

void tst_EditorConnection::midiRoundTripSurvivesReconnection()
{
    // Taken from the catalogue by name, so the test does not depend on the module's number.
    const int fade = CConsoleCatalogue_orbix::instance().block(QStringLiteral("kMixFadeTime"))->moduleId;
    constexpr int kFadeTime = 1;
    ScriptedMidiHost<> midi;
    CSimulatedConsole_orbix console;
    CHostMidiThread_orbix input;
    // Joins the simulated console to both directions: what the component sends to the output
    // reaches the console, and the console's replies come in through the input thread.
    CHostConsoleLink_orbix link(console, *midi.output, kOutARef, input, kInARef);
    Component component;
    // The input and output ports are chosen before the first connection and not again, so the
    // second one has to work with the same settings.
    component->preferences()->setValue(8, kInA.toString());
    component->preferences()->setValue(9, kOutA.toString());
    // Incoming MIDI goes to the component's filter. It is set once for both connections, so the
    // filter must remain the same object while disconnected.
    input.setFilter(component->eventFilter());

    unsigned int flags = 0;
    for (int connection = 0; connection < 2; ++connection) {
        QCOMPARE(component->MPConnect(hostUnknown(midi.host), midi.output, 0, 0, &flags), S_OK);
        IMemAPI *model = component->consoleModel();
        QCOMPARE(model->hostSyncRequest(0, true, 0, 0, 0), S_OK);
        // Going online takes an exchange of messages with the console, so bit 0 of the state is
        // waited for before values are sent.
        QTRY_VERIFY(model->onlineState() & 1);
        // An edit reaches the console; a change at the console reaches the model.
        const int value = 2000 + connection;
        // The value is 2000 in the first pass and 2001 in the second, so a value left from before
        // the reconnection cannot satisfy the check.
        QCOMPARE(model->setValue(fade, kFadeTime, 5, value, IMemAPI::editToken(0), 1), S_OK);
        QTRY_COMPARE(console.value(fade, kFadeTime, 5), value);
        // Uses index 6 and value + 100, so what arrives at the model, 2100 and then 2101, cannot
        // be the edit just sent at index 5.
        QCOMPARE(console.setValue(fade, kFadeTime, 6, value + 100), S_OK);
        QTRY_COMPARE(model->getValue(fade, kFadeTime, 6, 0, 0), value + 100);
        QCOMPARE(component->MPDisconnect(), S_OK);
    }
    // The component is destroyed before the input thread, which was declared earlier. Without
    // this, the thread would be left with a filter that no longer exists.
    input.setFilter(nullptr);
}

void tst_EditorConnection::portRefreshCallsTheHostWithoutTheOwnerLock()
{
    ScriptedMidiHost<ProbingHost> midi;
    Component component;
    unsigned int flags = 0;
    // Connects while probed is still null, so port listings made by the connection itself are not
    // counted.
    QCOMPARE(component->MPConnect(hostUnknown(midi.host), midi.output, 0, 0, &flags), S_OK);
    midi.host->probed = component.component;
    component->refreshPortInformation();
    // Turns the asking off before the joins, so no new thread is added to the list and the
    // disconnection at the end cannot start one.
    midi.host->probed = nullptr;
    midi.host->joinAskers();
    // Both checks are needed: if the refresh never called the host, blocked would be 0 as well,
    // and only answered shows that the question was really put.
    QCOMPARE(midi.host->blocked, 0);
    QVERIFY(midi.host->answered > 0);
}

QTEST_MAIN(tst_EditorConnection)
#include "tst_editorconnection.moc"

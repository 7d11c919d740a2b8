// The host services and the notification sink: the console model's answers and the
// editor's fallbacks, the port refresh on a port change (also posted from another
// thread), and how both sit in the component.
#include <comcount.h>
#include <fakememapi.h>
#include <scriptedmidihost.h>

#include <compimpinitialise.h>
#include <compimpnotificationsink.h>
#include <compimpservices.h>

#include <appserver.h>
#include <combasics.h>

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <thread>

using namespace TestLib;
using Call = CHostObject_orbix::ConnectionCall;

namespace {

// Plays the console model for these tests: the result fields are set before a call, and the
// recorded requests, cancels and notifications are read after it. Nothing locks the fields, so
// they are read and written from the test's own thread.
class HostModel : public FakeMemAPI
{
public:
    // Keeps the arguments in the order of this signature, with the bool as 0 or 1, so a test can
    // compare a whole request as one list of five numbers.
    HRESULT hostSyncRequest(int request, bool allLibraries, int option, int mode, int reserved) override
    {
        syncRequests.append({request, int(allLibraries), option, mode, reserved});
        return syncResult;
    }
    HRESULT hostSyncOptions(int *first, unsigned short **choices, int *third, bool *fourth, int *fifth) override
    {
        // Writes all five outputs or none; one null pointer is enough to leave the rest untouched.
        // S_FALSE passes SUCCEEDED and so writes too. With writesBeforeFailing set, a failing
        // answer still leaves an allocated string behind, which the caller has to free.
        if (first && choices && third && fourth && fifth && (writesBeforeFailing || SUCCEEDED(optionsResult))) {
            *first = 5;
            *choices = CreateOLEString(QStringLiteral("Model"));
            *third = 6;
            *fourth = true;
            *fifth = 7;
        }
        return optionsResult;
    }
    HRESULT hostSyncCancel() override
    {
        ++cancels;
        return S_OK;
    }
    HRESULT hostNotification(const void *notification) override
    {
        // Keeps the address, not the bytes: a test can check that the very same record was passed
        // on, but must not read through the pointer once the record is gone.
        notifications.append(notification);
        // A success code that is neither S_OK nor S_FALSE, so a test can tell that the model's own
        // answer came back unchanged.
        return 42;
    }
    int onlineState() override { return online; }

    QList<QList<int>> syncRequests;
    HRESULT syncResult = S_OK;
    // By default the model declines, which sends the services to their fallback values.
    HRESULT optionsResult = E_NOTIMPL;
    bool writesBeforeFailing = false;
    int cancels = 0;
    QList<const void *> notifications;
    int online = 0;
};

// Takes over the string: copies it up to its terminating zero, then frees it, so each returned
// BSTR may be passed in only once. Null gives a null QString, which compares equal to an empty
// one; freeing null does nothing.
QString takeString(BSTR text)
{
    const QString out = text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
    std::free(text);
    return out;
}

// A notification record: the event id, then the host's own bytes.
struct Notification
{
    // The member initialiser has zeroed the whole array before this body runs, so the bytes behind
    // the id are always zero. The id has to fit into the 32 bytes.
    explicit Notification(const V_GUID_orbix &id) { std::memcpy(bytes, id.bytes, sizeof id.bytes); }
    unsigned char bytes[32] = {};
};

} // namespace

Q_DECLARE_METATYPE(HRESULT *)

class tst_HostServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void servicesWithoutModel();
    void synchronisationGoesToTheModel();
    void syncOptions_data();
    void syncOptions();
    void statusIcons();
    void notifications_data();
    void notifications();
    void portChangeRefreshesEveryProxyInOrder();
    void portChangeFromWorkerThread_data();
    void portChangeFromWorkerThread();
    void portChangePostedWhileTheComponentGoes();
    void aggregatedObjectsAnswerThroughTheComponent_data();
    void aggregatedObjectsAnswerThroughTheComponent();

private:
    // Held from initTestCase to cleanupTestCase. The tests that wait for a usage count of 1 rely
    // on it: this one reference is what remains once a component is gone.
    CAppServer_orbix *m_server = nullptr;
};

void tst_HostServices::initTestCase()
{
    // Posted refreshes need the marshalling dispatcher.
    m_server = CAppServer_orbix::Instance();
}

void tst_HostServices::cleanupTestCase()
{
    m_server->release();
}

void tst_HostServices::servicesWithoutModel()
{
    MidiOwner owner;
    // The first pass has no component at all, the second has one without a model. The casts give
    // both entries the same type, which the list in the loop needs.
    for (IMIDIOwner_orbix *component :
         {static_cast<IMIDIOwner_orbix *>(nullptr), static_cast<IMIDIOwner_orbix *>(&owner)}) {
        auto *services = new CompIMPServices(component);
        QCOMPARE(services->MPSynchronize(true, 1, 2), E_UNEXPECTED);
        QCOMPARE(services->MPAbort(), E_UNEXPECTED);
        // Starts as null, so that in the pass where the call fails takeString gets a null pointer
        // and yields the empty string expected below.
        BSTR name = nullptr;
        // The name needs a component but no model: the number itself comes back as text, -3 as
        // "-3".
        QCOMPARE(services->MPGetItemName(-3, &name), component ? S_OK : E_UNEXPECTED);
        QCOMPARE(takeString(name), component ? QStringLiteral("-3") : QString());
        QCOMPARE(services->MPGetItemName(7, nullptr), E_UNEXPECTED);
        services->Release();
    }
}

void tst_HostServices::synchronisationGoesToTheModel()
{
    MidiOwner owner;
    HostModel model;
    owner.model = &model;
    auto *services = new CompIMPServices(&owner);
    // S_FALSE rather than the default S_OK shows that the model's result is handed through and not
    // replaced by a fixed success.
    model.syncResult = S_FALSE;
    QCOMPARE(services->MPSynchronize(true, 2, 3), S_FALSE);
    // Mode and option change places.
    QCOMPARE(model.syncRequests, (QList<QList<int>>{{0, 1, 3, 2, 0}}));
    // The model's cancel returns S_OK, yet the caller gets E_ABORT; the counter shows that the
    // model was still asked.
    QCOMPARE(services->MPAbort(), E_ABORT);
    QCOMPARE(model.cancels, 1);
    services->Release();
}

void tst_HostServices::syncOptions_data()
{
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<HRESULT>("modelResult");
    QTest::addColumn<bool>("writesBeforeFailing");
    QTest::addColumn<int>("online");
    QTest::addColumn<QList<int>>("numbers"); // first, third, fourth, fifth
    QTest::addColumn<QString>("choices");

    // Without a model the fourth output is 0 although online is 0 here too; the offline row below,
    // which has a model, expects 1. The model result in this row is not used.
    QTest::newRow("no model") << false << S_OK << false << 0 << QList<int>{1, 0, 0, 0} << "All;Current";
    QTest::newRow("model answers") << true << S_OK << false << 0 << QList<int>{5, 6, 1, 7} << "Model";
    QTest::newRow("model answers S_FALSE") << true << S_FALSE << false << 0 << QList<int>{5, 6, 1, 7} << "Model";
    QTest::newRow("not implemented, offline")
        << true << E_NOTIMPL << false << 0 << QList<int>{1, 0, 1, 0} << "All;Current";
    // Only the online state differs from the row above, and it turns the fourth output from 1 to
    // 0. The last row uses 3 to show that values other than 1 count as online as well.
    QTest::newRow("not implemented, online")
        << true << E_NOTIMPL << false << 1 << QList<int>{1, 0, 0, 0} << "All;Current";
    // The model's string is freed before the fallback replaces it.
    QTest::newRow("fails after writing") << true << E_FAIL << true << 3 << QList<int>{1, 0, 0, 0} << "All;Current";
}

void tst_HostServices::syncOptions()
{
    QFETCH(bool, withModel);
    QFETCH(HRESULT, modelResult);
    QFETCH(bool, writesBeforeFailing);
    QFETCH(int, online);
    QFETCH(QList<int>, numbers);
    QFETCH(QString, choices);
    MidiOwner owner;
    HostModel model;
    model.optionsResult = modelResult;
    model.writesBeforeFailing = writesBeforeFailing;
    model.online = online;
    if (withModel)
        owner.model = &model;
    auto *services = new CompIMPServices(&owner);
    // The numbers start at -1, a value no row expects, so an output that was never written fails
    // the comparison.
    int first = -1, third = -1, fifth = -1;
    bool fourth = false;
    BSTR text = nullptr;
    // Failure codes are negative, so the maximum turns E_FAIL or E_NOTIMPL into S_OK, because the
    // fallback counts as success, while S_FALSE (1) stays as it is.
    QCOMPARE(services->MPGetSyncOptions(&first, &text, &third, &fourth, &fifth),
             withModel ? std::max(modelResult, S_OK) : S_OK);
    QCOMPARE(QList<int>({first, third, int(fourth), fifth}), numbers);
    QCOMPARE(takeString(text), choices);
    // Null outputs are skipped.
    QCOMPARE(services->MPGetSyncOptions(nullptr, nullptr, nullptr, nullptr, nullptr) >= 0, true);
    services->Release();
}

void tst_HostServices::statusIcons()
{
    // The icons need neither a component nor a model, hence the null owner.
    auto *services = new CompIMPServices(nullptr);
    BSTR offline = nullptr;
    BSTR online = nullptr;
    QCOMPARE(services->MPGetStatusIcons(&offline, &online), S_OK);
    const QUrl offlineUrl(takeString(offline));
    const QUrl onlineUrl(takeString(online));
    QVERIFY(offlineUrl.isLocalFile());
    // Only the end of the path is compared, so the test does not depend on the directory the build
    // puts the bundle in.
    QVERIFY2(offlineUrl.path().endsWith(QStringLiteral("orbix.bundle/Contents/icon_host_off.png")),
             qPrintable(offlineUrl.toString()));
    QVERIFY2(onlineUrl.path().endsWith(QStringLiteral("orbix.bundle/Contents/icon_host_on.png")),
             qPrintable(onlineUrl.toString()));
    // The build draws both.
    QVERIFY(QFile::exists(offlineUrl.toLocalFile()));
    QVERIFY(QFile::exists(onlineUrl.toLocalFile()));
    // Each output is optional by itself. The string from the first call was already freed by
    // takeString, so the variable can be reused.
    QCOMPARE(services->MPGetStatusIcons(nullptr, &online), S_OK);
    QVERIFY(!takeString(online).isEmpty());
    QCOMPARE(services->MPGetStatusIcons(nullptr, nullptr), S_OK);
    services->Release();
}

void tst_HostServices::notifications_data()
{
    QTest::addColumn<bool>("portChange");
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<bool>("withProxy");
    QTest::addColumn<HRESULT>("result");
    QTest::addColumn<bool>("modelTold");

    QTest::newRow("other event, model") << false << true << true << HRESULT(42) << true;
    QTest::newRow("other event, no model") << false << false << true << S_FALSE << false;
    // A port change does not reach the model even when there is one. With no proxy to refresh the
    // answer is S_FALSE, with one it is S_OK.
    QTest::newRow("port change, no proxy") << true << true << false << S_FALSE << false;
    QTest::newRow("port change, proxy") << true << true << true << S_OK << false;
}

void tst_HostServices::notifications()
{
    QFETCH(bool, portChange);
    QFETCH(bool, withModel);
    QFETCH(bool, withProxy);
    QFETCH(HRESULT, result);
    QFETCH(bool, modelTold);
    ScriptedMidiHost<> midi;
    HostModel model;
    if (withModel)
        midi.owner.model = &model;
    if (withProxy)
        midi.addProxy(&model);
    auto *sink = new CompIMPNotificationSink(&midi.owner);
    // For the other event an interface id serves as the event id; all that matters is that it
    // differs from the port change id.
    const Notification record(portChange ? kMPNotificationPortsChanged : IID_IMPServices_orbix);
    QCOMPARE(sink->MPNotify(record.bytes), result);
    QCOMPARE(model.notifications, modelTold ? QList<const void *>{record.bytes} : QList<const void *>());
    // The null record is refused in every row, whether or not there is a model or a proxy.
    QCOMPARE(sink->MPNotify(nullptr), E_INVALIDARG);
    sink->Release();
}

void tst_HostServices::portChangeRefreshesEveryProxyInOrder()
{
    ScriptedMidiHost<> midi;
    FakeMemAPI model;
    const QUuid ports[2] = {kInA, kOutA};
    for (int i = 0; i < 2; ++i)
        midi.addProxy(&model)->selectPorts(ports, i);
    auto *sink = new CompIMPNotificationSink(&midi.owner);

    // Out A is gone and In A has a new reference: each proxy gives its output back, first
    // to last, and finds its input again.
    midi.host->setPorts(true, {{kOutBRef, kOutB, QStringLiteral("Out B")}});
    // Same port id, new reference 77: the proxies have to look the input up by its id, since the
    // reference they held is no longer valid.
    midi.host->setPorts(false, {{77, kInA, QStringLiteral("In A")}});
    // Drops what selecting the ports recorded, so that the list below holds only the calls of the
    // refresh.
    midi.host->clearConnectionCalls();
    // The host tells the sink through its connection point, as the component advises it.
    IConnectionPoint *point = nullptr;
    auto *container = static_cast<IConnectionPointContainer *>(midi.host);
    QCOMPARE(container->FindConnectionPoint(IID_IMPNotificationSink_orbix, &point), S_OK);
    std::uint32_t cookie = 0;
    QCOMPARE(point->Advise(sink, &cookie), S_OK);
    // One result for the one advised sink. This runs on the test's own thread, so the refresh is
    // done by the time the call returns and needs no event loop.
    QCOMPARE(midi.host->notifyPortsChanged(), QList<HRESULT>{S_OK});
    QCOMPARE(point->Unadvise(cookie), S_OK);
    QCOMPARE(midi.host->adviseCount(), 0);
    point->Release();

    void *client = &midi.owner;
    const QUuid component = QUuid(QStringLiteral("{A4CFC8D9-71E5-469F-BCB9-77ACEAE8D736}"));
    // The two calls differ only in their last number, and the list comparison fixes their order.
    // No call names In A: the input gets its new reference without being disconnected.
    QCOMPARE(midi.host->connectionCalls(),
             (QList<Call>{{0, kOutA, component, client, -1}, {0, kOutA, component, client, 0}}));
    for (TInputOutput_orbix *proxy : midi.owner.proxies) {
        // Index 0 is the input, which now has the new reference; index 1 is the output, where 0
        // means that no port is left.
        QCOMPARE(proxy->selectedPortRef(0), 77ul);
        QCOMPARE(proxy->selectedPortRef(1), 0ul);
    }
    sink->Release();
}

void tst_HostServices::portChangeFromWorkerThread_data()
{
    QTest::addColumn<bool>("releasedInBetween");
    QTest::newRow("sink alive") << false;
    QTest::newRow("sink released in between") << true;
}

void tst_HostServices::portChangeFromWorkerThread()
{
    QFETCH(bool, releasedInBetween);
    ScriptedMidiHost<> midi;
    FakeMemAPI model;
    const QUuid ports[2] = {kInA, kOutA};
    midi.addProxy(&model)->selectPorts(ports, 0);
    auto *sink = new CompIMPNotificationSink(&midi.owner);
    // With no outputs left, the proxy's Out A is gone, so a refresh makes exactly one connection
    // call, the one counted below.
    midi.host->setPorts(true, {});
    midi.host->clearConnectionCalls();

    HRESULT posted = S_OK;
    // The record is a temporary that dies at the end of this statement, before the posted refresh
    // runs, so the refresh cannot depend on its bytes.
    std::thread host([&] { posted = sink->MPNotify(Notification(kMPNotificationPortsChanged).bytes); });
    // Joining first makes it valid to read the result here, and proves that the call did not wait
    // for this thread, which is blocked meanwhile.
    host.join();
    // From another thread the sink only posts the refresh and says so with S_FALSE; on the test's
    // own thread it answers S_OK after doing it.
    QCOMPARE(posted, S_FALSE);
    QVERIFY(midi.host->connectionCalls().isEmpty());
    if (releasedInBetween)
        sink->Release();

    // Delivers the posted refresh now, without running an event loop. If the sink has been
    // released by then, the refresh must do nothing: 0 calls instead of 1.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(midi.host->connectionCalls().size(), releasedInBetween ? 0 : 1);
    if (!releasedInBetween)
        sink->Release();
}

void tst_HostServices::portChangePostedWhileTheComponentGoes()
{
    // The host reports a port change from its own thread and drops the component before
    // the GUI thread gets to the refresh.
    auto *component = new CompIMPInitialise;
    // The query hands out a counted reference, so the worker has two to give back: the sink's and
    // the one the component was created with.
    void *found = nullptr;
    QCOMPARE(component->QueryInterface(IID_IMPNotificationSink_orbix, &found), S_OK);
    auto *sink = static_cast<IMPNotificationSink *>(found);
    HRESULT posted = S_OK;
    std::thread host([&] {
        posted = sink->MPNotify(Notification(kMPNotificationPortsChanged).bytes);
        sink->Release();
        component->Release();
    });
    host.join();
    QCOMPARE(posted, S_FALSE);
    // The component is disposed of later, through the event loop, so the count is polled until
    // only the test's own reference remains.
    QTRY_COMPARE(m_server->usageCount(), 1l);
}

void tst_HostServices::aggregatedObjectsAnswerThroughTheComponent_data()
{
    QTest::addColumn<V_GUID_orbix>("iid");
    QTest::newRow("IMPServices") << IID_IMPServices_orbix;
    QTest::newRow("IMPEventFilter") << IID_IMPEventFilter_orbix;
    QTest::newRow("IMPNotificationSink") << IID_IMPNotificationSink_orbix;
}

void tst_HostServices::aggregatedObjectsAnswerThroughTheComponent()
{
    QFETCH(V_GUID_orbix, iid);
    auto *component = new CompIMPInitialise;
    void *out = nullptr;
    QCOMPARE(component->QueryInterface(iid, &out), S_OK);
    auto *aggregated = static_cast<IUnknown *>(out);
    // The interface belongs to a separate object inside the component, although its counting and
    // its queries go to the component.
    QVERIFY(aggregated != static_cast<IUnknown *>(component));
    // One reference from creation and one from the query. The count then goes 3 with AddRef, 4
    // with the IUnknown query, 3 after releasing that, and back to 1 after the two releases of the
    // aggregated pointer.
    QCOMPARE(TestLib::countOf(component), 2l);
    aggregated->AddRef();
    QCOMPARE(TestLib::countOf(component), 3l);
    void *outer = nullptr;
    QCOMPARE(aggregated->QueryInterface(IID_IUnknown_orbix, &outer), S_OK);
    // COM identity: asking any interface of an object for IUnknown must give the same pointer,
    // here the component's and not the aggregated object's own.
    QCOMPARE(outer, static_cast<void *>(static_cast<IMPInitialise *>(component)));
    static_cast<IUnknown *>(outer)->Release();
    aggregated->Release();
    aggregated->Release();
    QCOMPARE(TestLib::countOf(component), 1l);
    component->Release();
    // The disposal deletes the component, and with it its aggregated objects.
    QTRY_COMPARE(m_server->usageCount(), 1l);
}

// The application object is created before the tests run, which makes this thread the GUI thread
// that the posted refreshes and disposals are delivered to.
QTEST_MAIN(tst_HostServices)
#include "tst_hostservices.moc"

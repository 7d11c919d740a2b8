// A synchronisation inside the host's loop (also run under ThreadSanitizer): the server's
// own application, the console's messages reaching the model from a host event-loop
// timer, as the host delivers MIDI. While the GUI thread sits in the run, only the
// application's pump of the host's timers inside nested loops brings the console's
// answers in: the run completes, and the editor holds what the console holds.
#include "synctestsupport.h"

#include <pumpedlink.h>
#include <scriptedpromptprovider.h>

#include <appserver.h>
#include <hostloop.h>

#include <QRadioButton>
#include <QTest>

#include <mutex>

using namespace NS_Platform;
using namespace SyncTest;

namespace {

// The console's messages wait for the host's timer, on the loop's thread.
class HostTimedLink
{
public:
    HostTimedLink()
    {
        port.onWrite = [this](const QByteArray &bytes) {
            console.receive(bytes);
        };
        console.setOutput([this](const QByteArray &bytes) {
            std::lock_guard guard(m_lock);
            m_queue.append(bytes);
        });
        InstallEventLoopTimer(0, 0.001, &HostTimedLink::deliver, this, &m_timer);
    }
    ~HostTimedLink()
    {
        RemoveEventLoopTimer(m_timer);
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);
        console.setOutput(nullptr);
    }

    FakePreferences preferences;
    FakePort port;
    CSimulatedConsole_orbix console;
    CConsoleMemAPI_orbix model;
    int delivered = 0;

private:
    static void deliver(EventLoopTimerRef, void *link)
    {
        auto *self = static_cast<HostTimedLink *>(link);
        QList<QByteArray> messages;
        {
            std::lock_guard guard(self->m_lock);
            messages.swap(self->m_queue);
        }
        for (const QByteArray &bytes : std::as_const(messages)) {
            const QByteArray message = bytes.mid(1);
            self->model.midiInput(0, message.constData(), int(message.size()), true, false);
            ++self->delivered;
        }
    }

    std::mutex m_lock;
    QList<QByteArray> m_queue;
    EventLoopTimerRef m_timer = nullptr;
};

// What the posted call found; the call runs from the host's loop.
struct Run
{
    HostTimedLink *link = nullptr;
    AddOnOn *addOn = nullptr;
    bool toConsole = false;
    bool done = false;
    HRESULT executed = E_UNEXPECTED;
} run;

void synchronise(QObject *)
{
    run.link->model.setOnlineState(3);
    AskUser2SyncIEditorExtensions *dialog = run.addOn->resyncDialog(run.link->model);
    (run.toConsole ? dialog->pc2console_item : dialog->console2pc_item)->setChecked(true);
    answerDialog("ok_item");
    run.executed = dialog->execute();
    run.done = true;
}

bool runHostUntil(const std::function<bool()> &done)
{
    return RunEventLoopUntil(done, 60000);
}

} // namespace

class tst_SyncInHostLoop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(!qApp); }

    void runCompletesWhileTheGuiThreadIsInside_data()
    {
        QTest::addColumn<bool>("toConsole");
        QTest::newRow("from the console") << false;
        QTest::newRow("to the console") << true;
    }

    void runCompletesWhileTheGuiThreadIsInside()
    {
        QFETCH(bool, toConsole);
        CAppServer_orbix *server = CAppServer_orbix::Instance();
        QVERIFY(server);
        {
            NoPainting noPainting;
            AddOnOn addOn;
            HostTimedLink link;
            link.model.registerMidiPort(&link.port, &link.preferences, 0, &addOn.services);
            addOn.initialise(link.model);
            ScriptedPromptProvider prompts;
            link.model.hostSyncRequest(0, true, 0, 0, 0);
            QVERIFY(runHostUntil([&] { return link.model.onlineState() == 3; }));
            QVERIFY(runHostUntil([&] { return memoryDifferences(link.model, link.console) == 0; }));
            // The editor worked offline meanwhile.
            const int fade = moduleOf("kInputFadeTime");
            link.model.setOnlineState(2);
            link.model.setValue(fade, 1, 7, 77, IMemAPI::editToken(0), 1);
            QCOMPARE(memoryDifferences(link.model, link.console), 1);

            run = Run();
            run.link = &link;
            run.addOn = &addOn;
            run.toConsole = toConsole;
            const int deliveredBefore = link.delivered;
            CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, synchronise));
            QVERIFY(runHostUntil([] { return run.done; }));
            QCOMPARE(run.executed, S_OK);
            // No failure: a console answer that had not come in time would have said so.
            QVERIFY(prompts.prompts.isEmpty());
            // Every block's answer came in through the host's timer.
            QVERIFY(link.delivered > deliveredBefore);
            QVERIFY(runHostUntil([&] { return memoryDifferences(link.model, link.console) == 0; }));
            QCOMPARE(link.console.value(fade, 1, 7), toConsole ? 77 : 0);
            QCOMPARE(link.model.onlineState(), 3);
        }
        server->release();
        QVERIFY(runHostUntil([] { return qApp == nullptr; }));
        QCOMPARE(InstalledEventLoopTimerCount(), 0);
    }
};

QTEST_APPLESS_MAIN(tst_SyncInHostLoop)
#include "tst_syncinhostloop.moc"

// The window base with a fake console model: the model is attached once (the widget tree
// bound by default), delivery stops when the window goes (before the window class is torn
// down), what the window learns of its plug-in object, and the window interface's
// defaults.
#include <teditorwindow_orbix.h>

#include <fakeclientservices.h>
#include <fakememapi.h>

#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Order log shared by the tests: FakeModel adds an entry on a stop and ProbeWindow one in its
// destructor. It has no lock of its own, so append to it on the test's thread only, and clear it
// before the steps whose order is compared.
QStringList events;
// Atomic because the pump thread raises it while the test's thread resets and reads it.
std::atomic<int> lateReports{0};

// Delivers reports to its subscribers, from any thread, under its own lock: once
// stopDelivery has returned, no report reaches the receiver.
class FakeModel : public TestLib::FakeMemAPI
{
public:
    // Waits for a running deliverAll, which holds the same mutex while it calls the reports. Hence
    // no report for this receiver can be under way or start once this returns. A receiver that
    // never subscribed is still counted, since erasing a missing key does nothing.
    void stopDelivery(QObject *receiver) override
    {
        std::lock_guard lock(m_mutex);
        m_subscribers.erase(receiver);
        ++m_stops[receiver];
        if (m_logStops)
            events.append(QStringLiteral("stopDelivery"));
    }

    // One report per receiver: a second subscription replaces the first.
    void subscribe(QObject *receiver, std::function<void()> report)
    {
        std::lock_guard lock(m_mutex);
        m_subscribers[receiver] = std::move(report);
    }

    // Runs each report with the mutex held and returns how many subscribers there were, so 0 means
    // nobody is attached. The mutex is not recursive: a report must not call subscribe,
    // stopDelivery or stopsFor.
    int deliverAll()
    {
        std::lock_guard lock(m_mutex);
        for (auto &subscriber : m_subscribers)
            subscriber.second();
        return int(m_subscribers.size());
    }

    // The pointer serves as a map key and is never dereferenced, so a test may ask about a window
    // already deleted. An unknown receiver gives 0.
    int stopsFor(QObject *receiver)
    {
        std::lock_guard lock(m_mutex);
        return m_stops[receiver];
    }

    // Records the call instead of binding, so a test can compare the root, the element and the
    // number of calls.
    HRESULT bindWidgetTree(QObject *root, int element) override
    {
        bindings.append({root, element});
        return S_OK;
    }

    bool m_logStops = true;
    QList<QPair<QObject *, int>> bindings;

private:
    std::mutex m_mutex;
    std::map<QObject *, std::function<void()>> m_subscribers;
    std::map<QObject *, int> m_stops;
};

class ProbeForm : public QWidget
{
public:
    explicit ProbeForm(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
};

// Replaces the default attach with a subscription to FakeModel, and counts attaches and reports so
// the tests can see when delivery begins and ends.
class ProbeWindow : public TEditorWindow_orbix<ProbeForm>
{
public:
    explicit ProbeWindow(const TEditorWindowContext_orbix &context = {}, QWidget *parent = nullptr)
        : TEditorWindow_orbix<ProbeForm>(context, parent)
    {
    }
    ~ProbeWindow() override
    {
        // Runs before the base destructor. The flag is written without the model's lock, so with a
        // reporting thread running, delivery must have stopped before this body is entered.
        m_alive = false;
        events.append(QStringLiteral("~ProbeWindow"));
    }

    int reports() const { return m_reports.load(); }

    int attached = 0;
    bool failAttach = false;

protected:
    // The subscribed lambda holds a bare this, so the subscription must not outlive the window;
    // stopDelivery is what ends it.
    void attachModel(IMemAPI *model) override
    {
        if (auto *fake = dynamic_cast<FakeModel *>(model)) {
            fake->subscribe(this, [this] {
                // Read under the model's lock, written by the destructor.
                if (!m_alive)
                    ++lateReports;
                // Atomic, as the model's thread counts here while the test's thread polls
                // reports().
                ++m_reports;
            });
        }
        // Fails half-way, with a subscription made.
        if (failAttach)
            throw std::runtime_error("cannot bind");
        // Reached only when the attach went through, so a failed attempt leaves the count as it
        // was.
        ++attached;
    }

private:
    bool m_alive = true;
    std::atomic<int> m_reports{0};
};

using ProbeDialog = TEditorWindow_orbix<QDialog>;

// A window that keeps the default attach.
using PlainWindow = TEditorWindow_orbix<ProbeForm>;

// Only its address matters to the windows.
class OwnerStandIn : public IGenericEditorPluginInterface_orbix, public IAddOnOwner_orbix
{
public:
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    // Never deletes: the tests keep the owner on the stack, and the constant count leaves its
    // lifetime to them.
    ULONG Release() override { return 1; }
    HRESULT initialise(IMemAPI *, IClientServices *) override { return S_OK; }
    HRESULT reserved() override { return S_OK; }
    int getEntryCount(HRESULT *) override { return 0; }
    TAddOnEntry *getEntry(int, HRESULT *) override { return nullptr; }
    HRESULT freeEntry(TAddOnEntry *) override { return E_FAIL; }
    QWidget *createEditor(int, HRESULT *) override { return nullptr; }
    IEditorExtensions_orbix *getEditorExtensions(QWidget *, HRESULT *) override { return nullptr; }
    IGenericEditorPluginInterface_orbix *addOnInterface() override { return this; }
    // Reads the field at each call, so services set after a window was made are seen by the next
    // query.
    IClientServices *clientServices() const override { return services; }

    IClientServices *services = nullptr;
};

} // namespace

class tst_EditorWindow : public QObject
{
    Q_OBJECT

private slots:
    void modelIsAttachedOnce();
    void defaultAttachBindsTheTree();
    void windowKnowsWhatItWasMadeFor();
    void windowCountsAsAliveUntilGone();
    void deliveryStopsWhenTheWindowGoes_data();
    void deliveryStopsWhenTheWindowGoes();
    void reportsNeverReachADyingWindow();
    void getAddOn();
    void privateDataDefaults();
    void executeAndClose();
    void faultInAttachBecomesResult();
};

void tst_EditorWindow::modelIsAttachedOnce()
{
    // Both models are declared before the window and so are destroyed after it, which lets the
    // dying window still call stopDelivery on them.
    FakeModel first;
    FakeModel second;
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>({}));
    QCOMPARE(window->getMemAPI(), nullptr);
    QCOMPARE(window->setMemAPI(&first), S_OK);
    // Giving the same model again succeeds without a second attach or a stop.
    QCOMPARE(window->setMemAPI(&first), S_OK);
    QCOMPARE(window->attached, 1);
    QCOMPARE(window->getMemAPI(), &first);
    QCOMPARE(first.stopsFor(window.get()), 0);
    // Moved to another model: the first stops delivering at once.
    QCOMPARE(window->setMemAPI(&second), S_OK);
    QCOMPARE(window->attached, 2);
    QCOMPARE(first.stopsFor(window.get()), 1);
    QCOMPARE(window->getMemAPI(), &second);
    // The address is kept because the stop counts are looked up after the window is gone. The
    // first model must stay at 1: it was stopped at the move and is not told again.
    QObject *key = window.get();
    window.reset();
    QCOMPARE(first.stopsFor(key), 1);
    QCOMPARE(second.stopsFor(key), 1);
}

void tst_EditorWindow::defaultAttachBindsTheTree()
{
    FakeModel model;
    std::unique_ptr<PlainWindow> window(newEditorWindow<PlainWindow>({}));
    QCOMPARE(window->setMemAPI(&model), S_OK);
    QCOMPARE(window->setMemAPI(&model), S_OK);
    // One call is expected for the two setMemAPI calls, with the window itself as root and element
    // 0.
    const QList<QPair<QObject *, int>> once{{window.get(), 0}};
    QCOMPARE(model.bindings, once);
    // A window with its own attach binds nothing behind its back.
    std::unique_ptr<ProbeWindow> own(newEditorWindow<ProbeWindow>({}));
    QCOMPARE(own->setMemAPI(&model), S_OK);
    QCOMPARE(model.bindings, once);
}

void tst_EditorWindow::windowKnowsWhatItWasMadeFor()
{
    TestLib::FakeClientServices services;
    OwnerStandIn owner;
    const TAddOnEntryRow_orbix row{.caption = "Probe", .windowId = 4};
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>({.owner = &owner, .windowId = 4, .entry = &row}));
    QCOMPARE(window->owner(), &owner);
    QCOMPARE(window->windowId(), 4);
    // The window hands back the very row it was given, compared by address, so the row has to
    // outlive the window.
    QCOMPARE(window->entry(), &row);
    // The services are asked for when needed: kept after the window was made, they count.
    QCOMPARE(window->clientServices(), nullptr);
    owner.services = &services;
    QCOMPARE(window->clientServices(), &services);

    std::unique_ptr<ProbeWindow> orphan(newEditorWindow<ProbeWindow>({}));
    QCOMPARE(orphan->clientServices(), nullptr);
    QCOMPARE(orphan->entry(), nullptr);
}

void tst_EditorWindow::windowCountsAsAliveUntilGone()
{
    // The library stays while this is not zero.
    const long before = NSAddOnFrame::liveObjects();
    QPointer<ProbeWindow> window = newEditorWindow<ProbeWindow>({});
    QCOMPARE(NSAddOnFrame::liveObjects(), before + 1);
    window->show();
    window->close();
    // Closed, it waits for its deferred delete: still alive.
    QCOMPARE(NSAddOnFrame::liveObjects(), before + 1);
    // The event loop has to run for the deferred delete to happen; the QPointer turns null when it
    // has.
    QTRY_VERIFY(window.isNull());
    QCOMPARE(NSAddOnFrame::liveObjects(), before);
}

void tst_EditorWindow::deliveryStopsWhenTheWindowGoes_data()
{
    QTest::addColumn<bool>("madeByFrame");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QStringList>("order");
    const QStringList early{"stopDelivery", "~ProbeWindow"};
    QTest::newRow("frame, deleted") << true << false << early;
    QTest::newRow("frame, closed") << true << true << early;
    // A window made with a plain new is stopped by the base, after its own destructor.
    QTest::newRow("plain new, deleted") << false << false << QStringList{"~ProbeWindow", "stopDelivery"};
}

void tst_EditorWindow::deliveryStopsWhenTheWindowGoes()
{
    QFETCH(bool, madeByFrame);
    QFETCH(bool, closed);
    QFETCH(QStringList, order);
    FakeModel model;
    QPointer<ProbeWindow> window = madeByFrame ? newEditorWindow<ProbeWindow>({}) : new ProbeWindow();
    QObject *key = window.data();
    window->setMemAPI(&model);
    // Drops entries left by earlier tests, so only this window's end is compared.
    events.clear();
    if (closed) {
        window->show();
        window->close();
        QTRY_VERIFY(window.isNull());
    } else {
        delete window.data();
    }
    QCOMPARE(events, order);
    // Exactly one stop on each path: a window already stopped ahead of its destructor is not
    // stopped again by the base.
    QCOMPARE(model.stopsFor(key), 1);
}

void tst_EditorWindow::reportsNeverReachADyingWindow()
{
    // The model reports from its own thread while windows come and go on this one.
    FakeModel model;
    model.m_logStops = false;
    lateReports = 0;
    std::atomic<bool> running{true};
    std::thread pump([&] {
        while (running.load())
            model.deliverAll();
    });
    // Collected in a flag rather than checked in the loop: a failing QVERIFY returns at once, and
    // destroying the still joinable thread would end the program.
    bool everyWindowReached = true;
    for (int i = 0; i < 300; ++i) {
        ProbeWindow *window = newEditorWindow<ProbeWindow>({});
        window->setMemAPI(&model);
        // Reports are flowing when the window goes.
        const QDeadlineTimer deadline(5000);
        // Waits until the pump has reached this window, so the delete below competes with live
        // delivery. The limit of five seconds keeps a silent model from hanging the test.
        while (window->reports() == 0 && !deadline.hasExpired())
            std::this_thread::yield();
        everyWindowReached = everyWindowReached && window->reports() > 0;
        delete window;
    }
    running = false;
    // Joined before the checks, which may return early, and before the model the thread uses is
    // destroyed.
    pump.join();
    QVERIFY(everyWindowReached);
    QCOMPARE(lateReports.load(), 0);
}

void tst_EditorWindow::getAddOn()
{
    OwnerStandIn owner;
    std::unique_ptr<ProbeWindow> owned(newEditorWindow<ProbeWindow>({.owner = &owner}));
    IGenericEditorPluginInterface_orbix *found = nullptr;
    QCOMPARE(owned->getAddOn(&found), S_OK);
    QCOMPARE(found, &owner);
    QCOMPARE(owned->getAddOn(nullptr), E_FAIL);

    std::unique_ptr<ProbeWindow> orphan(newEditorWindow<ProbeWindow>({}));
    // Preset to a non-null value, so the null below proves that the failing call cleared it.
    found = &owner;
    QCOMPARE(orphan->getAddOn(&found), E_FAIL);
    QCOMPARE(found, nullptr);
}

void tst_EditorWindow::privateDataDefaults()
{
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>({}));
    IPersistPrivateData_orbix *persist = window.get();
    QVariant data;
    QCOMPARE(persist->savePrivateData(&data), E_NOTIMPL);
    QVERIFY(!data.isValid());
    const QVariant saved(3);
    QCOMPARE(persist->restorePrivateData(&saved), E_NOTIMPL);
    // A null argument is told apart from the missing feature: E_INVALIDARG comes before E_NOTIMPL.
    QCOMPARE(persist->savePrivateData(nullptr), E_INVALIDARG);
    QCOMPARE(persist->restorePrivateData(nullptr), E_INVALIDARG);
}

void tst_EditorWindow::executeAndClose()
{
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>({}));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->execute(), E_NOTIMPL);

    std::unique_ptr<ProbeDialog> dialog(newEditorWindow<ProbeDialog>({}));
    QVERIFY(!dialog->testAttribute(Qt::WA_DeleteOnClose));
    bool ranModally = false;
    // Queued before execute, which blocks until the dialog ends; the timer fires inside the modal
    // loop and accepts the dialog from there.
    QTimer::singleShot(0, [&] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ranModally = modal == dialog.get();
        if (modal)
            modal->accept();
    });
    QCOMPARE(dialog->execute(), S_OK);
    QVERIFY(ranModally);
    QVERIFY(!dialog->isVisible());
}

void tst_EditorWindow::faultInAttachBecomesResult()
{
    FakeModel model;
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>({}));
    window->failAttach = true;
    // The exception thrown by attachModel does not leave setMemAPI; the caller gets E_FAIL.
    QCOMPARE(window->setMemAPI(&model), E_FAIL);
    // Nothing half-attached is kept: no model, no delivery.
    QCOMPARE(window->getMemAPI(), nullptr);
    // The subscription was made before the throw, so the window has to be stopped even though the
    // attach failed.
    QCOMPARE(model.stopsFor(window.get()), 1);
    QCOMPARE(model.deliverAll(), 0);
    // The same model can be given again.
    window->failAttach = false;
    QCOMPARE(window->setMemAPI(&model), S_OK);
    // Still 1 after two attempts, as the first threw before the count. The retry attaches because
    // the failed model was not remembered as the current one.
    QCOMPARE(window->attached, 1);
    QCOMPARE(window->getMemAPI(), &model);
    QCOMPARE(model.deliverAll(), 1);
}

QTEST_MAIN(tst_EditorWindow)
#include "tst_editorwindow.moc"

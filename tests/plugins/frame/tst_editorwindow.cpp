// The window base with a fake console model: the model is attached once, delivery stops
// when the window goes (before the window class is torn down), and the window interface's
// defaults.
#include <teditorwindow_orbix.h>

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

QStringList events;
std::atomic<int> lateReports{0};

// Delivers reports to its subscribers, from any thread, under its own lock: once
// stopDelivery has returned, no report reaches the receiver.
class FakeModel : public TestLib::FakeMemAPI
{
public:
    void stopDelivery(QObject *receiver) override
    {
        std::lock_guard lock(m_mutex);
        m_subscribers.erase(receiver);
        ++m_stops[receiver];
        if (m_logStops)
            events.append(QStringLiteral("stopDelivery"));
    }

    void subscribe(QObject *receiver, std::function<void()> report)
    {
        std::lock_guard lock(m_mutex);
        m_subscribers[receiver] = std::move(report);
    }

    int deliverAll()
    {
        std::lock_guard lock(m_mutex);
        for (auto &subscriber : m_subscribers)
            subscriber.second();
        return int(m_subscribers.size());
    }

    int stopsFor(QObject *receiver)
    {
        std::lock_guard lock(m_mutex);
        return m_stops[receiver];
    }

    bool m_logStops = true;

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

class ProbeWindow : public TEditorWindow_orbix<ProbeForm>
{
public:
    explicit ProbeWindow(IGenericEditorPluginInterface_orbix *owner, QWidget *parent = nullptr)
        : TEditorWindow_orbix<ProbeForm>(owner, parent)
    {
    }
    ~ProbeWindow() override
    {
        m_alive = false;
        events.append(QStringLiteral("~ProbeWindow"));
    }

    int reports() const { return m_reports.load(); }

    int attached = 0;
    bool failAttach = false;

protected:
    void attachModel(IMemAPI *model) override
    {
        if (failAttach)
            throw std::runtime_error("cannot bind");
        ++attached;
        if (auto *fake = dynamic_cast<FakeModel *>(model)) {
            fake->subscribe(this, [this] {
                // Read under the model's lock, written by the destructor.
                if (!m_alive)
                    ++lateReports;
                ++m_reports;
            });
        }
    }

private:
    bool m_alive = true;
    std::atomic<int> m_reports{0};
};

using ProbeDialog = TEditorWindow_orbix<QDialog>;

// Only its address matters to the windows.
class OwnerStandIn : public IGenericEditorPluginInterface_orbix
{
public:
    HRESULT QueryInterface(REFIID, void **) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT initialise(IMemAPI *, IClientServices *) override { return S_OK; }
    HRESULT reserved() override { return S_OK; }
    int getEntryCount(HRESULT *) override { return 0; }
    TAddOnEntry *getEntry(int, HRESULT *) override { return nullptr; }
    HRESULT freeEntry(TAddOnEntry *) override { return E_FAIL; }
    QWidget *createEditor(int, HRESULT *) override { return nullptr; }
    IEditorExtensions_orbix *getEditorExtensions(QWidget *, HRESULT *) override { return nullptr; }
};

} // namespace

class tst_EditorWindow : public QObject
{
    Q_OBJECT

private slots:
    void modelIsAttachedOnce();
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
    FakeModel first;
    FakeModel second;
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>(nullptr));
    QCOMPARE(window->getMemAPI(), nullptr);
    QCOMPARE(window->setMemAPI(&first), S_OK);
    QCOMPARE(window->setMemAPI(&first), S_OK);
    QCOMPARE(window->attached, 1);
    QCOMPARE(window->getMemAPI(), &first);
    QCOMPARE(first.stopsFor(window.get()), 0);
    // Moved to another model: the first stops delivering at once.
    QCOMPARE(window->setMemAPI(&second), S_OK);
    QCOMPARE(window->attached, 2);
    QCOMPARE(first.stopsFor(window.get()), 1);
    QCOMPARE(window->getMemAPI(), &second);
    QObject *key = window.get();
    window.reset();
    QCOMPARE(first.stopsFor(key), 1);
    QCOMPARE(second.stopsFor(key), 1);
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
    QPointer<ProbeWindow> window = madeByFrame ? newEditorWindow<ProbeWindow>(nullptr) : new ProbeWindow(nullptr);
    QObject *key = window.data();
    window->setMemAPI(&model);
    events.clear();
    if (closed) {
        window->show();
        window->close();
        QTRY_VERIFY(window.isNull());
    } else {
        delete window.data();
    }
    QCOMPARE(events, order);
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
    bool everyWindowReached = true;
    for (int i = 0; i < 300; ++i) {
        ProbeWindow *window = newEditorWindow<ProbeWindow>(nullptr);
        window->setMemAPI(&model);
        // Reports are flowing when the window goes.
        const QDeadlineTimer deadline(5000);
        while (window->reports() == 0 && !deadline.hasExpired())
            std::this_thread::yield();
        everyWindowReached = everyWindowReached && window->reports() > 0;
        delete window;
    }
    running = false;
    pump.join();
    QVERIFY(everyWindowReached);
    QCOMPARE(lateReports.load(), 0);
}

void tst_EditorWindow::getAddOn()
{
    OwnerStandIn owner;
    std::unique_ptr<ProbeWindow> owned(newEditorWindow<ProbeWindow>(&owner));
    IGenericEditorPluginInterface_orbix *found = nullptr;
    QCOMPARE(owned->getAddOn(&found), S_OK);
    QCOMPARE(found, &owner);
    QCOMPARE(owned->getAddOn(nullptr), E_FAIL);

    std::unique_ptr<ProbeWindow> orphan(newEditorWindow<ProbeWindow>(nullptr));
    found = &owner;
    QCOMPARE(orphan->getAddOn(&found), E_FAIL);
    QCOMPARE(found, nullptr);
}

void tst_EditorWindow::privateDataDefaults()
{
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>(nullptr));
    IPersistPrivateData_orbix *persist = window.get();
    QVariant data;
    QCOMPARE(persist->savePrivateData(&data), E_NOTIMPL);
    QVERIFY(!data.isValid());
    const QVariant saved(3);
    QCOMPARE(persist->restorePrivateData(&saved), E_NOTIMPL);
    QCOMPARE(persist->savePrivateData(nullptr), E_INVALIDARG);
    QCOMPARE(persist->restorePrivateData(nullptr), E_INVALIDARG);
}

void tst_EditorWindow::executeAndClose()
{
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>(nullptr));
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->execute(), E_NOTIMPL);

    std::unique_ptr<ProbeDialog> dialog(newEditorWindow<ProbeDialog>(nullptr));
    QVERIFY(!dialog->testAttribute(Qt::WA_DeleteOnClose));
    bool ranModally = false;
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
    std::unique_ptr<ProbeWindow> window(newEditorWindow<ProbeWindow>(nullptr));
    window->failAttach = true;
    QCOMPARE(window->setMemAPI(&model), E_FAIL);
}

QTEST_MAIN(tst_EditorWindow)
#include "tst_editorwindow.moc"

// The console model under threads: reports arrive on the thread of the change, name
// observers still set their labels on the GUI thread, and a window being destroyed
// while another thread writes never gets a report after it stopped delivery.
#include "consoletestdoubles.h"

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <consolesysex.h>
#include <csimplenotifier.h>
#include <csimulatedconsole.h>
#include <cvaluerangeproxy.h>
#include <tdocusaveload_orbix.h>
#include <tnameobserver.h>

#include <QLabel>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace {

const int kMixFade = moduleOf("kMixFadeTime");
const int kMixName = moduleOf("kNameMixModule");
constexpr int kFadeTime = 1;
// Writes as the console's input makes them: not the editor's edits.
constexpr int kNotTheEditor = 1;

} // namespace

// Records the thread each report arrives on.
class ThreadRecorder : public QObject
{
    Q_OBJECT

public:
    std::mutex lock;
    QList<std::thread::id> threads;

public slots:
    void changed(int)
    {
        std::lock_guard guard(lock);
        threads.append(std::this_thread::get_id());
    }
};

// A window as the frame's window base makes it: it stops delivery first thing in its
// destructor, and its slots touch its own state.
class Window : public QObject
{
    Q_OBJECT

public:
    Window(IMemAPI &model, std::atomic<int> &late, const std::atomic<int> &writes,
           const QString &address = QStringLiteral("00kMixFadeTime/kFadeTime"))
        : m_model(model)
        , m_late(late)
        , m_writes(writes)
    {
        auto *control = new TestProxy(this, address);
        m_model.bindWidgetTree(this, 0);
        CSimpleNotifier_orbix::Create(model, this, address, 0, "1changed(int)", nullptr, nullptr);
        Q_UNUSED(control);
    }
    ~Window() override
    {
        m_model.stopDelivery(this);
        m_dead = true;
        // Stay dying while the console writes twice more: any report now is late.
        const int seen = m_writes;
        for (int spin = 0; m_writes < seen + 2 && spin < 1000000; ++spin)
            std::this_thread::yield();
    }

public slots:
    void changed(int value)
    {
        if (m_dead)
            ++m_late;
        m_last = value;
    }

private:
    IMemAPI &m_model;
    std::atomic<int> &m_late;
    const std::atomic<int> &m_writes;
    std::atomic<bool> m_dead{false};
    int m_last = 0;
};

enum class ProxyKind { Control, NameObserver, Notifier, ValueRange };

// Counts the reports of the proxies it receives from.
class ReportCounter : public QObject
{
    Q_OBJECT

public:
    std::atomic<int> reports{0};

public slots:
    void changed(int) { ++reports; }
};

// A control's proxy part that counts its reports.
class CountingProxy : public QObject, public TMemProxy_orbix
{
public:
    CountingProxy(QObject *parent, const QString &address, std::atomic<int> &reports)
        : QObject(parent)
        , m_reports(reports)
    {
        setNamedAddress(address);
    }
    ~CountingProxy() override { unbind(); }
    void parameterChanged(const TParameterKey &, int) override { ++m_reports; }

private:
    std::atomic<int> &m_reports;
};

class tst_ConsoleThreads : public QObject
{
    Q_OBJECT

private slots:
    void reportsArriveOnTheWritingThread();
    void nameObserverSetsLabelOnItsThread();
    void windowsDieWhileTheConsoleWrites();
    void proxiesDieWhileTheConsoleWrites_data();
    void proxiesDieWhileTheConsoleWrites();
    void dirtyFlagReadOnTheHostThread();
    void consoleInputOnThePumpThread();
    void meterClockRunsWhileWindowsDie();
};

void tst_ConsoleThreads::reportsArriveOnTheWritingThread()
{
    CConsoleMemAPI_orbix model;
    ThreadRecorder recorder;
    CSimpleNotifier_orbix::Create(model, &recorder, QStringLiteral("04kMixFadeTime/kFadeTime"), 0, "1changed(int)",
                                  nullptr, nullptr);
    std::thread::id worker;
    std::thread writer([&] {
        worker = std::this_thread::get_id();
        model.setValue(kMixFade, kFadeTime, 4, 30, IMemAPI::editToken(0), 1);
    });
    writer.join();
    model.setValue(kMixFade, kFadeTime, 4, 31, IMemAPI::editToken(0), 1);
    std::lock_guard guard(recorder.lock);
    const std::thread::id gui = std::this_thread::get_id();
    QCOMPARE(recorder.threads, (QList<std::thread::id>{gui, worker, gui}));
}

void tst_ConsoleThreads::nameObserverSetsLabelOnItsThread()
{
    CConsoleMemAPI_orbix model;
    QLabel label;
    auto *observer
        = TNameObserver_orbix::CreateAndConnect(&label, QStringLiteral("01kNameMixModule/kNameShort"), false);
    model.bindProxy(observer, 0);
    std::thread writer([&] { model.setName(kMixName, 0, 1, QStringLiteral("Keys"), IMemAPI::editToken(0), 1); });
    writer.join();
    QCOMPARE(label.text(), QStringLiteral("MIX2")); // not from the worker
    QTRY_COMPARE(label.text(), QStringLiteral("Keys"));
}

void tst_ConsoleThreads::windowsDieWhileTheConsoleWrites()
{
    CConsoleMemAPI_orbix model;
    std::atomic<bool> stop{false};
    std::atomic<int> late{0};
    std::atomic<int> writes{0};
    std::thread console([&] {
        for (int value = 0; !stop; value = (value + 1) % 100) {
            model.setValue(kMixFade, kFadeTime, 0, value, kNotTheEditor, 0);
            ++writes;
        }
    });
    for (int i = 0; i < 100; ++i)
        delete new Window(model, late, writes);
    stop = true;
    console.join();
    QCOMPARE(late.load(), 0);
}

void tst_ConsoleThreads::proxiesDieWhileTheConsoleWrites_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("control") << int(ProxyKind::Control);
    QTest::newRow("name observer") << int(ProxyKind::NameObserver);
    QTest::newRow("notifier") << int(ProxyKind::Notifier);
    QTest::newRow("value range proxy") << int(ProxyKind::ValueRange);
}

void tst_ConsoleThreads::proxiesDieWhileTheConsoleWrites()
{
    // Each kind of proxy is deleted while reports for it arrive on the console's thread:
    // its own destructor stops them before any part of it goes (ThreadSanitizer sees a
    // report racing with the destruction), and none reaches it afterwards.
    QFETCH(int, kind);
    CConsoleMemAPI_orbix model;
    std::atomic<bool> stop{false};
    std::thread console([&] {
        for (int value = 0; !stop; value = (value + 1) % 100) {
            model.setValue(kMixFade, kFadeTime, 1, value, kNotTheEditor, 0);
            model.setName(kMixName, 0, 1, QString::number(value), kNotTheEditor, 0);
        }
    });
    QObject window;
    ReportCounter counter;
    int reached = 0;
    for (int i = 0; i < 200; ++i) {
        const int before = counter.reports;
        QObject *proxy = nullptr;
        switch (ProxyKind(kind)) {
        case ProxyKind::Control:
            proxy = new CountingProxy(&window, QStringLiteral("01kMixFadeTime/kFadeTime"), counter.reports);
            model.bindWidgetTree(&window, 0);
            break;
        case ProxyKind::NameObserver:
            proxy
                = TNameObserver_orbix::CreateAndConnect(&window, QStringLiteral("01kNameMixModule/kNameShort"), false);
            model.bindWidgetTree(&window, 0);
            break;
        case ProxyKind::Notifier:
            proxy = CSimpleNotifier_orbix::Create(model, &counter, QStringLiteral("01kMixFadeTime/kFadeTime"), 0,
                                                  "1changed(int)", nullptr, nullptr);
            break;
        case ProxyKind::ValueRange:
            proxy = CSimpleNotifier_orbix::Create(model, &counter, QStringLiteral("01kMixFadeTime/kFadeTime"), 0,
                                                  "1changed(int)", new CValueRangeProxy_orbix(&window), nullptr);
            break;
        }
        QVERIFY(proxy);
        // Reports are flowing when it goes (a name observer's reach the label later).
        for (int spin = 0; counter.reports < before + 2 && spin < 1000000 && kind != int(ProxyKind::NameObserver);
             ++spin)
            std::this_thread::yield();
        reached += counter.reports >= before + 2 ? 1 : 0;
        delete proxy;
    }
    const int afterLast = counter.reports;
    for (int spin = 0; spin < 1000; ++spin)
        std::this_thread::yield();
    stop = true;
    console.join();
    QCoreApplication::processEvents(); // the observers' last posted names find them gone
    QCOMPARE(counter.reports.load(), afterLast);
    if (kind != int(ProxyKind::NameObserver))
        QCOMPARE(reached, 200);
}

void tst_ConsoleThreads::dirtyFlagReadOnTheHostThread()
{
    // The user's edits mark the session on the GUI thread while the host asks for the
    // flag on its own.
    CConsoleMemAPI_orbix model;
    auto *document = dynamic_cast<NS_Utilities::TDocuSaveLoad_orbix *>(model.documentObject());
    QVERIFY(document);
    QVERIFY(!document->DSL_documentDirty());
    std::atomic<bool> stop{false};
    std::atomic<bool> seenDirty{false};
    std::thread host([&] {
        while (!stop) {
            if (document->DSL_documentDirty())
                seenDirty = true;
        }
    });
    for (int value = 1; value <= 200; ++value) {
        model.setValue(kMixFade, kFadeTime, 2, value, IMemAPI::editToken(0), 1);
        document->m_dirty = false;
    }
    model.setValue(kMixFade, kFadeTime, 2, 0, IMemAPI::editToken(0), 1);
    QTRY_VERIFY(seenDirty.load());
    stop = true;
    host.join();
    QVERIFY(document->DSL_documentDirty());
}

void tst_ConsoleThreads::consoleInputOnThePumpThread()
{
    // The host's path: the editor writes on the GUI thread, the console's messages come
    // back through the MIDI pump thread.
    CConsoleMemAPI_orbix model;
    CSimulatedConsole_orbix console;
    FakePort port;
    port.onWrite = [&](const QByteArray &bytes) {
        console.receive(bytes);
    };
    std::mutex queueLock;
    std::condition_variable queued;
    QList<QByteArray> toModel;
    bool stop = false;
    console.setOutput([&](const QByteArray &bytes) {
        std::lock_guard guard(queueLock);
        toModel.append(bytes);
        queued.notify_one();
    });
    model.registerMidiPort(&port, nullptr, 0, nullptr);
    ThreadRecorder recorder;
    CSimpleNotifier_orbix::Create(model, &recorder, QStringLiteral("07kMixFadeTime/kFadeTime"), 0, "1changed(int)",
                                  nullptr, nullptr);

    std::thread::id pumpThread;
    std::thread pump([&] {
        pumpThread = std::this_thread::get_id();
        std::unique_lock guard(queueLock);
        for (;;) {
            queued.wait(guard, [&] { return stop || !toModel.isEmpty(); });
            if (toModel.isEmpty())
                return;
            const QByteArray bytes = toModel.takeFirst().mid(1);
            guard.unlock();
            model.midiInput(0, bytes.constData(), int(bytes.size()), true, false);
            guard.lock();
        }
    });
    model.hostSyncRequest(0, true, 0, 0, 0);
    QTRY_COMPARE(model.isConnected(), 1);
    for (int value = 1; value <= 50; ++value) {
        model.setValue(kMixFade, kFadeTime, value % 7, value, IMemAPI::editToken(0), 1);
        console.setValue(kMixFade, kFadeTime, 7, value);
    }
    QTRY_COMPARE(model.getValue(kMixFade, kFadeTime, 7, 0, 0), 50);
    {
        std::lock_guard guard(queueLock);
        stop = true;
        queued.notify_one();
    }
    pump.join();
    model.registerMidiPort(nullptr, nullptr, 0, nullptr);
    for (int e = 0; e < 7; ++e)
        QCOMPARE(console.value(kMixFade, kFadeTime, e), model.getValue(kMixFade, kFadeTime, e, 0, 0));
    std::lock_guard guard(recorder.lock);
    QCOMPARE(recorder.threads.size(), 51); // at binding, then every console change
    QCOMPARE(recorder.threads.first(), std::this_thread::get_id());
    QCOMPARE(recorder.threads.last(), pumpThread);
}

void tst_ConsoleThreads::meterClockRunsWhileWindowsDie()
{
    // The console's meter clock streams into the model on the console's own thread while
    // windows with meters come and go; then the editor stops it.
    FakePreferences preferences;
    preferences.values[22] = 1; // level meters on
    FakePort port;
    CSimulatedConsole_orbix console;
    CConsoleMemAPI_orbix model;
    std::atomic<int> messages{0};
    port.onWrite = [&console](const QByteArray &bytes) {
        console.receive(bytes);
    };
    console.setOutput([&](const QByteArray &bytes) {
        model.midiInput(0, bytes.constData() + 1, int(bytes.size()) - 1, true, false);
        ++messages;
    });
    model.registerMidiPort(&port, &preferences, 0, nullptr);
    TSysexMessage identity;
    identity.command = TSysexMessage::IdentityRequest;
    console.receive(CConsoleSysex_orbix::encode(identity)); // the console speaks: online
    QVERIFY(console.isMetering());

    std::atomic<int> late{0};
    for (int i = 0; i < 20; ++i) {
        auto *window = new Window(model, late, messages, QStringLiteral("05kMeterInputRaw/kMeterInPreAtt"));
        const int seen = messages;
        QTRY_VERIFY(messages > seen + 2);
        delete window; // stays dying while two more messages come
    }
    QCOMPARE(late.load(), 0);

    model.setMetering(false); // the console's clock has been joined when this returns
    QVERIFY(!console.isMetering());
    console.setOutput(nullptr);
    model.registerMidiPort(nullptr, nullptr, 0, nullptr);
}

QTEST_MAIN(tst_ConsoleThreads)
#include "tst_consolethreads.moc"

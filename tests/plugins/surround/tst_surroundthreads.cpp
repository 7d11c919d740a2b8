/*
 * Makes console reports on a second thread and checks that the open surround window stays as it
 * was until the GUI thread delivers the posted calls. The tests open a window through Fixture, set
 * values in the simulated console, pump the link from the other thread, and compare the window
 * before and after delivery. BindingProbe sits in the window's tree and notes every rebinding in a
 * Bindings, while MarshallCount watches the posted calls pass through the application's event
 * filter. The application server has to be running, since without it the calls are not posted.
 */
#include "surroundwindowsupport.h"

#include <appserveruse.h>

#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csurround_orbix.h>
#include <nsutilities.h>
#include <tmarshallevent_orbix.h>

#include <QLabel>
#include <QMap>
#include <QTest>

#include <atomic>
#include <thread>

using namespace SurroundWindowTest;

namespace {

// Counts the window's rebindings: bound with the window's tree, it reports its parameter
// at every binding. The count outlives the window.
struct Bindings
{
    std::atomic<int> count{0};
    std::atomic<int> offGuiThread{0};
    std::atomic<int> lastElement{-1};
};

// The window is the QObject parent, so it deletes the probe, and a test may create one without
// keeping the pointer.
class BindingProbe : public QObject, public TMemProxy_orbix
{
public:
    BindingProbe(QObject *window, Bindings &bindings)
        : QObject(window)
        , m_bindings(bindings)
    {
        // FE stands where other addresses have a channel in hex, as in 00kInputToMix. It is filled
        // in by the window's binding: once channel 20 is bound, the probe reports element 20.
        setNamedAddress(QStringLiteral("FEkInputSurround/kSurroundDiv"));
    }
    // Unbinding here, while the probe is still whole, keeps a late report from calling
    // parameterChanged() on a half-destroyed object.
    ~BindingProbe() override { unbind(); }

    void parameterChanged(const TParameterKey &key, int) override
    {
        if (!NS_Utilities::mainThreadRunning())
            ++m_bindings.offGuiThread;
        ++m_bindings.count;
        m_bindings.lastElement = key.index;
    }

private:
    Bindings &m_bindings;
};

// The marshalled calls delivered on the GUI thread, by receiver.
class MarshallCount : public QObject
{
public:
    // Qt runs the application's filters only for receivers living in the main thread, so the plain
    // map needs no lock.
    MarshallCount() { qApp->installEventFilter(this); }
    ~MarshallCount() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (TMarshallEvent_orbix::isMarshallType(event->type()))
            ++byReceiver[receiver];
        // False lets the event go on to its receiver; the filter only counts.
        return false;
    }

    QMap<QObject *, int> byReceiver;
};

} // namespace

// Reports that the console's thread makes reach the surround window's widgets on the GUI
// thread only (also run under ThreadSanitizer).
class tst_SurroundThreads : public QObject
{
    Q_OBJECT

private:
    // The GUI thread's dispatcher, to which the window's hops post.
    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void tenChannelChangesRebindOnce()
    {
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        // Opening may leave a change of its own pending. It has to be finished first, or it would
        // be counted with the ten below.
        QTRY_COMPARE(window->pendingChannelChanges.load(), 0);
        Bindings bindings;
        new BindingProbe(window, bindings);
        const QString leftLabel = window->left_ch_label->text();

        std::thread console([&f] {
            for (int channel = 11; channel <= 20; ++channel) {
                f.link.console.setValue(kKeySelect, kKeySelectIn, 0, channel);
                // Each value is pumped by itself, so the window gets ten separate reports and not
                // one for the last value.
                f.link.pump();
            }
        });
        console.join();
        // Nothing of the window changed on the console's thread.
        QCOMPARE(window->pendingChannelChanges.load(), 10);
        QCOMPARE(bindings.count.load(), 0);
        QCOMPARE(Fixture::boundElement(window), 0);
        QCOMPARE(window->channel_select_popup->currentRawSelection(), 0);
        QCOMPARE(window->left_ch_label->text(), leftLabel);

        MarshallCount calls;
        // One round of delivery has to settle all ten changes with a single rebinding, and to the
        // last channel, 20. Channels count from 0, hence the label CH21.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bindings.count.load(), 1);
        QCOMPARE(bindings.offGuiThread.load(), 0);
        QCOMPARE(bindings.lastElement.load(), 20);
        QCOMPARE(Fixture::boundElement(window), 20);
        QCOMPARE(window->pendingChannelChanges.load(), 0);
        QCOMPARE(window->channel_select_popup->currentRawSelection(), 20);
        QCOMPARE(window->left_ch_label->text(), QStringLiteral("CH21"));
        for (int delivered : std::as_const(calls.byReceiver))
            QCOMPARE(delivered, 1);
    }

    void consoleStateRelabelsOnTheGuiThread()
    {
        Fixture f;
        SurroundIEditorExtensions *window = f.open();
        QCoreApplication::sendPostedEvents();
        QVERIFY(!window->surround_left->isEnabled());
        QVERIFY(!window->left_bus_buttons[0]->isEnabled());
        QVERIFY(!window->pair_button->isOn());

        f.link.console.setValue(busGroup(), 0, 0, 1);
        f.link.console.setValue(busAssign(), 2, 0, 0);
        f.link.console.setValue(inputPair(), 0, 0, 1);
        f.link.console.setValue(surroundMode(), 0, 0, 3);
        f.link.pumpOnAnotherThread();
        QVERIFY(!window->surround_left->isEnabled());
        QVERIFY(!window->left_bus_buttons[0]->isEnabled());
        QVERIFY(!window->pair_button->isOn());

        QTRY_VERIFY(window->surround_left->isEnabled());
        QTRY_VERIFY(window->pair_button->isOn());
        // Bus group 1 adds eight mixes and bus 0 carries the front left, so button 0 switches mix
        // 8 + 0 + 1 = 9 of channel 00.
        QTRY_COMPARE(window->left_bus_buttons[0]->namedAddress(), QStringLiteral("00kInputToMix/kMix9On"));
        QVERIFY(window->left_bus_buttons[0]->isEnabled());
        QVERIFY(window->left_position_buttons[0]->isEnabled());
    }

    void aWindowClosedWithAChangePosted()
    {
        // Declared before the fixture, so it is still there when the fixture and whatever is left
        // of the window go.
        Bindings bindings;
        Fixture f;
        QPointer<SurroundIEditorExtensions> window = f.open();
        QTRY_COMPARE(window->pendingChannelChanges.load(), 0);
        new BindingProbe(window, bindings);
        f.link.console.setValue(kKeySelect, kKeySelectIn, 0, 7);
        f.link.console.setValue(surroundMode(), 0, 0, 2);
        f.link.pumpOnAnotherThread();
        QCOMPARE(window->pendingChannelChanges.load(), 1);
        window->close();
        // Only deferred deletions are sent, so the window dies while its change is still in the
        // queue. The next call then delivers that change, which must find no window to act on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bindings.count.load(), 0);
    }
};

QTEST_MAIN(tst_SurroundThreads)
#include "tst_surroundthreads.moc"

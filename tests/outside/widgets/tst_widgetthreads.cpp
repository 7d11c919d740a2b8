// Console changes reported on another thread: every control shows them, on the GUI
// thread only, and a control that dies while the console writes gets nothing late.
#include "widgettestsupport.h"

#include <appserver.h>
#include <appserveruse.h>
#include <ceqcurve_orbix.h>
#include <cgrid_orbix.h>
#include <cmeter_orbix.h>
#include <conoffbutton_orbix.h>
#include <consolememapi.h>
#include <cpixmapmeter_orbix.h>
#include <cpopup_orbix.h>
#include <csurround_orbix.h>
#include <ctextslider_orbix.h>
#include <cthresholdmeter_orbix.h>
#include <cthtabwidget_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <fakememapi.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QHash>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace WidgetTest;

namespace {

enum Kind { Button, Slider, Popup, Tabs };

// A bound control of the kind, on the parameter it suits, and how to read what it shows.
struct Control
{
    QWidget *widget = nullptr;
    TMemProxy_orbix *proxy = nullptr;
    std::function<int()> shown;
};

Control makeControl(Kind kind, QWidget *parent)
{
    Control c;
    switch (kind) {
    case Button: {
        auto *button = new COnOffButton_orbix(parent);
        button->setNamedAddress(QStringLiteral("07kInputFadeTime/kFadeLevelOn"));
        c = {button, button, [button] {
                 return button->isOn() ? 1 : 0;
             }};
        break;
    }
    case Slider: {
        auto *slider = new CTextSlider_orbix(parent);
        slider->setMaxValue(6000);
        slider->setRangeDiv(10);
        slider->setNamedAddress(QStringLiteral("07kInputFadeTime/kFadeTime"));
        c = {slider, slider, [slider] {
                 return slider->value();
             }};
        break;
    }
    case Popup: {
        auto *popup = new CPopup_orbix(parent);
        popup->setTableId(17);
        popup->setNamedAddress(QStringLiteral("07kPatchOutOMNIOutSrc/kPatchOut"));
        c = {popup, popup, [popup] {
                 return popup->currentRawSelection();
             }};
        break;
    }
    case Tabs: {
        auto *tabs = new CTHTabWidget_orbix(parent);
        tabs->setTitleString(QStringLiteral("HORIZONTAL;VERTICAL"));
        tabs->setNamedAddress(QStringLiteral("00kSetupPairMode/kPairMode"));
        c = {tabs, tabs, [tabs] {
                 return tabs->currentTab();
             }};
        break;
    }
    }
    return c;
}

// Counts the paints the widgets it watches are asked for, and takes them: how often a
// control paints is the point here, what it draws is the screenshot tests' business. A
// large antialiased fill (the curve's) is split by Qt's raster engine among the threads
// of Qt's pool, whose hand-over ThreadSanitizer cannot see in the uninstrumented library.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        ++paints[watched];
        return true;
    }
    QHash<QObject *, int> paints;
};

// Counts the reads of a control showing a posted report.
class CountingModel : public TestLib::FakeMemAPI
{
public:
    int getValue(int, int, int, int, int) override
    {
        ++reads;
        return value.load();
    }

    std::atomic<int> value{0};
    std::atomic<int> reads{0};
};

} // namespace

class tst_WidgetThreads : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void consoleChangeOnWorkerShows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("last");
        QTest::newRow("button") << int(Button) << 1;
        QTest::newRow("slider") << int(Slider) << 250;
        QTest::newRow("popup") << int(Popup) << 120;
        QTest::newRow("tabs") << int(Tabs) << 1;
    }

    void consoleChangeOnWorkerShows()
    {
        QFETCH(int, kind);
        QFETCH(int, last);
        CConsoleMemAPI_orbix model;
        QWidget window;
        Control control = makeControl(Kind(kind), &window);
        QCOMPARE(model.bindWidgetTree(&window, 0), S_OK);
        const TParameterKey key = control.proxy->parameterKey();
        QCOMPARE(control.shown(), 0);

        // Whatever the control announces, it announces on the GUI thread.
        std::atomic<int> offThread{0};
        std::atomic<int> announced{0};
        const auto note = [&] {
            ++announced;
            if (!NS_Utilities::mainThreadRunning())
                ++offThread;
        };
        for (const char *signature : {"toggled(bool)", "valueChanged(int)", "tabChanged(int)"}) {
            if (control.widget->metaObject()->indexOfSignal(signature) >= 0)
                QVERIFY(connect(control.widget, QByteArray("2") + signature, this, SLOT(noteAnnouncement())));
        }
        m_note = note;

        std::thread console([&] {
            for (int value = (last > 1 ? 1 : last); value <= last; ++value)
                fromConsole(model, key, value);
        });
        console.join();
        // Nothing was shown from the console's thread: it all waits for the GUI thread.
        QCOMPARE(control.shown(), 0);
        QTRY_COMPARE(control.shown(), last);
        QVERIFY(announced > 0 || kind == Popup);
        QCOMPARE(offThread.load(), 0);
        m_note = nullptr;
    }

    void burstIsOneUpdate_data() { consoleChangeOnWorkerShows_data(); }

    // A burst of reports from another thread leaves one update pending per control: it
    // shows the latest value, and a later report posts a new one.
    void burstIsOneUpdate()
    {
        QFETCH(int, kind);
        QFETCH(int, last);
        CountingModel model;
        QWidget window;
        Control control = makeControl(Kind(kind), &window);
        const TParameterKey key{1, 2, 3};
        control.proxy->attachModel(&model, &key);
        const auto burst = [&](int count, int final) {
            std::thread console([&] {
                for (int i = count - 1; i >= 0; --i) {
                    const int value = i == 0 ? final : i % 2 * last;
                    model.value = value;
                    control.proxy->parameterChanged(key, value);
                }
            });
            console.join();
        };
        burst(1000, last);
        QCOMPARE(model.reads.load(), 0);
        QTRY_COMPARE(control.shown(), last);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(model.reads.load(), 1);
        // Delivered: the next burst is shown too.
        burst(10, 0);
        QTRY_COMPARE(control.shown(), 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(model.reads.load(), 2);
    }

    // Every parameter of a window changed on a worker, 2000 reports in all: each control
    // paints once, showing the last values, the grid for all its rows.
    void burstPaintsEachControlOnce()
    {
        CConsoleMemAPI_orbix model;
        QWidget window;
        window.resize(400, 200);
        auto *grid = new CGrid_orbix(&window);
        grid->setHorCount(8);
        grid->setVerCount(3);
        grid->setBitOrder(QStringLiteral("0,7:0,1,2"));
        grid->setNamedAddress(QStringLiteral("FEkInputFadeTime/kFadeTime"));
        grid->setAutoUpdates(true);
        grid->setGeometry(QRect(QPoint(0, 0), grid->sizeHint()));
        auto *dial = new CDial_orbix(&window);
        dial->setGeometry(100, 0, 33, 31);
        dial->setNamedAddress(QStringLiteral("07kInputFadeTime/kFadeStartOffset"));
        auto *panner = new CSurround_orbix(&window);
        panner->setGeometry(150, 0, 100, 100);
        panner->setNamedAddress(QStringLiteral("FEkInputSurround"));
        auto *state = new StateDisplayWidget_orbix(&window);
        state->setGeometry(260, 0, 16, 16);
        state->setNamedAddress(QStringLiteral("00kSceneFadeTimeEnable/kFadePanMode"));
        auto *curve = new CGEQCurve_orbix(&window);
        curve->setGeometry(0, 130, 310, 60);
        curve->setNamedAddress(QStringLiteral("FEkGEQ/kGEQGain1"));
        QCOMPARE(model.bindWidgetTree(&window, 0), S_OK);
        PaintCounter counter;
        const QList<QWidget *> controls{grid, dial, panner, state, curve};
        for (QWidget *control : controls)
            control->installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        counter.paints.clear();

        const int inputFade = moduleId(u"kInputFadeTime");
        const int surround = moduleId(u"kInputSurround");
        const int surroundX = parameterNumber(u"kInputSurround", u"kSurroundX");
        const int surroundY = parameterNumber(u"kInputSurround", u"kSurroundY");
        const int sceneFade = moduleId(u"kSceneFadeTimeEnable");
        const int geq = moduleId(u"kGEQ");
        const int firstGain = parameterNumber(u"kGEQ", u"kGEQGain1");
        std::thread console([&] {
            for (int i = 0; i < 1000; ++i) {
                // Every gain of the curve's unit, the first one (its own address) last.
                fromConsole(model, {geq, firstGain + 30 - i % 31, 0}, 20 + i % 50);
                switch (i % 5) {
                case 0:
                    fromConsole(model, {inputFade, 1, i / 5 % 8}, i / 5 % 8 == 6 ? 4 : 1);
                    break;
                case 1:
                    fromConsole(model, {inputFade, 2, 7}, i);
                    break;
                case 2:
                    fromConsole(model, {surround, surroundX, 0}, i % 127 - 63);
                    break;
                case 3:
                    fromConsole(model, {surround, surroundY, 0}, 63 - i % 127);
                    break;
                default:
                    fromConsole(model, {sceneFade, 2, 0}, 1 + i % 2);
                }
            }
        });
        console.join();
        QTRY_COMPARE(dial->value(), 996);
        QTRY_VERIFY(counter.paints.size() == controls.size());
        QCoreApplication::processEvents();
        for (QWidget *control : controls)
            QCOMPARE(counter.paints.value(control), 1);
        QCOMPARE(grid->valueAt(6, 2), 1);
        QCOMPARE(grid->valueAt(5, 0), 1);
        QCOMPARE(panner->x(), 997 % 127 - 63);
        QCOMPARE(panner->y(), 63 - 998 % 127);
        QCOMPARE(state->value(), 1 + 999 % 2 - 1);
        QCOMPARE(curve->gains()[30 - 999 % 31], 20 + 999 % 50);
    }

    // Controls come and go while the console writes on its own thread: reports already
    // posted for a dead control are dropped, and none reaches it after its destructor.
    void controlsDieWhileConsoleWrites()
    {
        CConsoleMemAPI_orbix model;
        std::atomic<bool> stop{false};
        std::thread console([&] {
            for (int i = 0; !stop; ++i) {
                fromConsole(model, {moduleId(u"kInputFadeTime"), 0, 7}, i & 1);
                fromConsole(model, {moduleId(u"kInputFadeTime"), 1, 7}, i % 6000);
                fromConsole(model, {135, 0, 7}, i % 190);
                fromConsole(model, {moduleId(u"kSetupPairMode"), 0, 0}, i & 1);
            }
        });
        std::atomic<int> shown{0};
        std::atomic<int> offThread{0};
        int roundsShown = 0;
        for (int round = 0; round < 40; ++round) {
            auto *window = new QWidget;
            for (Kind kind : {Button, Slider, Popup, Tabs}) {
                Control control = makeControl(kind, window);
                if (kind == Slider)
                    QVERIFY(connect(control.widget, SIGNAL(valueChanged(int)), this, SLOT(noteAnnouncement())));
            }
            m_note = [&] {
                ++shown;
                if (!NS_Utilities::mainThreadRunning())
                    ++offThread;
            };
            auto *grid = new CGrid_orbix(window);
            grid->setHorCount(8);
            grid->setVerCount(2);
            grid->setBitOrder(QStringLiteral("0,7:0,1"));
            grid->setNamedAddress(QStringLiteral("FEkInputFadeTime/kFadeLevelOn"));
            grid->setAutoUpdates(true);
            model.bindWidgetTree(window, 0);
            // The console's changes reach the live controls, on this thread, while they
            // die: updates for them may still be queued when the window goes.
            const int before = shown;
            QTRY_VERIFY(shown > before + 1);
            ++roundsShown;
            delete window;
            m_note = nullptr;
            QCoreApplication::processEvents();
        }
        stop = true;
        console.join();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(roundsShown, 40);
        QCOMPARE(offThread.load(), 0);
    }

    // The console streams 1,000 frames to three meters from its thread: each meter paints
    // once, showing the last frame, and its peak is the burst's highest.
    void meterBurstPaintsEachMeterOnce()
    {
        CConsoleMemAPI_orbix model;
        QWidget window;
        window.resize(100, 130);
        auto *level = new CMeter_orbix(&window);
        level->setGeometry(0, 0, 11, 121);
        level->setNamedAddress(QStringLiteral("01kInputFadeTime/kFadeTime"));
        auto *picture = new CPixmapMeter_orbix(&window);
        picture->setGeometry(20, 0, 11, 75);
        picture->setnSubImages(12);
        picture->setNamedAddress(QStringLiteral("02kInputFadeTime/kFadeTime"));
        auto *threshold = new CThresholdMeter_orbix(&window);
        threshold->setGeometry(40, 0, 35, 10);
        threshold->setStateNamedAddress(QStringLiteral("FEkInputFadeTime/kFadeLevelOn"));
        threshold->setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeTime"));
        QCOMPARE(model.bindWidgetTree(&window, 0), S_OK);
        PaintCounter counter;
        const QList<QWidget *> meters{level, picture, threshold};
        for (QWidget *meter : meters)
            meter->installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        counter.paints.clear();

        const int inputFade = moduleId(u"kInputFadeTime");
        std::thread console([&] {
            for (int i = 0; i < 1000; ++i) {
                for (int element = 1; element <= 3; ++element)
                    fromConsole(model, {inputFade, 1, element}, i == 500 ? 6000 : 1000 + i);
            }
            fromConsole(model, {inputFade, 0, 3}, 1);
        });
        console.join();
        QTRY_VERIFY(CMeterBase_orbix::pendingCount() == 0 && counter.paints.size() == meters.size());
        QCoreApplication::processEvents();
        for (QWidget *meter : meters)
            QCOMPARE(counter.paints.value(meter), 1);
        QCOMPARE(level->value(), 1999);
        QCOMPARE(level->peak(), 6000);
        QCOMPARE(picture->value(), 1999);
        QVERIFY(threshold->stateOn());
    }

    // Meters re-addressed and deleted while the console streams to them: nothing reaches a
    // meter after its new address or its death, and queued ones are dropped.
    void metersReaddressedAndDyingWhileConsoleStreams()
    {
        CConsoleMemAPI_orbix model;
        const int inputFade = moduleId(u"kInputFadeTime");
        std::atomic<bool> stop{false};
        std::thread console([&] {
            for (int i = 0; !stop; ++i)
                fromConsole(model, {inputFade, 1, i % 4}, 1 + i % 6000);
        });
        for (int round = 0; round < 40; ++round) {
            auto *window = new QWidget;
            QList<CMeterBase_orbix *> meters;
            for (int element = 0; element < 4; ++element) {
                auto *meter = element % 2 ? static_cast<CMeterBase_orbix *>(new CMeter_orbix(window))
                                          : new CPixmapMeter_orbix(window);
                meter->setNamedAddress(QStringLiteral("%1kInputFadeTime/kFadeTime").arg(element, 2, 10, QChar(u'0')));
                meters.append(meter);
            }
            model.bindWidgetTree(window, 0);
            QTRY_VERIFY(meters.first()->value() > 0);
            // Away from the streamed parameters: the meter stays at its lowest.
            meters.first()->setNamedAddress(QStringLiteral("09kInputFadeTime/kFadeTime"));
            QCoreApplication::processEvents();
            QCOMPARE(meters.first()->value(), 0);
            delete window;
            QCoreApplication::processEvents();
        }
        stop = true;
        console.join();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(CMeterBase_orbix::pendingCount(), 0);
    }

public slots:
    void noteAnnouncement()
    {
        if (m_note)
            m_note();
    }

private:
    std::function<void()> m_note;
};

QTEST_MAIN(tst_WidgetThreads)
#include "tst_widgetthreads.moc"

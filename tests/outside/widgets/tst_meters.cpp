// The meters against the real console model: what a value lights, what the selector
// picks, the peak mark and its hold, what a new address drops, the pictures by value and
// category, and the threshold meter's channel.
#include "widgettestsupport.h"

#include <cmeter_orbix.h>
#include <consolememapi.h>
#include <cpixmapmeter_orbix.h>
#include <cthresholdmeter_orbix.h>

#include <QPainter>
#include <QTest>
#include <QTimer>

using namespace WidgetTest;

namespace {

const QColor kLit(40, 220, 90);
const QColor kDark(0, 0, 0);

QPixmap filled(QSize size, const QColor &colour)
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Sub-image i of category c is filled with the grey 4 * (c * count + i) + 20.
QPixmap numbered(QSize part, int count, int categories)
{
    QPixmap pixmap(part.width() * categories, part.height() * count);
    QPainter painter(&pixmap);
    for (int c = 0; c < categories; ++c) {
        for (int i = 0; i < count; ++i) {
            const int grey = 4 * (c * count + i) + 20;
            painter.fillRect(QRect(QPoint(c * part.width(), i * part.height()), part), QColor(grey, grey, grey));
        }
    }
    return pixmap;
}

QColor pixelAt(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

const int kInputFade = moduleId(u"kInputFadeTime");

} // namespace

class tst_Meters : public QObject
{
    Q_OBJECT

private slots:
    void valueLightsTheMeter_data();
    void valueLightsTheMeter();
    void blockAddressSelectsParameter();
    void stripMeterIsPostFader();
    void compressorThresholdByTable();
    void newAddressDropsTheOld();
    void peakFallsAfterASecond();
    void peakHeldWhileTheConsoleHolds();
    void pixmapMeterByValueAndCategory_data();
    void pixmapMeterByValueAndCategory();
    void thresholdMeterOnItsChannel();
};

void tst_Meters::valueLightsTheMeter_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("topLit");
    QTest::addColumn<bool>("bottomLit");

    QTest::newRow("level silent") << -1 << 0 << false << false;
    QTest::newRow("level half") << -1 << 3000 << false << true;
    QTest::newRow("level full") << -1 << 6000 << true << true;
    QTest::newRow("gain reduction half") << 101 << 3000 << true << false;
    QTest::newRow("clip off") << 2 << 0 << false << false;
    QTest::newRow("clip on") << 2 << 1 << true << true;
}

void tst_Meters::valueLightsTheMeter()
{
    QFETCH(int, selector);
    QFETCH(int, value);
    QFETCH(bool, topLit);
    QFETCH(bool, bottomLit);

    CConsoleMemAPI_orbix model;
    CMeter_orbix meter(nullptr, "meter");
    meter.resize(11, 121);
    meter.setMeterImage(filled(QSize(11, 121), kLit));
    meter.setMeterBgndImage(filled(QSize(11, 121), kDark));
    meter.setMeterSelector(selector);
    meter.setNamedAddress(QStringLiteral("05kInputFadeTime/kFadeTime"));
    QCOMPARE(model.bindWidgetTree(&meter, 0), S_OK);
    fromConsole(model, {kInputFade, 1, 5}, value);
    QCOMPARE(meter.value(), value);
    QCOMPARE(meter.maximum(), 6000);
    QCOMPARE(pixelAt(&meter, QPoint(5, 2)) == kLit, topLit);
    QCOMPARE(pixelAt(&meter, QPoint(5, 118)) == kLit, bottomLit);
}

// On an address of a block alone the selector is the parameter's number, drawn as a level.
void tst_Meters::blockAddressSelectsParameter()
{
    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *meter = new CMeter_orbix(&strip);
    meter->setMeterSelector(2);
    meter->setNamedAddress(QStringLiteral("FEkInputFadeTime"));
    QCOMPARE(meter->givenAddress(), QStringLiteral("FEkInputFadeTime"));
    QCOMPARE(meter->namedAddress(), QStringLiteral("FEkInputFadeTime/kFadeStartOffset"));
    QCOMPARE(model.bindWidgetTree(&strip, 4), S_OK);
    QCOMPARE(meter->parameterKey(), (TParameterKey{kInputFade, 2, 4}));
    fromConsole(model, {kInputFade, 2, 4}, 6000);
    QCOMPARE(meter->value(), 6000);

    // Another selector names another parameter, bound when the window binds again.
    meter->setMeterSelector(1);
    QCOMPARE(meter->namedAddress(), QStringLiteral("FEkInputFadeTime/kFadeTime"));
    QCOMPARE(meter->value(), 0);
    QCOMPARE(model.bindWidgetTree(&strip, 4), S_OK);
    QCOMPARE(meter->parameterKey(), (TParameterKey{kInputFade, 1, 4}));
    // A selector number the block does not have leaves the address as given.
    meter->setMeterSelector(9);
    QCOMPARE(meter->namedAddress(), QStringLiteral("FEkInputFadeTime"));
}

// A strip's fader meter: the input meter block with selector 3, on strip 2's left
// channel.
void tst_Meters::stripMeterIsPostFader()
{
    const int meters = moduleId(u"kMeterInputRaw");
    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *meter = new CMeter_orbix(&strip);
    meter->setMeterSelector(3);
    meter->setNamedAddress(QStringLiteral("FCkMeterInputRaw"));
    QCOMPARE(model.bindWidgetTree(&strip, 2), S_OK);
    QCOMPARE(meter->parameterKey(),
             (TParameterKey{meters, parameterNumber(u"kMeterInputRaw", u"kMeterInPostFader"), 50}));
    QCOMPARE(meter->maximum(), 4095);
}

// The compressor's threshold mark by value table 6 (-54 to 0 dB) on strip 1's right
// channel (FB bound with 0 is channel 49).
void tst_Meters::compressorThresholdByTable()
{
    const int comp = moduleId(u"kInputComp");
    const int threshold = parameterNumber(u"kInputComp", u"kCompThreshold");
    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *meter = new CThresholdMeter_orbix(&strip);
    meter->resize(30, 8);
    meter->setnSubImages(7);
    meter->setMeterThresholdTableId(6);
    meter->setStateNamedAddress(QStringLiteral("FEkInputComp/kCompOn"));
    meter->setThresholdNamedAddress(QStringLiteral("FEkInputComp/kCompThreshold"));
    meter->setNamedAddress(QStringLiteral("FBkMeterInputRaw/kMeterInCompGR"));
    QCOMPARE(model.bindWidgetTree(&strip, 0), S_OK);
    TParameterKey key;
    QVERIFY(meter->thresholdKey(&key));
    QCOMPARE(key, (TParameterKey{comp, threshold, 49}));
    fromConsole(model, {comp, threshold, 49}, 27);
    QCOMPARE(meter->thresholdFraction(), 0.5);
    fromConsole(model, {comp, threshold, 49}, 54);
    QCOMPARE(meter->thresholdFraction(), 1.0);
}

void tst_Meters::newAddressDropsTheOld()
{
    CConsoleMemAPI_orbix model;
    CMeter_orbix meter;
    meter.setNamedAddress(QStringLiteral("05kInputFadeTime/kFadeTime"));
    model.bindWidgetTree(&meter, 0);
    fromConsole(model, {kInputFade, 1, 5}, 4000);
    QCOMPARE(meter.value(), 4000);

    meter.setNamedAddress(QStringLiteral("06kInputFadeTime/kFadeTime"));
    QCOMPARE(meter.value(), 0);
    QCOMPARE(meter.peak(), 0);
    fromConsole(model, {kInputFade, 1, 5}, 5000);
    QCOMPARE(meter.value(), 0);
    model.bindWidgetTree(&meter, 0);
    fromConsole(model, {kInputFade, 1, 6}, 700);
    QCOMPARE(meter.value(), 700);

    meter.resetMeter();
    fromConsole(model, {kInputFade, 1, 6}, 800);
    QCOMPARE(meter.value(), 0);
}

// The mark stays on the highest value of the last second, then falls to the level.
void tst_Meters::peakFallsAfterASecond()
{
    CConsoleMemAPI_orbix model;
    CMeter_orbix meter;
    meter.resize(11, 121);
    meter.setNamedAddress(QStringLiteral("05kInputFadeTime/kFadeTime"));
    model.bindWidgetTree(&meter, 0);
    auto *fall = meter.findChild<QTimer *>(QStringLiteral("peakFall"));
    QVERIFY(fall);

    fromConsole(model, {kInputFade, 1, 5}, 5000);
    fromConsole(model, {kInputFade, 1, 5}, 1000);
    QCOMPARE(meter.peak(), 5000);
    QVERIFY(fall->isActive());
    QTRY_COMPARE(meter.peak(), 1000);
    // A fallen mark follows the level down.
    fromConsole(model, {kInputFade, 1, 5}, 500);
    QCOMPARE(meter.peak(), 500);
    // Gain reduction and clip meters have no mark.
    meter.setMeterSelector(CMeter_orbix::kSelectorGainReduction);
    meter.setNamedAddress(QStringLiteral("05kInputFadeTime/kFadeTime"));
    model.bindWidgetTree(&meter, 0);
    fromConsole(model, {kInputFade, 1, 5}, 5000);
    QCOMPARE(meter.peak(), 0);
}

// While the console holds peaks the mark stays; released, it falls a second later. One
// watcher of the setting serves every meter of a model.
void tst_Meters::peakHeldWhileTheConsoleHolds()
{
    const int setup = moduleId(u"kSetupMeterSetup");
    const int hold = parameterNumber(u"kSetupMeterSetup", u"kMeterSetupPeakHold");
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *first = new CMeter_orbix(&window);
    first->setNamedAddress(QStringLiteral("05kInputFadeTime/kFadeTime"));
    auto *second = new CMeter_orbix(&window);
    second->setNamedAddress(QStringLiteral("06kInputFadeTime/kFadeTime"));
    QCOMPARE(CMeter_orbix::peakHoldWatcherCount(), 0);
    model.bindWidgetTree(&window, 0);
    QCOMPARE(CMeter_orbix::peakHoldWatcherCount(), 1);

    fromConsole(model, {setup, hold, 0}, 1);
    QVERIFY(first->peakHeld());
    fromConsole(model, {kInputFade, 1, 5}, 5000);
    fromConsole(model, {kInputFade, 1, 5}, 1000);
    auto *fall = first->findChild<QTimer *>(QStringLiteral("peakFall"));
    QTRY_VERIFY(!fall->isActive());
    QCOMPARE(first->peak(), 5000);

    fromConsole(model, {setup, hold, 0}, 0);
    QVERIFY(!second->peakHeld());
    QVERIFY(fall->isActive());
    QTRY_COMPARE(first->peak(), 1000);

    delete first;
    delete second;
    QCOMPARE(CMeter_orbix::peakHoldWatcherCount(), 0);
}

void tst_Meters::pixmapMeterByValueAndCategory_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("grey");

    // 12 sub-images over 0-6000: a step is 545.45.
    QTest::newRow("lowest") << 0 << 0 << 20;
    QTest::newRow("half") << 3000 << 0 << 20 + 4 * 6;
    QTest::newRow("highest") << 6000 << 0 << 20 + 4 * 11;
    QTest::newRow("category 2") << 6000 << 2 << 20 + 4 * (2 * 12 + 11);
    // Outside the picture: nothing drawn, the erase picture shows.
    QTest::newRow("category past the picture") << 3000 << 4 << -1;
    QTest::newRow("negative category") << 3000 << -1 << -1;
}

void tst_Meters::pixmapMeterByValueAndCategory()
{
    QFETCH(int, value);
    QFETCH(int, category);
    QFETCH(int, grey);

    CConsoleMemAPI_orbix model;
    CPixmapMeter_orbix meter;
    meter.setnSubImages(12);
    meter.setnImageCategories(4);
    meter.setCombinedImage(numbered(QSize(11, 6), 12, 4));
    meter.resize(meter.sizeHint());
    QCOMPARE(meter.size(), QSize(11, 6));
    const QPixmap erase = filled(QSize(4, 4), Qt::red);
    meter.updateErasePixmap(&erase);
    meter.setNamedAddress(QStringLiteral("05kInputFadeTime/kFadeTime"));
    model.bindWidgetTree(&meter, 0);
    fromConsole(model, {kInputFade, 1, 5}, value);
    meter.setCurrentImage(category);
    QCOMPARE(pixelAt(&meter, QPoint(5, 3)), grey < 0 ? QColor(Qt::red) : QColor(grey, grey, grey));
}

// Strip 2's gate meter: its own address reaches channel 50 (FC bound with 2), and so do
// its state and threshold; grey and marked as they say.
void tst_Meters::thresholdMeterOnItsChannel()
{
    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *meter = new CThresholdMeter_orbix(&strip);
    meter->resize(35, 10);
    meter->setCombinedImage(filled(QSize(35, 10), kLit));
    meter->setThresholdLevel(6000);
    meter->setStateNamedAddress(QStringLiteral("FEkInputGate/kGateOn"));
    meter->setThresholdNamedAddress(QStringLiteral("FEkInputGate/kGateThreshold"));
    // A parameter the test can move stands in for the gate's reduction reading.
    meter->setNamedAddress(QStringLiteral("FCkInputFadeTime/kFadeTime"));
    QCOMPARE(model.bindWidgetTree(&strip, 2), S_OK);

    const int gate = moduleId(u"kInputGate");
    const int gateOn = parameterNumber(u"kInputGate", u"kGateOn");
    const int threshold = parameterNumber(u"kInputGate", u"kGateThreshold");
    TParameterKey key;
    QVERIFY(meter->stateKey(&key));
    QCOMPARE(key, (TParameterKey{gate, gateOn, 50}));
    QVERIFY(meter->thresholdKey(&key));
    QCOMPARE(key, (TParameterKey{gate, threshold, 50}));

    QVERIFY(!meter->stateOn());
    fromConsole(model, {gate, gateOn, 2}, 1);
    QVERIFY(!meter->stateOn());
    fromConsole(model, {gate, gateOn, 50}, 1);
    QVERIFY(meter->stateOn());
    fromConsole(model, {gate, threshold, 50}, 36);
    QCOMPARE(meter->thresholdFraction(), 0.5);
    fromConsole(model, {kInputFade, 1, 50}, 6000);
    QCOMPARE(meter->value(), 6000);
    QCOMPARE(pixelAt(meter, QPoint(30, 5)), kLit);
    fromConsole(model, {gate, gateOn, 50}, 0);
    const QColor grey = pixelAt(meter, QPoint(30, 5));
    QCOMPARE(grey.red(), grey.green());
    QCOMPARE(grey.green(), grey.blue());

    // Bound on another strip, everything follows.
    QCOMPARE(model.bindWidgetTree(&strip, 4), S_OK);
    QVERIFY(meter->stateKey(&key));
    QCOMPARE(key.index, 52);
}

QTEST_MAIN(tst_Meters)
#include "tst_meters.moc"

// Dials, faders and the surround panner against the real console model: what keys,
// drags and typed numbers write (and undo), the alternative on/off mode, which picture
// shows, and the panner's drag as one step holding X and Y.
#include "widgettestsupport.h"

#include <ceqcurve_orbix.h>
#include <consolememapi.h>
#include <csurround_orbix.h>
#include <cvaluecontrol_orbix.h>

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace WidgetTest;

namespace {

const int kInputFade = moduleId(u"kInputFadeTime");
const int kSurround = moduleId(u"kInputSurround");
const int kSurroundX = parameterNumber(u"kInputSurround", u"kSurroundX");
const int kSurroundY = parameterNumber(u"kInputSurround", u"kSurroundY");
constexpr int kFadeLevelOn = 0;
constexpr int kFadeTime = 1;

// n frames of 4 x 4, frame k red k.
QPixmap frames(int n)
{
    QPixmap strip(4, 4 * n);
    QPainter painter(&strip);
    for (int k = 0; k < n; ++k)
        painter.fillRect(0, 4 * k, 4, 4, QColor(k, 100, 100));
    return strip;
}

// The frame a control shows, by its red, or -1 for none.
int shownFrame(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor c = image.pixelColor(widget->width() / 2, widget->height() / 2);
    return c.alpha() == 0 ? -1 : c.red();
}

void drag(QWidget *widget, const QPoint &from, const QPoint &to, const std::function<void()> &during = {})
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    if (during)
        during();
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

// A control of the size its window gives it, bound to element of model.
template<class Control>
void bindSized(Control &control, IMemAPI &model, const QString &address, const QSize &size, int element)
{
    control.resize(size);
    control.setNamedAddress(address);
    model.bindProxy(&control, element);
}

// A fader 79 pixels tall with a 9-pixel thumb, bound to channel 4's fade time, which
// the console holds at value; the key it writes.
TParameterKey bindFadeTimeFader(CFader_orbix &fader, CConsoleMemAPI_orbix &model, int value)
{
    fader.resize(16, 79);
    fader.setThumbImage(frames(1).scaled(16, 9));
    fader.setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeTime"));
    const TParameterKey watched{kInputFade, kFadeTime, 3};
    fromConsole(model, watched, value);
    model.bindProxy(&fader, 0);
    return watched;
}

// A GEQ curve of its window's size in window, bound to unit 4's gains.
CGEQCurve_orbix *boundGeqCurve(QWidget &window, CConsoleMemAPI_orbix &model)
{
    auto *curve = new CGEQCurve_orbix(&window);
    curve->setGeometry(0, 0, 310, 81);
    curve->setNamedAddress(QStringLiteral("FEkGEQ/kGEQGain1"));
    model.bindWidgetTree(&window, 3);
    return curve;
}

// Counts the paints of the widget it watches.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

} // namespace

class tst_ValueControls : public QObject
{
    Q_OBJECT

private slots:
    void dialKeys_data();
    void dialKeys();
    void dialDragIsOneUndoStep();
    void acceptNumClamps_data();
    void acceptNumClamps();
    void acceptNumThroughTable_data();
    void acceptNumThroughTable();
    void dialAlternativeMode();
    void dialFrames();
    void faderFlip();
    void faderWithinALimit();
    void panner();
    void pannerHeldDrag();
    void eqCurveDragIsOneUndoStep();
    void eqCurveResponse();
    void geqCurveFollowsEveryGain();
    void geqCurveSpansItsScale();
};

void tst_ValueControls::dialKeys_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");

    // The dial starts at 3000 of 0 to 6000.
    QTest::newRow("up") << false << int(Qt::Key_Up) << 3001;
    QTest::newRow("left") << false << int(Qt::Key_Left) << 2999;
    QTest::newRow("page up") << false << int(Qt::Key_PageUp) << 3600;
    QTest::newRow("page down") << false << int(Qt::Key_PageDown) << 2400;
    QTest::newRow("home") << false << int(Qt::Key_Home) << 0;
    QTest::newRow("end") << false << int(Qt::Key_End) << 6000;
    QTest::newRow("inverted up turns down") << true << int(Qt::Key_Up) << 2999;
}

void tst_ValueControls::dialKeys()
{
    QFETCH(bool, inverted);
    QFETCH(int, key);
    QFETCH(int, expected);

    CConsoleMemAPI_orbix model;
    CDial_orbix dial;
    dial.resize(33, 31);
    dial.setInverted(inverted);
    dial.setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeTime"));
    const TParameterKey watched{kInputFade, kFadeTime, 3};
    fromConsole(model, watched, 3000);
    model.bindProxy(&dial, 0);
    QCOMPARE(dial.maximum(), 6000);
    QSignalSpy text(&dial, &CDial_orbix::textualValueChange);

    QTest::keyClick(&dial, Qt::Key(key));
    QCOMPARE(valueOf(model, watched), expected);
    QCOMPARE(text.size(), 1);
    QCOMPARE(text.at(0).at(0).toString(), QString::number(expected));
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, watched), 3000);
    QCOMPARE(dial.value(), 3000);
}

void tst_ValueControls::dialDragIsOneUndoStep()
{
    CConsoleMemAPI_orbix model;
    CDial_orbix dial;
    bindSized(dial, model, QStringLiteral("03kInputFadeTime/kFadeTime"), {33, 31}, 0);
    const TParameterKey watched{kInputFade, kFadeTime, 3};

    drag(&dial, QPoint(16, 30), QPoint(16, 0));
    // 30 pixels of the 150 that sweep the range.
    QCOMPARE(valueOf(model, watched), 1200);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, watched), 0);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

void tst_ValueControls::acceptNumClamps_data()
{
    QTest::addColumn<double>("typed");
    QTest::addColumn<int>("expected");
    QTest::newRow("inside") << 12.4 << 12;
    QTest::newRow("above") << 1e12 << 6000;
    QTest::newRow("below") << -5.0 << 0;
    QTest::newRow("not a number") << std::nan("") << 77;
    QTest::newRow("infinite") << HUGE_VAL << 77;
}

void tst_ValueControls::acceptNumClamps()
{
    QFETCH(double, typed);
    QFETCH(int, expected);

    CConsoleMemAPI_orbix model;
    CFader_orbix fader;
    fader.setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeTime"));
    const TParameterKey watched{kInputFade, kFadeTime, 3};
    fromConsole(model, watched, 77);
    model.bindProxy(&fader, 0);

    fader.acceptNum(typed);
    QCOMPARE(valueOf(model, watched), expected);
    QCOMPARE(model.undoRedo(true), expected != 77 ? S_OK : S_FALSE);
}

void tst_ValueControls::acceptNumThroughTable_data()
{
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("table");
    QTest::addColumn<double>("typed");
    QTest::newRow("frequency in hertz") << "kEQ2F" << 10 << 1000.0;
    QTest::newRow("low frequency") << "kEQ2F" << 10 << 95.0;
    QTest::newRow("past the highest") << "kEQ2F" << 10 << 1e9;
    QTest::newRow("quality") << "kEQ2Q" << 9 << 0.7;
    QTest::newRow("gain") << "kEQ2G" << -7 << -4.5;
}

// A number typed in a dial's label is in the units of its table's texts: the value
// whose text is nearest is written.
void tst_ValueControls::acceptNumThroughTable()
{
    QFETCH(QString, parameter);
    QFETCH(int, table);
    QFETCH(double, typed);

    CConsoleMemAPI_orbix model;
    CDial_orbix dial;
    dial.setTableId(table);
    dial.setNamedAddress(QStringLiteral("FEk%1/%2").arg(QStringLiteral("PEQ"), parameter));
    model.bindProxy(&dial, 1);
    QSignalSpy texts(&dial, &CDial_orbix::textualValueChange);
    dial.acceptNum(typed);

    const auto number = [&](int value) {
        QString text;
        model.valueText(short(value), table, &text, 0, value, 0, 0, 0);
        if (text.endsWith(QLatin1Char('k')))
            return text.chopped(1).toDouble() * 1000;
        return text.toDouble();
    };
    const int written = dial.value();
    QCOMPARE(texts.size(), 1);
    const double distance = std::abs(number(written) - typed);
    for (int neighbour : {written - 1, written + 1}) {
        if (neighbour >= dial.minimum() && neighbour <= dial.maximum())
            QVERIFY2(std::abs(number(neighbour) - typed) >= distance, qPrintable(texts.at(0).at(0).toString()));
    }
}

// A band in filter mode: its gain dial switches the filter on and off instead.
void tst_ValueControls::dialAlternativeMode()
{
    CConsoleMemAPI_orbix model;
    CDial_orbix dial;
    dial.resize(33, 31);
    QSignalSpy text(&dial, &CDial_orbix::textualValueChange);
    dial.setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeLevelOn"));
    dial.changeAltAddressMode(true);
    model.bindProxy(&dial, 0);
    const TParameterKey watched{kInputFade, kFadeLevelOn, 3};
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("OFF"));

    QTest::mouseClick(&dial, Qt::LeftButton);
    QCOMPARE(valueOf(model, watched), 1);
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("ON"));
    QTest::keyClick(&dial, Qt::Key_Down);
    QCOMPARE(valueOf(model, watched), 0);
    dial.acceptNum(3.5);
    QCOMPARE(valueOf(model, watched), 1);
    fromConsole(model, watched, 0);
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("OFF"));

    // Back to a value: the address changes and the number is shown again.
    dial.changeAltAddressMode(false);
    dial.setNamedAddress(QStringLiteral("03kInputFadeTime/kFadeTime"));
    fromConsole(model, {kInputFade, kFadeTime, 3}, 250);
    model.bindProxy(&dial, 0);
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("250"));
}

void tst_ValueControls::dialFrames()
{
    CDial_orbix dial;
    dial.resize(4, 4);
    dial.setCombinedImage(frames(62));
    dial.setProperty("nSubImages", 62);
    dial.setProperty("disabledImageIndex", 61);
    dial.setRange(0, 120);
    QCOMPARE(shownFrame(&dial), -1);
    dial.acceptNum(0);
    QCOMPARE(shownFrame(&dial), 0);
    dial.acceptNum(120);
    QCOMPARE(shownFrame(&dial), 60);
    dial.acceptNum(60);
    QCOMPARE(shownFrame(&dial), 30);
    dial.setInverted(true);
    QCOMPARE(shownFrame(&dial), 30);
    dial.acceptNum(120);
    QCOMPARE(shownFrame(&dial), 0);
    dial.useDisabledImage(true);
    QCOMPARE(shownFrame(&dial), 61);
    dial.useDisabledImage(false);
    dial.setEnabled(false);
    QCOMPARE(shownFrame(&dial), 61);
    dial.setEnabled(true);
    // A value the picture has no frame for shows none.
    dial.setRange(0, 100);
    QCOMPARE(shownFrame(&dial), -1);
}

void tst_ValueControls::faderFlip()
{
    CConsoleMemAPI_orbix model;
    CFader_orbix fader;
    const TParameterKey watched = bindFadeTimeFader(fader, model, 6000);
    QCOMPARE(fader.thumbRect().top(), 0);
    fader.setFlipValues(true);
    QCOMPARE(fader.thumbRect().top(), 70);
    // Up moves the thumb up: on a flipped fader towards the lower values.
    QTest::keyClick(&fader, Qt::Key_Up);
    QCOMPARE(valueOf(model, watched), 5999);
    fader.setFlipValues(false);
    QTest::keyClick(&fader, Qt::Key_Down);
    QCOMPARE(valueOf(model, watched), 5998);
}

// A limit narrows the parameter's range: the whole travel spans it, keys stop at it, and
// a value kept from before it stands at its end; lifted, the parameter's range is back.
void tst_ValueControls::faderWithinALimit()
{
    CConsoleMemAPI_orbix model;
    CFader_orbix fader;
    const TParameterKey watched = bindFadeTimeFader(fader, model, 5000);
    fader.setValueLimits(1000, 3000);
    QCOMPARE(fader.minimum(), 1000);
    QCOMPARE(fader.maximum(), 3000);
    QCOMPARE(fader.thumbRect().top(), 0);
    QTest::keyClick(&fader, Qt::Key_End);
    QCOMPARE(valueOf(model, watched), 3000);
    fader.acceptNum(-5);
    QCOMPARE(valueOf(model, watched), 1000);
    QCOMPARE(fader.thumbRect().top(), 70);
    fromConsole(model, watched, 2000);
    QCOMPARE(fader.thumbRect().top(), 35);
    fader.setValueLimits(1, 0);
    QCOMPARE(fader.maximum(), 6000);
    QTest::keyClick(&fader, Qt::Key_End);
    QCOMPARE(valueOf(model, watched), 6000);
}

void tst_ValueControls::panner()
{
    CConsoleMemAPI_orbix model;
    CSurround_orbix panner;
    bindSized(panner, model, QStringLiteral("FEkInputSurround"), {127, 127}, 4);
    const TParameterKey x{kSurround, kSurroundX, 4};
    const TParameterKey y{kSurround, kSurroundY, 4};
    QSignalSpy text(&panner, &CSurround_orbix::textualPositionChange);

    fromConsole(model, y, -40);
    QCOMPARE(panner.y(), -40);
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("C F40"));

    QTest::keyClick(&panner, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&panner, Qt::Key_Down);
    QCOMPARE(valueOf(model, x), 8);
    QCOMPARE(valueOf(model, y), -39);
    QCOMPARE(text.last().at(0).toString(), QStringLiteral("R8 F39"));
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, y), -40);

    // setXY clamps and records nothing: the window records undo itself first.
    panner.setXY(100, -100);
    QCOMPARE(valueOf(model, x), 63);
    QCOMPARE(valueOf(model, y), -63);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, x), 0);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

void tst_ValueControls::pannerHeldDrag()
{
    CConsoleMemAPI_orbix model;
    CSurround_orbix panner;
    bindSized(panner, model, QStringLiteral("FEkInputSurround"), {127, 127}, 2);
    const TParameterKey x{kSurround, kSurroundX, 2};
    const TParameterKey y{kSurround, kSurroundY, 2};
    fromConsole(model, x, -10);
    fromConsole(model, y, 20);
    QVERIFY(!panner.userInteractionActive());

    bool heldDuring = false;
    drag(&panner, QPoint(63, 63), QPoint(126, 0), [&] { heldDuring = panner.userInteractionActive(); });
    QVERIFY(heldDuring);
    QVERIFY(!panner.userInteractionActive());
    QCOMPARE(valueOf(model, x), 63);
    QCOMPARE(valueOf(model, y), -63);

    // One undo restores both.
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, x), -10);
    QCOMPARE(valueOf(model, y), 20);
    QCOMPARE(panner.x(), -10);
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

// A band's handle dragged: frequency and gain change together, one undo step for both.
void tst_ValueControls::eqCurveDragIsOneUndoStep()
{
    CConsoleMemAPI_orbix model;
    CEqCurve_orbix curve;
    bindSized(curve, model, QStringLiteral("FEkPEQ"), {241, 91}, 2);
    const int peq = moduleId(u"kPEQ");
    const TParameterKey f{peq, parameterNumber(u"kPEQ", u"kEQ3F"), 2};
    const TParameterKey g{peq, parameterNumber(u"kPEQ", u"kEQ3G"), 2};
    const int flatF = valueOf(model, f);
    const int flatG = valueOf(model, g);
    const CEqCurve_orbix::Band band = curve.bands()[2];
    QVERIFY(band.present);
    QCOMPARE(band.frequency, flatF);

    const QPoint handle = curve.handlePosition(band);
    drag(&curve, handle, handle + QPoint(30, -20));
    QCOMPARE(curve.selectedBand(), 2);
    QVERIFY(valueOf(model, f) > flatF);
    QVERIFY(valueOf(model, g) > flatG);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, f), flatF);
    QCOMPARE(valueOf(model, g), flatG);
    QCOMPARE(model.undoRedo(true), S_FALSE);

    // Keys: a band by its number, then its frequency and gain.
    QTest::keyClick(&curve, Qt::Key_5);
    QTest::keyClick(&curve, Qt::Key_Right);
    QCOMPARE(valueOf(model, {peq, parameterNumber(u"kPEQ", u"kEQ5F"), 2}), curve.bands()[4].frequency);
    QCOMPARE(model.undoRedo(true), S_OK);
}

void tst_ValueControls::eqCurveResponse()
{
    CConsoleMemAPI_orbix model;
    CEqCurve_orbix curve;
    bindSized(curve, model, QStringLiteral("FEkPEQ"), {241, 91}, 0);
    const int peq = moduleId(u"kPEQ");
    const auto key = [peq](const char16_t *name) {
        return TParameterKey{peq, parameterNumber(u"kPEQ", name), 0};
    };
    const int flat = valueOf(model, key(u"kEQ2G"));
    std::array<CEqCurve_orbix::Band, CEqCurve_orbix::kBands> bands = curve.bands();
    const double far = 0;
    QCOMPARE(curve.response(bands, bands[1].frequency), double(flat));

    // A peak of band 2 shows at its frequency, hardly far from it.
    fromConsole(model, key(u"kEQ2G"), flat + 60);
    bands = curve.bands();
    QVERIFY(std::abs(curve.response(bands, bands[1].frequency) - (flat + 60)) < 1);
    QVERIFY(std::abs(curve.response(bands, bands[7].frequency) - flat) < 1);

    // Band 1 as a high-pass filter: the lows drop only while its switch is on.
    fromConsole(model, key(u"kEQ1Type"), 2);
    bands = curve.bands();
    QVERIFY(std::abs(curve.response(bands, far) - flat) < 1);
    fromConsole(model, key(u"kEQ1HPFOn"), 1);
    bands = curve.bands();
    QVERIFY(curve.response(bands, far) < flat - 60);
    QCOMPARE(curve.handlePosition(bands[0]).y(), curve.handlePosition({true, bands[0].frequency, flat}).y());
}

// The curve binds the first gain; a change of any other shows too.
void tst_ValueControls::geqCurveFollowsEveryGain()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    CGEQCurve_orbix *curve = boundGeqCurve(window, model);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    PaintCounter counter;
    curve->installEventFilter(&counter);
    const int geq = moduleId(u"kGEQ");
    const TParameterKey gain17{geq, parameterNumber(u"kGEQ", u"kGEQGain17"), 3};
    const int flat = valueOf(model, gain17);

    fromConsole(model, gain17, flat + 20);
    QCOMPARE(curve->gains()[16], flat + 20);
    QTRY_COMPARE(counter.paints, 1);
    fromConsole(model, gain17, flat - 10);
    QTRY_COMPARE(counter.paints, 2);
    QCOMPARE(curve->gains()[16], flat - 10);
    // Another unit's gains are not this curve's.
    fromConsole(model, {geq, gain17.parameter, 4}, flat);
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 2);
    QCOMPARE(curve->gains()[16], flat - 10);
}

// A scale beside the curve that reads other than the gain's range: the height spans the
// scale's gains, the flat line stays at the gain's default.
void tst_ValueControls::geqCurveSpansItsScale()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    CGEQCurve_orbix *curve = boundGeqCurve(window, model);
    curve->setShownGains(-32, 48);
    QCOMPARE(curve->point(0, 48).y(), 0.0);
    QCOMPARE(curve->point(0, 8).y(), 40.0);
    // Bound again (another unit): the scale stays.
    model.bindWidgetTree(&window, 4);
    QCOMPARE(curve->point(0, 48).y(), 0.0);
    curve->setShownGains(0, 0);
    QCOMPARE(curve->point(0, 48).y(), 40.0);
}

QTEST_MAIN(tst_ValueControls)
#include "tst_valuecontrols.moc"

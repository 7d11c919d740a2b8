/*
 * Draws EQ settings as a filled curve over a background and lets the parametric curve be edited
 * with mouse and keys. A report through showValue() makes a curve look up its parameter numbers in
 * the catalogue and repaint; painting then reads the values afresh from the model, so no gain or
 * frequency is cached here. Edits run the other way: the input handlers work out new values and
 * pass them to moveBand(), which clamps them, records undo and writes to the model. Until the
 * numbers are learned for the bound address, bands() and gains() return their defaults.
 */
#include "ceqcurve_orbix.h"

#include "controlpainting.h"
#include "keywatchers.h"

#include <consolecatalogue.h>
#include <imemapi.h>
#include <undorecord.h>

#include <QDataStream>
#include <QIODevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// How near a press must come to a handle to take it.
constexpr int kGrabPixels = 8;
// Used only for the drawn circle; a handle picture brings its own size.
constexpr int kHandleDiameter = 9;

// Null when the module has no block in the catalogue, so callers must test the result.
const TCatalogueParameter *catalogueParameter(int moduleId, int number)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(moduleId);
    return block ? CConsoleCatalogue_orbix::parameter(*block, number) : nullptr;
}

// Gives -1 for an unknown block or name. The key tables keep that -1 as their mark for an absent
// parameter.
int numberOf(const TCatalogueBlock *block, const QString &name)
{
    const TCatalogueParameter *parameter = block ? CConsoleCatalogue_orbix::parameter(*block, name) : nullptr;
    return parameter ? parameter->number : -1;
}

// A parameter the catalogue does not know passes its value through unclamped.
int clampedTo(int moduleId, int number, int value)
{
    if (const TCatalogueParameter *parameter = catalogueParameter(moduleId, number))
        return std::clamp(value, parameter->minimum, parameter->maximum);
    return value;
}

} // namespace

// --- both ----------------------------------------------------------------------------------

CCurveView_orbix::CCurveView_orbix(QWidget *parent, const char *name, int gainMinimum, int gainMaximum)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
    , m_gainMin(gainMinimum)
    , m_gainMax(gainMaximum)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CCurveView_orbix::~CCurveView_orbix()
{
    unbind();
}

void CCurveView_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CCurveView_orbix::setBackgroundImage(const QPixmap &pixmap)
{
    m_background = pixmap;
    // sizeHint() follows the picture, so the layout has to ask again.
    updateGeometry();
    update();
}

void CCurveView_orbix::setBlendFactor(double factor)
{
    m_blend = std::clamp(factor, 0.0, 1.0);
    update();
}

void CCurveView_orbix::setGainRange(int minimum, int maximum)
{
    // An empty range would make yOf() divide by zero, so the old one stays. Swapped bounds are put
    // in order below.
    if (minimum == maximum)
        return;
    m_gainMin = std::min(minimum, maximum);
    m_gainMax = std::max(minimum, maximum);
    // The flat line stands at gain 0, or at the nearest bound when 0 is outside: a range of 100 to
    // 500 puts it at 100.
    m_gainFlat = std::clamp(0, m_gainMin, m_gainMax);
    update();
}

// Leaves range and flat value untouched when the parameter is missing, is no plain value or has an
// empty range, which keeps the divisor in yOf() above zero. It does not repaint; the callers do.
void CCurveView_orbix::takeGainRange(int moduleId, int parameter)
{
    const TCatalogueParameter *gain = catalogueParameter(moduleId, parameter);
    if (!gain || gain->kind != TParameterKind::Value || gain->maximum <= gain->minimum)
        return;
    m_gainMin = gain->minimum;
    m_gainMax = gain->maximum;
    m_gainFlat = std::clamp(gain->defaultValue, gain->minimum, gain->maximum);
}

QSize CCurveView_orbix::sizeHint() const
{
    return m_background.isNull() ? QSize(571, 81) : m_background.size();
}

// The highest gain is at y 0 and the lowest at height() - 1. With -1800 to 1800 and a height of
// 81, a gain of 900 gives 900 / 3600 * 80 = 20.
double CCurveView_orbix::yOf(double gain) const
{
    const double clamped = std::clamp(gain, double(m_gainMin), double(m_gainMax));
    return (m_gainMax - clamped) / double(m_gainMax - m_gainMin) * (height() - 1);
}

void CCurveView_orbix::paintBackground(QPainter &painter)
{
    if (!m_background.isNull())
        painter.drawPixmap(0, 0, m_background);
    else
        painter.fillRect(rect(), palette().color(QPalette::Window));
}

// The curve needs at least one element, since its first point closes the area. From the curve's
// end the area drops to the flat line, runs back along it to the first x and closes, so gains on
// either side of the line are filled towards it.
void CCurveView_orbix::paintCurve(QPainter &painter, const QPainterPath &curve)
{
    const QColor colour = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    const double zeroY = yOf(m_gainFlat);
    QPainterPath area = curve;
    area.lineTo(curve.currentPosition().x(), zeroY);
    area.lineTo(curve.elementAt(0).x, zeroY);
    area.closeSubpath();
    QColor fill = colour;
    fill.setAlphaF(m_blend);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(area, fill);
    // The outline follows the fill to stay opaque on top, and strokes the curve alone, so the flat
    // line and the sides get no stroke.
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// --- parametric ----------------------------------------------------------------------------

CEqCurve_orbix::CEqCurve_orbix(QWidget *parent, const char *name)
    : CCurveView_orbix(parent, name, -1800, 1800)
{
    // The band keys need focus, which a click gives and Tab does not.
    setFocusPolicy(Qt::ClickFocus);
}

CEqCurve_orbix::~CEqCurve_orbix()
{
    // No report may reach the curve while its members go.
    unbind();
}

void CEqCurve_orbix::setNamedAddress(const QString &address)
{
    CCurveView_orbix::setNamedAddress(address);
    m_keysModule = -1;
}

void CEqCurve_orbix::setHandleImage(const QPixmap &pixmap)
{
    m_handle = pixmap;
    update();
}

void CEqCurve_orbix::setnHandleImages(int count)
{
    // At least one image, because paintEvent() uses the count less one as its highest index.
    m_handleImages = std::max(1, count);
    update();
}

void CEqCurve_orbix::setFrequencyRange(int minimum, int maximum)
{
    // xOf() divides by the width of this range, so it must not become empty.
    if (minimum == maximum)
        return;
    m_frequencyMin = std::min(minimum, maximum);
    m_frequencyMax = std::max(minimum, maximum);
    update();
}

// Looks the numbers up once per module. The element index is not part of the test, because
// valueOf() and moveBand() take the current one at each access.
void CEqCurve_orbix::learnKeys()
{
    if (!isBound() || m_keysModule == elementId())
        return;
    m_keysModule = elementId();
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(elementId());
    for (int n = 0; n < kBands; ++n) {
        const QString band = QStringLiteral("kEQ%1").arg(n + 1);
        // Bands 1 and 5 filter the lows, 4 and 8 the highs.
        const bool lowEnd = n == 0 || n == 4;
        // The order must match the fields of BandKeys. Band 1 asks for "kEQ1F", "kEQ1G", "kEQ1Q",
        // "kEQ1Type" and "kEQ1HPFOn". The middle bands ask for an "LPFOn" too, but response()
        // reads the switch for the end bands only.
        m_keys[std::size_t(n)]
            = {numberOf(block, band + QLatin1Char('F')), numberOf(block, band + QLatin1Char('G')),
               numberOf(block, band + QLatin1Char('Q')), numberOf(block, band + QLatin1String("Type")),
               numberOf(block, band + (lowEnd ? QLatin1String("HPFOn") : QLatin1String("LPFOn")))};
    }
    // Every band has the ranges of the first.
    const BandKeys &first = m_keys[0];
    takeGainRange(elementId(), first.gain);
    if (const TCatalogueParameter *frequency = catalogueParameter(elementId(), first.frequency);
        frequency && frequency->maximum > frequency->minimum) {
        m_frequencyMin = frequency->minimum;
        m_frequencyMax = frequency->maximum;
    }
}

// Returns 0 without a model or for an absent parameter, so a caller that must tell this from a
// real 0 checks the number first.
int CEqCurve_orbix::valueOf(int parameter) const
{
    IMemAPI *model = memAPI();
    return model && parameter >= 0 ? model->getValue(elementId(), parameter, elementIndex(), 0, 0) : 0;
}

std::array<CEqCurve_orbix::Band, CEqCurve_orbix::kBands> CEqCurve_orbix::bands() const
{
    std::array<Band, kBands> list{};
    if (!isBound() || m_keysModule != elementId())
        return list;
    for (int n = 0; n < kBands; ++n) {
        const BandKeys &keys = m_keys[std::size_t(n)];
        Band &band = list[std::size_t(n)];
        // A band without both numbers can be neither placed nor dragged, so it is skipped in
        // drawing, hit testing and response.
        band.present = keys.frequency >= 0 && keys.gain >= 0;
        if (!band.present)
            continue;
        band.frequency = valueOf(keys.frequency);
        band.gain = valueOf(keys.gain);
        // Maps Q onto 0 to 1: with a range of 0 to 40, a value of 10 gives 0.25. Without a usable
        // range the middle value 0.5 stays.
        if (const TCatalogueParameter *q = keys.q >= 0 ? catalogueParameter(elementId(), keys.q) : nullptr;
            q && q->maximum > q->minimum)
            band.q = double(valueOf(keys.q) - q->minimum) / (q->maximum - q->minimum);
        band.type = keys.type >= 0 ? valueOf(keys.type) : 0;
        band.filterOn = keys.filterOn >= 0 && valueOf(keys.filterOn) != 0;
    }
    return list;
}

// Adds up each band's distance from the flat value. The sum may leave the gain range; yOf() clamps
// it when drawing.
double CEqCurve_orbix::response(const std::array<Band, kBands> &bands, double frequency) const
{
    const double span = m_frequencyMax - m_frequencyMin;
    double sum = 0;
    for (int n = 0; n < kBands; ++n) {
        const Band &band = bands[std::size_t(n)];
        if (!band.present)
            continue;
        // The width shrinks from 12 % of the span at Q 0 to 3 % at Q 1. A span of 120 at Q 0.5
        // gives 120 * 0.075 = 9 steps. The floor of 0.5 below keeps the division sound for tiny
        // spans.
        const double width = span * (0.12 - 0.09 * std::clamp(band.q, 0.0, 1.0));
        const double offset = (frequency - band.frequency) / std::max(0.5, width);
        const bool lowEnd = n == 0 || n == 4;
        const bool highEnd = n == 3 || n == 7;
        if (band.type == 1 && (lowEnd || highEnd)) {
            // A smooth step: half the gain at the band's frequency, nearing the full gain towards
            // the band's own end of the range and nothing towards the other.
            sum += (band.gain - m_gainFlat) / (1.0 + std::exp((lowEnd ? 2.0 : -2.0) * offset));
        } else if (band.type == 2 && (lowEnd || highEnd)) {
            // A filter: nothing while off, a steep side towards its end while on.
            const double past = lowEnd ? -offset : offset;
            // The cut grows in a straight line and reaches the whole gain range two widths past
            // the frequency. With a range of 3600, one width past takes off 1800.
            if (band.filterOn && past > 0)
                sum -= (m_gainMax - m_gainMin) * std::min(1.0, past / 2.0);
        } else {
            // A bell with the full gain at its centre and about 61 % of it one width away. Middle
            // bands land here whatever their type.
            sum += (band.gain - m_gainFlat) * std::exp(-0.5 * offset * offset);
        }
    }
    return m_gainFlat + sum;
}

// Maps the range onto pixels 0 to width() - 1; mouseMoveEvent() holds the inverse, so the two must
// change together.
double CEqCurve_orbix::xOf(double frequency) const
{
    return (frequency - m_frequencyMin) / double(m_frequencyMax - m_frequencyMin) * (width() - 1);
}

// A filter's gain has no part in the response, so its handle stays on the flat line.
QPoint CEqCurve_orbix::handlePosition(const Band &band) const
{
    return QPointF(xOf(band.frequency), yOf(band.type == 2 ? m_gainFlat : band.gain)).toPoint();
}

// The reported key and value are not needed, because the repaint reads all bands from the model.
void CEqCurve_orbix::showValue(const TParameterKey &, int)
{
    learnKeys();
    update();
}

// Writes the present frequency, gain and Q of the bands, leaving out absent parameters.
void CEqCurve_orbix::writeUndo(QDataStream &stream) const
{
    if (!isBound() || m_keysModule != elementId())
        return;
    for (const BandKeys &keys : m_keys) {
        for (int parameter : {keys.frequency, keys.gain, keys.q}) {
            if (parameter >= 0)
                CUndoRecord_orbix::writeValue(stream, {elementId(), parameter, elementIndex()}, valueOf(parameter));
        }
    }
}

// Does nothing for an unknown band, for keys of another module or when the clamped values equal
// the present ones, so pushing on against a limit adds no undo step.
void CEqCurve_orbix::moveBand(int band, int frequency, int gain, bool recordUndo)
{
    IMemAPI *model = memAPI();
    if (!model || band < 0 || band >= kBands || m_keysModule != elementId())
        return;
    const BandKeys &keys = m_keys[std::size_t(band)];
    if (keys.frequency < 0 || keys.gain < 0)
        return;
    const TParameterKey f{elementId(), keys.frequency, elementIndex()};
    const TParameterKey g{elementId(), keys.gain, elementIndex()};
    frequency = clampedTo(f.moduleId, f.parameter, frequency);
    gain = clampedTo(g.moduleId, g.parameter, gain);
    if (frequency == valueOf(keys.frequency) && gain == valueOf(keys.gain))
        return;
    // The old values must go into the record before setValue() replaces them. Without a record the
    // edit still goes ahead.
    std::unique_ptr<QIODevice> record(recordUndo ? model->createUndoRecord() : nullptr);
    if (record) {
        QDataStream stream(record.get());
        CUndoRecord_orbix::writeValue(stream, f, valueOf(keys.frequency));
        CUndoRecord_orbix::writeValue(stream, g, valueOf(keys.gain));
        record->close();
    }
    const int token = IMemAPI::editToken(0);
    const HRESULT rf = model->setValue(f.moduleId, f.parameter, f.index, frequency, token, 1);
    const HRESULT rg = model->setValue(g.moduleId, g.parameter, g.index, gain, token, 1);
    // One accepted value is enough to keep the step. If both are refused, the record is deleted on
    // return and a drag stays unrecorded, so its next move tries again.
    if (record && (rf == S_OK || rg == S_OK)) {
        model->pushUndoRecord(record.release());
        if (m_dragging)
            m_dragRecorded = true;
    }
    update();
}

void CEqCurve_orbix::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    const std::array<Band, kBands> list = bands();
    int nearest = -1;
    // One more than the squared limit, since the test is strict: 8 * 8 + 1 = 65 still takes a
    // handle exactly 8 pixels away. Of two equally near handles the lower band wins.
    int best = kGrabPixels * kGrabPixels + 1;
    for (int n = 0; n < kBands; ++n) {
        if (!list[std::size_t(n)].present)
            continue;
        const QPoint d = handlePosition(list[std::size_t(n)]) - at;
        if (d.x() * d.x() + d.y() * d.y() < best) {
            best = d.x() * d.x() + d.y() * d.y();
            nearest = n;
        }
    }
    // A press away from all handles clears the selection, after which the arrow keys do nothing
    // here.
    m_selected = nearest;
    m_dragging = nearest >= 0;
    m_dragRecorded = false;
    update();
}

void CEqCurve_orbix::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF at = event->position();
    const Band band = bands()[std::size_t(m_selected)];
    // The handle goes to the pointer itself. Positions outside the widget give values beyond the
    // range, which moveBand() clamps.
    const int frequency
        = int(std::lround(m_frequencyMin + at.x() / std::max(1, width() - 1) * (m_frequencyMax - m_frequencyMin)));
    // A filter's handle moves sideways only, so its stored gain is passed on unchanged.
    const int gain = band.type == 2
        ? band.gain
        : int(std::lround(m_gainMax - at.y() / std::max(1, height() - 1) * (m_gainMax - m_gainMin)));
    // Only the first successful move makes a record. It holds the values from before the drag, so
    // one undo takes back the whole drag.
    moveBand(m_selected, frequency, gain, !m_dragRecorded);
    event->accept();
}

void CEqCurve_orbix::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void CEqCurve_orbix::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Relies on the digit key codes being consecutive. A number picks its band even when that band
    // is absent; moveBand() then ignores the arrows.
    if (key >= Qt::Key_1 && key < Qt::Key_1 + kBands) {
        m_selected = key - Qt::Key_1;
        update();
        return;
    }
    if (m_selected < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const Band band = bands()[std::size_t(m_selected)];
    // A hundredth of the range, 36 for -1800 to 1800, and at least 1 for ranges below 100.
    const int gainStep = std::max(1, (m_gainMax - m_gainMin) / 100);
    switch (key) {
    case Qt::Key_Left:
        // Each key press, repeats included, is an undo step of its own.
        moveBand(m_selected, band.frequency - 1, band.gain, true);
        return;
    case Qt::Key_Right:
        moveBand(m_selected, band.frequency + 1, band.gain, true);
        return;
    case Qt::Key_Up:
        moveBand(m_selected, band.frequency, band.gain + gainStep, true);
        return;
    case Qt::Key_Down:
        moveBand(m_selected, band.frequency, band.gain - gainStep, true);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CEqCurve_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    paintBackground(painter);
    const std::array<Band, kBands> list = bands();
    const QColor colour
        = isEnabled() ? pal.color(QPalette::WindowText) : pal.color(QPalette::Disabled, QPalette::WindowText);
    QPainterPath curve;
    // One sample per pixel column, so the cost of a repaint grows with the width.
    for (int x = 0; x < width(); ++x) {
        const double frequency
            = m_frequencyMin + double(x) / std::max(1, width() - 1) * (m_frequencyMax - m_frequencyMin);
        const QPointF point(x, yOf(response(list, frequency)));
        x == 0 ? curve.moveTo(point) : curve.lineTo(point);
    }
    // paintCurve() needs a first point, which a width of 0 would not give.
    if (width() > 1)
        paintCurve(painter, curve);

    for (int n = 0; n < kBands; ++n) {
        if (!list[std::size_t(n)].present)
            continue;
        const QPoint at = handlePosition(list[std::size_t(n)]);
        const bool selected = n == m_selected && hasFocus();
        // With nine images or more the selected, focused band takes the last. With fewer images
        // than bands the rest share the last: four images give bands 4 to 8 index 3.
        const int index = selected && m_handleImages > kBands ? m_handleImages - 1 : std::min(n, m_handleImages - 1);
        const QPixmap handle = NS_ControlPainting::subImage(m_handle, m_handleImages, index);
        if (!handle.isNull()) {
            painter.drawPixmap(at - QPoint(handle.width() / 2, handle.height() / 2), handle);
        } else {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(colour);
            painter.setBrush(selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
            painter.drawEllipse(QPointF(at), kHandleDiameter / 2.0, kHandleDiameter / 2.0);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }
}

// --- graphic -------------------------------------------------------------------------------

CGEQCurve_orbix::CGEQCurve_orbix(QWidget *parent, const char *name)
    : CCurveView_orbix(parent, name, -150, 150)
    , m_watchers(std::make_unique<CKeyWatchers>())
{
    // Marks all gains as absent; the zeros from the declaration would count as real parameter
    // numbers.
    m_parameters.fill(-1);
}

CGEQCurve_orbix::~CGEQCurve_orbix()
{
    // The watchers report to this object, so they are cleared before anything else goes.
    m_watchers->clear();
    unbind();
}

void CGEQCurve_orbix::setNamedAddress(const QString &address)
{
    // Watchers and key are reset before the new address is bound, so a report during the binding
    // cannot meet the old gains' numbers.
    m_watchers->clear();
    m_keysFor = {-1, -1, -1};
    CCurveView_orbix::setNamedAddress(address);
}

void CGEQCurve_orbix::learnKeys()
{
    // The watchers report once when they are bound, from inside this.
    if (m_learning || (m_keysFor == parameterKey() && m_watchers->boundTo(memAPI())))
        return;
    // Reports from watch() reach showValue() and so this method again; the flag stops that inner
    // call from starting the lookup over.
    m_learning = true;
    m_keysFor = parameterKey();
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(elementId());
    std::vector<TParameterKey> others;
    for (int k = 0; k < kGains; ++k) {
        m_parameters[std::size_t(k)] = numberOf(block, QStringLiteral("kGEQGain%1").arg(k + 1));
        if (k > 0 && m_parameters[std::size_t(k)] >= 0)
            others.push_back({elementId(), m_parameters[std::size_t(k)], elementIndex()});
    }
    takeGainRange(elementId(), parameterNumber());
    // Must follow takeGainRange(), which overwrites the bounds. Only the parameter's flat value is
    // left from it, and yOf() puts that at an edge if the shown gains exclude it.
    if (m_shownMin < m_shownMax) {
        m_gainMin = m_shownMin;
        m_gainMax = m_shownMax;
    }
    // The curve's own address binds the first gain; the others are watched by number.
    m_watchers->watch(this, this, memAPI(), others);
    m_learning = false;
}

void CGEQCurve_orbix::showValue(const TParameterKey &, int)
{
    learnKeys();
    update();
}

void CGEQCurve_orbix::setShownGains(int lowest, int highest)
{
    // Kept so that learnKeys() can apply the shown gains again after a new address.
    m_shownMin = lowest;
    m_shownMax = highest;
    if (lowest < highest) {
        m_gainMin = lowest;
        m_gainMax = highest;
    } else if (isBound()) {
        takeGainRange(elementId(), parameterNumber());
    }
    update();
}

// All zeros until the keys belong to the current address; an absent gain also reads 0.
std::array<int, CGEQCurve_orbix::kGains> CGEQCurve_orbix::gains() const
{
    std::array<int, kGains> list{};
    IMemAPI *model = memAPI();
    if (!model || !isBound() || !(m_keysFor == parameterKey()))
        return list;
    for (int k = 0; k < kGains; ++k) {
        if (m_parameters[std::size_t(k)] >= 0)
            list[std::size_t(k)] = model->getValue(elementId(), m_parameters[std::size_t(k)], elementIndex(), 0, 0);
    }
    return list;
}

// Each band sits in the middle of its column: at a width of 310 the columns are 10 wide, with band
// 0 at x 5 and band 30 at x 305.
QPointF CGEQCurve_orbix::point(int band, int gain) const
{
    return QPointF((band + 0.5) * width() / kGains, yOf(gain));
}

void CGEQCurve_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter);
    const std::array<int, kGains> list = gains();
    // A smooth line through the 31 points, flat out to both edges.
    QPainterPath curve(QPointF(0, point(0, list[0]).y()));
    QPointF previous = point(0, list[0]);
    curve.lineTo(previous);
    for (int k = 1; k < kGains; ++k) {
        const QPointF next = point(k, list[std::size_t(k)]);
        // Both control points lie halfway across, each at the height of its own end. The line
        // therefore passes level through every gain and never overshoots between two of them.
        const double midX = (previous.x() + next.x()) / 2;
        curve.cubicTo(QPointF(midX, previous.y()), QPointF(midX, next.y()), next);
        previous = next;
    }
    curve.lineTo(width() - 1, previous.y());
    paintCurve(painter, curve);
}

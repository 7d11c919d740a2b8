/*
 * Draws the summed response of a six-band equaliser and a handle for each band that is switched
 * on. The widget is bound to one parameter, from which parameterKey finds the effect's numbered
 * parameters; watchers on these lead to a repaint, and painting reads the values from the model
 * again. Edits through doFlat and doDefault go to the model as well, so the curve keeps no copy of
 * the settings. The filter types reported for the two outer bands are held here and override the
 * model's.
 */
#include "chrngraph_orbix.h"

#include "keywatchers.h"

#include <consolecatalogue.h>
#include <imemapi.h>
#include <undorecord.h>
#include <valuetexts.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Decibels shown above and below the 0 dB line, indexed by m_zoom: zooming in shrinks the range
// from 18 to 6.
constexpr double kZoomRanges[] = {18.0, 12.0, 6.0};
constexpr int kZoomLevels = 3;
constexpr double kLowest = 20.0;
constexpr double kHighest = 20000.0;
constexpr int kCentre = 64;
// Per band: frequency, gain, Q (0: none) and switch parameters; bands 1 and 6 carry
// their filter type where the others carry their Q.
struct Band
{
    int frequency, gain, q, on, type;
};
// The first row reads: frequency in parameter 2, gain in 3, no Q, switch in 4, filter type in 1.
constexpr Band kBands[6] = {{2, 3, 0, 4, 1},     {6, 7, 5, 8, 0},     {10, 11, 9, 12, 0},
                            {14, 15, 13, 16, 0}, {18, 19, 17, 20, 0}, {22, 23, 0, 24, 21}};
const QColor kBandColours[6] = {QColor(0xf0, 0x40, 0x38), QColor(0xf0, 0x90, 0x28), QColor(0xf0, 0xd8, 0x30),
                                QColor(0x50, 0xd0, 0x60), QColor(0x48, 0x90, 0xf0), QColor(0xb0, 0x60, 0xe8)};

// The settings mean what the console's texts for them say.
double frequencyOf(int v)
{
    return CValueTexts_orbix::effectFrequency(v);
}

double gainOf(int v)
{
    return CValueTexts_orbix::effectGain(v);
}

double qOf(int v)
{
    return CValueTexts_orbix::effectQ(v);
}

} // namespace

CHRNGraph_orbix::CHRNGraph_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
    , m_watchers(std::make_unique<CKeyWatchers>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CHRNGraph_orbix::~CHRNGraph_orbix()
{
    m_watchers->clear();
    unbind();
}

void CHRNGraph_orbix::setNamedAddress(const QString &address)
{
    m_watchers->clear();
    // Forgetting the model makes the next showValue with a model rebuild the watchers for the new
    // address.
    m_watchedModel = nullptr;
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CHRNGraph_orbix::setBackgroundImage(const QPixmap &pixmap)
{
    m_background = pixmap;
    update();
}

bool CHRNGraph_orbix::parameterKey(int n, TParameterKey *key) const
{
    if (!isBound() || n < 1 || n > kParameters)
        return false;
    // Parameter n is looked up by name in the bound element's block, so its catalogue number need
    // not be n.
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(elementId());
    const TCatalogueParameter *parameter = block
        ? CConsoleCatalogue_orbix::parameter(*block, QString(QStringLiteral("kEffectParam%1").arg(n)))
        : nullptr;
    if (!parameter)
        return false;
    *key = {block->moduleId, parameter->number, elementIndex()};
    return true;
}

int CHRNGraph_orbix::parameter(int n) const
{
    TParameterKey key;
    return parameterKey(n, &key) ? memAPI()->getValue(key.moduleId, key.parameter, key.index, 0, 0) : 0;
}

void CHRNGraph_orbix::rebuildWatchers()
{
    m_watchedModel = memAPI();
    m_watchedFor = TBoundWidget_orbix::parameterKey();
    std::vector<TParameterKey> keys;
    for (int n = 1; n <= kParameters; ++n) {
        TParameterKey key;
        if (parameterKey(n, &key))
            keys.push_back(key);
    }
    m_watchers->watch(this, this, m_watchedModel, keys);
}

void CHRNGraph_orbix::showValue(const TParameterKey &, int)
{
    // The watchers belong to one model and one bound parameter; when either has changed, or they
    // have lost their binding, they are set up again before the repaint.
    if (m_watchedModel != memAPI() || !(m_watchedFor == TBoundWidget_orbix::parameterKey())
        || !m_watchers->boundTo(memAPI()))
        rebuildWatchers();
    update();
}

void CHRNGraph_orbix::writeUndo(QDataStream &stream) const
{
    // Records the current value of each parameter the catalogue has, not just the one about to
    // change, so the record covers the whole effect.
    for (int n = 1; n <= kParameters; ++n) {
        TParameterKey key;
        if (parameterKey(n, &key))
            CUndoRecord_orbix::writeValue(stream, key, parameter(n));
    }
}

void CHRNGraph_orbix::writeParameter(int n, int value)
{
    TParameterKey key;
    if (parameterKey(n, &key))
        memAPI()->setValue(key.moduleId, key.parameter, key.index, value, IMemAPI::editToken(0), 1);
}

void CHRNGraph_orbix::doFlat()
{
    // Frequencies, Q, switches and filter types stay as they are.
    for (const Band &band : kBands)
        writeParameter(band.gain, kCentre);
    update();
}

void CHRNGraph_orbix::doDefault()
{
    IMemAPI *model = memAPI();
    for (const Band &band : kBands) {
        for (int n : {band.frequency, band.gain, band.q, band.on, band.type}) {
            TParameterKey key;
            // Zero entries are skipped: band 1 has no Q and bands 2 to 5 have no type. The model
            // is tested first because its default is read directly.
            if (n > 0 && model && parameterKey(n, &key))
                writeParameter(n, model->getDefaultValue(key.moduleId, key.parameter, key.index, 0, 0));
        }
    }
    update();
}

void CHRNGraph_orbix::setG1Status(int type)
{
    m_g1Type = type;
    // Types 0 and 1 are cuts, which responseAt draws without using the gain.
    emit setEq1SelDisabled(type <= 1);
    update();
}

void CHRNGraph_orbix::setG6Status(int type)
{
    m_g6Type = type;
    update();
}

void CHRNGraph_orbix::doZoomIn()
{
    m_zoom = std::min(m_zoom + 1, kZoomLevels - 1);
    update();
}

void CHRNGraph_orbix::doZoomOut()
{
    m_zoom = std::max(m_zoom - 1, 0);
    update();
}

double CHRNGraph_orbix::zoomRange() const
{
    return kZoomRanges[m_zoom];
}

bool CHRNGraph_orbix::bandHasGain(int band) const
{
    if (band != 0 && band != 5)
        return true;
    // A reported type of 0 or more wins; a negative one falls back to the model's parameter.
    const int reported = band == 0 ? m_g1Type : m_g6Type;
    return (reported >= 0 ? reported : parameter(kBands[band].type)) > 1;
}

double CHRNGraph_orbix::responseAt(double hz) const
{
    double level = 0;
    for (int b = 0; b < 6; ++b) {
        const Band &band = kBands[b];
        if (!parameter(band.on))
            continue;
        const double f0 = frequencyOf(parameter(band.frequency));
        // Signed distance from the band's frequency: with f0 at 1000 Hz, 2000 Hz gives 1 and 500
        // Hz gives -1.
        const double octaves = std::log2(hz / f0);
        const bool filter = b == 0 || b == 5;
        // The inner bands have no type parameter and get 3, which leads to the bell in the default
        // branch.
        const int type = filter ? (b == 0 && m_g1Type >= 0       ? m_g1Type
                                       : b == 5 && m_g6Type >= 0 ? m_g6Type
                                                                 : parameter(band.type))
                                : 3;
        const double gain = bandHasGain(b) ? gainOf(parameter(band.gain)) : 0.0;
        // Octaves on the cut side of the corner: below it for band 1, above for band 6.
        const double beyond = b == 0 ? -octaves : octaves;
        switch (type) {
        case 0:
        case 1:
            // A straight slope from the corner: band 1 with type 0 takes off 12 dB one octave
            // below its frequency and nothing above it.
            level -= (type == 0 ? 12.0 : 6.0) * std::max(0.0, beyond);
            break;
        case 2:
            // A smooth shelf that reaches half its gain at the corner: a gain of 10 dB gives 5
            // there, about 9.8 one octave beyond and about 0.2 one octave on the other side.
            level += gain / (1.0 + std::exp(-4.0 * beyond));
            break;
        default: {
            const double q = band.q ? qOf(parameter(band.q)) : 1.4;
            // A bell over octaves that narrows as Q grows: with Q 1.4 a gain of 10 dB falls to
            // about 3.8 one octave away. An outer band of type 3 or higher has no Q parameter and
            // uses that 1.4.
            level += gain * std::exp(-2.0 * q * q * octaves * octaves / 4.0);
            break;
        }
        }
    }
    // The bands' levels are in decibels, so adding them equals multiplying the gains of filters in
    // series.
    return level;
}

QSize CHRNGraph_orbix::sizeHint() const
{
    return m_background.isNull() ? QSize(511, 178) : m_background.deviceIndependentSize().toSize();
}

void CHRNGraph_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background);
    else
        painter.fillRect(rect(), QColor(0x14, 0x16, 0x1e));
    const double range = zoomRange();
    // Logarithmic axis over three decades: 200 Hz lies a third of the way across. The curve loop
    // below uses the inverse to get a frequency from a pixel.
    const auto xOf = [&](double hz) {
        return std::log(hz / kLowest) / std::log(kHighest / kLowest) * (width() - 1);
    };
    // Levels beyond the range stick to the edge: +range is the top, 0 the middle, -range the
    // bottom.
    const auto yOf = [&](double db) {
        return (0.5 - std::clamp(db, -range, range) / (2 * range)) * (height() - 1);
    };
    // The 0 dB line and a mark every 6 dB.
    painter.setPen(QColor(0x3c, 0x40, 0x50));
    // The ranges are multiples of 6, so the steps meet 0 and both ends: 18 gives seven lines, 6
    // gives three.
    for (double db = -range; db <= range; db += 6)
        painter.drawLine(QPointF(0, yOf(db)), QPointF(width(), yOf(db)));
    painter.setPen(QColor(0x70, 0x74, 0x88));
    painter.drawLine(QPointF(0, yOf(0)), QPointF(width(), yOf(0)));
    if (!isBound())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath curve;
    for (int x = 0; x < width(); ++x) {
        // The lower limit of 1 avoids dividing by zero when the widget is one pixel wide.
        const double hz = kLowest * std::pow(kHighest / kLowest, double(x) / std::max(1, width() - 1));
        const QPointF point(x, yOf(responseAt(hz)));
        if (x == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    painter.setPen(QPen(QColor(0xf0, 0xf0, 0xf0), 1.5));
    painter.drawPath(curve);
    // A handle per band that is on, in its switch's colour.
    for (int b = 0; b < 6; ++b) {
        if (!parameter(kBands[b].on))
            continue;
        const double hz = frequencyOf(parameter(kBands[b].frequency));
        // The handle shows the band's own gain, not the sum, so it can lie off the curve where
        // bands overlap; a cut's handle sits on the 0 dB line.
        const double db = bandHasGain(b) ? gainOf(parameter(kBands[b].gain)) : 0.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBandColours[b]);
        painter.drawEllipse(QPointF(xOf(hz), yOf(db)), 3.5, 3.5);
    }
}

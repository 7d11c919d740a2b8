/*
 * Draws the meter's value as part of a picture, adds a line at the threshold, and turns grey while
 * the state parameter reads 0 or the widget is disabled. Each value taken first gives bindExtras
 * the chance to bind the state and threshold addresses to the element the meter itself reached.
 * Their reports come into parameterChanged, which matches packed key codes and stores the values
 * in atomics that painting reads later. A new address or a dropped binding goes through
 * bindingDropped, which resets all of this so that a later value binds afresh.
 */
#include "cthresholdmeter_orbix.h"

#include "controlpainting.h"
#include "keywatchers.h"

#include <consolecatalogue.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <parameteraddress.h>

#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace {

// Packs the key into 48 bits, 16 for each field: module 3, parameter 2, index 50 gives
// 0x000300020032. The casts through quint16 keep a negative field from spilling into its
// neighbours, and as the top 16 bits stay zero no key can equal ~0, the code used for "unbound".
quint64 codeOf(const TParameterKey &key)
{
    return (quint64(quint16(key.moduleId)) << 32) | (quint64(quint16(key.parameter)) << 16) | quint16(key.index);
}

// The one parameter a single address names bound with element, or false.
bool resolve(const QString &address, int element, TParameterKey *key)
{
    if (address.isEmpty())
        return false;
    const QList<TAddressPart> parts = CParameterAddress_orbix::read(address, element);
    // An address that reaches several parts, or a whole module, has no single value to follow and
    // is refused; *key then keeps what it held.
    if (parts.size() != 1 || parts.front().allParameters)
        return false;
    *key = {parts.front().moduleId, parts.front().parameter, parts.front().firstElement};
    return true;
}

const TCatalogueParameter *catalogueParameter(const TParameterKey &key)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId);
    return block ? CConsoleCatalogue_orbix::parameter(*block, key.parameter) : nullptr;
}

// The first number in a table's text ("-20 dB" is -20).
bool numberIn(const QString &text, double *number)
{
    static const QRegularExpression form(QStringLiteral("[-+]?\\d+(\\.\\d+)?"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    *number = match.captured().toDouble();
    return true;
}

} // namespace

CThresholdMeter_orbix::CThresholdMeter_orbix(QWidget *parent, const char *name)
    : CMeterBase_orbix(parent, name)
    , m_watchers(std::make_unique<CKeyWatchers>())
{ }

CThresholdMeter_orbix::~CThresholdMeter_orbix()
{
    // Reports write to this class's members, so both sources are stopped here, before those
    // members are destroyed.
    m_watchers->clear();
    unbind();
}

void CThresholdMeter_orbix::setCombinedImage(const QPixmap &pixmap)
{
    m_image = pixmap;
    // The grey copy is made once here, so that painting only has to choose between two ready
    // pictures.
    m_grey = pixmap.isNull() ? QPixmap() : QPixmap::fromImage(NS_Utilities::applyGreyTransformation(pixmap));
    updateGeometry();
    update();
}

void CThresholdMeter_orbix::setnSubImages(int count)
{
    m_subImages = std::max(1, count);
    updateGeometry();
    update();
}

void CThresholdMeter_orbix::setThresholdLevel(int level)
{
    // A level at or below the meter's minimum counts as no level: meterFraction then goes by the
    // parameter's own range.
    m_level = std::max(0, level);
    refreshImage();
}

void CThresholdMeter_orbix::setMeterThresholdTableId(int table)
{
    m_table = table;
    refreshImage();
}

void CThresholdMeter_orbix::setStateNamedAddress(const QString &address)
{
    m_stateAddress = address;
    bindingDropped();
}

void CThresholdMeter_orbix::setThresholdNamedAddress(const QString &address)
{
    m_thresholdAddress = address;
    bindingDropped();
}

// Puts the extras back to unbound: module -1 in the keys and ~0 in the codes match no report. The
// state falls back to 1, so a meter without a state address is drawn lit rather than grey.
void CThresholdMeter_orbix::bindingDropped()
{
    m_watchers->clear();
    m_extrasFor = {-1, -1, -1};
    m_extrasModel = nullptr;
    m_stateKey = m_thresholdKey = {-1, -1, -1};
    m_stateCode.store(~quint64(0));
    m_thresholdCode.store(~quint64(0));
    m_state.store(1);
    m_threshold.store(0);
}

void CThresholdMeter_orbix::parameterChanged(const TParameterKey &key, int value)
{
    const quint64 code = codeOf(key);
    // Reports may come on any thread, so this branch and the next touch nothing but atomics and
    // leave the drawing to the requested refresh.
    if (code == m_stateCode.load()) {
        m_state.store(value);
        requestRefresh();
    } else if (code == m_thresholdCode.load()) {
        m_threshold.store(value);
        requestRefresh();
    } else {
        CMeterBase_orbix::parameterChanged(key, value);
    }
}

bool CThresholdMeter_orbix::stateKey(TParameterKey *key) const
{
    if (m_stateKey.moduleId < 0)
        return false;
    *key = m_stateKey;
    return true;
}

bool CThresholdMeter_orbix::thresholdKey(TParameterKey *key) const
{
    if (m_thresholdKey.moduleId < 0)
        return false;
    *key = m_thresholdKey;
    return true;
}

void CThresholdMeter_orbix::bindExtras()
{
    IMemAPI *model = memAPI();
    const TParameterKey own = parameterKey();
    // Called for every value, so it returns at once while the model, the meter's key and the
    // watchers are those of the last binding. The flag stops a second entry from the reports that
    // watch() sends during the call.
    if (m_bindingExtras || !model || !hasAddress()
        || (m_extrasModel == model && m_extrasFor == own && m_watchers->boundTo(model)))
        return;
    // Has to come before the fields below are filled, since it resets all of them.
    bindingDropped();
    // The watchers report their present values at once, back into this meter.
    m_bindingExtras = true;
    m_extrasModel = model;
    m_extrasFor = own;
    // The element the meter's own address reached, not the one its window bound it with.
    std::vector<TParameterKey> keys;
    if (resolve(m_stateAddress, own.index, &m_stateKey)) {
        // The code must be stored before watch() is called: the first report arrives inside that
        // call and would otherwise go to the base class as an unknown key.
        m_stateCode.store(codeOf(m_stateKey));
        keys.push_back(m_stateKey);
    }
    if (resolve(m_thresholdAddress, own.index, &m_thresholdKey)) {
        m_thresholdCode.store(codeOf(m_thresholdKey));
        keys.push_back(m_thresholdKey);
    }
    m_watchers->watch(this, this, model, keys);
    m_bindingExtras = false;
}

void CThresholdMeter_orbix::takeValue(int value, int burstPeak)
{
    bindExtras();
    CMeterBase_orbix::takeValue(value, burstPeak);
}

double CThresholdMeter_orbix::meterFraction() const
{
    // With minimum 0 and level 40, a value of 10 gives 0.25 and a value of 60 is held at 1. The
    // test also keeps the divisor above zero.
    if (m_level > minimum())
        return std::clamp(double(value() - minimum()) / double(m_level - minimum()), 0.0, 1.0);
    return fraction(value());
}

double CThresholdMeter_orbix::thresholdFraction() const
{
    if (m_thresholdKey.moduleId < 0)
        return -1;
    const TCatalogueParameter *parameter = catalogueParameter(m_thresholdKey);
    // An empty range would mean dividing by zero below, so it gives no mark.
    if (!parameter || parameter->maximum <= parameter->minimum)
        return -1;
    const int threshold = m_threshold.load();
    IMemAPI *model = memAPI();
    if (m_table != -1 && model) {
        const auto numberOf = [&](int raw, double *number) {
            QString text;
            return model->valueText(0, m_table, &text, 0, raw, 0, 0, 0) == S_OK && numberIn(text, number);
        };
        double low = 0, high = 0, at = 0;
        // With ends reading "-60 dB" and "0 dB", a threshold reading "-20 dB" stands at 40 / 60,
        // about 0.67. A table that falls as the raw value rises works too, as both differences
        // change sign. If a text is missing or holds no number, or both ends read alike, the raw
        // value decides below.
        if (numberOf(parameter->minimum, &low) && numberOf(parameter->maximum, &high) && numberOf(threshold, &at)
            && high != low)
            return std::clamp((at - low) / (high - low), 0.0, 1.0);
    }
    return std::clamp(double(threshold - parameter->minimum) / double(parameter->maximum - parameter->minimum), 0.0,
                      1.0);
}

int CThresholdMeter_orbix::markX() const
{
    const double at = thresholdFraction();
    // Scaled by width() - 1 so that a fraction of 1 falls on the last pixel column and not one
    // past it.
    return at < 0 ? -1 : int(std::lround(at * (width() - 1)));
}

quint64 CThresholdMeter_orbix::imageKey() const
{
    const int shown = m_subImages > 1 ? int(std::lround(meterFraction() * (m_subImages - 1)))
                                      : int(std::lround(meterFraction() * width()));
    // Sums up what is drawn: the sub-image or lit width in bits 0 to 15, the mark's column in bits
    // 16 to 31 (no mark, -1, becomes 65535) and the state in bit 40. Anything new that changes
    // with a report and alters the picture needs a place here.
    return (quint64(stateOn() ? 1 : 0) << 40) | (quint64(quint16(markX())) << 16) | quint16(shown);
}

QSize CThresholdMeter_orbix::sizeHint() const
{
    const QRect part = NS_ControlPainting::subImageRect(m_image, m_subImages, 0);
    return part.isEmpty() ? QSize(35, 10) : part.size();
}

void CThresholdMeter_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(18, 19, 26));
    const bool on = stateOn() && isEnabled();
    const QPixmap &picture = on ? m_image : m_grey;
    if (m_subImages > 1) {
        // The highest fraction gives the last sub-image: of 11, a fraction of 0.5 picks index 5
        // and 1.0 picks index 10.
        const int index = int(std::lround(meterFraction() * (m_subImages - 1)));
        const QRect part = NS_ControlPainting::subImageRect(picture, m_subImages, index);
        if (!part.isEmpty())
            painter.drawPixmap(QPoint(0, 0), picture, part);
    } else if (!picture.isNull()) {
        // The scale dimmed, the part the value reaches lit.
        painter.setOpacity(0.3);
        painter.drawPixmap(rect(), picture);
        painter.setOpacity(1.0);
        const int lit = int(std::lround(meterFraction() * width()));
        // Picture pixels for each widget pixel, so that the lit part lies exactly over the dimmed
        // one: a picture 200 wide in a widget 100 wide gives 2, and 30 lit pixels show its first
        // 60.
        const double sx = double(picture.width()) / std::max(1, width());
        painter.drawPixmap(QRectF(0, 0, lit, height()), picture, QRectF(0, 0, lit * sx, picture.height()));
    }
    const int x = markX();
    if (x >= 0) {
        painter.setPen(on ? QColor(255, 214, 0) : QColor(150, 150, 150));
        painter.drawLine(x, 0, x, height() - 1);
    }
}

/*
 * Gathers the states of a column of lamps from several parameters and paints the on picture over
 * the off picture where a lamp is lit. rebuildSources turns the own address and the extra info
 * into a list of sources, each covering a run of lamps; showValue reads them all into m_lit, and
 * paintEvent draws from m_lit and itemRect without asking the model. The list holds for one model
 * and one own key, so showValue compares both before it uses the list, and setters that affect it
 * clear m_sourcesModel.
 */
#include "cstatedisplaymulti_orbix.h"

#include "keywatchers.h"

#include <imemapi.h>
#include <parameteraddress.h>

#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcStateMulti, "orbix.widgets.statemulti")

namespace {

constexpr int kMaxItems = 256;
constexpr int kBitsPerGroup = 8;

// "8;16": numbers from 0 to limit, rising; false for anything else.
bool readRising(const QString &text, int limit, QList<int> *numbers)
{
    // Read into a list of its own, so that refused text leaves the caller's numbers as they were.
    QList<int> read;
    for (const QString &part : text.split(u';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        // Strictly rising: "8;8" is refused like "16;8". Empty text passes and gives an empty
        // list.
        if (!ok || n < 0 || n > limit || (!read.isEmpty() && n <= read.last()))
            return false;
        read.append(n);
    }
    *numbers = read;
    return true;
}

// The first two characters as a hexadecimal number, or -1 when the text is shorter or they are no
// number: "10kX" gives 16.
int hexPair(QStringView text)
{
    bool ok = false;
    const int n = text.left(2).toInt(&ok, 16);
    return ok && text.size() >= 2 ? n : -1;
}

// One part's parameter on the channel: its element digits count from the channel, a
// placeholder resolves with it.
bool partOnChannel(const QString &address, int channel, TParameterKey *key)
{
    const int digits = hexPair(address);
    if (digits < 0)
        return false;
    const bool placeholder = digits >= 0xF9;
    const QString onChannel = placeholder ? address : QString::asprintf("%02X", digits + channel) + address.mid(2);
    // The sum must stay below the placeholder digits, or an element would be read as one: "01" on
    // channel 3 becomes "04", while F0 on channel 9 would be F9 and is refused.
    if (!placeholder && digits + channel > 0xF8)
        return false;
    const QList<TAddressPart> parts = CParameterAddress_orbix::read(onChannel, channel);
    // A source reads a single value, so an address that yields several parts or a whole block is
    // refused.
    if (parts.size() != 1 || parts.front().allParameters)
        return false;
    *key = {parts.front().moduleId, parts.front().parameter, parts.front().firstElement};
    return true;
}

} // namespace

CStateDisplayMulti_orbix::CStateDisplayMulti_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
    , m_watchers(std::make_unique<CKeyWatchers>())
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CStateDisplayMulti_orbix::~CStateDisplayMulti_orbix()
{
    // Watchers and binding end here, while the members that showValue uses still exist.
    m_watchers->clear();
    unbind();
}

void CStateDisplayMulti_orbix::setNamedAddress(const QString &address)
{
    m_watchers->clear();
    // The sources belong to the old address; without a model noted, the next showValue with a
    // model builds them anew.
    m_sourcesModel = nullptr;
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CStateDisplayMulti_orbix::setXtraInfo(const QString &info)
{
    m_info = info;
    m_sourcesModel = nullptr;
    if (isBound())
        rebuildSources();
}

void CStateDisplayMulti_orbix::setOnImage(const QPixmap &pixmap)
{
    m_on = pixmap;
    update();
}

void CStateDisplayMulti_orbix::setOffImage(const QPixmap &pixmap)
{
    m_off = pixmap;
    updateGeometry();
    update();
}

void CStateDisplayMulti_orbix::setItemCount(int count)
{
    m_count = std::clamp(count, 0, kMaxItems);
    // All lamps go dark at a new count, which keeps m_lit as long as the column until showValue
    // fills it again.
    m_lit.assign(std::size_t(m_count), false);
    m_sourcesModel = nullptr;
    if (isBound())
        rebuildSources();
    update();
}

void CStateDisplayMulti_orbix::setItemGroups(const QString &groups)
{
    // Refused text changes neither the numbers nor the text the property returns.
    if (readRising(groups, kMaxItems, &m_groups))
        m_groupsText = groups;
    else
        qCWarning(lcStateMulti).noquote() << "item groups refused:" << groups;
    update();
}

void CStateDisplayMulti_orbix::setItemStarts(const QString &starts)
{
    if (readRising(starts, 4096, &m_starts))
        m_startsText = starts;
    else
        qCWarning(lcStateMulti).noquote() << "item starts refused:" << starts;
    update();
}

// Lamps from firstItem up to the next group boundary: with "8;16", 0 gives 8 and 10 gives 6. Past
// the last boundary it is the lamps left, at most 8: 20 lamps from 16 on give 4.
int CStateDisplayMulti_orbix::groupSize(int firstItem) const
{
    for (int boundary : m_groups) {
        if (boundary > firstItem)
            return boundary - firstItem;
    }
    return m_count > firstItem ? std::min(kBitsPerGroup, m_count - firstItem) : kBitsPerGroup;
}

// Assigns lamps to parameters in order, next being the first lamp still free. With groups "8;16"
// the own parameter takes lamps 0 to 7, a first extra part 8 to 15 as bits, and a following part
// with count 01 lamp 16 alone. Model and key are noted before the early return, so that an unbound
// state counts as built too.
void CStateDisplayMulti_orbix::rebuildSources()
{
    IMemAPI *model = memAPI();
    m_sources.clear();
    m_watchers->clear();
    m_sourcesModel = model;
    m_sourcesFor = parameterKey();
    if (!model || !hasAddress())
        return;
    const int channel = m_sourcesFor.index;
    m_sources.push_back({m_sourcesFor, 0, groupSize(0), true});
    int next = m_sources.back().count;
    const QStringList parts = m_info.split(u';', Qt::SkipEmptyParts);
    std::vector<TParameterKey> watched;
    for (qsizetype i = 0; i < parts.size() && next < m_count; ++i) {
        QString part = parts[i].trimmed();
        int count = groupSize(next);
        // Only the first extra part comes without a count; from the second on, the two hex digits
        // in front are cut off before the address is read.
        if (i > 0) {
            count = hexPair(part);
            part = part.mid(2);
        }
        TParameterKey key;
        if (count <= 0 || !partOnChannel(part, channel, &key)) {
            qCWarning(lcStateMulti).noquote() << "extra info part refused:" << parts[i];
            // A refused part takes no lamps, so the next one moves up into its place.
            continue;
        }
        m_sources.push_back({key, next, count, count > 1});
        watched.push_back(key);
        next += count;
    }
    // The own parameter is left out of the watched keys, as the widget's binding already reports
    // it.
    m_watchers->watch(this, this, model, watched);
}

bool CStateDisplayMulti_orbix::partKey(int part, TParameterKey *key) const
{
    // Source 0 is the own parameter, hence the shift by one.
    if (part < 0 || std::size_t(part + 1) >= m_sources.size())
        return false;
    *key = m_sources[std::size_t(part + 1)].key;
    return true;
}

void CStateDisplayMulti_orbix::showValue(const TParameterKey &, int)
{
    IMemAPI *model = memAPI();
    if (m_sourcesModel != model || !(m_sourcesFor == parameterKey()) || !m_watchers->boundTo(model))
        rebuildSources();
    // Every source read again: a report from another thread names only the own parameter.
    std::vector<bool> lit(std::size_t(m_count), false);
    for (const Source &source : m_sources) {
        const int value
            = model ? model->getValue(source.key.moduleId, source.key.parameter, source.key.index, 0, 0) : 0;
        // The second condition keeps a part that claims more lamps than remain from writing past
        // the end of lit. Value 5 as bits lights the first and third lamp of its run.
        for (int i = 0; i < source.count && source.first + i < m_count; ++i)
            lit[std::size_t(source.first + i)] = source.bits ? (value >> i) & 1 : value != 0;
    }
    if (lit != m_lit) {
        m_lit = std::move(lit);
        update();
    }
}

bool CStateDisplayMulti_orbix::isLit(int item) const
{
    return item >= 0 && item < int(m_lit.size()) && m_lit[std::size_t(item)];
}

// Finds the group of the lamp, then divides the group's rows evenly. With groups "8;16" and starts
// "80;161", lamp 8 lies in rows 80 to 161 shared by 8 lamps: y0 is 80 and y1 is 80 + 81 / 8 = 90,
// so it is 10 rows high.
QRect CStateDisplayMulti_orbix::itemRect(int item) const
{
    if (item < 0 || item >= m_count)
        return QRect();
    // The group the item is in, its first item and its pixel rows.
    int groupFirst = 0;
    int groupTop = 0;
    int groupEnd = m_count;
    int groupBottom = height();
    for (qsizetype g = 0; g < m_groups.size(); ++g) {
        // A boundary without a start row falls back to the bottom of the widget.
        const int top = g < m_starts.size() ? m_starts[g] : groupBottom;
        if (item >= m_groups[g]) {
            groupFirst = m_groups[g];
            groupTop = top;
        } else {
            groupEnd = m_groups[g];
            groupBottom = top;
            break;
        }
    }
    const int count = std::max(1, groupEnd - groupFirst);
    const int y0 = groupTop + (groupBottom - groupTop) * (item - groupFirst) / count;
    // The lower edge is computed as the upper edge of the next lamp, so rounding leaves no gap or
    // overlap inside a group.
    const int y1 = groupTop + (groupBottom - groupTop) * (item - groupFirst + 1) / count;
    return QRect(0, y0, width(), std::max(1, y1 - y0));
}

QSize CStateDisplayMulti_orbix::sizeHint() const
{
    return m_off.isNull() ? QSize(6, 178) : m_off.deviceIndependentSize().toSize();
}

void CStateDisplayMulti_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_off.isNull())
        painter.drawPixmap(0, 0, m_off);
    for (int item = 0; item < m_count; ++item) {
        if (!isLit(item))
            continue;
        const QRect lamp = itemRect(item);
        // The same rectangle is cut from the on picture, so both pictures must have their lamps at
        // the same places.
        if (!m_on.isNull())
            painter.drawPixmap(lamp.topLeft(), m_on, lamp);
        else
            painter.fillRect(lamp.adjusted(1, 1, -1, -1), QColor(255, 200, 40));
    }
}

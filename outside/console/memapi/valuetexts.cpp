/*
 * Builds the texts that controls show for parameter numbers and looks them up by table id. A
 * text's position in its list is the number it stands for, so inserting or reordering texts
 * renumbers all that follow. The lists are built when first asked for and then kept; the public
 * lookups turn a value into a position and answer a null string outside the list. Settings of
 * add-on effects take a second path, where table and parameter together select a formula and a
 * unit.
 */
#include "valuetexts.h"

#include "inputsources.h"

#include <QStringList>

#include <cmath>

namespace {

// The position is the source number, as the ranges beside the runs show: 194 sources after the
// "----" at 0 make 195 texts.
QStringList patchSources()
{
    QStringList texts{QStringLiteral("----")};
    const auto run = [&texts](const char *format, int count) {
        for (int i = 1; i <= count; ++i)
            texts.append(QString::fromLatin1(format).arg(i));
    };
    const auto add = [&texts](std::initializer_list<const char *> names) {
        for (const char *name : names)
            texts.append(QString::fromLatin1(name));
    };
    // The second block of each kind of source carries a prime.
    run("MIX%1", 24); // 1-24
    run("MTRX%1", 8); // 25-32
    add({"ST A L", "ST A R", "ST B L", "ST B R"}); // 33-36
    run("CH%1", 56); // 37-92
    run("CH%1'", 56); // 93-148
    run("MIX%1'", 24); // 149-172
    run("MTRX%1'", 8); // 173-180
    add({"ST A L'", "ST A R'", "ST B L'", "ST B R'"}); // 181-184
    add({"2TR D1L", "2TR D1R", "2TR D2L", "2TR D2R", "2TR D3L", "2TR D3R"}); // 185-190
    add({"CUE L", "CUE R", "MON L", "MON R"}); // 191-194
    return texts;
}

// Joins the runs one after the other, each counting from 1 again. A text given as first takes
// position 0 and moves the runs up by one.
QStringList numbered(std::initializer_list<std::pair<const char *, int>> runs, const char *first = nullptr)
{
    QStringList texts;
    if (first)
        texts.append(QString::fromLatin1(first));
    for (const auto &[format, count] : runs) {
        for (int i = 1; i <= count; ++i)
            texts.append(QString::fromLatin1(format).arg(i));
    }
    return texts;
}

// The format needs two place markers: the number fills %1, the side %2. L and R of one number
// stand side by side, so a count of 4 gives 8 texts.
QStringList leftRight(const char *format, int count)
{
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << QString::fromLatin1(format).arg(i).arg(QLatin1Char('L'))
              << QString::fromLatin1(format).arg(i).arg(QLatin1Char('R'));
    return texts;
}

// The slot is the outer loop, giving 64 texts: SL3-5 stands at (3 - 1) * 16 + 4 = 36, before any
// offset of the list that takes them in.
QStringList slotOutputs()
{
    QStringList texts;
    for (int slot = 1; slot <= 4; ++slot) {
        for (int port = 1; port <= 16; ++port)
            texts.append(QStringLiteral("SL%1-%2").arg(slot).arg(port));
    }
    return texts;
}

QStringList twoTrackOutputs()
{
    return leftRight("2TR D%1%2", 3);
}

// Input patch sources, numbered as inputsources.h lays them out.
QStringList inputSources()
{
    QStringList texts{QStringLiteral("----")};
    texts << numbered({{"AD%1", InputSources::kADCount}}) << leftRight("ST AD%1%2", 4) << slotOutputs();
    texts << leftRight("FX%1%2", 8) << numbered({{"GEQ%1", InputSources::kGEQCount}}) << twoTrackOutputs();
    texts << QStringLiteral("CUE L") << QStringLiteral("CUE R") << QStringLiteral("MON L") << QStringLiteral("MON R");
    // Ties the number of texts to the numbering in inputsources.h, so a changed count there shows
    // up here. The check exists only in builds with Qt's assertions enabled.
    Q_ASSERT(texts.size() == InputSources::kLast + 1);
    return texts;
}

// The labels of the 64 inputs (48 mono, stereo inputs 1-4, effect returns 1-4) and 36
// outputs (24 mix buses, 8 matrices, ST A L/R, ST B L/R): channel indices 0-99.
QStringList channelLabels()
{
    QStringList texts = numbered({{"CH%1", 48}});
    texts << leftRight("ST%1%2", 4) << leftRight("RTN%1%2", 4) << numbered({{"MIX%1", 24}, {"MTX%1", 8}});
    texts << QStringLiteral("ST AL") << QStringLiteral("ST AR") << QStringLiteral("ST BL") << QStringLiteral("ST BR");
    return texts;
}

// Insert points of a GEQ unit: 0 none, 1-56 the inputs, 57-92 the outputs, 93-95 the
// monitor inserts.
QStringList insertPoints()
{
    const QStringList channels = channelLabels();
    QStringList texts{QStringLiteral("----")};
    // Channel indices 56-63, the RTN labels, are left out, so insert points and channel indices
    // part ways there: MIX1 is channel index 64 but insert point 57.
    texts << channels.mid(0, 56) << channels.mid(64, 36);
    texts << QStringLiteral("CUE") << QStringLiteral("MON") << QStringLiteral("MON ST");
    return texts;
}

// Gains in steps of step dB around centre: "-15.0" ... "+15.0".
QStringList gains(int count, int centre, double step)
{
    QStringList texts;
    for (int v = 0; v < count; ++v) {
        const double db = (v - centre) * step;
        // The centre is written out because the signed format would make it "+0.0". With 41
        // entries, centre 20 and step 0.5, v = 0 gives "-10.0" and v = 40 gives "+10.0".
        texts.append(v == centre ? QStringLiteral("0.0") : QString::asprintf("%+.1f", db));
    }
    return texts;
}

// Frequencies in twelfths of an octave from 20 Hz.
QStringList frequencies()
{
    QStringList texts;
    for (int v = 0; v <= 120; ++v) {
        const double hz = 20.0 * std::pow(2.0, v / 12.0);
        // Decimals shrink as the number grows: v = 0 gives "20.0", v = 28 gives "101", v = 68
        // gives "1.02k". The last entry is ten octaves up, 20480 Hz, shown as "20.48k".
        texts.append(hz < 1000.0 ? QString::number(hz, 'f', hz < 100.0 ? 1 : 0)
                                 : QString::asprintf("%.2fk", hz / 1000.0));
    }
    return texts;
}

// Q from 10 down to 0.1 in 41 steps.
QStringList qualities()
{
    QStringList texts;
    for (int v = 0; v <= 40; ++v)
        texts.append(QString::number(10.0 * std::pow(0.01, v / 40.0), 'f', 2));
    return texts;
}

// Levels 0-70: off, then -59 dB to +10 dB, with two decimals as the level displays
// show them.
QStringList levels()
{
    QStringList texts{QStringLiteral("-INF")};
    for (int v = 1; v <= 70; ++v)
        texts.append(v > 60 ? QString::asprintf("+%d.00", v - 60) : QString::asprintf("%d.00", v - 60));
    return texts;
}

// Pan -63 to 63.
QStringList panPositions()
{
    QStringList texts;
    // The list starts at L63, so C is at position 63. Lookups must subtract firstValue() to get
    // from a pan value to its position.
    for (int v = -63; v <= 63; ++v)
        texts.append(v < 0       ? QStringLiteral("L%1").arg(-v)
                         : v > 0 ? QStringLiteral("R%1").arg(v)
                                 : QStringLiteral("C"));
    return texts;
}

// count whole numbers from first, the positive ones signed when asked ("+10" dB).
QStringList wholeNumbers(int first, int count, bool signedPositive)
{
    QStringList texts;
    for (int n = first; n < first + count; ++n)
        texts.append(signedPositive && n > 0 ? QStringLiteral("+%1").arg(n) : QString::number(n));
    return texts;
}

// Where an insert out, a direct out or an output port can go, 0 none.
QStringList insertOutDestinations()
{
    QStringList texts{QStringLiteral("----")};
    // Slots take 1-64, FX 65-80, GEQ 81-92 and the 2TR outputs 93-98.
    texts << slotOutputs() << leftRight("FX%1%2", 8) << numbered({{"GEQ%1", 12}}) << twoTrackOutputs();
    return texts;
}

// Like the insert outs but without FX and GEQ, so the same 2TR output has another number here: 2TR
// D1L is 65, not 93.
QStringList directOutDestinations()
{
    QStringList texts{QStringLiteral("----")};
    texts << slotOutputs() << twoTrackOutputs();
    return texts;
}

// The OMNI ports come first at 1-24, which moves the slots to 25-88, FX to 89-104 and the 2TR
// outputs to 105-110.
QStringList outputDestinations()
{
    QStringList texts = numbered({{"OMNI%1", 24}}, "----");
    texts << slotOutputs() << leftRight("FX%1%2", 8) << twoTrackOutputs();
    return texts;
}

// What an add-on effect's parameter means on the dial that shows it through a table.
enum class EffectQuantity { Frequency, Gain, Q, Attack, Release, Percent };
// Added to a row's n to get the parameter number a caller passes: n = 2 answers parameter 13.
constexpr int kEffectParameterBase = 11;
// Settings run from 0 to 127. The formulas divide by 127 to reach their upper end at the last one,
// so they depend on this count.
constexpr int kEffectSettings = 128;

// One table id can occur in several rows with different quantities: -105 is a Q for n = 9, a
// release for n = 4 and a gain for n = 2. No pair of table and n occurs twice, so the order of the
// rows does not matter.
constexpr struct
{
    int table;
    int n; // kEffectParam n
    EffectQuantity quantity;
} kEffectMeanings[] = {
    // The equaliser: six bands of frequency, gain and (bands 2-5) Q; its input and output.
    {-118, 2, EffectQuantity::Frequency},
    {-119, 3, EffectQuantity::Gain},
    {-101, 5, EffectQuantity::Q},
    {-102, 6, EffectQuantity::Frequency},
    {-103, 7, EffectQuantity::Gain},
    {-105, 9, EffectQuantity::Q},
    {-106, 10, EffectQuantity::Frequency},
    {-107, 11, EffectQuantity::Gain},
    {-109, 13, EffectQuantity::Q},
    {-110, 14, EffectQuantity::Frequency},
    {-111, 15, EffectQuantity::Gain},
    {-113, 17, EffectQuantity::Q},
    {-114, 18, EffectQuantity::Frequency},
    {-115, 19, EffectQuantity::Gain},
    {-122, 22, EffectQuantity::Frequency},
    {-123, 23, EffectQuantity::Gain},
    {-125, 25, EffectQuantity::Gain},
    {-126, 26, EffectQuantity::Gain},
    // The compressor: input, attack, release, output.
    {-101, 1, EffectQuantity::Gain},
    {-104, 3, EffectQuantity::Attack},
    {-105, 4, EffectQuantity::Release},
    {-102, 5, EffectQuantity::Gain},
    // The tape deck: record level, high and bias; playback level, high and low.
    {-105, 2, EffectQuantity::Gain},
    {-109, 3, EffectQuantity::Gain},
    {-113, 4, EffectQuantity::Percent},
    {-106, 6, EffectQuantity::Gain},
    {-110, 7, EffectQuantity::Gain},
    {-114, 8, EffectQuantity::Gain},
};

// Formats one setting with its unit, choosing decimals by size so that small numbers keep their
// detail. The value is expected to be within 0-127, which effectText() checks before it calls.
QString effectQuantityText(EffectQuantity quantity, int value)
{
    // A setting swept over three decades from lowest.
    const auto decades = [value](double lowest) { return lowest * std::pow(1000.0, value / 127.0); };
    switch (quantity) {
    case EffectQuantity::Frequency: {
        // Setting 0 gives "20.0 Hz", 64 gives "650 Hz" and 72 gives "1.00 kHz".
        const double hz = CValueTexts_orbix::effectFrequency(value);
        if (hz < 1000.0)
            return QString::asprintf(hz < 100.0 ? "%.1f Hz" : "%.0f Hz", hz);
        return QString::asprintf(hz < 10000.0 ? "%.2f kHz" : "%.1f kHz", hz / 1000.0);
    }
    case EffectQuantity::Gain: {
        const double db = CValueTexts_orbix::effectGain(value);
        // One setting is about 0.28 dB, so 64 alone falls under the limit and is shown without a
        // sign.
        return std::abs(db) < 0.05 ? QStringLiteral("0.0 dB") : QString::asprintf("%+.1f dB", db);
    }
    case EffectQuantity::Q:
        return QString::asprintf("Q %.2f", CValueTexts_orbix::effectQ(value));
    case EffectQuantity::Attack: {
        // Runs from 0.1 ms at 0 to 100 ms at 127.
        const double ms = decades(0.1);
        return QString::asprintf(ms < 1.0 ? "%.2f ms" : ms < 100.0 ? "%.1f ms" : "%.0f ms", ms);
    }
    case EffectQuantity::Release: {
        // Runs from 5 ms at 0 to 5000 ms at 127, shown in milliseconds throughout.
        const double ms = decades(5.0);
        return QString::asprintf(ms < 100.0 ? "%.1f ms" : "%.0f ms", ms);
    }
    case EffectQuantity::Percent:
        return QStringLiteral("%1 %").arg(std::lround(value * 100.0 / 127.0));
    }
    return QString();
}

// Finds the list for an id, or null for an unknown one. The lists are function-local statics: C++
// builds each once, even when threads ask together, and the returned pointer stays valid until the
// program's statics are destroyed. Ids that share a numbering share one list.
const QStringList *table(int id)
{
    if (id >= CValueTexts_orbix::kFirstEffectTable && id <= CValueTexts_orbix::kLastEffectTable) {
        // Asked without the parameter, the add-on effects' tables give the plain setting.
        static const QStringList plain = wholeNumbers(0, kEffectSettings, false);
        return &plain;
    }
    switch (id) {
    case CValueTexts_orbix::kPatchSources:
    case CValueTexts_orbix::kEffectInputSources: {
        static const QStringList sources = patchSources();
        return &sources;
    }
    case CValueTexts_orbix::kPan: {
        static const QStringList positions = panPositions();
        return &positions;
    }
    case CValueTexts_orbix::kHeadAmpGains: {
        // Value 0 reads "-62", value 62 reads "0" and value 72 reads "+10".
        static const QStringList gains = wholeNumbers(-62, 73, true);
        return &gains;
    }
    case CValueTexts_orbix::kCompThresholds: {
        static const QStringList thresholds = wholeNumbers(-54, 55, true);
        return &thresholds;
    }
    case CValueTexts_orbix::kInsertOutDestinations: {
        static const QStringList destinations = insertOutDestinations();
        return &destinations;
    }
    case CValueTexts_orbix::kDirectOutDestinations: {
        static const QStringList destinations = directOutDestinations();
        return &destinations;
    }
    case CValueTexts_orbix::kOutputDestinations: {
        static const QStringList destinations = outputDestinations();
        return &destinations;
    }
    case CValueTexts_orbix::kVUAdjust: {
        static const QStringList adjust = gains(41, 20, 0.5);
        return &adjust;
    }
    case CValueTexts_orbix::kSurroundModes: {
        static const QStringList modes{QStringLiteral("STEREO"), QStringLiteral("3-1"), QStringLiteral("5.1"),
                                       QStringLiteral("6.1")};
        return &modes;
    }
    case CValueTexts_orbix::kLevels: {
        static const QStringList texts = levels();
        return &texts;
    }
    case CValueTexts_orbix::kQualities: {
        static const QStringList q = qualities();
        return &q;
    }
    case CValueTexts_orbix::kFrequencies: {
        static const QStringList f = frequencies();
        return &f;
    }
    case CValueTexts_orbix::kInputSources:
    case CValueTexts_orbix::kInsertInSources: {
        static const QStringList sources = inputSources();
        return &sources;
    }
    case CValueTexts_orbix::kInsertPoints: {
        static const QStringList points = insertPoints();
        return &points;
    }
    case CValueTexts_orbix::kChannelLabels:
    case CValueTexts_orbix::kMoveEntries: {
        static const QStringList labels = channelLabels();
        return &labels;
    }
    case CValueTexts_orbix::kGEQGains: {
        static const QStringList g = gains(97, 48, 0.5);
        return &g;
    }
    case CValueTexts_orbix::kPEQGains: {
        static const QStringList g = gains(361, 180, 0.1);
        return &g;
    }
    default:
        return nullptr;
    }
}

} // namespace

int CValueTexts_orbix::entryCount(int id)
{
    const QStringList *texts = table(id);
    return texts ? int(texts->size()) : 0;
}

// Pan alone is asked for by its signed number. Other tables count from 0 even where their texts
// begin below zero, as the gains do.
int CValueTexts_orbix::firstValue(int id)
{
    return id == kPan ? -63 : 0;
}

QString CValueTexts_orbix::text(int id, int value)
{
    const QStringList *texts = table(id);
    // A pan value of -63 becomes position 0 and 63 becomes 126; elsewhere the value is the
    // position.
    const qsizetype index = qsizetype(value) - firstValue(id);
    return texts && index >= 0 && index < texts->size() ? texts->at(index) : QString();
}

// The parameter named table hides the lookup function of that name here. Table -118 with parameter
// 13 and value 0 gives "20.0 Hz"; with parameter 14, which has no row, it gives "0".
QString CValueTexts_orbix::effectText(int table, int parameter, int value)
{
    if (table < kFirstEffectTable || table > kLastEffectTable || value < 0 || value >= kEffectSettings)
        return QString();
    for (const auto &meaning : kEffectMeanings) {
        if (meaning.table == table && meaning.n + kEffectParameterBase == parameter)
            return effectQuantityText(meaning.quantity, value);
    }
    return QString::number(value);
}

// Equal steps of the setting are equal ratios of frequency, about 5.6 % each. The value is not
// limited here.
double CValueTexts_orbix::effectFrequency(int value)
{
    return 20.0 * std::pow(1000.0, value / 127.0);
}

// Setting 0 gives -18 dB and 64 gives 0. The upper half has one step less, so 127 gives 17.72 dB.
double CValueTexts_orbix::effectGain(int value)
{
    return (value - 64) * 18.0 / 64.0;
}

// Five doublings over the range: 0.5 at setting 0, 16 at 127.
double CValueTexts_orbix::effectQ(int value)
{
    return 0.5 * std::pow(32.0, value / 127.0);
}

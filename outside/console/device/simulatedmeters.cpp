/*
 * Builds the console's meter readings for one frame as a list of block messages, one message per
 * meter module. One way runs an invented signal for each input through the gate, compressor, fader
 * and on switch as set in the parameter memory, then sums the results into the mixes; the other
 * ignores the settings and keeps every meter moving. Both collect their entries in a Block, which
 * takes its layout from the catalogue, and return the modules in the same order. Readings depend
 * on the frame number passed in, and nothing is kept between frames except the module ids, looked
 * up once.
 */
#include "simulatedmeters.h"

#include <consolecatalogue.h>
#include <parametermemory.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

namespace {

// Minus infinity survives every gain added to it, so a closed path stays closed through all later
// stages and reads 0 at the end.
constexpr double kSilence = -std::numeric_limits<double>::infinity();
// The meters' scale: 72 dB below full scale to full scale; gain reductions up to 36 dB.
constexpr double kFloorDb = -72.0;
constexpr double kMostReductionDb = 36.0;
constexpr int kFullScale = 4095;
// These counts bound the loops that index the value lists from the memory, so each list must hold
// at least that many elements.
constexpr int kInputs = 64;
constexpr int kMixBuses = 24;
constexpr int kEffectUnits = 8;

// Module ids found by catalogue name; a name the catalogue lacks gives -1.
struct Modules
{
    int inputFader, inputOn, gate, compressor, toMix, mixFader, mixOn, effect, addOnEnable;
    int inputMeters, mixMeters, matrixMeters, stereoMeters, cueMeters, clipMeters, effectMeters;

    Modules()
    {
        const auto id = [](QStringView name) {
            const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(name);
            return block ? int(block->moduleId) : -1;
        };
        inputFader = id(u"kInputFader");
        inputOn = id(u"kInputOn");
        gate = id(u"kInputGate");
        compressor = id(u"kInputComp");
        toMix = id(u"kInputToMix");
        mixFader = id(u"kMixFader");
        mixOn = id(u"kMixOn");
        effect = id(u"kEffect");
        addOnEnable = id(u"kEffectAddOnEnable");
        inputMeters = id(u"kMeterInputRaw");
        mixMeters = id(u"kMeterMixRaw");
        matrixMeters = id(u"kMeterMatrixRaw");
        stereoMeters = id(u"kMeterStereoRaw");
        cueMeters = id(u"kMeterCueRaw");
        clipMeters = id(u"kMeterSigmaClip");
        effectMeters = id(u"kMeterEffectRaw");
    }
};

const Modules &modules()
{
    // A function-local static: the lookups run on the first call only, and the language makes that
    // initialisation thread-safe.
    static const Modules found;
    return found;
}

int reading(double db)
{
    // Written as a negated comparison so that NaN, like silence, reads 0. Above the floor the
    // scale is linear in dB: -36 dB is halfway, 2047.5, rounded to 2048.
    if (!(db > kFloorDb))
        return 0;
    return db >= 0.0 ? kFullScale : int(std::lround((db - kFloorDb) / -kFloorDb * kFullScale));
}

int reductionReading(double db)
{
    // 9 dB of reduction is a quarter of the range and gives 1024; anything beyond 36 dB stays at
    // full scale.
    return int(std::lround(std::clamp(db / kMostReductionDb, 0.0, 1.0) * kFullScale));
}

// Level steps of value table 3: 0 off, then -59 dB up.
double levelDb(int step)
{
    // Step 60 is 0 dB, so it leaves the signal as it is; step 1 is -59 dB.
    return step <= 0 ? kSilence : step - 60.0;
}

// The message of one meter block, element by element.
class Block
{
public:
    // The module must be in the catalogue, since its block is dereferenced here to size the
    // entries.
    Block(int moduleId, int deviceId)
    {
        m_message.command = TSysexMessage::MeterBlock;
        m_message.deviceId = deviceId;
        m_message.key.moduleId = moduleId;
        m_block = CConsoleCatalogue_orbix::instance().block(moduleId);
        m_message.entries.reserve(qsizetype(m_block->elementCount * m_block->parameters.size()));
    }
    // The readings of element e, one per parameter in the block's order.
    void add(int element, std::initializer_list<int> readings)
    {
        // Readings are matched to parameters by position alone, so the list must follow the
        // catalogue's order and be no longer than the block's parameter list.
        auto parameter = m_block->parameters.begin();
        for (int value : readings)
            m_message.entries.append({{m_message.key.moduleId, (parameter++)->number, element}, false, value, {}});
    }
    // One reading of element e.
    void add(int element, int parameter, int value)
    {
        m_message.entries.append({{m_message.key.moduleId, parameter, element}, false, value, {}});
    }
    // Silent elements.
    void fill()
    {
        // Appends an entry for every element and parameter, so it is used instead of add(), not
        // after it.
        for (int e = 0; e < m_block->elementCount; ++e) {
            for (const TCatalogueParameter &parameter : m_block->parameters)
                m_message.entries.append({{m_message.key.moduleId, parameter.number, e}, false, 0, {}});
        }
    }
    TSysexMessage message() const { return m_message; }

private:
    TSysexMessage m_message;
    const TCatalogueBlock *m_block = nullptr;
};

struct Channel
{
    double preFader = kSilence;
    double postOn = kSilence;
};

} // namespace

QList<TSysexMessage> SimulatedMeters::frame(const CParameterMemory_orbix &memory, int frameNumber, int deviceId)
{
    const Modules &m = modules();
    // Whole parameters at a time: a frame reads some three thousand settings.
    const auto values = [&memory](int module, int parameter) {
        return memory.elementValues(module, parameter);
    };
    const double time = frameNumber;

    Block inputs(m.inputMeters, deviceId);
    Block clips(m.clipMeters, deviceId);
    const auto gateOn = values(m.gate, 0), gateThreshold = values(m.gate, 1);
    const auto compOn = values(m.compressor, 0), compThreshold = values(m.compressor, 1);
    const auto fader = values(m.inputFader, 0), on = values(m.inputOn, 0);
    Channel channels[kInputs];
    for (int c = 0; c < kInputs; ++c) {
        // A sine with a period of 90 frames, shifted from channel to channel, and up to 12 dB
        // lower depending on the channel. The signal therefore stays between -54 and -18 dB.
        const double signal
            = -30.0 + 12.0 * std::sin(2.0 * std::numbers::pi * (time / 90.0 + c / 17.0)) - (c % 7) * 2.0;
        // A gate threshold of 0 stands for -72 dB. Below the threshold the gate takes off a fixed
        // 30 dB.
        const double gateReduction = gateOn[c] && signal < gateThreshold[c] + kFloorDb ? 30.0 : 0.0;
        const double threshold = compThreshold[c] - 54.0;
        // Three quarters of the excess is removed, a 4:1 ratio: a signal at -18 dB over a
        // threshold of -30 dB is 12 dB above, so it loses 9 dB and ends at -27 dB.
        const double compReduction = compOn[c] && signal > threshold ? (signal - threshold) * 0.75 : 0.0;
        Channel &channel = channels[c];
        channel.preFader = signal - gateReduction - compReduction;
        const double postFader = channel.preFader + levelDb(fader[c]);
        channel.postOn = on[c] ? postFader : kSilence;
        inputs.add(c,
                   {reading(signal), reading(signal), reading(channel.preFader), reading(postFader),
                    reading(channel.postOn), reductionReading(gateReduction), reductionReading(compReduction)});
    }

    Block mixes(m.mixMeters, deviceId);
    const auto mixFader = values(m.mixFader, 0), mixOn = values(m.mixOn, 0);
    for (int bus = 0; bus < kMixBuses; ++bus) {
        // The parameters of this module come in runs of 24, one per bus: send switches, then
        // levels, then pre-fader switches. The elements of each are the input channels.
        const auto sendOn = values(m.toMix, bus), level = values(m.toMix, 24 + bus), pre = values(m.toMix, 48 + bus);
        double power = 0.0;
        for (int c = 0; c < kInputs; ++c) {
            // Channels add as power, not as dB: two at -20 dB give about -17 dB. A pre-fader send
            // ignores the channel's fader and on switch; a post-fader one follows both, and a
            // silent channel adds zero power.
            if (sendOn[c])
                power += std::pow(10.0,
                                  ((pre[c] ? channels[c].preFader : channels[c].postOn) + levelDb(level[c])) / 10.0);
        }
        const double sum = power > 0.0 ? 10.0 * std::log10(power) : kSilence;
        const double postFader = sum + levelDb(mixFader[bus]);
        const double postOn = mixOn[bus] ? postFader : kSilence;
        mixes.add(bus, {reading(sum), reading(sum), reading(postFader), reading(postOn), reading(postOn)});
    }
    clips.fill(); // the simulated signal never clips

    Block effects(m.effectMeters, deviceId);
    const auto type = values(m.effect, 10), utility = values(m.effect, 11), firstParameter = values(m.effect, 12);
    const auto enabled = values(m.addOnEnable, 0);
    for (int unit = 0; unit < kEffectUnits; ++unit) {
        // The effect type indexes the enable list, so its range is checked first. Type 0 counts as
        // not running.
        const bool running = type[unit] > 0 && type[unit] < int(enabled.size()) && enabled[type[unit]] && utility[unit];
        const double level
            = running ? -24.0 + 10.0 * std::sin(2.0 * std::numbers::pi * (time / 60.0 + unit / 5.0)) : kSilence;
        // The first parameter scales the reduction from 0 to 20 dB: 127 gives 20 dB, a reading of
        // 2275.
        const int reduction = running ? reductionReading(firstParameter[unit] / 127.0 * 20.0) : 0;
        effects.add(unit,
                    {reading(level), reading(level), reading(level - 6.0), reading(level - 6.0), reading(level - 3.0),
                     reading(level - 3.0), reduction, reduction});
    }

    Block matrices(m.matrixMeters, deviceId);
    Block stereo(m.stereoMeters, deviceId);
    Block cue(m.cueMeters, deviceId);
    matrices.fill();
    stereo.fill();
    cue.fill();
    return {inputs.message(), mixes.message(), matrices.message(), stereo.message(),
            cue.message(),    clips.message(), effects.message()};
}

QList<TSysexMessage> SimulatedMeters::movingFrame(int frameNumber, int deviceId)
{
    const Modules &m = modules();
    // The steps of a fall; a meter's phase spreads its jumps over the frames.
    constexpr int kSteps = 24;
    constexpr int kLowestLevel = 1024; // about 54 dB below full scale
    constexpr int kMostReduction = 2730; // 24 dB
    QList<TSysexMessage> messages;
    // Counts on across all blocks, so the phases do not start again with each module.
    int meter = 0;
    for (int module : {m.inputMeters, m.mixMeters, m.matrixMeters, m.stereoMeters, m.cueMeters, m.clipMeters,
                       m.effectMeters}) {
        Block block(module, deviceId);
        const TCatalogueBlock &catalogued = *CConsoleCatalogue_orbix::instance().block(module);
        const bool lamps = module == m.clipMeters;
        for (int e = 0; e < catalogued.elementCount; ++e) {
            for (const TCatalogueParameter &parameter : catalogued.parameters) {
                // 7 shares no factor with the 24 steps, so any 24 consecutive meters are all at
                // different steps of the fall. Being odd, it also makes neighbouring clip lamps
                // alternate.
                const unsigned phase = unsigned(frameNumber) + unsigned(meter++) * 7u;
                int value;
                if (lamps)
                    value = phase % 2 ? kFullScale : 0;
                else if (std::string_view(parameter.name).find("GR") != std::string_view::npos)
                    value = kMostReduction - int(phase % kSteps) * kMostReduction / kSteps;
                else
                    value = kFullScale - int(phase % kSteps) * (kFullScale - kLowestLevel) / kSteps;
                // Level meters jump to 4095 and fall over 24 frames; the last step is 4095 - 23 *
                // 3071 / 24 = 1152, just above the lowest level. Multiplying before dividing keeps
                // the integer steps even.
                block.add(e, parameter.number, value);
            }
        }
        messages.append(block.message());
    }
    return messages;
}

// Making the console model and saving a session, the two things that ask the catalogue
// for the default of every slot: a new model (its memory of defaults) and a simulated
// console, and a session save (the model's differences from the defaults, written as a
// document). The anchor is those same lookups by a plain scan of the factory table, with
// no index, timed in the same rounds, in alternating order. Per round and as min / median
// / max over the rounds:
//   - the lookups a memory makes (every value and meter slot), indexed and by the scan;
//   - making a model with a simulated console, and saving a session, with the index;
//   - each of them with the scan in place of the index: the indexed time, less its
//     lookups indexed, plus the same lookups by the scan (derived from the figures above).
// Figures from the release preset:
//   build/release/bench/bench_consolemodel [rounds, 7 unless given]
#include "benchload.h"
#include "benchtiming.h"

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <csimulatedconsole.h>

#include <QBuffer>
#include <QDataStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {


// The lookup without an index: the first entry of the table for the element.
int scannedDefault(int moduleId, const TCatalogueParameter &parameter, int index)
{
    for (const TElementDefault &entry : CConsoleCatalogue_orbix::elementDefaults()) {
        if (entry.moduleId == moduleId && entry.parameter == parameter.number && entry.index == index)
            return entry.value;
    }
    return parameter.defaultValue;
}

using Lookup = int (*)(int, const TCatalogueParameter &, int);

// Every lookup a new memory makes (names have none); the sum keeps them from being
// optimised away.
long long lookUpAll(Lookup lookup, bool withMeters, int *count)
{
    long long sum = 0;
    int n = 0;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        for (const TCatalogueParameter &parameter : block.parameters) {
            if (parameter.kind == TParameterKind::Name || (!withMeters && parameter.kind == TParameterKind::Meter))
                continue;
            for (int i = 0; i < block.elementCount; ++i, ++n)
                sum += lookup(block.moduleId, parameter, i);
        }
    }
    if (count)
        *count = n;
    return sum;
}


class Series
{
public:
    void add(double value) { m_values.push_back(value); }
    double median() const
    {
        std::vector<double> v = m_values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::string text() const
    {
        std::vector<double> v = m_values;
        std::sort(v.begin(), v.end());
        char line[96];
        std::snprintf(line, sizeof line, "%9.3f %9.3f %9.3f", v.front(), v[v.size() / 2], v.back());
        return line;
    }

private:
    std::vector<double> m_values;
};

// A session with something in it: a few hundred values off their defaults.
void edit(CConsoleMemAPI_orbix &model)
{
    const int fade = CConsoleCatalogue_orbix::instance().block(u"kInputFadeTime")->moduleId;
    for (int channel = 0; channel < 64; ++channel)
        model.setValue(fade, 1, channel, 100 + channel, IMemAPI::editToken(0), 1);
    model.setName(CConsoleCatalogue_orbix::instance().block(u"kNameMixModule")->moduleId, 0, 0,
                  QStringLiteral("Vocals"), IMemAPI::editToken(0), 1);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    int lookups = 0, saveLookups = 0;
    if (lookUpAll(CConsoleCatalogue_orbix::defaultValue, true, &lookups) != lookUpAll(scannedDefault, true, nullptr)) {
        std::fprintf(stderr, "the index and the scan answer differently\n");
        return 1;
    }
    lookUpAll(CConsoleCatalogue_orbix::defaultValue, false, &saveLookups);
    std::printf("%d lookups a memory, %d a save, %zu entries in the factory table; %d rounds, load %s\n", lookups,
                saveLookups, CConsoleCatalogue_orbix::elementDefaults().size(), rounds, loadAverage().c_str());

    CConsoleMemAPI_orbix saved;
    edit(saved);
    volatile long long sink = 0;
    Series indexed, scanned, saveIndexed, saveScanned, make, makeScanned, save, saveWithScan;
    for (int round = 0; round < rounds; ++round) {
        double ms[4] = {};
        // The two lookups alternate which goes first.
        for (int side = 0; side < 2; ++side) {
            const bool index = (round + side) % 2 == 0;
            const Lookup lookup = index ? Lookup(CConsoleCatalogue_orbix::defaultValue) : Lookup(scannedDefault);
            ms[index ? 0 : 1] = 1e3 * timePerPass([&] { sink = sink + lookUpAll(lookup, true, nullptr); }, 0.2);
            ms[index ? 2 : 3] = 1e3 * timePerPass([&] { sink = sink + lookUpAll(lookup, false, nullptr); }, 0.2);
        }
        const double makeMs = 1e3 * timePerPass(
                                        [&] {
                                            auto model = std::make_unique<CConsoleMemAPI_orbix>();
                                            auto console = std::make_unique<CSimulatedConsole_orbix>();
                                            sink = sink + model->getValue(118, 10, 0, 0, 0);
                                        },
                                        0.3);
        const double saveMs = 1e3 * timePerPass(
                                        [&] {
                                            QBuffer buffer;
                                            buffer.open(QIODevice::WriteOnly);
                                            QDataStream stream(&buffer);
                                            saved.writeDocument(stream);
                                            sink = sink + buffer.size();
                                        },
                                        0.3);
        indexed.add(ms[0]);
        scanned.add(ms[1]);
        saveIndexed.add(ms[2]);
        saveScanned.add(ms[3]);
        make.add(makeMs);
        // The model and the simulated console each make a memory.
        makeScanned.add(makeMs + 2 * (ms[1] - ms[0]));
        save.add(saveMs);
        saveWithScan.add(saveMs + ms[3] - ms[2]);
        std::printf("round %d: memory's lookups %.3f ms indexed, %.3f ms scanned; a save's %.3f / %.3f ms; "
                    "model and console %.3f ms; save %.3f ms\n",
                    round + 1, ms[0], ms[1], ms[2], ms[3], makeMs, saveMs);
    }
    std::printf("\nms, min / median / max over %d rounds (load after %s)      min    median       max\n", rounds,
                loadAverage().c_str());
    std::printf("a memory's %6d lookups, indexed                       %s\n", lookups, indexed.text().c_str());
    std::printf("a memory's %6d lookups, scanning the table (anchor)   %s\n", lookups, scanned.text().c_str());
    std::printf("a save's   %6d lookups, indexed                       %s\n", saveLookups, saveIndexed.text().c_str());
    std::printf("a save's   %6d lookups, scanning the table (anchor)   %s\n", saveLookups, saveScanned.text().c_str());
    std::printf("making a model and a simulated console                 %s\n", make.text().c_str());
    std::printf("  the same with the scan (derived)                     %s\n", makeScanned.text().c_str());
    std::printf("saving a session                                       %s\n", save.text().c_str());
    std::printf("  the same with the scan (derived)                     %s\n", saveWithScan.text().c_str());
    std::printf("medians: lookups scanned / indexed %.1fx; a model and console with the scan / now %.2fx; "
                "a save with the scan / now %.2fx\n",
                scanned.median() / indexed.median(), makeScanned.median() / make.median(),
                saveWithScan.median() / save.median());
    return 0;
}

// Discovering and loading the 24 plug-ins of a full editor: a folder tree of fixture
// plug-in copies (each copy a library of its own to the dynamic linker), scanned and
// loaded as the component does when it is made. Goal: 15 ms.
#include <taddonlist.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPlugIns = 24;

// 24 copies, a few of them in sub-folders as a packaged bundle may have them.
class PlugInFolder
{
public:
    PlugInFolder()
    {
        const QString fixtures = QStringLiteral(ORBIX_BENCH_PLUGIN_DIR);
        for (int i = 0; i < kPlugIns; ++i) {
            const QString source = fixtures + (i % 2 ? "/liborbix_fixture_full.dylib" : "/liborbix_fixture_small.dylib");
            const QString folder = i % 6 == 5 ? QStringLiteral("/sub%1").arg(i) : QString();
            QDir().mkpath(m_dir.path() + folder);
            const QString target = m_dir.path() + folder + QStringLiteral("/liborbix_%1_addon.dylib").arg(i);
            if (!QFile::copy(source, target))
                std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        }
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

void BM_DiscoverAndLoad24PlugIns(benchmark::State &state)
{
    PlugInFolder folder;
    for (auto _ : state) {
        auto list = std::make_unique<TAddOnList>();
        const int loaded = list->loadFolder(folder.path());
        state.PauseTiming();
        if (loaded != kPlugIns)
            state.SkipWithError("not every plug-in loaded");
        list.reset(); // release and unload, so the next round loads again
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DiscoverAndLoad24PlugIns)->Unit(benchmark::kMillisecond);

void BM_ReleaseAndUnload24PlugIns(benchmark::State &state)
{
    PlugInFolder folder;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<TAddOnList>();
        list->loadFolder(folder.path());
        state.ResumeTiming();
        list.reset();
    }
}
BENCHMARK(BM_ReleaseAndUnload24PlugIns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

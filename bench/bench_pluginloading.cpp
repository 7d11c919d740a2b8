// Loading the plug-ins of the bundle as the component does when it is made: the real
// loader (scan of the plug-in folder, QLibrary, orbix_factory called, one descriptor per
// plug-in) beside the anchor, a bare scan of the same folder (std::filesystem, the same
// files) then dlopen + dlsym of each with the same flags (RTLD_LAZY | RTLD_LOCAL): both
// sides find the files inside their clock. Each sample runs in a child forked from this process, which
// has the editor's libraries loaded already, so both sides load the plug-ins cold and
// nothing is left from a sample before; the two sides alternate. min / median / max per
// side and the ratio of the medians. Figures: release preset.
//
//   bench_pluginloading [SAMPLES]     15 per side unless given
#include "benchload.h"
#include <taddonlist.h>

#include <nsutilities.h>

#include <QDir>
#include <QStringList>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char *const kFolder = ORBIX_BENCH_PLUGIN_DIR;
constexpr int kExpected = ORBIX_BENCH_PLUGIN_COUNT;

// The plug-in files as the loader finds them, in its order.
std::vector<std::string> plugInFiles()
{
    QDir dir(QString::fromUtf8(kFolder), QString(), QDir::Name | QDir::IgnoreCase, QDir::AllEntries);
    QStringList files;
    NS_Utilities::enumDirectory(dir, files, true);
    std::vector<std::string> paths;
    for (const QString &file : std::as_const(files)) {
        if (file.endsWith(QStringLiteral(".dylib"), Qt::CaseInsensitive))
            paths.push_back(file.toStdString());
    }
    return paths;
}

// In the child: milliseconds for the load, negative when not every plug-in loaded.
double loaderSample()
{
    const auto start = Clock::now();
    auto *list = new TAddOnList; // never released: the child ends without unloading
    const int loaded = list->loadFolder(QString::fromUtf8(kFolder));
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return loaded == kExpected ? ms : -1;
}

// The plug-in files by a bare recursive scan: every regular file whose name ends in
// ".dylib" in any case, symbolic links left out, sorted.
std::vector<std::string> scannedFiles()
{
    namespace fs = std::filesystem;
    std::vector<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(kFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_symlink(error) || !it->is_regular_file(error))
            continue;
        std::string name = it->path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".dylib") == 0)
            paths.push_back(it->path().string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

double bareSample()
{
    const auto start = Clock::now();
    int found = 0;
    for (const std::string &file : scannedFiles()) {
        if (void *handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL)) {
            if (dlsym(handle, "orbix_factory"))
                ++found;
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return found == kExpected ? ms : -1;
}

// One sample in a forked child.
double sampleInChild(bool loader)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const double ms = loader ? loaderSample() : bareSample();
        const ssize_t written = write(fds[1], &ms, sizeof ms);
        _exit(written == sizeof ms ? 0 : 1);
    }
    close(fds[1]);
    double ms = -1;
    if (child < 0 || read(fds[0], &ms, sizeof ms) != sizeof ms)
        ms = -1;
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void printLoad(const char *when)
{
    std::printf("load %s: %s\n", when, loadAverage().c_str());
}

} // namespace

int main(int argc, char **argv)
{
    const int samples = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const std::vector<std::string> files = plugInFiles();
    std::printf("%zu plug-in files in %s (expected %d)\n", files.size(), kFolder, kExpected);
    std::vector<std::string> scanned = scannedFiles();
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    if (int(files.size()) != kExpected || scanned != sorted) {
        std::printf("the bare scan finds %zu files, not the loader's\n", scanned.size());
        return 1;
    }
    printLoad("at start");
    std::vector<double> times[2]; // 0 the loader, 1 bare dlopen
    for (int i = 0; i < samples; ++i) {
        for (int side = 0; side < 2; ++side) {
            const bool loader = (i + side) % 2 == 0;
            const double ms = sampleInChild(loader);
            if (ms < 0) {
                std::printf("%s: not every plug-in loaded\n", loader ? "loader" : "dlopen");
                return 1;
            }
            times[loader ? 0 : 1].push_back(ms);
        }
    }
    printLoad("at end");
    std::printf("%-36s %8s %8s %8s\n", "load the plug-ins, ms", "min", "median", "max");
    const char *names[2] = {"loader (TAddOnList::loadFolder)", "bare scan, dlopen + dlsym (anchor)"};
    for (int side = 0; side < 2; ++side) {
        std::printf("%-36s %8.2f %8.2f %8.2f\n", names[side], *std::min_element(times[side].begin(), times[side].end()),
                    median(times[side]), *std::max_element(times[side].begin(), times[side].end()));
    }
    std::printf("ratio of medians (loader / dlopen): %.2f   goal: at most 1.3\n", median(times[0]) / median(times[1]));
    return 0;
}

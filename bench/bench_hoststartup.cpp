// Start-up and shutdown of orbix-host beside the floor of a bare Qt program that makes
// its QApplication and shows a QMainWindow, measured alternately in the same run.
// Start-up: from the process start to the first paint of the window shown, with every
// plug-in of the bundle loaded for the host; both sides wait for that paint the same way
// (a paint still due takes in an update asked for at once after the show, and the
// program signals when the pass of its loop that painted is over). Shutdown: from then
// to the process end. Goals: start-up at most 150 ms and within 3 times the floor,
// shutdown at most 50 ms.
//   bench_hoststartup [rounds [orbix-host]]     (offscreen unless a display is set)
// A host program given measures another build (its libraries found as it finds them).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

#include "benchload.h"
#include "windowpaintwatch.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Sample
{
    double startupMs = 0;
    double shutdownMs = 0;
};

// The measured program opens and closes the FIFO when it is up; the reader here sees the
// hang-up at that moment. A program that ends without doing so fails the run.
bool runOnce(const QString &program, const QStringList &arguments, const QString &fifo, Sample *sample)
{
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    if (reader < 0)
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    pollfd wait{reader, POLLIN, 0};
    while (::poll(&wait, 1, 100) == 0) {
        if (process.waitForFinished(0) || clock.elapsed() > 60000) {
            ::close(reader);
            return false;
        }
    }
    const qint64 up = clock.nsecsElapsed();
    ::close(reader);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return false;
    sample->startupMs = double(up) / 1e6;
    sample->shutdownMs = double(clock.nsecsElapsed() - up) / 1e6;
    return true;
}

struct Spread
{
    double min = 0, median = 0, max = 0;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    if (values.empty())
        return {};
    return {values.front(), values[values.size() / 2], values.back()};
}

// The floor: a bare Qt program showing an empty main window of the page's size.
int floorProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(996, 716);
    window.show();
    CWindowPaintWatch_orbix watch(&window);
    window.update();
    while (!watch.painted())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const int writer = ::open(argv[2], O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--floor")
        return floorProgram(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("ready"));
    const QString script = dir.filePath(QStringLiteral("script"));
    if (::mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        return 1;
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write("expect-paint\ntouch " + fifo.toUtf8() + "\nquit\n");
    file.close();
    // A home of its own: the host writes its first-start preferences there.
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());
    // Qt's runtime folder, private to the run, so neither side warns about a missing one.
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());

    const QString host = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ORBIX_BENCH_HOST);
    const QString self = QString::fromLocal8Bit(argv[0]);
    std::vector<double> hostUp, hostDown, floorUp, floorDown, ratios;
    const std::string loadBefore = loadAverage();
    // One round of each first, not counted: caches and the dynamic linker warm up.
    for (int round = -1; round < rounds; ++round) {
        Sample editor, bare;
        if (!runOnce(host, {QStringLiteral("--script"), script}, fifo, &editor)
            || !runOnce(self, {QStringLiteral("--floor"), fifo}, fifo, &bare)) {
            std::fprintf(stderr, "bench_hoststartup: a run failed\n");
            return 1;
        }
        if (round < 0)
            continue;
        hostUp.push_back(editor.startupMs);
        hostDown.push_back(editor.shutdownMs);
        floorUp.push_back(bare.startupMs);
        floorDown.push_back(bare.shutdownMs);
        ratios.push_back(bare.startupMs > 0 ? editor.startupMs / bare.startupMs : 0.0);
    }
    const auto print = [](const char *what, const Spread &s) {
        std::printf("  %-22s %7.1f %7.1f %7.1f\n", what, s.min, s.median, s.max);
    };
    std::printf("rounds %d, load average before: %s, after: %s\n", rounds, loadBefore.c_str(), loadAverage().c_str());
    std::printf("  %-22s %7s %7s %7s\n", "(ms)", "min", "median", "max");
    print("start-up orbix-host", spread(hostUp));
    print("start-up bare Qt", spread(floorUp));
    print("start-up ratio", spread(ratios));
    print("shutdown orbix-host", spread(hostDown));
    print("shutdown bare Qt", spread(floorDown));
    const double up = spread(hostUp).median, floorStart = spread(floorUp).median;
    std::printf("start-up median %.1f ms, %.2fx the floor (goal <= 150 ms and <= 3x); shutdown median %.1f ms (goal <= 50)\n",
                up, floorStart > 0 ? up / floorStart : 0.0, spread(hostDown).median);
    return 0;
}

// Start-up and shutdown of orbix-host beside the floor of a bare Qt program that makes
// its QApplication and shows one empty window, measured alternately in the same run.
// Start-up: from the process start to the page shown with every plug-in of the bundle
// loaded; shutdown: from then to the process end. Goals: start-up at most 150 ms and
// within 3 times the floor, shutdown at most 50 ms.
//   bench_hoststartup [rounds]     (offscreen unless a display is set)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The floor: a bare Qt program with one empty window.
int floorProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(996, 716);
    window.show();
    QCoreApplication::processEvents();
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
    file.write("touch " + fifo.toUtf8() + "\nquit\n");
    file.close();
    // A home of its own: the host writes its first-start preferences there.
    qputenv("HOME", dir.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toUtf8());

    const QString host = QStringLiteral(ORBIX_BENCH_HOST);
    const QString self = QString::fromLocal8Bit(argv[0]);
    std::vector<double> hostUp, hostDown, floorUp, floorDown;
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
    }
    const double up = median(hostUp), floorStart = median(floorUp);
    std::printf("rounds %d (medians, ms)\n", rounds);
    std::printf("start-up   orbix-host %7.1f   bare Qt %7.1f   ratio %.2f   (goal <= 150 and <= 3x)\n", up, floorStart,
                floorStart > 0 ? up / floorStart : 0.0);
    std::printf("shutdown   orbix-host %7.1f   bare Qt %7.1f   (goal <= 50)\n", median(hostDown), median(floorDown));
    return 0;
}

// Whole synchronisations against the simulated console, the console's messages reaching
// the console model on a pump thread as the host delivers them:
//  - runs: full runs each way, timed per block (between the worker's reports) and whole;
//  - display: runs behind the re-synchronise dialog, the delay from a block's report (its
//    request leaving for the console) to the progress dialog showing it or a later block
//    (50 ms by design);
//  - stop: Stop while the console holds a block's answer, to the worker's exit (the run's
//    return).
// Run with QT_QPA_PLATFORM=offscreen; figures from the release preset:
//   build/release/bench/bench_sync [runs, 20 unless given]
#include <askuser2syncieditorextensions.h>
#include <pumpedlink.h>
#include <surroundaddon.h>

#include <appserver.h>
#include <fakeclientservices.h>
#include <impclientprogresshandler.h>
#include <ipromptprovider_orbix.h>

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <vector>

using Clock = std::chrono::steady_clock;

extern "C" IGenericEditorPluginInterface_orbix *orbix_factory();

namespace {

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

void printFigures(const char *what, const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    std::printf("%-34s n %5zu  mean %8.3f  p50 %8.3f  p99 %8.3f  max %8.3f ms\n", what, values.size(),
                values.empty() ? 0.0 : sum / double(values.size()), percentile(values, 0.5), percentile(values, 0.99),
                values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
}

// Stamps every report of a run.
class StampingHandler : public IMPClientProgressHandler
{
public:
    int reportProgress(int, int, int, const unsigned short *) override
    {
        std::lock_guard lock(m_lock);
        stamps.push_back(Clock::now());
        return 0;
    }
    int reportStatus(int, int) override { return 0; }

    std::vector<Clock::time_point> stamps;

private:
    std::mutex m_lock;
};

// Nobody is there to answer: every message box is counted and closed.
class CountingPrompts : public NS_Utilities::IPromptProvider_orbix
{
public:
    int message(QWidget *, MessageIcon, const QString &, const QString &text, const QStringList &, int, int) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        ++shown;
        return -1;
    }
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
    {
        return {};
    }
    int shown = 0;
};

bool fullRuns(PumpedLink &link, int runs)
{
    for (const bool toConsole : {false, true}) {
        std::vector<double> blocks, whole;
        std::size_t blockCount = 0;
        for (int run = 0; run < runs; ++run) {
            StampingHandler handler;
            int status = 0;
            const auto start = Clock::now();
            if (link.model.runSynchronization(0, toConsole, false, &handler, &status, nullptr) != S_OK)
                return false;
            const auto end = Clock::now();
            whole.push_back(ms(end - start));
            for (std::size_t i = 1; i < handler.stamps.size(); ++i)
                blocks.push_back(ms(handler.stamps[i] - handler.stamps[i - 1]));
            blockCount = handler.stamps.size() - 1;
        }
        std::printf("%s: %zu blocks a run\n", toConsole ? "to the console" : "from the console", blockCount);
        printFigures("  per block", blocks);
        printFigures("  whole run", whole);
    }
    return memoryDifferences(link.model, link.console) == 0;
}

// The dialog's runs: for each block, the time from its report (its request leaving for
// the console) to the first display of that block or a later one.
bool displayDelays(PumpedLink &link, IGenericEditorPluginInterface_orbix *addOn, int runs)
{
    std::vector<double> delays;
    std::mutex lock;
    std::vector<Clock::time_point> sent;
    link.port.onWrite = [&](const QByteArray &bytes) {
        {
            std::lock_guard guard(lock);
            sent.push_back(Clock::now());
        }
        link.console.receive(bytes);
    };
    link.console.setAnswerDelay(2); // a console that takes its time: several displays a run
    for (int run = 0; run < runs; ++run) {
        {
            std::lock_guard guard(lock);
            sent.clear();
        }
        std::vector<std::pair<Clock::time_point, int>> displays;
        HRESULT result = E_FAIL;
        QPointer<AskUser2SyncIEditorExtensions> dialog = dynamic_cast<AskUser2SyncIEditorExtensions *>(
            addOn->createEditor(SurroundAddOn::kReSynchronizeEntry, &result));
        if (!dialog)
            return false;
        dialog->setMemAPI(&link.model);
        // A partial run as an outside caller asks for it: no dialog to answer.
        dialog->setProperty("recall_selective", 42u);
        dialog->allLibs_item->setChecked(true);
        auto *watch = new QTimer(dialog);
        QObject::connect(watch, &QTimer::timeout, dialog, [&, watch, dialog = dialog.data()] {
            QProgressDialog *progress = dialog->progressDialog();
            auto *bar = progress ? progress->findChild<QProgressBar *>() : nullptr;
            if (!bar)
                return;
            watch->stop();
            QObject::connect(bar, &QProgressBar::valueChanged, bar, [&displays](int block) {
                if (block >= 0)
                    displays.emplace_back(Clock::now(), block);
            });
        });
        watch->start(0);
        dialog->execute();
        while (dialog) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        std::lock_guard guard(lock);
        for (std::size_t block = 0; block < sent.size(); ++block) {
            const auto shown = std::find_if(displays.cbegin(), displays.cend(),
                                            [&](const auto &display) { return display.second >= int(block); });
            if (shown != displays.cend())
                delays.push_back(ms(shown->first - sent[block]));
        }
    }
    link.console.setAnswerDelay(0);
    link.port.onWrite = [&link](const QByteArray &bytes) {
        link.console.receive(bytes);
    };
    printFigures("report to display", delays);
    return !delays.empty();
}

bool stopDelays(PumpedLink &link, int runs)
{
    std::vector<double> delays;
    for (int run = 0; run < runs; ++run) {
        link.console.holdAnswers(true);
        alignas(std::atomic_ref<int>::required_alignment) int status = 0;
        Clock::time_point stopped;
        QTimer stop;
        QObject::connect(&stop, &QTimer::timeout, &stop, [&] {
            if (link.console.heldAnswerCount() == 0)
                return;
            stop.stop();
            stopped = Clock::now();
            std::atomic_ref<int>(status).store(IConsoleMemAPI::kSyncStopped);
        });
        stop.start(1);
        const HRESULT result = link.model.runSynchronization(0, run % 2 != 0, false, nullptr, &status, nullptr);
        const auto returned = Clock::now();
        link.console.holdAnswers(false);
        if (result != IConsoleMemAPI::kSyncStopped)
            return false;
        delays.push_back(ms(returned - stopped));
    }
    printFigures("stop to worker exit", delays);
    return true;
}

// The editor's services: a workspace in a main window, the dialogs' parent.
class Services : public TestLib::FakeClientServices
{
public:
    HRESULT getWorkspace(QWidget **out) override
    {
        if (!out)
            return E_FAIL;
        *out = &workspace;
        return S_OK;
    }
    QWidget mainWindow;
    QWidget workspace{&mainWindow};
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    CountingPrompts prompts;
    NS_Utilities::setPromptProvider(&prompts);
    bool ok = true;
    {
        Services services;
        PumpedLink link(&services);
        IGenericEditorPluginInterface_orbix *addOn = orbix_factory();
        addOn->initialise(&link.model, &services);
        ok = link.connect() && fullRuns(link, runs) && displayDelays(link, addOn, runs) && stopDelays(link, 2 * runs)
            && prompts.shown == 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        addOn->Release();
    }
    NS_Utilities::setPromptProvider(nullptr);
    if (server)
        server->release();
    if (!ok)
        std::fprintf(stderr, "bench_sync: a run failed\n");
    return ok ? 0 : 1;
}

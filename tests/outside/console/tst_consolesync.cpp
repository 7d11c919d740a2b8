// Synchronisation runs against the simulated console, with the console's answers coming
// back on a pump thread as in the host: both directions, progress to the total, Stop
// within a block, a busy, silent or locked console, read-only scenes; and a port that
// blocks in its write stalls no report.
#include "consoletestdoubles.h"
#include "pumpedlink.h"

#include <consolememapi.h>
#include <consolesysex.h>
#include <csimulatedconsole.h>
#include <impclientprogresshandler.h>
#include <parametermemory.h>

#include <QDataStream>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const int kInputFade = moduleOf("kInputFadeTime");
const int kScenes = moduleOf("kSceneMemory");
constexpr int kFadeTime = 1;
constexpr int kSceneTitle = 1;
constexpr int kEdit = IMemAPI::editToken(0);
using Answering = CSimulatedConsole_orbix::Answering;

// The window's side of a run: keeps every report, stores a reported status.
class ProgressRecorder : public IMPClientProgressHandler
{
public:
    int reportProgress(int, int progress, int total, const unsigned short *text) override
    {
        std::lock_guard guard(lock);
        reports.append({progress, total});
        texts.append(text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString());
        return 0;
    }
    int reportStatus(int, int value) override
    {
        std::lock_guard guard(lock);
        statuses.append(value);
        return 0;
    }

    std::mutex lock;
    QList<QPair<int, int>> reports;
    QStringList texts;
    QList<int> statuses;
};

// A link far faster than a cable: the time-outs of a run against a silent console stay
// short.
constexpr int kFastLink = 1024 * 1024;

// How long after its request a block's answer may take at that rate, for the largest
// block.
int longestCrossingMs(int rate)
{
    const CParameterMemory_orbix memory;
    qsizetype longest = 0;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        TSysexMessage dump;
        dump.command = TSysexMessage::BlockDump;
        dump.key.moduleId = block.moduleId;
        dump.entries = memory.blockContents(block.moduleId);
        longest = std::max(longest, CConsoleSysex_orbix::encode(dump).size());
    }
    return int((longest + 64) * 1000 / rate);
}

// Runs fn on the GUI thread while a run waits in its nested loop, every millisecond
// until it answers true.
void whileRunning(QObject *context, std::function<bool()> fn)
{
    auto *timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn] {
        if (fn())
            timer->deleteLater();
    });
    timer->start(1);
}

} // namespace

class tst_ConsoleSync : public QObject
{
    Q_OBJECT

private slots:
    void runBothWays_data();
    void runBothWays();
    void stopWithinABlock();
    void sendWhileTheConsoleStillAnswers_data();
    void sendWhileTheConsoleStillAnswers();
    void consoleOffAtTheRequest_data();
    void consoleOffAtTheRequest();
    void noAnswerIsTheRunsOnceStopped();
    void answersTakeTheirTimeOnASlowLink();
    void consoleRefuses_data();
    void consoleRefuses();
    void secondRunAndOtherModes();
    void freshRequestDuringARun();
    void readOnlyScenes_data();
    void readOnlyScenes();
    void libraryNeverFetchedKeepsTheConsoles();
    void sceneLibraryAndCommandsReachTheConsole();
    void blockingPortWriteStallsNoReport();
};

void tst_ConsoleSync::runBothWays_data()
{
    QTest::addColumn<bool>("toConsole");
    QTest::addColumn<bool>("allLibraries");
    QTest::addColumn<int>("answerDelay");
    QTest::addColumn<int>("linkRate");
    QTest::newRow("from the console") << false << true << 0 << 0;
    QTest::newRow("to the console") << true << true << 0 << 0;
    QTest::newRow("from the console, answers delayed") << false << true << 1 << 0;
    QTest::newRow("to the console, answers delayed") << true << true << 1 << 0;
    QTest::newRow("without libraries") << false << false << 0 << 0;
    // Large blocks take longer than the answer time-out to cross a slow link: the run
    // allows each block the time it needs on a MIDI cable.
    constexpr int kSlowLink = 8 * CConsoleSysex_orbix::kMidiCableRate;
    QTest::newRow("from the console, slow link") << false << false << 0 << kSlowLink;
    QTest::newRow("to the console, slow link") << true << false << 0 << kSlowLink;
}

void tst_ConsoleSync::runBothWays()
{
    QFETCH(bool, toConsole);
    QFETCH(bool, allLibraries);
    QFETCH(int, answerDelay);
    QFETCH(int, linkRate);
    PumpedLink link;
    QVERIFY(link.connect());
    link.console.setAnswerDelay(answerDelay);
    link.console.setLinkRate(linkRate);
    // Shorter than the largest block's 2.2 s at the slow link's speed, long enough for a
    // busy machine.
    if (linkRate > 0)
        link.model.setSyncAnswerTimeout(1000);
    // The two sides differ: the editor worked offline, the console was changed meanwhile.
    link.model.setOnlineState(2);
    link.model.setValue(kInputFade, kFadeTime, 3, 111, kEdit, 1);
    link.model.setName(kScenes, kSceneTitle, 5, QStringLiteral("Editor"), kEdit, 1);
    link.console.setValue(kInputFade, kFadeTime, 4, 222);
    link.console.setName(kScenes, kSceneTitle, 5, QStringLiteral("Console"));

    ProgressRecorder progress;
    int status = 0;
    QCOMPARE(link.model.runSynchronization(0, toConsole, !allLibraries, &progress, &status, nullptr), S_OK);
    QCOMPARE(link.model.onlineState(), 3);
    const int expectedFade3 = toConsole ? 111 : 0;
    const int expectedFade4 = toConsole ? 0 : 222;
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 3, 0, 0), expectedFade3);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 4, 0, 0), expectedFade4);
    QTRY_COMPARE(link.console.value(kInputFade, kFadeTime, 3), expectedFade3);
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 4), expectedFade4);
    // The libraries take part only with All Libs.
    const QString editorTitle = !allLibraries || toConsole ? QStringLiteral("Editor") : QStringLiteral("Console");
    QCOMPARE(link.model.name(kScenes, kSceneTitle, 5), editorTitle);
    QCOMPARE(link.console.name(kScenes, kSceneTitle, 5),
             allLibraries && toConsole ? QStringLiteral("Editor") : QStringLiteral("Console"));

    // One report per block, counting up to the total, the last one the total itself.
    std::lock_guard guard(progress.lock);
    QVERIFY(progress.reports.size() > 2);
    const int total = progress.reports.front().second;
    QCOMPARE(progress.reports.size(), total + 1);
    for (int i = 0; i < progress.reports.size(); ++i)
        QCOMPARE(progress.reports[i], qMakePair(i, total));
    // Each block named in words, never by its name inside the program.
    const QString verb = toConsole ? QStringLiteral("Sending ") : QStringLiteral("Receiving ");
    for (qsizetype i = 0; i + 1 < progress.texts.size(); ++i) {
        const QString &text = progress.texts[i];
        QVERIFY2(text.startsWith(verb) && text.size() > verb.size()
                     && !text.contains(QRegularExpression(QStringLiteral("[a-z][A-Z]"))),
                 qPrintable(text));
    }
    QVERIFY(progress.statuses.isEmpty());
}

void tst_ConsoleSync::stopWithinABlock()
{
    PumpedLink link;
    QVERIFY(link.connect());
    // The console holds its answer: the run waits inside a block until Stop.
    link.console.holdAnswers(true);
    ProgressRecorder progress;
    int status = 0;
    whileRunning(this, [&] {
        if (link.console.heldAnswerCount() == 0)
            return false;
        std::atomic_ref<int>(status).store(IConsoleMemAPI::kSyncStopped); // the Stop button
        return true;
    });
    QCOMPARE(link.model.runSynchronization(0, false, false, &progress, &status, nullptr),
             HRESULT(IConsoleMemAPI::kSyncStopped));
    std::lock_guard guard(progress.lock);
    QCOMPARE(progress.reports.size(), 1); // the first block, never finished
    link.console.holdAnswers(false);
}

void tst_ConsoleSync::sendWhileTheConsoleStillAnswers_data()
{
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("firstRun"); // 0 none, else the first run's end
    QTest::newRow("PC -> ORBIX at once") << 1 << 0;
    QTest::newRow("PC -> ORBIX after a run stopped early") << 1 << int(IConsoleMemAPI::kSyncStopped);
    // The console answers both requests, one after the other.
    QTest::newRow("PC -> ORBIX after a second request") << 2 << 0;
    // The answers given up for lost come after all, and are still older than the session.
    QTest::newRow("PC -> ORBIX after a run that had no answer") << 1 << int(IConsoleMemAPI::kSyncNoAnswer);
}

void tst_ConsoleSync::sendWhileTheConsoleStillAnswers()
{
    // A session is loaded while the console's answers to the editor's first request
    // still cross a slow link, then the editor goes online and sends: those answers are
    // older than the session and replace nothing of it, on either side.
    QFETCH(int, requests);
    QFETCH(int, firstRun);
    PumpedLink link;
    // All of the console's blocks take about a second to cross; they set out once the
    // run that sends is under way.
    link.console.setLinkRate(256 * 1024);
    link.console.holdAnswers(true);
    link.console.setValue(kInputFade, kFadeTime, 4, 222);
    link.console.setName(kScenes, kSceneTitle, 5, QStringLiteral("Console"));
    // The console's own reports are in before the session.
    QTRY_COMPARE(link.model.name(kScenes, kSceneTitle, 5), QStringLiteral("Console"));
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 4, 0, 0), 222);
    for (int request = 0; request < requests; ++request)
        link.model.hostSyncRequest(0, true, 0, 0, 0);

    QByteArray session;
    {
        CConsoleMemAPI_orbix editor;
        editor.setValue(kInputFade, kFadeTime, 3, 111, kEdit, 1);
        editor.setName(kScenes, kSceneTitle, 5, QStringLiteral("Session"), kEdit, 1);
        QDataStream out(&session, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        QCOMPARE(editor.writeDocument(out), S_OK);
    }
    QDataStream in(session);
    in.setVersion(QDataStream::Qt_6_4);
    QCOMPARE(link.model.readDocument(in), S_OK);
    QCOMPARE(link.model.onlineState(), 2);
    link.model.setOnlineState(3);

    const QString waiting = QStringLiteral("Waiting for the console's earlier answers");
    if (firstRun == IConsoleMemAPI::kSyncStopped) {
        // Stopped as soon as the run shows anything: what the console owed before it, and
        // the run's own answers, still come and spoil nothing of the next run.
        ProgressRecorder stopped;
        int status = 0;
        whileRunning(this, [&] {
            std::lock_guard guard(stopped.lock);
            if (stopped.reports.isEmpty())
                return false;
            std::atomic_ref<int>(status).store(IConsoleMemAPI::kSyncStopped);
            return true;
        });
        QCOMPARE(link.model.runSynchronization(0, true, false, &stopped, &status, nullptr),
                 HRESULT(IConsoleMemAPI::kSyncStopped));
    } else if (firstRun == IConsoleMemAPI::kSyncNoAnswer) {
        // The console keeps its answers past the time-out.
        link.model.setSyncAnswerTimeout(200, kFastLink);
        ProgressRecorder failed;
        int status = 0;
        QCOMPARE(link.model.runSynchronization(0, true, false, &failed, &status, nullptr),
                 HRESULT(IConsoleMemAPI::kSyncNoAnswer));
        link.model.setSyncAnswerTimeout(2000);
    }

    ProgressRecorder progress;
    int status = 0;
    whileRunning(this, [&] {
        std::lock_guard guard(progress.lock);
        if (progress.reports.isEmpty())
            return false;
        link.console.holdAnswers(false);
        return true;
    });
    QCOMPARE(link.model.runSynchronization(0, true, false, &progress, &status, nullptr), S_OK);
    QCOMPARE(link.model.onlineState(), 3);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 3, 0, 0), 111);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 4, 0, 0), 0);
    QCOMPARE(link.model.name(kScenes, kSceneTitle, 5), QStringLiteral("Session"));
    QTRY_COMPARE(link.console.value(kInputFade, kFadeTime, 3), 111);
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 4), 0);
    QCOMPARE(link.console.name(kScenes, kSceneTitle, 5), QStringLiteral("Session"));
    std::lock_guard guard(progress.lock);
    // The run said what it waited for before its first block.
    if (firstRun != IConsoleMemAPI::kSyncNoAnswer)
        QCOMPARE(progress.texts.front(), waiting);
    QVERIFY(progress.texts.at(1).startsWith(QStringLiteral("Sending")));
    QVERIFY(progress.statuses.isEmpty());
}

void tst_ConsoleSync::consoleOffAtTheRequest_data()
{
    QTest::addColumn<bool>("toConsole");
    QTest::addColumn<bool>("later");
    QTest::newRow("ORBIX -> PC at once") << false << false;
    QTest::newRow("PC -> ORBIX at once") << true << false;
    QTest::newRow("ORBIX -> PC later") << false << true;
    QTest::newRow("PC -> ORBIX later") << true << true;
}

void tst_ConsoleSync::consoleOffAtTheRequest()
{
    // The editor's requests for the console's blocks are lost, then the console is there:
    // a run waits no longer than the lost answers could have taken, and succeeds.
    QFETCH(bool, toConsole);
    QFETCH(bool, later);
    constexpr int kTimeout = 200;
    PumpedLink link;
    link.model.setSyncAnswerTimeout(kTimeout, kFastLink);
    link.console.setAnswering(Answering::Silent);
    link.model.hostSyncRequest(0, true, 0, 0, 0);
    QTRY_COMPARE(link.model.onlineState(), 3); // its identity came
    link.console.setAnswering(Answering::Normal);
    link.console.setValue(kInputFade, kFadeTime, 4, 222);
    link.model.setValue(kInputFade, kFadeTime, 3, 111, kEdit, 1);
    if (later)
        QTest::qWait(kTimeout + longestCrossingMs(kFastLink) + 100); // every request has had its time

    ProgressRecorder progress;
    int status = 0;
    QCOMPARE(link.model.runSynchronization(0, toConsole, false, &progress, &status, nullptr), S_OK);
    QCOMPARE(link.model.getValue(kInputFade, kFadeTime, 4, 0, 0), 222);
    QTRY_COMPARE(link.console.value(kInputFade, kFadeTime, 3), 111);
    std::lock_guard guard(progress.lock);
    QVERIFY(progress.statuses.isEmpty());
    // Long lost: not waited for.
    if (later)
        QVERIFY(progress.texts.front() != QStringLiteral("Waiting for the console's earlier answers"));
}

void tst_ConsoleSync::noAnswerIsTheRunsOnceStopped()
{
    // A dump of the run's first block comes the moment the run is stopped, before its
    // worker has seen Stop: it is no answer of the run, and nothing of it is applied.
    PumpedLink link;
    QVERIFY(link.connect());
    const TCatalogueBlock &first = CConsoleCatalogue_orbix::instance().blocks().front();
    const TCatalogueParameter &parameter = first.parameters.front();
    const int before = link.model.getValue(first.moduleId, parameter.number, 0, 0, 0);
    TSysexMessage dump;
    dump.command = TSysexMessage::BlockDump;
    dump.key.moduleId = first.moduleId;
    dump.entries = {{{first.moduleId, parameter.number, 0},
                     false,
                     before == parameter.maximum ? parameter.minimum : parameter.maximum,
                     {}}};
    const QByteArray bytes = CConsoleSysex_orbix::encode(dump).mid(1);

    link.console.holdAnswers(true);
    ProgressRecorder progress;
    int status = 0;
    whileRunning(this, [&] {
        if (link.console.heldAnswerCount() == 0)
            return false;
        std::atomic_ref<int>(status).store(IConsoleMemAPI::kSyncStopped); // the Stop button
        link.model.midiInput(0, bytes.constData(), int(bytes.size()), true, false);
        return true;
    });
    QCOMPARE(link.model.runSynchronization(0, false, false, &progress, &status, nullptr),
             HRESULT(IConsoleMemAPI::kSyncStopped));
    QCOMPARE(link.model.getValue(first.moduleId, parameter.number, 0, 0, 0), before);
    // The console's own answer, still held, comes later and is worked off.
    link.console.holdAnswers(false);
    status = 0;
    QCOMPARE(link.model.runSynchronization(0, false, false, &progress, &status, nullptr), S_OK);
}

void tst_ConsoleSync::answersTakeTheirTimeOnASlowLink()
{
    // Two block requests at 2000 bytes a second: each answer comes once the request and
    // the answer have crossed the link, the second after the first; a value request is
    // answered at once.
    constexpr int kRate = 2000;
    std::mutex lock;
    QList<QByteArray> answers;
    QList<qint64> arrivals;
    QElapsedTimer clock;
    CSimulatedConsole_orbix console;
    console.setLinkRate(kRate);
    console.setOutput([&](const QByteArray &bytes) {
        std::lock_guard guard(lock);
        answers.append(bytes);
        arrivals.append(clock.nsecsElapsed());
    });
    TSysexMessage request;
    request.command = TSysexMessage::DumpRequest;
    request.key.moduleId = kInputFade;
    const QByteArray dumpRequest = CConsoleSysex_orbix::encode(request);
    request.command = TSysexMessage::Request;
    request.key = {kInputFade, kFadeTime, 0};
    const QByteArray valueRequest = CConsoleSysex_orbix::encode(request);

    const auto answered = [&] {
        std::lock_guard guard(lock);
        return answers.size();
    };

    clock.start();
    QCOMPARE(console.receive(dumpRequest), S_OK);
    QCOMPARE(console.receive(dumpRequest), S_OK);
    QCOMPARE(console.receive(valueRequest), S_OK);
    QCOMPARE(answered(), 1); // the value, past the dumps still crossing
    QTRY_COMPARE(answered(), 3);
    std::lock_guard guard(lock);
    QCOMPARE(answers[1], answers[2]);
    const qint64 crossing = qint64(dumpRequest.size() + answers[1].size()) * 1000000000 / kRate;
    QVERIFY2(arrivals[1] >= crossing, qPrintable(QStringLiteral("%1 ns").arg(arrivals[1])));
    QVERIFY2(arrivals[2] >= 2 * crossing, qPrintable(QStringLiteral("%1 ns").arg(arrivals[2])));
}

void tst_ConsoleSync::consoleRefuses_data()
{
    QTest::addColumn<int>("answering");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("toConsole");
    QTest::addColumn<int>("result");
    QTest::newRow("busy, reading") << int(Answering::Busy) << false << false << int(IConsoleMemAPI::kSyncConsoleBusy);
    QTest::newRow("busy, sending") << int(Answering::Busy) << false << true << int(IConsoleMemAPI::kSyncConsoleBusy);
    QTest::newRow("silent") << int(Answering::Silent) << false << false << int(IConsoleMemAPI::kSyncNoAnswer);
    QTest::newRow("locked, sending") << int(Answering::Normal) << true << true << int(IConsoleMemAPI::kSyncLocked);
    QTest::newRow("locked, reading") << int(Answering::Normal) << true << false << int(S_OK);
}

void tst_ConsoleSync::consoleRefuses()
{
    QFETCH(int, answering);
    QFETCH(bool, locked);
    QFETCH(bool, toConsole);
    QFETCH(int, result);
    PumpedLink link;
    QVERIFY(link.connect());
    // Only a silent console's run ends by the clock; the others wait for answers that
    // come, however slowly the machine runs.
    if (result == IConsoleMemAPI::kSyncNoAnswer)
        link.model.setSyncAnswerTimeout(50);
    link.console.setSyncLock(locked);
    QTRY_COMPARE(link.model.syncOptionLocked(), locked);
    link.console.setAnswering(Answering(answering));
    ProgressRecorder progress;
    int status = 0;
    QCOMPARE(link.model.runSynchronization(0, toConsole, false, &progress, &status, nullptr), HRESULT(result));
    std::lock_guard guard(progress.lock);
    // A lost answer is also reported to the window, which keeps it as the run's status.
    QCOMPARE(progress.statuses,
             result == IConsoleMemAPI::kSyncNoAnswer ? QList<int>{IConsoleMemAPI::kSyncNoAnswer} : QList<int>{});
    if (result != S_OK) {
        QCOMPARE(progress.reports.size(), 1); // stopped at the first block
        QCOMPARE(link.model.onlineState(), 3);
    }
}

void tst_ConsoleSync::secondRunAndOtherModes()
{
    PumpedLink link;
    ProgressRecorder progress;
    int status = 0;
    QCOMPARE(link.model.runSynchronization(0, false, false, &progress, &status, nullptr),
             HRESULT(IConsoleMemAPI::kSyncNotConnected));
    QVERIFY(link.connect());
    QCOMPARE(link.model.runSynchronization(3, false, false, &progress, &status, nullptr),
             HRESULT(IConsoleMemAPI::kSyncModeRefused));
    QString text;
    QCOMPARE(link.model.statusText(IConsoleMemAPI::kSyncModeRefused, &text), S_OK);

    // A second run while one waits for the console is busy, and changes nothing.
    link.console.holdAnswers(true);
    HRESULT second = S_OK;
    whileRunning(this, [&] {
        if (link.console.heldAnswerCount() == 0)
            return false;
        int otherStatus = 0;
        second = link.model.runSynchronization(0, true, false, &progress, &otherStatus, nullptr);
        link.console.holdAnswers(false);
        return true;
    });
    QCOMPARE(link.model.runSynchronization(0, false, false, &progress, &status, nullptr), S_OK);
    QCOMPARE(second, HRESULT(IConsoleMemAPI::kSyncBusy));

    // Off the GUI thread: refused at once.
    HRESULT offThread = S_OK;
    std::thread([&] {
        offThread = link.model.runSynchronization(0, false, false, &progress, &status, nullptr);
    }).join();
    QCOMPARE(offThread, E_FAIL);
}

void tst_ConsoleSync::freshRequestDuringARun()
{
    // The host asks for the console's state again while a run waits for its answer: the
    // run still takes its own answers, after those of the fresh request.
    PumpedLink link;
    QVERIFY(link.connect());
    link.console.holdAnswers(true);
    whileRunning(this, [&] {
        if (link.console.heldAnswerCount() == 0)
            return false;
        link.model.hostSyncRequest(0, true, 0, 0, 0);
        link.console.holdAnswers(false);
        return true;
    });
    ProgressRecorder progress;
    int status = 0;
    QCOMPARE(link.model.runSynchronization(0, false, false, &progress, &status, nullptr), S_OK);
}

void tst_ConsoleSync::readOnlyScenes_data()
{
    QTest::addColumn<bool>("fetch");
    QTest::newRow("kept") << false;
    QTest::newRow("fetched first") << true;
}

void tst_ConsoleSync::readOnlyScenes()
{
    QFETCH(bool, fetch);
    PumpedLink link;
    link.console.setReadOnlyScenes(3);
    for (int scene = 0; scene < 5; ++scene)
        link.console.setName(kScenes, kSceneTitle, scene, QStringLiteral("Console %1").arg(scene));
    QVERIFY(link.connect());
    QTRY_COMPARE(link.model.readOnlySceneCount(), 3);
    QVERIFY(link.model.hasReadOnlyScenes());
    for (int scene = 0; scene < 5; ++scene)
        link.model.setName(kScenes, kSceneTitle, scene, QStringLiteral("Editor %1").arg(scene), kEdit, 0);
    QCOMPARE(link.console.storeScene(1), E_FAIL); // the console keeps them too

    link.model.setFetchReadOnlyScenes(fetch);
    ProgressRecorder progress;
    int status = 0;
    QCOMPARE(link.model.runSynchronization(0, true, false, &progress, &status, nullptr), S_OK);
    for (int scene = 0; scene < 5; ++scene) {
        const bool readOnly = scene < 3;
        QCOMPARE(link.console.name(kScenes, kSceneTitle, scene),
                 (readOnly ? QStringLiteral("Console %1") : QStringLiteral("Editor %1")).arg(scene));
        QCOMPARE(link.model.name(kScenes, kSceneTitle, scene),
                 (readOnly && fetch ? QStringLiteral("Console %1") : QStringLiteral("Editor %1")).arg(scene));
    }
}

void tst_ConsoleSync::blockingPortWriteStallsNoReport()
{
    // A port whose write blocks until released, as a full MIDI output would.
    struct BlockingPort : FakePort
    {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool released = false;
        int write(int length, const void *data) override
        {
            std::unique_lock guard(lock);
            entered = true;
            changed.notify_all();
            changed.wait(guard, [this] { return released; });
            return FakePort::write(length, data);
        }
    } port;
    CConsoleMemAPI_orbix model;
    model.registerMidiPort(&port, nullptr, 0, nullptr);
    TSysexMessage identity;
    identity.command = TSysexMessage::Identity;
    const QByteArray hello = CConsoleSysex_orbix::encode(identity).mid(1);
    model.midiInput(0, hello.constData(), int(hello.size()), true, false);

    TestProxy watcher(nullptr, QStringLiteral("05kInputFadeTime/kFadeTime"));
    model.bindProxy(&watcher, 0);
    std::thread editor([&] { model.setValue(kInputFade, kFadeTime, 1, 10, kEdit, 1); });
    {
        std::unique_lock guard(port.lock);
        QVERIFY(port.changed.wait_for(guard, std::chrono::seconds(10), [&] { return port.entered; }));
    }
    // The console's change arrives on another thread while the write is stuck.
    TSysexMessage change;
    change.command = TSysexMessage::ValueChange;
    change.key = {kInputFade, kFadeTime, 5};
    change.value = 77;
    const QByteArray bytes = CConsoleSysex_orbix::encode(change).mid(1);
    std::atomic<bool> delivered{false};
    std::thread console(
        [&] { delivered = model.midiInput(0, bytes.constData(), int(bytes.size()), true, false) == S_OK; });
    const bool reportedWhileBlocked = QTest::qWaitFor([&] { return delivered.load(); }, 5000);
    {
        std::lock_guard guard(port.lock);
        port.released = true;
        port.changed.notify_all();
    }
    console.join();
    editor.join();
    QVERIFY(reportedWhileBlocked);
    QCOMPARE(watcher.values.last(), 77);
    QCOMPARE(port.takeSent().size(), 1);
    model.registerMidiPort(nullptr, nullptr, 0, nullptr);
}

void tst_ConsoleSync::libraryNeverFetchedKeepsTheConsoles()
{
    PumpedLink link;
    link.console.setName(kScenes, kSceneTitle, 5, QStringLiteral("Console 5"));
    // Online from the console's first word, without any of its blocks.
    TSysexMessage identity;
    identity.command = TSysexMessage::Identity;
    const QByteArray hello = CConsoleSysex_orbix::encode(identity).mid(1);
    link.model.midiInput(0, hello.constData(), int(hello.size()), true, false);
    QCOMPARE(link.model.onlineState(), 3);
    link.model.setName(kScenes, kSceneTitle, 7, QStringLiteral("Editor 7"), kEdit, 0);

    ProgressRecorder progress;
    int status = 0;
    QCOMPARE(link.model.runSynchronization(0, true, false, &progress, &status, nullptr), S_OK);
    QCOMPARE(link.console.name(kScenes, kSceneTitle, 7), QStringLiteral("Editor 7"));
    QCOMPARE(link.console.name(kScenes, kSceneTitle, 5), QStringLiteral("Console 5")); // not the editor's default

    // Once fetched, the library goes over whole.
    QCOMPARE(link.model.runSynchronization(0, false, false, &progress, &status, nullptr), S_OK);
    link.model.setName(kScenes, kSceneTitle, 5, QStringLiteral("Scene 6"), kEdit, 0);
    QCOMPARE(link.model.runSynchronization(0, true, false, &progress, &status, nullptr), S_OK);
    QCOMPARE(link.console.name(kScenes, kSceneTitle, 5), QStringLiteral("Scene 6"));
}

void tst_ConsoleSync::sceneLibraryAndCommandsReachTheConsole()
{
    PumpedLink link;
    QVERIFY(link.connect());
    const int library = 302;
    // Storing and recalling at the console make the scene the last one, unedited.
    link.console.setValue(library, 13, 0, 1);
    QCOMPARE(link.console.storeScene(4), S_OK);
    QTRY_COMPARE(link.model.getValue(library, 1, 0, 0, 0), 4);
    QTRY_COMPARE(link.model.getValue(library, 13, 0, 0, 0), 0); // reported after kLibLast
    QCOMPARE(link.console.recallScene(9), E_FAIL); // nothing stored there
    QCOMPARE(link.console.recallScene(4), S_OK);
    QCOMPARE(link.console.storeScene(100), E_INVALIDARG);

    // The editor's channel commands are edits the console receives. They may reach it
    // after the command returns: while the link's thread is writing (the editor's
    // requests after the store), that thread writes them too, in order.
    link.model.setValue(kInputFade, kFadeTime, 1, 333, kEdit, 1);
    QCOMPARE(link.model.copyChannel(1), S_OK);
    QCOMPARE(link.model.pasteChannel(6), S_OK);
    QTRY_COMPARE(link.console.value(kInputFade, kFadeTime, 6), 333);
    QCOMPARE(link.model.moveChannel(6, 2), S_OK);
    QTRY_COMPARE(link.console.value(kInputFade, kFadeTime, 2), 333);
    QCOMPARE(link.console.value(kInputFade, kFadeTime, 3), 0);
    QCOMPARE(link.model.undoRedo(true), S_OK);
    QTRY_COMPARE(link.console.value(kInputFade, kFadeTime, 2), 0);
    QTRY_COMPARE(link.console.value(kInputFade, kFadeTime, 6), 333);
}

QTEST_MAIN(tst_ConsoleSync)
#include "tst_consolesync.moc"

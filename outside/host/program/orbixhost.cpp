#include "orbixhost.h"

#include "consolemenu.h"
#include "hostwindowfollower.h"
#include "orbixhostscript.h"

#include <chostasyncoutput.h>
#include <chostconsolelink.h>
#include <chostmemorystream.h>
#include <chostmidithread.h>
#include <chostobject.h>
#include <consolesysex.h>
#include <csimulatedconsole.h>
#include <hostevents.h>
#include <hostloop.h>
#include <hostwindows.h>
#include <impeventfilter.h>
#include <impinitialise.h>
#include <impservices.h>
#include <ipropertypage.h>
#include <wholefile.h>
#include <orbixsettings.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QMargins>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

namespace {

// The console's ports as the host lists them: what the editor receives comes in on the
// input, what it sends goes out on the output.
const QUuid kConsoleInputPort{QStringLiteral("{6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a01}")};
const QUuid kConsoleOutputPort{QStringLiteral("{6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1b01}")};
constexpr std::uint32_t kConsoleInputRef = 1;
constexpr std::uint32_t kConsoleOutputRef = 2;

// The type id under which a host asks the component factory for the property page.
constexpr V_GUID_orbix kPropertyPageType = IID_IPropertyPage_orbix;
// Where the page's host window opens on the screen, and its size.
constexpr int kWindowLeft = 40;
constexpr int kWindowTop = 40;
constexpr int kPageWidth = 996;
constexpr int kPageHeight = 716;
// Room kept for the window manager's frame around the host window: its title bar above.
constexpr QMargins kFrameAllowance{8, 40, 8, 8};
// How long the host waits for the editor's application to end before it unloads.
constexpr int kQuitTimeoutMs = 5000;
// Session files beyond this are not the editor's (its stream holds at most 16 MiB).
constexpr qint64 kMaxSessionFile = 0x1000000 + 4;

std::atomic<bool> quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The fastest link the option takes: far beyond any cable, still a rate.
constexpr int kMaxLinkRate = 100'000'000;

// "din" for a MIDI cable, or bytes per second.
std::optional<int> linkRate(const QString &text)
{
    if (text == QLatin1String("din"))
        return CConsoleSysex_orbix::kMidiCableRate;
    bool ok = false;
    const int rate = text.toInt(&ok);
    return ok && rate >= 1 && rate <= kMaxLinkRate ? std::optional<int>(rate) : std::nullopt;
}

extern "C" void requestQuit(int)
{
    quitRequested = true;
}

// How often the host looks for questions to answer once the user asked it to quit.
constexpr double kQuitWatchSeconds = 0.02;

// Once quitting, every question open now or later is answered as Escape answers it,
// and menus close: nobody is left to click them.
// Runs from the host's loop, also inside a dialog's own loop.
void answerQuestionsWhenQuitting(NS_Platform::EventLoopTimerRef, void *)
{
    if (!quitRequested || !QCoreApplication::instance())
        return;
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // A message box closed so answers with its escape button (the prompt provider's
    // rule), a dialog as with Cancel.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

// The host window's content rectangle moved and, where it must be, shrunk so that the
// window with its frame lies in the available area of its screen (close button included).
QRect fitHostWindow(const QRect &content)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return content;
    const QScreen *screen = QGuiApplication::screenAt(content.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return content;
    const QRect room = screen->availableGeometry().marginsRemoved(kFrameAllowance);
    if (room.isEmpty())
        return content;
    QRect fitted(content.topLeft(), content.size().boundedTo(room.size()));
    fitted.moveLeft(std::clamp(fitted.left(), room.left(), room.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), room.top(), room.bottom() + 1 - fitted.height()));
    return fitted;
}

// The editor's session document, as File > Save Session As... writes it.
bool isSessionDocument(const QByteArray &bytes)
{
    return bytes.startsWith("ORBX");
}

QString defaultBundle()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return QString::fromStdString((exe.parent_path().parent_path() / "orbix.bundle").string());
}

QString hex(HRESULT result)
{
    return QStringLiteral("0x%1").arg(quint32(result), 8, 16, QLatin1Char('0'));
}

template<class Interface> Interface *query(IUnknown *object, REFIID iid)
{
    void *answer = nullptr;
    if (!object || object->QueryInterface(iid, &answer) != S_OK)
        return nullptr;
    return static_cast<Interface *>(answer);
}

void report(const QString &text)
{
    std::fprintf(stderr, "orbix-host: %s\n", qPrintable(text));
}

} // namespace

std::optional<TOrbixHostOptions> parseOrbixHostArguments(const QStringList &arguments, QString *error)
{
    TOrbixHostOptions options;
    options.bundle = defaultBundle();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
            continue;
        }
        if (argument == QLatin1String("--link-rate")) {
            const std::optional<int> rate = linkRate(arguments.value(++i));
            if (!rate) {
                *error = QStringLiteral("--link-rate needs 'din' or a number of bytes per second (1 to %1)")
                             .arg(kMaxLinkRate);
                return std::nullopt;
            }
            options.linkRate = *rate;
            continue;
        }
        QString *value = nullptr;
        if (argument == QLatin1String("--bundle"))
            value = &options.bundle;
        else if (argument == QLatin1String("--session"))
            value = &options.session;
        else if (argument == QLatin1String("--script"))
            value = &options.script;
        if (!value) {
            *error = QStringLiteral("unknown argument '%1'").arg(argument);
            return std::nullopt;
        }
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            *error = QStringLiteral("%1 needs a value").arg(argument);
            return std::nullopt;
        }
        *value = arguments.at(++i);
    }
    return options;
}

QString orbixHostUsage()
{
    return QStringLiteral("Usage: orbix-host [--bundle DIR] [--session FILE] [--script FILE]\n"
                          "                  [--link-rate RATE]\n"
                          "\n"
                          "Loads the ORBIX editor from its bundle as a host application does, connects it\n"
                          "to a simulated console through the host's MIDI and shows it in a window.\n"
                          "\n"
                          "  --bundle DIR     the editor's bundle (default: orbix.bundle beside bin/)\n"
                          "  --session FILE   load the session from FILE at start when it exists, and\n"
                          "                   save it there when the host quits. FILE is the host's\n"
                          "                   session stream or a document saved with File > Save\n"
                          "                   Session As... (told apart by its first bytes); it is\n"
                          "                   saved back in the same form. The editor starts offline\n"
                          "                   with the session: Synchronization > Offline Edit and\n"
                          "                   Re-Synchronize... choose what the console gets.\n"
                          "  --script FILE    run the commands in FILE instead of waiting for the user,\n"
                          "                   then quit (exit code 1 when a command fails)\n"
                          "  --link-rate RATE the speed of the link to the simulated console: 'din' for\n"
                          "                   a MIDI cable (3125 bytes a second) or bytes a second; a\n"
                          "                   synchronisation then takes its time (default: no limit)\n"
                          "  --help           show this text\n"
                          "\n"
                          "Quit with Ctrl+C in the terminal (open questions are cancelled, the session\n"
                          "is saved) or by closing the window.\n");
}

struct COrbixHost::Private
{
    TOrbixHostOptions options;
    void *library = nullptr;
    IUnknown *component = nullptr;
    IPropertyPage *page = nullptr;
    IMPEventFilter *eventFilter = nullptr;
    NS_Platform::WindowRef hostWindow = nullptr;
    std::unique_ptr<CHostWindowFollower_orbix> follower;

    CHostObject_orbix *hostObject = nullptr;
    CHostAsyncOutput_orbix *output = nullptr;
    std::unique_ptr<CHostMidiThread_orbix> input;
    std::unique_ptr<CSimulatedConsole_orbix> console;
    std::unique_ptr<CHostConsoleLink_orbix> link;
    bool connected = false;
    NS_Platform::EventLoopTimerRef quitWatch = nullptr;

    // The --session file: saved back in the form it was read in; kept as FILE.bak before
    // the first save over it when it loaded only in part.
    bool sessionIsDocument = false;
    bool backUpSession = false;

    bool load();
    void startMidi();
    bool connect();
    bool activate();
    void deactivate();
    std::optional<QByteArray> sessionBytes(bool clearDirty, HRESULT *result);
    bool saveSession(const QString &path, bool asDocument = false);
    // S_OK, S_FALSE when only the settings loaded (not the windows), or a failure.
    HRESULT loadSession(const QString &path, bool *asDocument = nullptr);
    bool keepBackup(const QString &path);
    void release();
    void shutdown();
    bool waitForQuit();
};

COrbixHost::COrbixHost(TOrbixHostOptions options)
    : d(std::make_unique<Private>())
{
    d->options = std::move(options);
}

COrbixHost::~COrbixHost() = default;

bool COrbixHost::Private::load()
{
    // An absolute path: the editor finds its bundle from the path its library was loaded by.
    const QString path = QFileInfo(options.bundle).absoluteFilePath() + QStringLiteral("/Contents/Linux/liborbix_genericeditor.so");
    if (!QFileInfo(options.bundle + QStringLiteral("/Contents/Info.plist")).isFile() || !QFileInfo(path).isFile()) {
        report(QStringLiteral("no editor bundle at '%1' (looked for %2)").arg(options.bundle, path));
        return false;
    }
    library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        report(QStringLiteral("cannot load the editor: %1").arg(QString::fromLocal8Bit(dlerror())));
        return false;
    }
    using Factory = void *(*)(void *, const V_GUID_orbix &);
    auto factory = reinterpret_cast<Factory>(dlsym(library, "MacLoaderFactory"));
    if (!factory) {
        report(QStringLiteral("the editor library has no MacLoaderFactory"));
        return false;
    }
    component = static_cast<IUnknown *>(factory(nullptr, IID_IMPInitialise_orbix));
    auto *pageObject = static_cast<IUnknown *>(factory(nullptr, kPropertyPageType));
    page = query<IPropertyPage>(pageObject, IID_IPropertyPage_orbix);
    if (pageObject)
        pageObject->Release();
    if (!component || !page) {
        report(QStringLiteral("the editor's factory made no component or no page"));
        return false;
    }
    IUnknown *objects[] = {component};
    return page->SetObjects(1, objects) == S_OK;
}

void COrbixHost::Private::startMidi()
{
    hostObject = new CHostObject_orbix;
    hostObject->setPorts(false, {{kConsoleInputRef, kConsoleInputPort, QStringLiteral("ORBIX console (simulated)")}});
    hostObject->setPorts(true, {{kConsoleOutputRef, kConsoleOutputPort, QStringLiteral("ORBIX console (simulated)")}});
    output = new CHostAsyncOutput_orbix;
    input = std::make_unique<CHostMidiThread_orbix>();
    console = std::make_unique<CSimulatedConsole_orbix>();
    console->setLinkRate(options.linkRate);
    link = std::make_unique<CHostConsoleLink_orbix>(*console, *output, kConsoleOutputRef, *input, kConsoleInputRef);

    // With no ports chosen yet, the simulated console's are the editor's, so it works
    // without hardware from the first start.
    QSettings settings(QSettings::UserScope, QString::fromLatin1(kOrbixSettingsOrganisation),
                       QString::fromLatin1(kOrbixSettingsProduct));
    for (const auto &[key, port] :
         {std::pair{"/preferences/enum8", kConsoleInputPort}, std::pair{"/preferences/enum9", kConsoleOutputPort}}) {
        const QString stored = settings.value(QLatin1String(key)).toString();
        if (QUuid::fromString(stored).isNull())
            settings.setValue(QLatin1String(key), port.toString());
    }
}

bool COrbixHost::Private::connect()
{
    auto *initialise = query<IMPInitialise>(component, IID_IMPInitialise_orbix);
    if (!initialise)
        return false;
    unsigned int flags = 0;
    const HRESULT result = initialise->MPConnect(static_cast<IMPPortList *>(hostObject), output, 0, 0, &flags);
    initialise->Release();
    if (FAILED(result)) {
        report(QStringLiteral("the editor did not connect (%1)").arg(hex(result)));
        return false;
    }
    connected = true;
    eventFilter = query<IMPEventFilter>(component, IID_IMPEventFilter_orbix);
    if (eventFilter)
        input->setFilter(eventFilter);
    // The model goes online once the console has spoken: ask it for its state now, so
    // that edits reach the console from the first click.
    if (auto *services = query<IMPServices>(component, IID_IMPServices_orbix)) {
        services->MPSynchronize(true, 0, 0);
        services->Release();
    }
    return true;
}

bool COrbixHost::Private::activate()
{
    if (!hostWindow) {
        const NS_Platform::Rect bounds{kWindowTop, kWindowLeft, kWindowTop + kPageHeight, kWindowLeft + kPageWidth};
        if (NS_Platform::CreateHostWindow(bounds, &hostWindow) != NS_Platform::noErr)
            return false;
    }
    IUnknown *objects[] = {component};
    page->SetObjects(1, objects);
    // The page fills the window as a person left it, on the screen as it is now.
    NS_Platform::Rect content{kWindowTop, kWindowLeft, kWindowTop + kPageHeight, kWindowLeft + kPageWidth};
    NS_Platform::GetWindowBounds(hostWindow, NS_Platform::kWindowContentRgn, &content);
    const QRect fitted = fitHostWindow(QRect(content.left, content.top, content.right - content.left,
                                             content.bottom - content.top));
    content = {fitted.top(), fitted.left(), fitted.bottom() + 1, fitted.right() + 1};
    NS_Platform::SetWindowBounds(hostWindow, NS_Platform::kWindowContentRgn, content);
    const RECT rect{0, 0, content.right - content.left, content.bottom - content.top};
    HRESULT result = page->Activate(NS_Platform::GetHostWindowId(hostWindow), &rect, false);
    if (result == S_OK)
        result = page->Show(1);
    if (result != S_OK) {
        report(QStringLiteral("the editor's page did not show (%1)").arg(hex(result)));
        return false;
    }
    // The host window is the active one now; the editor hears of it through the host's
    // event chain.
    NS_Platform::HostEvent activated{NS_Platform::kEventClassWindow, 5};
    NS_Platform::SendEventToApplication(&activated);
    // The page's bar is new with each activation; the console's panel joins it.
    addConsoleMenu(orbixHostPageMenuBar(), *console);
    // The page's window stands for the host window, which a person resizes and moves.
    if (QMenuBar *bar = orbixHostPageMenuBar())
        follower = std::make_unique<CHostWindowFollower_orbix>(bar->window(), hostWindow, page);
    return true;
}

void COrbixHost::Private::deactivate()
{
    follower.reset();
    if (page) {
        page->Show(0);
        page->Deactivate();
    }
}

std::optional<QByteArray> COrbixHost::Private::sessionBytes(bool clearDirty, HRESULT *result)
{
    auto *persist = query<IPersistStream>(component, IID_IPersistStream_orbix);
    if (!persist) {
        *result = E_NOINTERFACE;
        return std::nullopt;
    }
    auto *stream = new CHostMemoryStream_orbix;
    *result = persist->Save(stream, clearDirty);
    persist->Release();
    const QByteArray bytes = stream->contents();
    stream->Release();
    return *result == S_OK ? std::optional<QByteArray>(bytes) : std::nullopt;
}

bool COrbixHost::Private::saveSession(const QString &path, bool asDocument)
{
    HRESULT result = S_OK;
    std::optional<QByteArray> bytes = sessionBytes(true, &result);
    if (!bytes) {
        report(QStringLiteral("the session was not saved to '%1' (%2); the file is unchanged").arg(path, hex(result)));
        return false;
    }
    // The editor's stream is the document behind its length.
    if (asDocument && bytes->size() >= 4 && isSessionDocument(bytes->mid(4)))
        bytes->remove(0, 4);
    QString error;
    if (!NS_Utilities::writeFileWhole(path, *bytes, &error)) {
        report(QStringLiteral("cannot write the session file '%1': %2; the file is unchanged").arg(path, error));
        return false;
    }
    return true;
}

bool COrbixHost::Private::keepBackup(const QString &path)
{
    const QString backup = path + QStringLiteral(".bak");
    QString error;
    if (NS_Utilities::copyFileWhole(path, backup, &error))
        return true;
    report(QStringLiteral("cannot keep '%1' as '%2': %3; the file is unchanged").arg(path, backup, error));
    return false;
}

HRESULT COrbixHost::Private::loadSession(const QString &path, bool *asDocument)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("cannot read the session file '%1': %2").arg(path, file.errorString()));
        return E_FAIL;
    }
    if (file.size() > kMaxSessionFile) {
        report(QStringLiteral("'%1' is too large to be a session").arg(path));
        return E_FAIL;
    }
    auto *persist = query<IPersistStream>(component, IID_IPersistStream_orbix);
    if (!persist)
        return E_NOINTERFACE;
    QByteArray bytes = file.readAll();
    // A document saved by the editor becomes the stream the editor saves: the same
    // document behind its length.
    const bool document = isSessionDocument(bytes);
    if (document) {
        const quint32 size = quint32(bytes.size());
        const char length[] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        bytes.prepend(length, sizeof length);
    }
    if (asDocument)
        *asDocument = document;
    auto *stream = new CHostMemoryStream_orbix(bytes);
    const HRESULT result = persist->Load(stream);
    persist->Release();
    stream->Release();
    if (result == S_FALSE)
        report(QStringLiteral("the session in '%1' was loaded without its windows (its window layout is damaged)")
                   .arg(path));
    else if (result != S_OK)
        report(QStringLiteral("the session in '%1' could not be loaded (%2)").arg(path, hex(result)));
    return result;
}

bool COrbixHost::Private::waitForQuit()
{
    // The editor's application ends on a tick of the host's loop after the last use is
    // gone; only then may its library go.
    return NS_Platform::RunEventLoopUntil(
        [] { return !QCoreApplication::instance() && NS_Platform::InstalledEventLoopTimerCount() == 0; },
        kQuitTimeoutMs);
}

void COrbixHost::Private::release()
{
    // The host's order: the page goes, the input stops, the component is disconnected
    // and released.
    deactivate();
    if (page) {
        page->Release();
        page = nullptr;
    }
    if (input)
        input->setFilter(nullptr);
    if (eventFilter) {
        eventFilter->Release();
        eventFilter = nullptr;
    }
    if (connected) {
        if (auto *initialise = query<IMPInitialise>(component, IID_IMPInitialise_orbix)) {
            initialise->MPDisconnect();
            initialise->Release();
        }
        connected = false;
    }
    if (component) {
        component->Release();
        component = nullptr;
    }
}

void COrbixHost::Private::shutdown()
{
    // Then the application ends, and only then is the library unloaded.
    release();
    // Questions asked while the windows closed are answered; none comes after this.
    if (quitWatch) {
        NS_Platform::RemoveEventLoopTimer(quitWatch);
        quitWatch = nullptr;
    }
    const bool ended = waitForQuit();
    link.reset();
    console.reset();
    input.reset();
    if (output) {
        output->Release();
        output = nullptr;
    }
    if (hostObject) {
        hostObject->Release();
        hostObject = nullptr;
    }
    if (hostWindow) {
        NS_Platform::DisposeHostWindow(hostWindow);
        hostWindow = nullptr;
    }
    if (!ended)
        report(QStringLiteral("the editor did not end in time; it stays loaded"));
    else if (library)
        dlclose(library);
    library = nullptr;
}

int COrbixHost::run()
{
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    NS_Platform::InstallEventLoopTimer(kQuitWatchSeconds, kQuitWatchSeconds, answerQuestionsWhenQuitting, nullptr,
                                       &d->quitWatch);

    int exitCode = 0;
    // Installed before the editor loads and removed after it is unloaded: the editor
    // may ask something until its last window is gone.
    std::optional<CScriptPrompts_orbix> prompts;
    if (!d->options.script.isEmpty())
        prompts.emplace();
    if (!d->load()) {
        d->shutdown();
        return 2;
    }
    d->startMidi();
    if (!d->connect()) {
        d->shutdown();
        return 2;
    }
    const QString &session = d->options.session;
    // A session that could not be read stays as it is: quitting must not write over it.
    // One that was read is what the editor shows: it goes offline with it, and the
    // console's state asked for at the connection replaces none of it.
    bool keepSession = !session.isEmpty();
    if (keepSession && QFileInfo::exists(session)) {
        const HRESULT loaded = d->loadSession(session, &d->sessionIsDocument);
        d->backUpSession = loaded == S_FALSE;
        if (FAILED(loaded)) {
            report(QStringLiteral("'%1' is left untouched at the end").arg(session));
            keepSession = false;
            exitCode = 1;
        }
    }
    if (!d->activate()) {
        d->shutdown();
        return 2;
    }

    if (!d->options.script.isEmpty()) {
        TOrbixHostScriptContext context;
        context.console = d->console.get();
        context.saveSession = [this](const QString &path) {
            return d->saveSession(path);
        };
        context.loadSession = [this](const QString &path) {
            return SUCCEEDED(d->loadSession(path));
        };
        context.sessionBytes = [this] {
            HRESULT result = S_OK;
            return d->sessionBytes(false, &result);
        };
        context.deactivate = [this] {
            d->deactivate();
        };
        context.activate = [this] {
            return d->activate();
        };
        context.synchronise = [this] {
            if (auto *services = query<IMPServices>(d->component, IID_IMPServices_orbix)) {
                services->MPSynchronize(true, 0, 0);
                services->Release();
            }
        };
        context.quitRequested = [] {
            return quitRequested.load();
        };
        // A quit while a dialog of the editor runs: what quitting does, from inside its loop.
        context.quitNow = [&] {
            if (keepSession && !d->saveSession(session))
                exitCode = 1;
            keepSession = false;
            quitRequested = true;
            d->release();
        };
        if (!runOrbixHostScript(d->options.script, context))
            exitCode = 1;
    } else {
        // Until the user quits: Ctrl+C, or every window of the editor closed.
        const auto anyWindowShown = [] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); });
        };
        while (!quitRequested && anyWindowShown())
            NS_Platform::RunEventLoopOnce(10);
    }

    if (keepSession) {
        // What a session loaded in part held beyond its settings is kept beside it.
        const bool backedUp = !d->backUpSession || d->keepBackup(session);
        d->backUpSession = false;
        if (!backedUp || !d->saveSession(session, d->sessionIsDocument))
            exitCode = 1;
    }
    d->shutdown();
    return exitCode;
}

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
#include <iconsolememapi.h>
#include <impeventfilter.h>
#include <impinitialise.h>
#include <impservices.h>
#include <ipromptprovider_orbix.h>
#include <ipropertypage.h>
#include <libraryfiles.h>
#include <libraryloadwatch.h>
#include <orbixsettings.h>
#include <wholefile.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMargins>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSysInfo>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#if ORBIX_HOST_XCB
#include <xcb/xcb.h>
#endif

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
// A lock file younger than this may be one that a host is still writing.
constexpr qint64 kLockMakingSeconds = 2;

std::atomic<bool> quitRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// Quit signals received: the first asks for a quit that saves, another ends the host at once.
std::atomic<int> quitSignals{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted in a signal handler");
// The session's lock file while this host holds it, for a quit at once to remove.
char signalLockPath[PATH_MAX + 8];
std::atomic<bool> signalLockHeld{false};
// A session is to be saved at the end and has not been yet.
std::atomic<bool> sessionUnsaved{false};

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

extern "C" void requestQuit(int signal)
{
    if (quitSignals.fetch_add(1) == 0) {
        quitRequested = true;
        return;
    }
    // Asked again: a host that is stuck or slow to save ends now, as a command does. Only
    // calls safe in a signal handler from here on.
    const int saved = errno;
    static const char unsaved[] = "orbix-host: quit at once: the session was not saved\n";
    static const char done[] = "orbix-host: quit at once\n";
    [[maybe_unused]] const ssize_t written = sessionUnsaved ? ::write(STDERR_FILENO, unsaved, sizeof unsaved - 1)
                                                            : ::write(STDERR_FILENO, done, sizeof done - 1);
    if (signalLockHeld)
        ::unlink(signalLockPath);
    errno = saved;
    ::_exit(128 + signal);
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

const QString kCaption = QStringLiteral("ORBIX");

// "; the file is unchanged" where a file is there to be unchanged: not for a folder in
// its place, nor for a file whose folder has gone.
QString unchangedNote(const QString &path)
{
    return QFileInfo(path).isFile() ? QStringLiteral("; the file is unchanged") : QString();
}

// Names tried beside a file before the host gives up.
constexpr int kNamesBeside = 1000;

// A folder's path named with or without its last "/": without.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The n-th name beside the file, or the folder: "NAME-recovered.EXT", then
// "NAME-recovered-2.EXT" and on, for the tag "recovered".
QString nameBeside(const QString &path, const QString &tag, int n)
{
    const QFileInfo info(withoutTrailingSlash(path));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = info.dir().filePath(info.completeBaseName() + QLatin1Char('-') + tag);
    return n <= 1 ? stem + suffix : stem + QLatin1Char('-') + QString::number(n) + suffix;
}

// The first name beside the file that is not taken now; the host claims it only when it
// writes there.
QString freeNameBeside(const QString &path, const QString &tag = QStringLiteral("recovered"))
{
    for (int n = 1; n <= kNamesBeside; ++n) {
        const QString name = nameBeside(path, tag, n);
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
    return nameBeside(path, tag, 1);
}

// Bytes written under the first name beside the file that nobody has taken, claimed at
// the moment they are put there, so that two hosts never write the same one. *written is
// that name.
bool writeBeside(const QString &path, const QString &tag, const QByteArray &bytes, int mode, QString *written,
                 QString *error)
{
    for (int n = 1; n <= kNamesBeside; ++n) {
        *written = nameBeside(path, tag, n);
        if (QFileInfo::exists(*written) || QFileInfo(*written).isSymLink())
            continue;
        NS_Utilities::TWholeFileWriter_orbix file(*written, NS_Utilities::TWholeFileWriter_orbix::Create);
        file.setPermissions(mode);
        if (file.open() && file.commit(bytes))
            return true;
        if (!file.nameTaken()) {
            *error = file.errorText();
            return false;
        }
    }
    *written = nameBeside(path, tag, 1);
    *error = QStringLiteral("every name up to '%1' is taken").arg(nameBeside(path, tag, kNamesBeside));
    return false;
}

// Closing the host window asks the host to quit; the window stays until the host has
// saved and the editor's windows have had their say. While a modal box of the editor
// blocks the window (a synchronisation's progress among them), nobody could answer that
// way: the close quits as Ctrl+C does, which answers the box as Escape and stops a run.
// Qt drops a blocked window's close request from the window system before any event
// filter sees it, so the X11 request is read as it comes.
class CCloseWatch_orbix final : public QObject, public QAbstractNativeEventFilter
{
public:
    CCloseWatch_orbix(QWidget *window, bool *requested)
        : m_window(window)
        , m_requested(requested)
    {
        window->installEventFilter(this);
#if ORBIX_HOST_XCB
        auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
            ? qApp->nativeInterface<QNativeInterface::QX11Application>()
            : nullptr;
        if (x11 && (m_connection = x11->connection())) {
            m_protocols = internAtom("WM_PROTOCOLS");
            m_deleteWindow = internAtom("WM_DELETE_WINDOW");
            if (m_protocols && m_deleteWindow)
                qApp->installNativeEventFilter(this);
        }
#endif
    }
    ~CCloseWatch_orbix() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        closeAsked();
        return true;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
#if ORBIX_HOST_XCB
        if (type != "xcb_generic_event_t" || !m_window)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = static_cast<const xcb_client_message_event_t *>(message);
        // Unblocked, Qt delivers the close itself.
        if (client->format == 32 && client->type == m_protocols && client->data.data32[0] == m_deleteWindow
            && client->window == m_window->winId() && blocked())
            closeAsked();
#else
        Q_UNUSED(type);
        Q_UNUSED(message);
#endif
        return false;
    }

private:
    bool blocked() const
    {
        QWidget *modal = QApplication::activeModalWidget();
        return modal && modal != m_window;
    }

    void closeAsked()
    {
        *m_requested = true;
        if (blocked())
            quitRequested = true;
    }

#if ORBIX_HOST_XCB
    xcb_atom_t internAtom(const char *name) const
    {
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(m_connection, 1, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_deleteWindow = XCB_ATOM_NONE;
#endif
    const QPointer<QWidget> m_window;
    bool *m_requested;
};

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
                          "                   An empty FILE is a new session. What FILE held at start\n"
                          "                   is kept as FILE.bak when other contents replace it. A\n"
                          "                   FILE that cannot be loaded, or that another host has\n"
                          "                   open, is left as it is: the session is saved beside it\n"
                          "                   as NAME-recovered.EXT (the host says where).\n"
                          "  --script FILE    run the commands in FILE instead of waiting for the user,\n"
                          "                   then quit (exit code 1 when a command fails)\n"
                          "  --link-rate RATE the speed of the link to the simulated console: 'din' for\n"
                          "                   a MIDI cable (3125 bytes a second) or bytes a second; a\n"
                          "                   synchronisation then takes its time (default: no limit)\n"
                          "  --help           show this text\n"
                          "\n"
                          "Quit with Ctrl+C in the terminal (open questions are cancelled, the session\n"
                          "is saved; so also when the terminal closes, and on SIGTERM) or by closing the\n"
                          "window (a session that cannot be saved asks where to). A second Ctrl+C ends\n"
                          "the host at once, without saving.\n");
}

struct COrbixHost::Private
{
    TOrbixHostOptions options;
    void *library = nullptr;
    // The bundle's libraries the editor needs, loaded before it.
    std::vector<void *> neededLibraries;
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

    // The --session file: saved back in the form it was read in. What it held at start is
    // kept as FILE.bak, with its permissions, before the first save that puts other bytes
    // in it (a session loaded in part, edited, or replaced by New or Open). Bytes read in
    // part do not replace a FILE.bak that is there: they go beside it as NAME-damaged.EXT.
    QString sessionPath;
    // Where the session goes at the end: the file, or a file beside it when the file
    // could not be read or is in use by another host.
    QString saveTarget;
    bool sessionIsDocument = false;
    std::optional<QByteArray> sessionAtStart;
    int sessionModeAtStart = -1;
    bool sessionReadInPart = false;
    bool backedUp = false;
    bool sessionSaved = false;
    // On the file at the end of the path's links: two names of one file share one lock.
    std::unique_ptr<QLockFile> sessionLock;
    // What went wrong with the session at start, told once the window shows.
    QString startProblem;
    bool closeRequested = false;
    std::unique_ptr<CCloseWatch_orbix> closeWatch;

    bool load();
    void startMidi();
    bool connect();
    bool activate();
    void deactivate();
    ~Private();
    std::optional<QByteArray> sessionBytes(bool clearDirty, HRESULT *result);
    bool saveSession(const QString &path, bool asDocument = false);
    // S_OK, S_FALSE when only the settings loaded (not the windows), or a failure; *why
    // says it in words. *read gets what the file held, *mode its permissions.
    HRESULT loadSession(const QString &path, bool *asDocument = nullptr, QString *why = nullptr,
                        std::optional<QByteArray> *read = nullptr, int *mode = nullptr);
    // What the file held at start kept beside it; false and *error when it could not be.
    bool keepBackup(QString *error);
    // The session file's lock; false when another host has it, *holder then says who.
    bool lockSession(QString *holder);
    // The --session file at start: locked, loaded when there is something to load. 1 when
    // it could not be loaded.
    int openSession();
    void tellStartProblem();
    // The session saved at the end, once; with ask, a failure asks the user where to.
    bool saveAtQuit(bool ask);
    QWidget *window() const;
    void closeEditorWindows();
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

COrbixHost::Private::~Private()
{
    // Before the lock goes: a quit at once must not remove another host's lock.
    signalLockHeld = false;
}

bool COrbixHost::Private::load()
{
    // An absolute path: the editor finds its bundle from the path its library was loaded by.
    const QString path = QFileInfo(options.bundle).absoluteFilePath() + QStringLiteral("/Contents/Linux/liborbix_genericeditor.so");
    if (!QFileInfo(options.bundle + QStringLiteral("/Contents/Info.plist")).isFile() || !QFileInfo(path).isFile()) {
        report(QStringLiteral("no editor bundle at '%1' (looked for %2)").arg(options.bundle, path));
        return false;
    }
    // A library cut short would crash inside dlopen: every one the editor brings in from
    // the bundle is checked first.
    const std::string editor = QFile::encodeName(path).toStdString();
    std::string damaged;
    std::string reason;
    if (NS_Platform::FindUnloadableLibrary(editor, &damaged, &reason)) {
        report(QStringLiteral("cannot load the editor: '%1' is damaged (%2), replace it")
                   .arg(QFile::decodeName(QByteArray::fromStdString(damaged)), QString::fromStdString(reason)));
        return false;
    }
    // One at a time, the libraries it needs first, so that a file that crashes in its
    // initialisers is the one named.
    for (const std::string &file : NS_Platform::LibrariesLoadedWith(editor)) {
        void *handle = nullptr;
        {
            const NS_Platform::CLibraryLoadWatch watch("orbix-host: '" + file + "' crashed while loading, replace it");
            handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (!handle) {
            report(QStringLiteral("cannot load the editor: %1").arg(QString::fromLocal8Bit(dlerror())));
            return false;
        }
        if (file == editor)
            library = handle;
        else
            neededLibraries.push_back(handle);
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
    // Written only once what Qt could not read of the file is kept.
    if (!NS_Utilities::keepUnreadableSettingsFile(settings))
        return;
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
    if (QMenuBar *bar = orbixHostPageMenuBar()) {
        // Named as the host's message boxes are.
        bar->window()->setWindowTitle(kCaption);
        follower = std::make_unique<CHostWindowFollower_orbix>(bar->window(), hostWindow, page);
        closeWatch = std::make_unique<CCloseWatch_orbix>(bar->window(), &closeRequested);
    }
    return true;
}

void COrbixHost::Private::deactivate()
{
    follower.reset();
    closeWatch.reset();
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
        report(QStringLiteral("the session was not saved to '%1' (%2)%3").arg(path, hex(result), unchangedNote(path)));
        return false;
    }
    // The editor's stream is the document behind its length.
    if (asDocument && bytes->size() >= 4 && isSessionDocument(bytes->mid(4)))
        bytes->remove(0, 4);
    QString error;
    if (!NS_Utilities::writeFileWhole(path, *bytes, &error)) {
        report(QStringLiteral("cannot write the session file '%1': %2%3").arg(path, error, unchangedNote(path)));
        return false;
    }
    return true;
}

bool COrbixHost::Private::keepBackup(QString *error)
{
    const QString backup = sessionPath + QStringLiteral(".bak");
    QString kept = backup;
    // A session read in part is damaged: an earlier FILE.bak is likely the better one.
    const bool beside = sessionReadInPart && (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink());
    const bool written = beside
        ? writeBeside(sessionPath, QStringLiteral("damaged"), *sessionAtStart, sessionModeAtStart, &kept, error)
        : NS_Utilities::writeFileWhole(backup, *sessionAtStart, error, sessionModeAtStart);
    if (!written) {
        *error = QStringLiteral("it could not be kept as '%1' first: %2").arg(kept, *error);
        return false;
    }
    report(QStringLiteral("the session '%1' as it was at start is kept as '%2'").arg(sessionPath, kept));
    if (beside)
        report(QStringLiteral("'%1' is left as it is").arg(backup));
    return true;
}

HRESULT COrbixHost::Private::loadSession(const QString &path, bool *asDocument, QString *why,
                                         std::optional<QByteArray> *read, int *mode)
{
    QString reason;
    // Only a regular file is read, and only as far as a session goes: a named pipe or a
    // device would never end, or never start.
    std::optional<QByteArray> bytes = NS_Utilities::readRegularFile(path, kMaxSessionFile, &reason, mode);
    if (read)
        *read = bytes;
    const HRESULT result = [&] {
        if (!bytes)
            return E_FAIL;
        auto *persist = query<IPersistStream>(component, IID_IPersistStream_orbix);
        if (!persist) {
            reason = QStringLiteral("the editor takes no sessions");
            return E_NOINTERFACE;
        }
        // A document saved by the editor becomes the stream the editor saves: the same
        // document behind its length.
        const bool document = isSessionDocument(*bytes);
        if (document) {
            const quint32 size = quint32(bytes->size());
            const char length[] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
            bytes->prepend(length, sizeof length);
        }
        if (asDocument)
            *asDocument = document;
        auto *stream = new CHostMemoryStream_orbix(*bytes);
        const HRESULT loaded = persist->Load(stream);
        persist->Release();
        stream->Release();
        if (loaded == S_FALSE)
            reason = QStringLiteral("its window layout is damaged");
        else if (loaded == IConsoleMemAPI::kDocumentNewerVersion)
            reason = QStringLiteral("it was saved by a newer version of ORBIX");
        else if (loaded != S_OK)
            reason = QStringLiteral("it is not a session, or it is damaged");
        return loaded;
    }();
    if (result == S_FALSE)
        report(QStringLiteral("the session in '%1' was loaded without its windows (%2)").arg(path, reason));
    else if (!bytes)
        report(QStringLiteral("cannot read the session file '%1': %2").arg(path, reason));
    else if (result != S_OK)
        report(QStringLiteral("the session in '%1' could not be loaded: %2").arg(path, reason));
    if (why)
        *why = reason;
    return result;
}

bool COrbixHost::Private::lockSession(QString *holder)
{
    // Two names of one file (a link and the file) share the lock of the file.
    QString locked = NS_Utilities::linkChainEnd(withoutTrailingSlash(sessionPath));
    if (locked.isEmpty())
        locked = withoutTrailingSlash(sessionPath);
    // What is no file is not read, and not written: nothing to lock.
    if (QFileInfo(locked).exists() && !QFileInfo(locked).isFile())
        return true;
    const QString lockPath = locked + QStringLiteral(".lock");
    sessionLock = std::make_unique<QLockFile>(lockPath);
    // The lock of a host of this machine that is gone is taken over.
    sessionLock->setStaleLockTime(0);
    bool taken = sessionLock->tryLock(0);
    qint64 process = 0;
    QString machine, application;
    if (!taken && sessionLock->error() == QLockFile::LockFailedError
        && !sessionLock->getLockInfo(&process, &machine, &application)) {
        // A lock file that names no process (empty, cut short, not a lock file) is no
        // host's, unless one is making it this moment: it holds the file locked then.
        const QDateTime made = QFileInfo(lockPath).lastModified();
        const bool stale = made.isValid() && made.secsTo(QDateTime::currentDateTime()) >= kLockMakingSeconds
            && sessionLock->removeStaleLockFile();
        // Gone meanwhile (its host quit), or taken away here: another try.
        if (stale || !made.isValid()) {
            taken = sessionLock->tryLock(0);
            if (taken && stale)
                report(QStringLiteral("'%1' named no ORBIX host; it is taken over").arg(lockPath));
            else if (!taken)
                sessionLock->getLockInfo(&process, &machine, &application);
        }
    }
    if (taken) {
        const QByteArray name = QFile::encodeName(lockPath);
        if (size_t(name.size()) < sizeof signalLockPath) {
            std::memcpy(signalLockPath, name.constData(), size_t(name.size()) + 1);
            signalLockHeld = true;
        }
        return true;
    }
    const bool inUse = sessionLock->error() == QLockFile::LockFailedError;
    sessionLock.reset();
    if (!inUse) {
        // A folder that takes no lock file takes no session either: the save says so.
        report(QStringLiteral("cannot lock '%1'").arg(sessionPath));
        return true;
    }
    // A host of another machine, or a lock file that says nobody: only a person can
    // tell whether it is still in use.
    const bool here = process > 0 && (machine.isEmpty() || machine == QSysInfo::machineHostName());
    *holder = process <= 0 ? QStringLiteral("another ORBIX host")
        : here             ? QStringLiteral("another ORBIX host (process %1)").arg(process)
                           : QStringLiteral("another ORBIX host (process %1 on %2)").arg(process).arg(machine);
    if (!here)
        *holder += QStringLiteral("; if none has it open, remove \"%1\"").arg(lockPath);
    return false;
}

int COrbixHost::Private::openSession()
{
    sessionPath = options.session;
    saveTarget = sessionPath;
    if (sessionPath.isEmpty())
        return 0;
    sessionUnsaved = true;
    // One host at a time on a session file.
    QString holder;
    const bool inUse = !lockSession(&holder);

    const QFileInfo info(sessionPath);
    int code = 0;
    QString why;
    HRESULT loaded = S_OK;
    // No file, or an empty one: a new session.
    if (info.exists() && !(info.isFile() && info.size() == 0))
        loaded = loadSession(sessionPath, &sessionIsDocument, &why, &sessionAtStart, &sessionModeAtStart);
    sessionReadInPart = loaded == S_FALSE;
    if (FAILED(loaded)) {
        saveTarget = freeNameBeside(sessionPath);
        report(QStringLiteral("'%1' is left as it is; the session is saved as '%2' at the end")
                   .arg(sessionPath, saveTarget));
        startProblem = QStringLiteral("The session \"%1\" could not be loaded: %2.\n\nThe file is left as it is. "
                                      "The session you work on now is saved as \"%3\" when ORBIX quits.")
                           .arg(sessionPath, why, saveTarget);
        code = 1;
    } else if (inUse) {
        saveTarget = freeNameBeside(sessionPath);
        report(QStringLiteral("'%1' is in use by %2; the session is saved as '%3' at the end")
                   .arg(sessionPath, holder, saveTarget));
        startProblem = QStringLiteral("The session \"%1\" is in use by %2.\n\n"
                                      "It is opened here as a copy: the session you work on now is saved as "
                                      "\"%3\" when ORBIX quits.")
                           .arg(sessionPath, holder, saveTarget);
    } else if (loaded == S_FALSE) {
        const QString backup = sessionPath + QStringLiteral(".bak");
        const QString kept
            = QFileInfo::exists(backup) ? freeNameBeside(sessionPath, QStringLiteral("damaged")) : backup;
        startProblem = QStringLiteral("The session \"%1\" was loaded without its windows: %2.\n\nThe file as "
                                      "it is now is kept as \"%3\" when ORBIX saves over it.")
                           .arg(sessionPath, why, kept);
        if (kept != backup)
            startProblem += QStringLiteral(" \"%1\" is left as it is.").arg(backup);
    }
    return code;
}

QWidget *COrbixHost::Private::window() const
{
    QMenuBar *bar = orbixHostPageMenuBar();
    return bar ? bar->window() : nullptr;
}

void COrbixHost::Private::tellStartProblem()
{
    if (!startProblem.isEmpty())
        NS_Utilities::promptProvider().message(window(), NS_Utilities::IPromptProvider_orbix::Warning, kCaption,
                                               std::exchange(startProblem, QString()));
}

bool COrbixHost::Private::saveAtQuit(bool ask)
{
    if (sessionPath.isEmpty() || std::exchange(sessionSaved, true))
        return true;
    // Saved or not, the host has said so by now: a quit at once adds nothing.
    const auto said = qScopeGuard([] { sessionUnsaved = false; });
    HRESULT result = S_OK;
    std::optional<QByteArray> bytes = sessionBytes(true, &result);
    if (!bytes) {
        report(QStringLiteral("the session could not be saved: the editor did not hand it over (%1); '%2' is "
                              "unchanged")
                   .arg(hex(result), saveTarget));
        if (ask && !quitRequested)
            NS_Utilities::promptProvider().message(
                window(), NS_Utilities::IPromptProvider_orbix::Critical, kCaption,
                QStringLiteral("The session could not be saved: the editor did not hand it over. \"%1\" is left "
                               "as it is.")
                    .arg(saveTarget));
        return false;
    }
    // The editor's stream is the document behind its length.
    if (sessionIsDocument && bytes->size() >= 4 && isSessionDocument(bytes->mid(4)))
        bytes->remove(0, 4);
    using Prompts = NS_Utilities::IPromptProvider_orbix;
    QString target = saveTarget;
    // A name beside the file is claimed when written: another host may have taken it.
    bool beside = target != sessionPath;
    bool besideTried = beside;
    bool fallenBack = false;
    while (true) {
        QString error;
        bool written = false;
        if (beside) {
            written
                = writeBeside(sessionPath, QStringLiteral("recovered"), *bytes, sessionModeAtStart, &target, &error);
        } else {
            // What the file held at start stays recoverable when other bytes replace it;
            // kept only once the file can be written.
            const bool backUp = target == sessionPath && !backedUp && sessionAtStart && *sessionAtStart != *bytes;
            NS_Utilities::TWholeFileWriter_orbix file(target);
            if (!file.open())
                error = file.errorText();
            else if (!backUp || (backedUp = keepBackup(&error)))
                written = file.commit(*bytes);
            if (!written && error.isEmpty())
                error = file.errorText();
        }
        if (written) {
            if (target != sessionPath)
                report(QStringLiteral("the session is saved as '%1'").arg(target));
            // Saved, but not where the file named at start or the user asked for.
            return !fallenBack;
        }
        report(QStringLiteral("cannot write the session file '%1': %2%3").arg(target, error, unchangedNote(target)));
        if (ask && !quitRequested) {
            // Asked over the host window, which is still shown.
            const int answer = NS_Utilities::promptProvider().message(
                window(), Prompts::Critical, kCaption,
                QStringLiteral("The session could not be saved to \"%1\": %2.").arg(target, error),
                {QStringLiteral("Save Elsewhere..."), QStringLiteral("Quit Without Saving")}, 0, 0);
            if (answer == 1 && !quitRequested) {
                report(QStringLiteral("the session was not saved: the user quit without saving"));
                return false;
            }
            if (!quitRequested) {
                // The dialog starts in the nearest folder that is still there.
                QDir folder = QFileInfo(target).absoluteDir();
                while (!folder.exists() && folder.cdUp()) { }
                QString filter;
                const QString chosen = NS_Utilities::promptProvider().saveFileName(
                    window(), QStringLiteral("Save Session"), folder.filePath(QFileInfo(target).fileName()),
                    QStringLiteral("Session (*.session);;All files (*)"), &filter);
                if (!chosen.isEmpty()) {
                    const bool replace = !QFileInfo::exists(chosen)
                        || NS_Utilities::promptProvider().message(
                               window(), Prompts::Question, kCaption,
                               QStringLiteral("\"%1\" already exists. Replace it?").arg(chosen),
                               {QStringLiteral("Replace"), QStringLiteral("Cancel")}, 1, 1)
                            == 0;
                    if (replace) {
                        target = chosen;
                        beside = false;
                    }
                    continue;
                }
                // A script has nobody behind its dialogs: as without a user, beside it.
                if (options.script.isEmpty())
                    continue;
            }
        }
        // Nobody to ask (Ctrl+C, a signal): beside the file, once.
        if (std::exchange(besideTried, true))
            return false;
        beside = true;
        fallenBack = true;
    }
}

void COrbixHost::Private::closeEditorWindows()
{
    // As a person closes them: what a window asks on closing shows over the host window.
    QWidget *shown = window();
    if (auto *area = shown ? shown->findChild<QMdiArea *>(QStringLiteral("ORBIX")) : nullptr)
        area->closeAllSubWindows();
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
    if (!ended) {
        report(QStringLiteral("the editor did not end in time; it stays loaded"));
    } else {
        if (library)
            dlclose(library);
        for (auto handle = neededLibraries.rbegin(); handle != neededLibraries.rend(); ++handle)
            dlclose(*handle);
    }
    library = nullptr;
    neededLibraries.clear();
}

int COrbixHost::run()
{
    struct sigaction action = {};
    action.sa_handler = requestQuit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A closed terminal or a dropped connection (SIGHUP) quits as Ctrl+C does.
    for (const int signal : {SIGINT, SIGTERM, SIGQUIT, SIGHUP})
        sigaction(signal, &action, nullptr);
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
    // A session that could not be read stays as it is, and the work goes beside it. One
    // that was read is what the editor shows: it goes offline with it, and the console's
    // state asked for at the connection replaces none of it.
    exitCode = d->openSession();
    if (!d->activate()) {
        d->shutdown();
        return 2;
    }
    d->tellStartProblem();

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
        context.quitRequested = [this] {
            return quitRequested.load() || d->closeRequested;
        };
        // A quit while a dialog of the editor runs, as Ctrl+C asks for it: the session
        // saved as at any quit, from inside the dialog's loop, and the editor released.
        context.quitNow = [&] {
            quitRequested = true;
            if (!d->saveAtQuit(false))
                exitCode = 1;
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
        while (!quitRequested && !d->closeRequested && anyWindowShown())
            NS_Platform::RunEventLoopOnce(10);
    }

    // With a user, a failed save asks where to; Ctrl+C and signals have nobody to ask.
    if (!d->saveAtQuit(!quitRequested))
        exitCode = 1;
    if (d->closeRequested && !quitRequested)
        d->closeEditorWindows();
    d->shutdown();
    return exitCode;
}

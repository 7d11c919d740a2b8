#include "libraryloadwatch.h"

#include <atomic>
#include <csignal>
#include <iterator>
#include <mutex>

#include <unistd.h>

namespace NS_Platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGFPE, SIGABRT, SIGSYS};

std::atomic<const CLibraryLoadWatch *> current{nullptr};
static_assert(std::atomic<const CLibraryLoadWatch *>::is_always_lock_free, "read from a signal handler");

// Held by every living watch: a second thread's watch would otherwise undo the first's
// handlers. Loads serialise in the dynamic loader anyway.
std::recursive_mutex &watchLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The actions before the watch's, passed on to for signals the watch does not report.
struct sigaction previousActions[std::size(kFatalSignals)];

// The handler runs on this stack when the loading thread has none of its own: a stack
// overflow in an initialiser leaves no room on the thread's stack.
alignas(16) char alternateStack[64 * 1024];
bool ownStackInstalled = false;

void endWithDefaultAction(int signal)
{
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Blocked while the handler runs: delivered, with the default action, once it returns.
    raise(signal);
}

// What the action before the watch's does with the signal.
void passOn(int signal, siginfo_t *info, void *context)
{
    std::size_t i = 0;
    while (i < std::size(kFatalSignals) && kFatalSignals[i] != signal)
        ++i;
    if (i == std::size(kFatalSignals))
        return;
    const struct sigaction &before = previousActions[i];
    if (before.sa_flags & SA_SIGINFO) {
        if (before.sa_sigaction)
            before.sa_sigaction(signal, info, context);
        return;
    }
    // An ignored signal sent by a process stays ignored; a fault cannot be ignored.
    if (before.sa_handler == SIG_IGN && info && info->si_code <= 0)
        return;
    if (before.sa_handler == SIG_DFL || before.sa_handler == SIG_IGN) {
        endWithDefaultAction(signal);
        return;
    }
    before.sa_handler(signal);
}

// Async-signal-safe: the line was made before the watch began; write(2), sigaction(2) and
// raise(3) only. Signals of other threads go where they went before the watch.
extern "C" void onFatalSignal(int signal, siginfo_t *info, void *context)
{
    const CLibraryLoadWatch *watch = current.load();
    if (!watch || gettid() != watch->thread()) {
        passOn(signal, info, context);
        return;
    }
    const char *text = watch->line().data();
    std::size_t left = watch->line().size();
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0)
            break;
        text += written;
        left -= std::size_t(written);
    }
    endWithDefaultAction(signal);
}

bool isWatchAction(const struct sigaction &action)
{
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == onFatalSignal;
}

} // namespace

CLibraryLoadWatch::CLibraryLoadWatch(const std::string &line)
    : m_line(line + '\n')
    , m_thread(gettid())
{
    watchLock().lock();
    m_outer = current.load();
    current = this;
    if (m_outer)
        return;
    stack_t stack = {};
    if (sigaltstack(nullptr, &stack) == 0 && (stack.ss_flags & SS_DISABLE)) {
        stack.ss_sp = alternateStack;
        stack.ss_size = sizeof alternateStack;
        stack.ss_flags = 0;
        ownStackInstalled = sigaltstack(&stack, nullptr) == 0;
    }
    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &previousActions[i]);
}

CLibraryLoadWatch::~CLibraryLoadWatch()
{
    if (!m_outer) {
        // A handler the library installed while it loaded stays; only the watch's own go.
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
            struct sigaction now = {};
            if (sigaction(kFatalSignals[i], nullptr, &now) == 0 && isWatchAction(now))
                sigaction(kFatalSignals[i], &previousActions[i], nullptr);
        }
        if (ownStackInstalled) {
            stack_t off = {};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
            ownStackInstalled = false;
        }
    }
    current = m_outer;
    watchLock().unlock();
}

} // namespace NS_Platform

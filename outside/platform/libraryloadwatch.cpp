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

struct sigaction previousActions[std::size(kFatalSignals)];

// Async-signal-safe: the line was made before the watch began, write(2) and raise(3)
// only. SA_RESETHAND put the default action back on entry, and the signal raised here is
// delivered once the handler returns.
extern "C" void onFatalSignal(int signal)
{
    const CLibraryLoadWatch *watch = current.load();
    if (watch && gettid() == watch->thread()) {
        const char *text = watch->line().data();
        std::size_t left = watch->line().size();
        while (left > 0) {
            const ssize_t written = write(STDERR_FILENO, text, left);
            if (written <= 0)
                break;
            text += written;
            left -= std::size_t(written);
        }
    }
    raise(signal);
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
    struct sigaction action = {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &previousActions[i]);
}

CLibraryLoadWatch::~CLibraryLoadWatch()
{
    if (!m_outer) {
        for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
            sigaction(kFatalSignals[i], &previousActions[i], nullptr);
    }
    current = m_outer;
    watchLock().unlock();
}

} // namespace NS_Platform

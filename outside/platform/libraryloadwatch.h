#pragma once

#include "platform_global.h"

#include <string>

#include <sys/types.h>

namespace NS_Platform {

// While one lives, a fatal signal on its thread (SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGFPE,
// SIGABRT, SIGSYS) writes its line to stderr, and the process then ends with that signal.
// A library's initialisers run inside dlopen, where a damaged file crashes before anyone
// could say which file it was; no check of the file can rule that out. The handler runs
// on an alternate stack (the thread's own, or one the watch gives it while it lives), so
// a stack overflow is reported too; the same signals of other threads go to the handlers
// in place before the watch. The handlers are installed by the outermost watch, which at
// its end gives back those it replaced and leaves any the library installed meanwhile;
// an inner watch's line stands while it lives. Watches nest on one thread; another
// thread's wait.
class ORBIX_PLATFORM_EXPORT CLibraryLoadWatch
{
public:
    // `line` is written as it is, with a newline after it.
    explicit CLibraryLoadWatch(const std::string &line);
    ~CLibraryLoadWatch();
    CLibraryLoadWatch(const CLibraryLoadWatch &) = delete;
    CLibraryLoadWatch &operator=(const CLibraryLoadWatch &) = delete;

    // For the signal handler: nothing here allocates or locks.
    const std::string &line() const { return m_line; }
    pid_t thread() const { return m_thread; }

private:
    std::string m_line;
    pid_t m_thread;
    const CLibraryLoadWatch *m_outer;
};

} // namespace NS_Platform

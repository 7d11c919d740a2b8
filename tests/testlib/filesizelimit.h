#pragma once

// While it lives, writes to files beyond the limit fail (EFBIG) as they fail on a full
// disk; the signal such a write raises is ignored. For the whole process: keep it short.
#include <csignal>
#include <sys/resource.h>

namespace TestLib {

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old = {};
    void (*m_handler)(int) = nullptr;
};

} // namespace TestLib

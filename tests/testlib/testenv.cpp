// Linked into every test program: before main runs, the process gets a private HOME,
// XDG_CONFIG_HOME and XDG_RUNTIME_DIR, so tests run in parallel without touching a
// user's settings or documents. The folder is removed at exit.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TestEnvironment
{
    std::string root;

    TestEnvironment()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orbix-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        const std::string home = root + "/home";
        const std::string config = root + "/config";
        const std::string runtime = root + "/runtime";
        for (const std::string *dir : {&home, &config, &runtime}) {
            if (mkdir(dir->c_str(), 0700) != 0)
                std::abort();
        }
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }

    ~TestEnvironment()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Constructed before any other static object of the test, so Qt sees the folders.
__attribute__((init_priority(101))) TestEnvironment testEnvironment;

} // namespace

// The check of library files before they reach the dynamic loader, and the walk of the
// libraries they need: headers, segments, the dynamic section and its string table all
// come from the file. Whatever the bytes, the check names a reason for every file it
// refuses, reads nothing outside what it read, and the walk ends with the file itself.
#include <libraryfiles.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_folder;
std::string g_path;

void removeFolder()
{
    ::unlink(g_path.c_str());
    ::rmdir(g_folder.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A folder whose name holds what a run path expands: the name is no part of the run path.
    char folder[] = "/tmp/fuzz_library_file.$ORIGIN${ORIGIN}.XXXXXX";
    if (!::mkdtemp(folder))
        std::abort();
    g_folder = folder;
    g_path = g_folder + "/liborbix_fuzzed.so";
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FILE *file = std::fopen(g_path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();
    std::string damaged;
    std::string reason;
    if (NS_Platform::FindUnloadableLibrary(g_path, &damaged, &reason) && (damaged.empty() || reason.empty()))
        std::abort();
    if (NS_Platform::UnloadableLibraryReason(g_path).empty() && damaged == g_path)
        std::abort();
    const std::vector<std::string> order = NS_Platform::LibrariesLoadedWith(g_path);
    if (order.empty() || order.back() != g_path)
        std::abort();
    return 0;
}

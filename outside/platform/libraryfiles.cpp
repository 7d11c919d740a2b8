#include "libraryfiles.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

namespace NS_Platform {

namespace {

namespace fs = std::filesystem;

// A string table beyond this is no library of ours; it is not read.
constexpr std::uint64_t kMaxStringTable = 16u << 20;
constexpr std::uint64_t kMaxDynamicSection = 1u << 20;
// Far more than any real library has; beyond them a file is damaged, and the walk's cost
// stays a small multiple of the file's size.
constexpr std::size_t kMaxNeeded = 512;
constexpr std::size_t kMaxRunPathFolders = 64;

// The ELF header of this library, as the loader mapped it: class, byte order and machine
// of this build.
const ElfW(Ehdr) &ownHeader()
{
    static const ElfW(Ehdr) *const header = [] {
        Dl_info info{};
        dladdr(reinterpret_cast<void *>(&UnloadableLibraryReason), &info);
        return static_cast<const ElfW(Ehdr) *>(info.dli_fbase);
    }();
    return *header;
}

class FileHandle
{
public:
    FileHandle() = default;
    ~FileHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;
    int fd = -1;
};

bool readAt(int fd, std::uint64_t offset, void *to, std::uint64_t size)
{
    auto *bytes = static_cast<char *>(to);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += std::uint64_t(got);
        size -= std::uint64_t(got);
    }
    return true;
}

// What identifies one state of a file: a file replaced or rewritten is checked again.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileIdentity &) const = default;
};

FileIdentity identityOf(const struct stat &status)
{
    return {status.st_dev, status.st_ino, status.st_size,
            std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            std::int64_t(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

struct LibraryFile
{
    FileHandle handle;
    std::uint64_t size = 0;
    FileIdentity identity;
    ElfW(Ehdr) header{};
    std::vector<ElfW(Phdr)> segments;
};

// Opens a regular file only: opening a FIFO for reading waits for a writer, and a device
// may never end. `status` is what stat(2) said of the path. The reason it cannot be read,
// or empty.
std::string openRegular(const std::string &path, struct stat status, LibraryFile &file)
{
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    file.handle.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // The file at the path may have been replaced since the stat: the open one decides.
    if (file.handle.fd < 0 || ::fstat(file.handle.fd, &status) != 0)
        return "cannot be read";
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    file.size = std::uint64_t(status.st_size);
    file.identity = identityOf(status);
    return {};
}

// Reads the headers; the reason the file cannot be mapped, or empty.
std::string readHeaders(const std::string &path, const struct stat &status, LibraryFile &file)
{
    if (std::string reason = openRegular(path, status, file); !reason.empty())
        return reason;
    const int fd = file.handle.fd;
    const std::uint64_t size = file.size;
    ElfW(Ehdr) &header = file.header;
    if (size < sizeof header || !readAt(fd, 0, &header, sizeof header))
        return "cut short inside its header";
    const ElfW(Ehdr) &own = ownHeader();
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return "not an ELF file";
    if (header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] || header.e_ident[EI_DATA] != own.e_ident[EI_DATA]
        || header.e_machine != own.e_machine)
        return "built for another machine";
    if (header.e_type != ET_DYN)
        return "not a shared object";
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
        return "program headers of another form";
    const std::uint64_t tableSize = std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    if (header.e_phoff > size || tableSize > size - header.e_phoff)
        return "cut short inside its program headers";
    file.segments.resize(header.e_phnum);
    if (!readAt(fd, header.e_phoff, file.segments.data(), tableSize))
        return "cut short inside its program headers";
    for (const ElfW(Phdr) &segment : file.segments) {
        if (segment.p_filesz == 0)
            continue;
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return "cut short inside a segment";
    }
    return {};
}

// The file offset of a loaded address, or false when no segment of the file holds it.
bool fileOffset(const LibraryFile &file, std::uint64_t address, std::uint64_t *offset, std::uint64_t *available)
{
    for (const ElfW(Phdr) &segment : file.segments) {
        if (segment.p_type != PT_LOAD || address < segment.p_vaddr || address - segment.p_vaddr >= segment.p_filesz)
            continue;
        *offset = segment.p_offset + (address - segment.p_vaddr);
        *available = segment.p_filesz - (address - segment.p_vaddr);
        return true;
    }
    return false;
}

// One file as the check found it.
struct CheckedFile
{
    std::string reason; // empty: the loader can map it
    std::vector<std::string> needed;
    std::vector<std::string> runPath; // its folders, $ORIGIN expanded
};

// The run path's folders with "$ORIGIN" and "${ORIGIN}" replaced by `origin`, each
// occurrence once; a folder no path can name is left out (the loader cannot open it
// either). False when there are more than any library has.
bool expandRunPath(const char *runPath, std::size_t length, const std::string &origin,
                   std::vector<std::string> &folders)
{
    const std::string_view all(runPath, length);
    std::size_t start = 0;
    while (start <= all.size()) {
        const std::size_t end = std::min(all.find(':', start), all.size());
        const std::string_view entry = all.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        if (folders.size() == kMaxRunPathFolders)
            return false;
        std::string folder;
        for (std::size_t at = 0; at < entry.size() && folder.size() < PATH_MAX;) {
            std::size_t token = 0;
            for (const std::string_view name : {std::string_view("${ORIGIN}"), std::string_view("$ORIGIN")}) {
                if (entry.substr(at, name.size()) == name) {
                    token = name.size();
                    break;
                }
            }
            if (token) {
                folder += origin;
                at += token;
            } else {
                folder += entry[at++];
            }
        }
        if (folder.size() < PATH_MAX)
            folders.push_back(std::move(folder));
    }
    return true;
}

// The names the dynamic section of a mappable file gives; what cannot be read is left
// out. A name or a count no loader takes makes the file damaged.
void readDynamicNames(LibraryFile &file, const std::string &origin, CheckedFile &checked)
{
    const auto dynamic = std::find_if(file.segments.cbegin(), file.segments.cend(),
                                      [](const ElfW(Phdr) &segment) { return segment.p_type == PT_DYNAMIC; });
    if (dynamic == file.segments.cend() || dynamic->p_filesz > kMaxDynamicSection)
        return;
    std::vector<ElfW(Dyn)> entries(dynamic->p_filesz / sizeof(ElfW(Dyn)));
    if (!readAt(file.handle.fd, dynamic->p_offset, entries.data(), entries.size() * sizeof(ElfW(Dyn))))
        return;
    std::uint64_t table = 0;
    std::uint64_t tableSize = 0;
    std::vector<std::uint64_t> needed;
    std::uint64_t runPath = ~std::uint64_t(0);
    std::uint64_t rPath = ~std::uint64_t(0);
    for (const ElfW(Dyn) &entry : entries) {
        if (entry.d_tag == DT_NULL)
            break;
        switch (entry.d_tag) {
        case DT_STRTAB:
            table = entry.d_un.d_ptr;
            break;
        case DT_STRSZ:
            tableSize = entry.d_un.d_val;
            break;
        case DT_NEEDED:
            if (needed.size() == kMaxNeeded) {
                checked.reason = "more needed libraries than any library has";
                return;
            }
            needed.push_back(entry.d_un.d_val);
            break;
        case DT_RUNPATH:
            runPath = entry.d_un.d_val;
            break;
        case DT_RPATH:
            rPath = entry.d_un.d_val;
            break;
        default:
            break;
        }
    }
    std::uint64_t offset = 0;
    std::uint64_t available = 0;
    if (!fileOffset(file, table, &offset, &available) || tableSize > available || tableSize > kMaxStringTable)
        return;
    std::string strings(tableSize, '\0');
    if (!readAt(file.handle.fd, offset, strings.data(), tableSize))
        return;
    // The length of the string at `index`, at most PATH_MAX; 0 when there is none.
    const auto length = [&strings](std::uint64_t index) -> std::size_t {
        if (index >= strings.size())
            return 0;
        return strnlen(strings.data() + index, std::min<std::size_t>(strings.size() - index, PATH_MAX));
    };
    for (std::uint64_t index : needed) {
        const std::size_t size = length(index);
        if (size >= PATH_MAX) {
            checked.reason = "a needed library's name is longer than the system allows";
            return;
        }
        if (size > 0)
            checked.needed.emplace_back(strings.data() + index, size);
    }
    // The loader reads RPATH only when there is no RUNPATH.
    const std::uint64_t path = runPath != ~std::uint64_t(0) ? runPath : rPath;
    if (path < strings.size()) {
        const char *text = strings.data() + path;
        if (!expandRunPath(text, strnlen(text, strings.size() - path), origin, checked.runPath))
            checked.reason = "more run path folders than any library has";
    }
}

// The check of one file. A file unchanged since it was found sound is not read again: the
// plug-ins and the editor share their libraries.
CheckedFile checkFile(const std::string &path)
{
    constexpr std::size_t kMaxRemembered = 256;
    static std::mutex lock;
    static std::map<std::string, std::pair<FileIdentity, CheckedFile>> sound;
    CheckedFile result;
    struct stat status = {};
    if (::stat(path.c_str(), &status) != 0) {
        result.reason = "cannot be read";
        return result;
    }
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (const auto known = sound.find(path); known != sound.end() && known->second.first == identityOf(status))
            return known->second.second;
    }
    LibraryFile file;
    result.reason = readHeaders(path, status, file);
    if (!result.reason.empty())
        return result;
    std::error_code error;
    const std::string origin = fs::absolute(fs::path(path), error).parent_path().string();
    readDynamicNames(file, origin, result);
    if (result.reason.empty()) {
        const std::lock_guard<std::mutex> guard(lock);
        if (sound.size() < kMaxRemembered || sound.count(path))
            sound.insert_or_assign(path, std::make_pair(file.identity, result));
    }
    return result;
}

// How many objects the process has unloaded so far.
unsigned long long unloadsSoFar()
{
    unsigned long long unloads = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t size, void *data) {
            if (size >= offsetof(dl_phdr_info, dlpi_subs) + sizeof info->dlpi_subs)
                *static_cast<unsigned long long *>(data) = info->dlpi_subs;
            return 1;
        },
        &unloads);
    return unloads;
}

// Whether the loader holds a library of that name. A name found loaded is remembered
// until anything is unloaded: every plug-in needs the same system libraries.
bool isLoaded(const std::string &name)
{
    static std::mutex lock;
    static std::set<std::string> loaded;
    static unsigned long long unloads = 0;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (const unsigned long long now = unloadsSoFar(); now != unloads) {
            loaded.clear();
            unloads = now;
        }
        if (loaded.count(name))
            return true;
    }
    void *handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        dlerror();
        return false;
    }
    dlclose(handle);
    const std::lock_guard<std::mutex> guard(lock);
    if (loaded.size() < 256)
        loaded.insert(name);
    return true;
}

// Where the loader finds `name` through the run path; empty when it is found elsewhere or
// not at all. The loader opens the first entry of that name that is no folder, whatever
// it is: a FIFO there would block it.
std::string findInRunPath(const std::string &name, const std::vector<std::string> &runPath)
{
    if (name.find('/') != std::string::npos)
        return name;
    for (const std::string &folder : runPath) {
        std::error_code error;
        const fs::path candidate = fs::path(folder) / name;
        const fs::file_status status = fs::status(candidate, error);
        if (fs::exists(status) && !fs::is_directory(status))
            return candidate.lexically_normal().string();
    }
    return {};
}

struct Walked
{
    std::string path;
    std::string reason;
};

void collect(const std::string &path, std::set<std::string> &seen, std::vector<Walked> &order)
{
    if (!seen.insert(path).second)
        return;
    CheckedFile file = checkFile(path);
    if (file.reason.empty()) {
        for (const std::string &name : file.needed) {
            if (isLoaded(name))
                continue;
            if (const std::string found = findInRunPath(name, file.runPath); !found.empty())
                collect(found, seen, order);
        }
    }
    order.push_back({path, std::move(file.reason)});
}

std::vector<Walked> walk(const std::string &path)
{
    std::set<std::string> seen;
    std::vector<Walked> order;
    collect(path, seen, order);
    return order;
}

} // namespace

std::string UnloadableLibraryReason(const std::string &path)
{
    return checkFile(path).reason;
}

std::vector<std::string> LibrariesLoadedWith(const std::string &path)
{
    std::vector<std::string> files;
    for (Walked &file : walk(path))
        files.push_back(std::move(file.path));
    return files;
}

bool FindUnloadableLibrary(const std::string &path, std::string *file, std::string *reason)
{
    for (Walked &library : walk(path)) {
        if (!library.reason.empty()) {
            if (file)
                *file = std::move(library.path);
            if (reason)
                *reason = std::move(library.reason);
            return true;
        }
    }
    return false;
}

} // namespace NS_Platform

#include "libraryfiles.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace NS_Platform {

namespace {

namespace fs = std::filesystem;

// A string table beyond this is no library of ours; it is not read.
constexpr std::uint64_t kMaxStringTable = 16u << 20;
constexpr std::uint64_t kMaxDynamicSection = 1u << 20;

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

bool readAt(std::ifstream &in, std::uint64_t offset, void *to, std::uint64_t size)
{
    in.clear();
    in.seekg(std::streamoff(offset));
    in.read(static_cast<char *>(to), std::streamsize(size));
    return in && std::uint64_t(in.gcount()) == size;
}

struct LibraryFile
{
    std::ifstream in;
    std::uint64_t size = 0;
    ElfW(Ehdr) header{};
    std::vector<ElfW(Phdr)> segments;
};

// Reads the headers; the reason the file cannot be mapped, or empty.
std::string readHeaders(const std::string &path, LibraryFile &file)
{
    std::error_code error;
    file.size = fs::file_size(path, error);
    file.in.open(path, std::ios::binary);
    if (error || !file.in)
        return "cannot be read";
    const std::uint64_t size = file.size;
    ElfW(Ehdr) &header = file.header;
    if (!readAt(file.in, 0, &header, sizeof header))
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
    if (!readAt(file.in, header.e_phoff, file.segments.data(), tableSize))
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

struct DynamicNames
{
    std::vector<std::string> needed;
    std::string runPath;
};

// The names the dynamic section of a mappable file gives; what cannot be read is left out.
DynamicNames dynamicNames(LibraryFile &file)
{
    DynamicNames names;
    const auto dynamic = std::find_if(file.segments.cbegin(), file.segments.cend(),
                                      [](const ElfW(Phdr) &segment) { return segment.p_type == PT_DYNAMIC; });
    if (dynamic == file.segments.cend() || dynamic->p_filesz > kMaxDynamicSection)
        return names;
    std::vector<ElfW(Dyn)> entries(dynamic->p_filesz / sizeof(ElfW(Dyn)));
    if (!readAt(file.in, dynamic->p_offset, entries.data(), entries.size() * sizeof(ElfW(Dyn))))
        return names;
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
        return names;
    std::string strings(tableSize, '\0');
    if (!readAt(file.in, offset, strings.data(), tableSize))
        return names;
    const auto string = [&strings](std::uint64_t index) {
        if (index >= strings.size())
            return std::string();
        return std::string(strings.c_str() + index, strnlen(strings.c_str() + index, strings.size() - index));
    };
    for (std::uint64_t index : needed) {
        if (std::string name = string(index); !name.empty())
            names.needed.push_back(std::move(name));
    }
    // The loader reads RPATH only when there is no RUNPATH.
    names.runPath = string(runPath != ~std::uint64_t(0) ? runPath : rPath);
    return names;
}

bool isLoaded(const std::string &name)
{
    void *handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) {
        dlerror();
        return false;
    }
    dlclose(handle);
    return true;
}

// Where the loader finds `name` through the run path of a library in `origin`; empty when
// it is found elsewhere or not at all.
std::string findInRunPath(const std::string &name, const std::string &runPath, const std::string &origin)
{
    if (name.find('/') != std::string::npos)
        return name;
    std::size_t start = 0;
    while (start <= runPath.size()) {
        const std::size_t end = std::min(runPath.find(':', start), runPath.size());
        std::string folder = runPath.substr(start, end - start);
        start = end + 1;
        for (const char *token : {"${ORIGIN}", "$ORIGIN"}) {
            for (std::size_t at; (at = folder.find(token)) != std::string::npos;)
                folder.replace(at, std::strlen(token), origin);
        }
        if (folder.empty())
            continue;
        std::error_code error;
        const fs::path candidate = fs::path(folder) / name;
        if (fs::is_regular_file(candidate, error))
            return candidate.lexically_normal().string();
    }
    return {};
}

void collect(const std::string &path, std::set<std::string> &seen, std::vector<std::string> &order)
{
    if (!seen.insert(path).second)
        return;
    LibraryFile file;
    if (readHeaders(path, file).empty()) {
        const DynamicNames names = dynamicNames(file);
        const std::string origin = fs::absolute(fs::path(path)).parent_path().string();
        for (const std::string &name : names.needed) {
            if (isLoaded(name))
                continue;
            if (const std::string found = findInRunPath(name, names.runPath, origin); !found.empty())
                collect(found, seen, order);
        }
    }
    order.push_back(path);
}

} // namespace

std::string UnloadableLibraryReason(const std::string &path)
{
    LibraryFile file;
    return readHeaders(path, file);
}

std::vector<std::string> LibrariesLoadedWith(const std::string &path)
{
    std::set<std::string> seen;
    std::vector<std::string> order;
    collect(path, seen, order);
    return order;
}

bool FindUnloadableLibrary(const std::string &path, std::string *file, std::string *reason)
{
    for (const std::string &library : LibrariesLoadedWith(path)) {
        if (std::string why = UnloadableLibraryReason(library); !why.empty()) {
            if (file)
                *file = library;
            if (reason)
                *reason = std::move(why);
            return true;
        }
    }
    return false;
}

} // namespace NS_Platform

/*
 * Maps binaries loaded in this process to the bundle directories that hold them, using only path
 * layout and the text of Contents/Info.plist. A search by identifier collects the loaded paths,
 * keeps those lying in a bundle's Contents/Linux, and reads each one's plist to compare
 * identifiers. The plist is searched as plain text, not parsed as XML, so only simple key and
 * string pairs are understood. Failures come back as an empty string or false, and output paths
 * are written only on success.
 */
#include "bundles.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace NS_Platform {

namespace {

namespace fs = std::filesystem;

// An Info.plist is a few hundred bytes; anything far larger is not one of ours.
constexpr std::uintmax_t kMaxPlistSize = 1 << 20;

// One pass from left to right, never rescanning its output: "&amp;lt;" becomes "&lt;", not "<".
// Other entities, numeric ones included, stay as they are.
std::string decodeEntities(const std::string &text)
{
    static const std::pair<const char *, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto &[entity, ch] : entities) {
                if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                    out += ch;
                    i += std::char_traits<char>::length(entity);
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// Paths of every loaded library and of the program, the caller's own library first.
std::vector<std::string> loadedBinaries()
{
    // Order matters, since FindBundleWithIdentifier falls back to the earliest match. The caller's
    // library can appear twice, which only repeats a lookup.
    std::vector<std::string> paths;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&FindBundleWithIdentifier), &info) && info.dli_fname)
        paths.emplace_back(info.dli_fname);
    dl_iterate_phdr(
        [](dl_phdr_info *object, std::size_t, void *data) {
            // The main program is listed with an empty name and is skipped here;
            // FindBundleWithIdentifier appends programPath() for it.
            if (object->dlpi_name && object->dlpi_name[0])
                static_cast<std::vector<std::string> *>(data)->emplace_back(object->dlpi_name);
            // A nonzero result would end the walk at this object.
            return 0;
        },
        &paths);
    return paths;
}

// The text of the bundle's Info.plist; empty when it cannot be read.
std::string readPlist(const std::string &bundlePath)
{
    const fs::path plist = fs::path(bundlePath) / "Contents" / "Info.plist";
    std::error_code ec;
    if (!fs::is_regular_file(plist, ec))
        return {};
    const std::uintmax_t size = fs::file_size(plist, ec);
    if (ec || size > kMaxPlistSize)
        return {};
    std::ifstream in(plist, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string programPath()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // An empty path is not absolute, so BundleOfBinary turns it down.
    return ec ? std::string() : exe.string();
}

} // namespace

std::string ParseBundleIdentifier(const std::string &plistText)
{
    return ParsePlistString(plistText, "CFBundleIdentifier");
}

// Takes the first matching key, and only whitespace may stand between it and its <string>.
// "<key>A</key> <string>x</string>" gives "x" for A; an <integer> value gives an empty result, the
// same as a missing key.
std::string ParsePlistString(const std::string &plistText, const std::string &name)
{
    const std::string key = "<key>" + name + "</key>";
    const std::size_t at = plistText.find(key);
    if (at == std::string::npos)
        return {};
    std::size_t pos = plistText.find_first_not_of(" \t\r\n", at + key.size());
    static const std::string open = "<string>";
    // The npos test must come first, because compare throws when the position is past the end.
    if (pos == std::string::npos || plistText.compare(pos, open.size(), open) != 0)
        return {};
    pos += open.size();
    const std::size_t end = plistText.find("</string>", pos);
    if (end == std::string::npos)
        return {};
    return decodeEntities(plistText.substr(pos, end - pos));
}

std::string BundleIdentifier(const std::string &bundlePath)
{
    return ParseBundleIdentifier(readPlist(bundlePath));
}

// Judges by the path as written, without resolving links: /opt/X.bundle/Contents/Linux/x gives
// /opt/X.bundle, provided its Info.plist exists. bundlePath may be null when only the answer
// matters.
bool BundleOfBinary(const std::string &binaryPath, std::string *bundlePath)
{
    const fs::path file(binaryPath);
    if (!file.is_absolute())
        return false;
    const fs::path linuxDir = file.parent_path();
    const fs::path contents = linuxDir.parent_path();
    if (linuxDir.filename() != "Linux" || contents.filename() != "Contents")
        return false;
    std::error_code ec;
    if (!fs::is_regular_file(contents / "Info.plist", ec))
        return false;
    if (bundlePath)
        *bundlePath = contents.parent_path().string();
    return true;
}

bool FindBundleWithIdentifier(const char *identifier, std::string *bundlePath)
{
    if (!identifier || !*identifier)
        return false;
    std::vector<std::string> binaries = loadedBinaries();
    binaries.push_back(programPath());
    // A bundle is loaded when its executable is: a host may load a bundle's executable
    // from one copy of the bundle while the libraries beside it come from another.
    // Without a loaded executable, the bundle of any loaded library.
    std::string found;
    for (const std::string &binary : binaries) {
        std::string bundle;
        if (!BundleOfBinary(binary, &bundle))
            continue;
        const std::string text = readPlist(bundle);
        // The identifier is not empty here, so an unreadable plist cannot match.
        if (ParseBundleIdentifier(text) != identifier)
            continue;
        const std::string executable = ParsePlistString(text, "CFBundleExecutable");
        // A match on the executable's file name ends the search, even if an earlier library has
        // already set found.
        if (!executable.empty() && fs::path(binary).filename() == executable) {
            found = bundle;
            break;
        }
        if (found.empty())
            found = bundle;
    }
    if (found.empty())
        return false;
    if (bundlePath)
        *bundlePath = found;
    return true;
}

bool FindMainBundle(std::string *bundlePath)
{
    return BundleOfBinary(programPath(), bundlePath);
}

std::string BundleResourcesDirectory(const std::string &bundlePath)
{
    return (fs::path(bundlePath) / "Contents" / "Resources").string();
}

} // namespace NS_Platform

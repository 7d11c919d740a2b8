#pragma once

#include "platform_global.h"

#include <string>
#include <vector>

// Library files checked before they reach the dynamic loader. The loader maps a file's
// segments as its headers describe them, and touching a mapped page past the end of the
// file raises SIGBUS inside dlopen, which no caller can catch: a file cut short must
// never reach it.
namespace NS_Platform {

// Why the file is no shared object the loader can map for this machine (no regular file;
// not of the class, byte order and machine of this build), why its segments do not lie
// within the file, or why its dynamic section names more, or longer, libraries and run
// path folders than any library has; empty when it is one. Only a regular file is opened.
ORBIX_PLATFORM_EXPORT std::string UnloadableLibraryReason(const std::string &path);

// The files that loading `path` maps anew, in the order they are to be loaded: each
// library it needs that is not loaded yet and that its run path finds (a bundle's own
// libraries; system ones lie elsewhere), after the ones that library needs in turn, and
// `path` last.
ORBIX_PLATFORM_EXPORT std::vector<std::string> LibrariesLoadedWith(const std::string &path);

// The first of LibrariesLoadedWith(path) that is unloadable, and why; false when each
// of them can be mapped.
ORBIX_PLATFORM_EXPORT bool FindUnloadableLibrary(const std::string &path, std::string *file, std::string *reason);

} // namespace NS_Platform

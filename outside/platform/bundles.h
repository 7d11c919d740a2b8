#pragma once

#include "platform_global.h"

#include <string>

// Bundles: a folder <name>.bundle with Contents/Info.plist, its libraries (or the
// program) in Contents/Linux and its resources in Contents/Resources. A bundle is
// known by the identifier (CFBundleIdentifier) in its Info.plist.
namespace NS_Platform {

// The folder of the bundle, among those whose libraries are loaded in this process,
// whose identifier is exactly `identifier`: the one whose executable (CFBundleExecutable,
// a file in Contents/Linux) is loaded, else the first with any library loaded. False for
// an unknown or empty identifier: never another bundle in its place.
ORBIX_PLATFORM_EXPORT bool FindBundleWithIdentifier(const char *identifier, std::string *bundlePath);

// The folder of the bundle that holds the running program; false when the program is
// not inside a bundle.
ORBIX_PLATFORM_EXPORT bool FindMainBundle(std::string *bundlePath);

// The bundle folder around a library or program file at <bundle>/Contents/Linux/<file>
// that has an Info.plist; false for any other place.
ORBIX_PLATFORM_EXPORT bool BundleOfBinary(const std::string &binaryPath, std::string *bundlePath);

// <bundle>/Contents/Resources (whether or not it exists).
ORBIX_PLATFORM_EXPORT std::string BundleResourcesDirectory(const std::string &bundlePath);

// The identifier of the bundle; empty when the Info.plist cannot be read or names none.
ORBIX_PLATFORM_EXPORT std::string BundleIdentifier(const std::string &bundlePath);

// The CFBundleIdentifier of an XML property list text; empty when it has none.
ORBIX_PLATFORM_EXPORT std::string ParseBundleIdentifier(const std::string &plistText);
// The string under the key `name` of an XML property list text; empty when it has none.
ORBIX_PLATFORM_EXPORT std::string ParsePlistString(const std::string &plistText, const std::string &name);

} // namespace NS_Platform

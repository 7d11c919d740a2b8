#pragma once

#include "platform_global.h"

#include <string>

// The system's standard folders, found by domain and kind.
namespace NS_Platform {

inline constexpr std::int16_t kUserDomain = -32763;
inline constexpr std::uint32_t kDocumentsFolderType = 0x646F6373; // 'docs'

inline constexpr OSStatus fnfErr = -43;
inline constexpr OSStatus dirNFErr = -120;

// The absolute path of the folder into *path. Without createFolder a folder that does
// not exist yet gives fnfErr; with it the folder is made. Only the user's Documents
// folder is known here; any other domain or kind gives paramErr.
ORBIX_PLATFORM_EXPORT OSStatus FSFindFolder(std::int16_t domain, std::uint32_t folderType,
                                            bool createFolder, std::string *path);

} // namespace NS_Platform

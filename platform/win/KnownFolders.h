// The shell's known folders and the process's integrity level, in the shape
// of SHGetKnownFolderPath / SHGetFolderPath and the process token query.
//
// Where the folders are on this system:
//   LocalAppData, LocalAppDataLow, CommonAppData  $XDG_DATA_HOME (default ~/.local/share)
//   RoamingAppData                                $XDG_CONFIG_HOME (default ~/.config)
//   InternetCache                                 $XDG_CACHE_HOME (default ~/.cache)
// A user process cannot write a machine-wide folder here, so the all-users
// application data is the user's own data folder.
#pragma once

#include <string>

namespace win {

enum class KnownFolder {
    LocalAppData,
    LocalAppDataLow,
    RoamingAppData,
    CommonAppData,
    InternetCache,
};

// The folder's path without a final separator. With create, the folder is
// made (with its parents) when missing. False when the folder cannot be
// found (no home folder) or, with create, cannot be made.
bool SHGetKnownFolderPath(KnownFolder folder, bool create, std::string& path);

// Makes one folder. Succeeds when it was made or already exists as a folder.
bool CreateDirectory(const std::string& path);

// Process integrity levels, by the last sub-authority of the token's label.
constexpr unsigned SECURITY_MANDATORY_LOW_RID = 0x1000;
constexpr unsigned SECURITY_MANDATORY_MEDIUM_RID = 0x2000;
constexpr unsigned SECURITY_MANDATORY_HIGH_RID = 0x3000;

// The integrity of the calling process. Processes here are not sandboxed
// into a low level: an ordinary process has the medium level.
unsigned GetProcessIntegrityRid();

// The per-user folder of the product's configuration (the registry file
// lives there): $XDG_CONFIG_HOME/Vantor, without a final separator; empty
// when there is no home folder.
std::string productConfigFolder();

}  // namespace win

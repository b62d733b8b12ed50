/*
 * Maps the shell's folder kinds onto XDG base folders, taken from the environment at each call.
 * Path lookup, trimming of trailing separators and optional creation follow in that order, and the
 * caller's path is written only on success. The configuration folder is only computed, not
 * created.
 */
#include "platform/win/KnownFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <filesystem>

namespace win {

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the
// default below the home folder.
std::string xdgFolder(const char* variable, const char* homeRelative) {
    const char* value = std::getenv(variable);
    // An empty or relative value is ignored in favour of the default below HOME.
    if (value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return std::string();
    std::string path = home;
    if (path.back() != '/')
        path += '/';
    return path + homeRelative;
}

}  // namespace

bool SHGetKnownFolderPath(KnownFolder folder, bool create, std::string& path) {
    std::string found;
    switch (folder) {
    case KnownFolder::LocalAppData:
    case KnownFolder::LocalAppDataLow:
    case KnownFolder::CommonAppData: found = xdgFolder("XDG_DATA_HOME", ".local/share"); break;
    case KnownFolder::RoamingAppData: found = xdgFolder("XDG_CONFIG_HOME", ".config"); break;
    case KnownFolder::InternetCache: found = xdgFolder("XDG_CACHE_HOME", ".cache"); break;
    }
    // The size test keeps a lone "/" from being trimmed to nothing.
    while (found.size() > 1 && found.back() == '/')
        found.pop_back();
    if (found.empty())
        return false;
    if (create) {
        std::error_code error;
        std::filesystem::create_directories(found, error);
        // The folder's presence decides, not the creation's error code, so one that already
        // existed or was made meanwhile by another process counts.
        if (!std::filesystem::is_directory(found, error))
            return false;
    }
    path = found;
    return true;
}

bool CreateDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    struct stat info;
    // EEXIST also arises for a plain file, hence the type check. errno is tested first because
    // stat may overwrite it.
    return errno == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

unsigned GetProcessIntegrityRid() { return SECURITY_MANDATORY_MEDIUM_RID; }

std::string productConfigFolder() {
    std::string folder = xdgFolder("XDG_CONFIG_HOME", ".config");
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder.empty() ? folder : folder + "/Vantor";
}

}  // namespace win

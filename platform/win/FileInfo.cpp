/*
 * Answers both questions about a path with stat, which follows symbolic links: a link reports its
 * target, and a dangling one counts as missing.
 */
#include "platform/win/FileInfo.h"

#include <sys/stat.h>

namespace win {

std::uint32_t GetFileAttributes(const std::string& path) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

bool GetFileSize(const std::string& path, std::int64_t& size) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return false;
    size = std::int64_t(status.st_size);
    return true;
}

}  // namespace win
